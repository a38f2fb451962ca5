#pragma once

#include "engine/valueforms.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The values of a range of one kind: a first value, a last value and a step
// in storage form (for String and Formula the positions in a list). Values
// come out in display form. The ranges of rules and the groups of composite
// entries both step this way.
//
// Counting and indexing use closed forms where the kind allows and walk the
// sequence (first value, then next values) otherwise; walks are cached and
// bounded so that no range can hang the program.
class TasRangeSequence final {
public:
    TasRangeSequence(int kind, const QString& start, const QString& last, const QString& inc,
                     const QStringList& list, const TasValueFormat& format);

    // The first value in display form; empty for a String or Formula range
    // over an empty list.
    QString First() const { return m_first; }
    // The value after v (display form), or false when v is the last one or
    // does not read.
    bool Next(const QString& v, QString& next) const;
    // The number of values.
    qint64 Count() const { return m_count; }
    // The value at position k (from 0), or false when there is none.
    bool ValueAt(qint64 k, QString& value) const;
    // Position of v found by walking from the first value and comparing texts
    // exactly, at most Count() steps; -1 when not found or v is empty.
    qint64 IndexOf(const QString& v) const;

    // Walks longer than this stop there.
    static constexpr qint64 MaxWalk = 20'000'000;
    // Longer sequences are not indexed by text.
    static constexpr qint64 MaxIndexed = 2'000'000;

private:
    void prepareIntegerLike();
    void prepareReal();
    void prepareDate();
    void prepareText();
    void prepareWalked();
    const QVector<QString>& walked() const;
    const QHash<QString, qint64>& indexCache() const;
    qint64 textPosition(const QString& v) const;
    qint64 textBound() const;
    double boundOrNow(bool readable, double value, int kind) const;

    int m_kind;
    QString m_start;
    QString m_last;
    QString m_inc;
    TasValueFormat m_format;
    QString m_first;
    qint64 m_count = 0;

    // Integer and Color.
    qint64 m_intStart = 0, m_intLast = 0, m_intInc = 0;
    qint64 m_intStep = 1, m_intBound = 1, m_colorBase = 1;
    // Real.
    bool m_realValid = false;
    double m_realStart = 0, m_realLast = 0, m_realInc = 0;
    double m_realStep = 1, m_realBound = 0;
    // Time and DateTime stepped by whole seconds.
    bool m_closedWalk = false;
    double m_walkStart = 0, m_walkStep = 0;
    // Date.
    bool m_dateStartValid = false;
    double m_dateStart = 0, m_dateStep = 1, m_dateBound = 0;
    // String and Formula: the list, every entry at its position.
    QStringList m_list;
    QHash<QString, qint64> m_positions; // trimmed, folded text -> its first position
    QVector<QString> m_textWalk;        // the values, first to last
    QHash<QString, qint64> m_textWalkIndex; // value text -> its first index in the walk
    qint64 m_textStep = 1;
    qint64 m_textFirstPos = 0;

    mutable bool m_walkedReady = false;
    mutable QVector<QString> m_walked;
    mutable bool m_indexReady = false;
    mutable QHash<QString, qint64> m_index;
};
