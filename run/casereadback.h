#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"
#include "engine/valueforms.h"
#include "host/hostconnection.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

// Reads back from a node's chart the values a case gave it, after the
// case's statistics were read: the chart is shared with whatever else talks
// to the node (another optimizer on this computer, a user at the host), and
// statistics count for a case only when the chart still held its values.
//
// Indicator parameters are read with one CHARTINDICATORPARAMS per indicator,
// every other enabled rule with its own CHARTGETVALUE. A value matches its
// case value when both read as the same number of the rule's kind (reals
// within 1e-8), the same date or time, or the same text without regard to
// case and surrounding blanks; composite values ("**NAME,...") match token
// by token in the same way. The plan of exchanges is made once per setup.
class TasCaseReadBack final {
public:
    struct Outcome {
        enum class Kind {
            // The chart held every value of the case.
            Held,
            // A value differs: Rule (0-based), Expected and Found tell which.
            Differs,
            // A read failed; the connection's LastStatus tells how, Command
            // names the request.
            Failed,
        };
        Kind Result = Kind::Held;
        int Rule = -1;
        QString Expected;
        QString Found;
        const char* Command = "";
    };

    // setup must outlive the read-back.
    TasCaseReadBack(const TOptimizationSetupObject& setup, const TasValueFormat& format);

    // Reads back the enabled rules' values of values (one per rule, in rule
    // order) from chart; node tells apart the hosts whose forms were learnt.
    QCoro::Task<Outcome> Check(
        TasHostConnection& connection, QString chart, TOptimizationStateArray values, QString node) const;

    // A host may keep a value in a form of its own (a bar type "Daily" as
    // "**BarTypeDaily,1,0,1"). Right after the value was set, before the
    // chart computes, Learn reads how the host keeps it; later checks accept
    // that form. Only values that are not plain numbers of their rule's kind
    // need it, once per node, rule and value. Learn returns false only when
    // the read failed (the connection's LastStatus tells how).
    bool NeedsLearning(const QString& node, int rule, const QString& value) const;
    QCoro::Task<bool> Learn(TasHostConnection& connection, QString chart, QString node, int rule, QString value);

    // The exchanges one check makes.
    int ExchangeCount() const { return int(m_indicators.size() + m_others.size()); }

    // Whether the host's text found is the value expected (a case value in
    // display or storage form) of a rule of kind (TasOpType).
    static bool SameValue(const QString& expected, const QString& found, int kind, const TasValueFormat& format);
    // "rule N (alias or target)", N counted from 1, for the run log.
    static QString RuleText(const TOptimizationSetupObject& setup, int rule);

private:
    struct Parameter {
        int Rule = 0;
        int Index = 0;
    };
    struct Indicator {
        int Index = 0;
        QList<Parameter> Parameters;
    };

    const TOptimizationSetupObject& m_setup;
    TasValueFormat m_format;
    QList<Indicator> m_indicators;
    QList<int> m_others;
    // node + rule + value -> the host's form of the value.
    QHash<QString, QString> m_learnt;
};
