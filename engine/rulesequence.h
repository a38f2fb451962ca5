#pragma once

#include "engine/opmetarule.h"
#include "engine/optimizationsetupitem.h"
#include "engine/rangesequence.h"
#include "engine/valueforms.h"

#include <QHash>
#include <QVector>

#include <map>
#include <memory>
#include <optional>

class TOptimizationSetupObject;

// The ordered values a rule stands for (a fixed value, a range or a list
// with composite entries) and the operations on them. A disabled rule has no
// values. Values are in display form. Built once per run from the setup
// snapshot; rules do not change while it lives.
class TasRuleSequence final {
public:
    // With `ignoreEnable` a disabled rule's values are given as if enabled
    // (the rule editors list a range's values that way).
    TasRuleSequence(const TOptimizationSetupItem& rule, const TasValueFormat& format, bool ignoreEnable = false);

    qint64 ValueCount() const;
    // Empty when there is none.
    QString FirstValue() const;
    // The value after v; empty when v is the last or is not in the sequence.
    QString NextValue(const QString& v) const;
    // Empty when k is negative or not below the value count.
    QString ValueAt(qint64 k) const;
    // Position of v by walking from the first value comparing texts exactly,
    // at most value-count steps; -1 when not found or v is empty.
    qint64 IndexOf(const QString& v) const;

private:
    struct Entry {
        QString text;      // storage form
        bool composite = false;
        bool hasNumber = false; // a plain entry of a Real list that reads
        double number = 0;
        TasOpMetaRule meta; // when composite
        qint64 count = 1;   // values this entry adds to the value count
        bool walkable() const { return !composite || meta.IsActive(); }
    };

    QString listFirstFrom(qsizetype entry) const;
    // The first plain entry holding v (display form), or -1.
    qsizetype plainEntryOf(const QString& v) const;
    QString listNext(const QString& v) const;
    const QVector<QString>& listValues() const;

    bool m_enabled;
    int m_opBy;
    int m_kind;
    TasValueFormat m_format;
    QString m_fixed;
    std::optional<TasRangeSequence> m_range;
    QVector<Entry> m_entries;
    qint64 m_listCount = 0;
    // A Real list's plain entries by value -> entry index: an entry is found
    // by its value within the real tolerance, whatever the text it was
    // written with ("@1.1" or "@1.1000000000000001").
    std::map<double, qsizetype> m_realEntries;
    mutable bool m_listReady = false;
    mutable QVector<QString> m_listValues;
    mutable QHash<QString, qint64> m_listIndex;
};

// The sequences of every rule of a setup, in rule order.
class TasSetupSequences final {
public:
    TasSetupSequences(const TOptimizationSetupObject& setup, const TasValueFormat& format);

    int Count() const { return int(m_rules.size()); }
    const TasRuleSequence& Rule(int index) const { return *m_rules[index]; }

private:
    std::vector<std::unique_ptr<TasRuleSequence>> m_rules;
};
