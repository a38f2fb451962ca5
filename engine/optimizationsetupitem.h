#pragma once

#include "project/keyvaluelist.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>

class TasHostConnection;

// Classes of rule targets (ItemType).
enum TasItemType : int { itIndicator = 0, itData = 1, itSetting = 2 };
// Operations of a rule (OpBy).
enum TasOpBy : int { obRange = 0, obList = 1, obFixed = 2 };

// One rule: a target on the chart (an indicator parameter, a trading-system
// setting, a data-series setting or a chart setting) and the values it takes
// during a run. Every value field holds the storage form.
class TOptimizationSetupItem final {
public:
    bool Enable = false;
    int ItemType = itIndicator;
    QString ItemId;
    QString Alias;
    QString Property;
    QString PropertyId;
    int OpType = 0;
    int OpBy = obRange;
    bool Hybrid = true;
    QString MinInc;
    QString OpStart;
    QString OpLast;
    QString OpInc;
    QString Fixed;
    QStringList OpList;

    // The short text naming the rule's target ("I2_P0_", "D1_BarType",
    // "STimeFrame_Customized"), or "Unknown" when a number is missing,
    // negative or out of its range.
    QString Signature() const;

    // Property name and index of the target for CHARTSETVALUE/CHARTGETVALUE.
    QString HostPropertyName() const;
    int HostPropertyIndex() const;
    // Whether the target is a parameter of an indicator (read back from the
    // indicator's parameter list, not with CHARTGETVALUE).
    bool IsIndicatorParameter() const;
    // The indicator's number and the parameter's position in its list (0
    // when not a number).
    int IndicatorIndex() const;
    int ParameterIndex() const;
    // Data and chart-setting rules need a complete reload of the chart.
    bool NeedsReload() const { return ItemType == itData || ItemType == itSetting; }

    // Sends value (display form) to the chart. False when the host refuses
    // or does not answer (the connection's LastStatus tells which). The rule
    // is read before the first wait.
    QCoro::Task<bool> ApplyValue(TasHostConnection& connection, const QString& chart, const QString& value) const;
    // Reads the target's current value from the chart. Indicator parameters
    // come from the indicator's parameter list, trimmed unless the kind is
    // String, Formula or Color. value must live until the task has finished;
    // the rule is read before the first wait.
    QCoro::Task<bool> ReadValue(TasHostConnection& connection, const QString& chart, QString& value) const;

    // Keys under a prefix, in storage order. The fixed value has its own key,
    // `Fixed`, so that a "Fixed" rule keeps its value across a save.
    void WriteKeys(TasKeyValueList& list, const QString& prefix) const;
    // Missing or malformed keys take their defaults.
    void ReadKeys(const TasKeyValueReader& list, const QString& prefix);

    friend bool operator==(const TOptimizationSetupItem&, const TOptimizationSetupItem&) = default;
};

// Names of the codes, and names to codes: trimmed, without regard to case.
namespace SetupNames {

extern const QStringList ItemTypes;      // "Indicator", "Data", "Setting"
extern const QStringList OpTypes;        // "Integer" ... "Color"
extern const QStringList OpBys;          // "Range", "List", "Fixed"
extern const QStringList SystemSettings; // "InitCap" ... "CloseEOD"

QStringList PropertiesOf(int itemType);

// -1 when the name is no class: such a row is no rule.
int ItemTypeCode(const QString& name);
// Unknown kind names count as "String".
int OpTypeCode(const QString& name);
// Unknown operation names count as "Fixed".
int OpByCode(const QString& name);
// Unknown property names count as the first of the class's list.
int PropertyCode(int itemType, const QString& name);

} // namespace SetupNames
