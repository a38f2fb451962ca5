/*
 * Translates a rule's stored names and numbers into codes, into the signature used to compare
 * setups, and into the property name and index the host connection uses to set or read the target
 * on a chart. Name-to-code lookups go through fixed name tables, so each code is a position in its
 * table. ReadValue and ApplyValue compute those host addresses from the rule's fields, and
 * WriteKeys and ReadKeys store and load every field under a common prefix.
 */
#include "engine/optimizationsetupitem.h"

#include "host/hostconnection.h"

namespace SetupNames {

// Each list's position is its code: ItemTypes matches TasItemType and OpBys matches TasOpBy.
const QStringList ItemTypes = {QStringLiteral("Indicator"), QStringLiteral("Data"), QStringLiteral("Setting")};
// Position 5 is "String", the fallback of OpTypeCode; positions 5 to 7 are the kinds ReadValue
// leaves untrimmed.
const QStringList OpTypes = {QStringLiteral("Integer"), QStringLiteral("Real"),   QStringLiteral("Date"),
                             QStringLiteral("Time"),    QStringLiteral("DateTime"), QStringLiteral("String"),
                             QStringLiteral("Formula"), QStringLiteral("Color")};
const QStringList OpBys = {QStringLiteral("Range"), QStringLiteral("List"), QStringLiteral("Fixed")};
// Indexed by PropertyId when an indicator rule targets its system; Signature rejects an index of 7
// or more.
const QStringList SystemSettings = {QStringLiteral("InitCap"),   QStringLiteral("IRate"),
                                    QStringLiteral("Comm"),      QStringLiteral("OrderSize"),
                                    QStringLiteral("FillMech"),  QStringLiteral("SingleEntry"),
                                    QStringLiteral("CloseEOD")};

// A property's code is its position here; an unknown class gets an empty list, so PropertyCode
// then yields 0.
QStringList PropertiesOf(int itemType)
{
    switch (itemType) {
    case itIndicator:
        return {QStringLiteral("Parameter"), QStringLiteral("System")};
    case itData:
        return {QStringLiteral("Symbol"), QStringLiteral("BarType"), QStringLiteral("SuperPosition")};
    case itSetting:
        return {QStringLiteral("PredefineTimeFrame"), QStringLiteral("Customized")};
    default:
        return {};
    }
}

namespace {

int codeOf(const QStringList& names, const QString& name, int fallback)
{
    // Linear, case-insensitive match on the trimmed name: " range " gives 0, and an unmatched name
    // gives the caller's fallback.
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return fallback;
}

} // namespace

int ItemTypeCode(const QString& name)
{
    return codeOf(ItemTypes, name, -1);
}

int OpTypeCode(const QString& name)
{
    return codeOf(OpTypes, name, 5);
}

int OpByCode(const QString& name)
{
    return codeOf(OpBys, name, obFixed);
}

int PropertyCode(int itemType, const QString& name)
{
    return codeOf(PropertiesOf(itemType), name, 0);
}

} // namespace SetupNames

namespace {

// A whole number of at least 0, or false.
bool readIndex(const QString& text, int& value)
{
    int v = 0;
    // value is left untouched when the text is not a number or is negative.
    if (!KeyValue::ParseInt(text, v) || v < 0)
        return false;
    value = v;
    return true;
}

int numberOr0(const QString& text)
{
    int v = 0;
    // Unparsable text becomes 0; negative numbers pass through.
    return KeyValue::ParseInt(text, v) ? v : 0;
}

const QString Unknown = QStringLiteral("Unknown");

} // namespace

QString TOptimizationSetupItem::Signature() const
{
    // Examples: indicator "2", property "Parameter", PropertyId "0" gives "I2_P0_"; the same
    // indicator with property "System" and PropertyId "3" gives "I2_OrderSize".
    const int property = SetupNames::PropertyCode(ItemType, Property);
    int id = 0;
    int propertyId = 0;
    switch (ItemType) {
    case itIndicator:
        if (!readIndex(ItemId, id) || !readIndex(PropertyId, propertyId))
            return Unknown;
        if (property == 0)
            return QStringLiteral("I%1_P%2_").arg(id).arg(propertyId);
        if (propertyId >= SetupNames::SystemSettings.size())
            return Unknown;
        return QStringLiteral("I%1_").arg(id) + SetupNames::SystemSettings[propertyId];
    // An unparsable data ItemId counts as 0, and only a negative one gives "Unknown". The property
    // code always indexes a three-entry list, so "1" with "bartype" gives "D1_BarType".
    case itData: {
        int v = 0;
        if (KeyValue::ParseInt(ItemId, v)) {
            if (v < 0)
                return Unknown;
            id = v;
        }
        return QStringLiteral("D%1_").arg(id) + SetupNames::PropertiesOf(itData)[property];
    }
    case itSetting:
        if (!readIndex(ItemId, id))
            return Unknown;
        // Only ids 0 and 1 name a chart setting; any other gives "Unknown".
        if (id == 0)
            return QStringLiteral("SDaysToLoad");
        if (id == 1)
            return property == 0 ? QStringLiteral("STimeFrame_Predefined") : QStringLiteral("STimeFrame_Customized");
        return Unknown;
    default:
        return Unknown;
    }
}

QString TOptimizationSetupItem::HostPropertyName() const
{
    const int property = SetupNames::PropertyCode(ItemType, Property);
    switch (ItemType) {
    // For indicator 2 this gives "IndicatorParam2" or "IndicatorSystem2"; an unparsable ItemId
    // uses 0.
    case itIndicator:
        return (property == 0 ? QStringLiteral("IndicatorParam") : QStringLiteral("IndicatorSystem"))
            + QString::number(numberOr0(ItemId));
    case itData:
        return property == 0 ? QStringLiteral("Symbol")
            : property == 1  ? QStringLiteral("BarType")
                             : QStringLiteral("SuperPos");
    case itSetting:
        // Unlike Signature, every ItemId other than 1, including unparsable text, falls back to
        // the days-to-load setting.
        if (numberOr0(ItemId) != 1)
            return QStringLiteral("DaysToLoad");
        return property == 0 ? QStringLiteral("PredefinedTimeFrame") : QStringLiteral("CustomizedTimeFrame");
    default:
        return QString();
    }
}

int TOptimizationSetupItem::HostPropertyIndex() const
{
    const int property = SetupNames::PropertyCode(ItemType, Property);
    // Indicator rules address the parameter or system entry by PropertyId and data rules the
    // series by ItemId; among settings, only the customized time frame uses PropertyId.
    switch (ItemType) {
    case itIndicator:
        return numberOr0(PropertyId);
    case itData:
        return numberOr0(ItemId);
    case itSetting:
        return numberOr0(ItemId) == 1 && property == 1 ? numberOr0(PropertyId) : 0;
    default:
        return 0;
    }
}

QCoro::Task<bool> TOptimizationSetupItem::ApplyValue(TasHostConnection& connection, const QString& chart,
                                                     const QString& value) const
{
    co_return co_await connection.ChartSetValue(chart, HostPropertyName(), HostPropertyIndex(), value);
}

bool TOptimizationSetupItem::IsIndicatorParameter() const
{
    return ItemType == itIndicator && SetupNames::PropertyCode(ItemType, Property) == 0;
}

int TOptimizationSetupItem::IndicatorIndex() const
{
    return numberOr0(ItemId);
}

int TOptimizationSetupItem::ParameterIndex() const
{
    return numberOr0(PropertyId);
}

QCoro::Task<bool> TOptimizationSetupItem::ReadValue(TasHostConnection& connection, const QString& chart,
                                                    QString& value) const
{
    if (IsIndicatorParameter()) {
        const int index = ParameterIndex();
        const bool trim = OpType != 5 && OpType != 6 && OpType != 7;
        QStringList values;
        // The indicator's whole parameter list is fetched, and one position is taken from it.
        const bool answered = co_await connection.ChartIndicatorParams(chart, IndicatorIndex(), values);
        if (!answered)
            co_return false;
        // A position beyond the returned list fails even though the host answered; value is then
        // not written.
        if (index < 0 || index >= values.size())
            co_return false;
        value = trim ? values[index].trimmed() : values[index];
        co_return true;
    }
    // Every other target goes through the host's property name and index.
    co_return co_await connection.ChartGetValue(chart, HostPropertyName(), HostPropertyIndex(), value);
}

void TOptimizationSetupItem::WriteKeys(TasKeyValueList& list, const QString& prefix) const
{
    list.SetBool(prefix + QStringLiteral("Enable"), Enable);
    list.SetInt(prefix + QStringLiteral("ItemType"), ItemType);
    list.SetMultiLine(prefix + QStringLiteral("ItemId"), ItemId);
    list.SetMultiLine(prefix + QStringLiteral("Alias"), Alias);
    list.SetMultiLine(prefix + QStringLiteral("Property"), Property);
    list.SetMultiLine(prefix + QStringLiteral("PropertyId"), PropertyId);
    list.SetInt(prefix + QStringLiteral("OpType"), OpType);
    list.SetMultiLine(prefix + QStringLiteral("MinInc"), MinInc);
    list.SetBool(prefix + QStringLiteral("Hybrid"), Hybrid);
    list.SetInt(prefix + QStringLiteral("OpBy"), OpBy);
    list.SetMultiLine(prefix + QStringLiteral("OpStart"), OpStart);
    list.SetMultiLine(prefix + QStringLiteral("OpLast"), OpLast);
    list.SetMultiLine(prefix + QStringLiteral("OpInc"), OpInc);
    // OpList is stored as a list block under "OpList_". The setup's CheckKeys looks for its
    // "OpList_LineCount" key, so the block prefix must stay in step.
    list.SaveListBlock(OpList, prefix + QStringLiteral("OpList_"));
    list.SetMultiLine(prefix + QStringLiteral("Fixed"), Fixed);
}

void TOptimizationSetupItem::ReadKeys(const TasKeyValueReader& list, const QString& prefix)
{
    // Every field is assigned, so a missing key leaves the reader's default, not the member
    // initializer; for example, a missing OpBy reads as 0, Range.
    Enable = KeyValue::ReadBool(list, prefix + QStringLiteral("Enable"));
    ItemType = KeyValue::ReadInt(list, prefix + QStringLiteral("ItemType"), 0);
    ItemId = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("ItemId"));
    Alias = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("Alias"));
    Property = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("Property"));
    PropertyId = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("PropertyId"));
    OpType = KeyValue::ReadInt(list, prefix + QStringLiteral("OpType"), 0);
    MinInc = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("MinInc"));
    Hybrid = KeyValue::ReadBool(list, prefix + QStringLiteral("Hybrid"));
    OpBy = KeyValue::ReadInt(list, prefix + QStringLiteral("OpBy"), 0);
    OpStart = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("OpStart"));
    OpLast = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("OpLast"));
    OpInc = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("OpInc"));
    OpList = KeyValue::LoadListBlock(list, prefix + QStringLiteral("OpList_"));
    Fixed = KeyValue::ReadMultiLine(list, prefix + QStringLiteral("Fixed"));
}
