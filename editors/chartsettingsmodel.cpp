/*
 * Translates between the chart-setting rules of an optimization setup and the flat fields of a
 * settings editor. Load looks up the days-to-load rule, the predefined time frame rule and the
 * customized entries (time bar, from and to time, holiday list, seven weekdays) and fills the
 * fields, with defaults where a rule is missing. Check validates the fields the user can edit, and
 * Rules writes the fields back as rules, each built through RuleToWrite from the rules given. The
 * constructor runs Load with no rules, so every field holds its default before a real load.
 */
#include "editors/chartsettingsmodel.h"

#include "editors/rulefinder.h"
#include "engine/datetime.h"

namespace {

// Built once on first use and returned by reference, so callers share one string.
const QString& customized() { static const QString p = QStringLiteral("Customized"); return p; }
const QString& predefinedProperty() { static const QString p = QStringLiteral("PredefineTimeFrame"); return p; }

// Property ids of the customized entries; the weekdays take ids FirstDay+0 to FirstDay+6, i.e. 4
// to 10 for Days[0] to Days[6].
enum CustomizedId { TimeBar = 0, FromTime = 1, ToTime = 2, HolidayList = 3, FirstDay = 4 };

QString num(int value) { return QString::number(value); }

QString timeToStorage(const QTime& time)
{
    return TasValueFormat::TimeToStorage(DateTime::FromTime(time));
}

// Text that does not read as a time gives the caller's fallback, so a damaged stored time shows
// the editor default.
QTime timeOf(const QString& text, const TasValueFormat& format, const QTime& fallback)
{
    TDateTime value = 0;
    if (!format.ReadTime(text, value))
        return fallback;
    return DateTime::ToTime(value);
}

// A step of whole minutes from 1 to 1440.
bool validStep(const QString& text, int& minutes)
{
    bool ok = false;
    // The text is trimmed first, so " 15 " passes; 0 or 1441 fail and minutes is left unchanged.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 1440)
        return false;
    minutes = value;
    return true;
}

} // namespace

TasChartSettingsModel::TasChartSettingsModel(const TasValueFormat& format)
    : m_format(format)
{
    // An empty rule list makes every lookup miss, so all fields take their defaults.
    Load({});
}

QStringList TasChartSettingsModel::DayNames()
{
    return {QStringLiteral("Sunday"),   QStringLiteral("Monday"), QStringLiteral("Tuesday"),
            QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
            QStringLiteral("Saturday")};
}

void TasChartSettingsModel::Load(const QVector<TOptimizationSetupItem>& rules)
{
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    // Customized entries sit under item id "1" with property Customized and the entry number as
    // property id.
    auto custom = [&](int id) { return FindRule(rules, itSetting, one, customized(), num(id)); };

    const TOptimizationSetupItem* days = FindRule(rules, itSetting, zero, QString(), zero);
    // Shown records that the rule exists; Rules rewrites days to load only then.
    DaysToLoadShown = days != nullptr;
    DaysToLoadOn = days && days->Enable;
    // With no rule the range defaults to 500 to 1000 step 250.
    DaysMinimum = days ? m_format.StorageToDisplay(days->OpStart, otInteger) : QStringLiteral("500");
    DaysMaximum = days ? m_format.StorageToDisplay(days->OpLast, otInteger) : QStringLiteral("1000");
    DaysStep = days ? m_format.StorageToDisplay(days->OpInc, otInteger) : QStringLiteral("250");

    // Reset before the lookups because enabled() below may change both; with no enabled rule the
    // predefined frame stays chosen.
    TimeFrameOn = false;
    Predefined = true;
    const TOptimizationSetupItem* predefined = FindRule(rules, itSetting, one, predefinedProperty(), zero);
    PredefinedList = predefined ? predefined->OpList : QStringList();
    if (predefined && predefined->Enable)
        TimeFrameOn = true;

    // Besides answering, enabled switches the frame to customized, so one enabled customized entry
    // wins over an enabled predefined rule.
    auto enabled = [&](const TOptimizationSetupItem* rule) {
        if (!rule || !rule->Enable)
            return false;
        // An enabled customized rule chooses the customized frame.
        TimeFrameOn = true;
        Predefined = false;
        return true;
    };
    TimeBarDrivenOn = enabled(custom(TimeBar));

    const TOptimizationSetupItem* from = custom(FromTime);
    FromTimeOn = enabled(from);
    // A disabled rule still gives its range; only a missing rule gives the defaults 09:30 to 10:00
    // step 5.
    FromMinimum = from ? timeOf(from->OpStart, m_format, QTime(9, 30)) : QTime(9, 30);
    FromMaximum = from ? timeOf(from->OpLast, m_format, QTime(10, 0)) : QTime(10, 0);
    // The step is kept as stored text; Check validates it later with validStep.
    FromStep = from ? from->OpInc : QStringLiteral("5");
    const TOptimizationSetupItem* to = custom(ToTime);
    ToTimeOn = enabled(to);
    ToMinimum = to ? timeOf(to->OpStart, m_format, QTime(15, 45)) : QTime(15, 45);
    ToMaximum = to ? timeOf(to->OpLast, m_format, QTime(16, 15)) : QTime(16, 15);
    ToStep = to ? to->OpInc : QStringLiteral("5");
    // Trading time is on when either of its two ends is on.
    TradingTimeOn = FromTimeOn || ToTimeOn;

    const TOptimizationSetupItem* holidays = custom(HolidayList);
    HolidayListOn = enabled(holidays);
    Holidays = holidays ? holidays->OpList : QStringList();

    TradingDaysOn = false;
    for (int d = 0; d < 7; ++d) {
        Days[d] = enabled(custom(FirstDay + d));
        // Trading days are on when any one weekday is enabled.
        TradingDaysOn = TradingDaysOn || Days[d];
    }
}

TasEditorCheck TasChartSettingsModel::Check() const
{
    // Days to load is checked only while visible, matching Rules, which writes it only then.
    if (DaysToLoadVisible) {
        const TasEditorCheck days = CheckRangeEntries(DaysMinimum, DaysMaximum, DaysStep, true, srAboveZero,
                                                      QStringLiteral("Days To Load"), m_format.Locale(),
                                                      QStringLiteral("Edit_DaysToLoad"));
        if (!days.Passed)
            return days;
    }
    int minutes = 0;
    // Both time ranges are checked even when their entries are off; a minimum after its maximum,
    // e.g. 10:30 to 10:00, fails.
    if (FromMinimum > FromMaximum)
        return TasEditorCheck::Failure(QStringLiteral("Trading Time - From Time - Minimum entry invalid"),
                                       QStringLiteral("TE_FromTime_Min"));
    // minutes only satisfies validStep's signature; its value is not used here.
    if (!validStep(FromStep, minutes))
        return TasEditorCheck::Failure(QStringLiteral("Trading Time - From Time - Step Size invalid"),
                                       QStringLiteral("Edit_FromTime_Step"));
    if (ToMinimum > ToMaximum)
        return TasEditorCheck::Failure(QStringLiteral("Trading Time - To Time - Minimum entry invalid"),
                                       QStringLiteral("TE_ToTime_Min"));
    if (!validStep(ToStep, minutes))
        return TasEditorCheck::Failure(QStringLiteral("Trading Time - To Time - Step Size invalid"),
                                       QStringLiteral("Edit_ToTime_Step"));
    return TasEditorCheck();
}

QVector<TOptimizationSetupItem> TasChartSettingsModel::Rules(const QVector<TOptimizationSetupItem>& rules) const
{
    QVector<TOptimizationSetupItem> out;
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    auto begin = [&](const QString& itemId, const QString& property, const QString& propertyId, bool on) {
        // An entry is written only when RuleToWrite yields a rule; an empty optional skips it.
        return RuleToWrite(rules, itSetting, itemId, property, propertyId, on);
    };
    auto onOff = [&](int id, bool on) {
        std::optional<TOptimizationSetupItem> made = begin(one, customized(), num(id), on);
        if (!made)
            return;
        TOptimizationSetupItem& rule = *made;
        // Each on/off entry is the integer range 0 to 1 step 1; a MinInc already set is kept.
        rule.OpType = otInteger;
        rule.OpBy = obRange;
        rule.OpStart = zero;
        rule.OpLast = one;
        rule.OpInc = one;
        if (rule.MinInc.isEmpty())
            rule.MinInc = one;
        out.append(rule);
    };
    auto time = [&](int id, bool on, const QTime& min, const QTime& max, const QString& step) {
        std::optional<TOptimizationSetupItem> made = begin(one, customized(), num(id), on);
        if (!made)
            return;
        TOptimizationSetupItem& rule = *made;
        int minutes = 1;
        // An invalid step is written as 1 minute; Check is what reports it.
        if (!validStep(step, minutes))
            minutes = 1;
        rule.OpType = otTime;
        rule.OpBy = obRange;
        // Times go out in storage form, not display form, so the stored rule does not depend on
        // the editor's format.
        rule.OpStart = timeToStorage(min);
        rule.OpLast = timeToStorage(max);
        rule.OpInc = num(minutes);
        if (rule.MinInc.isEmpty())
            rule.MinInc = one;
        out.append(rule);
    };

    // Days to load is only ever rewritten here, and only from entries the
    // user could see: otherwise the grid's rule is left alone.
    std::optional<TOptimizationSetupItem> made;
    // The assignment sits inside the condition, so RuleToWrite is called only for a rule that was
    // found and is visible; Enable is then set from DaysToLoadOn.
    if (DaysToLoadShown && DaysToLoadVisible && (made = begin(zero, QString(), zero, false))) {
        TOptimizationSetupItem& days = *made;
        days.Enable = DaysToLoadOn;
        days.OpType = otInteger;
        days.OpBy = obRange;
        days.OpStart = m_format.DisplayToStorage(DaysMinimum, otInteger);
        days.OpLast = m_format.DisplayToStorage(DaysMaximum, otInteger);
        days.OpInc = m_format.DisplayToStorage(DaysStep, otInteger);
        out.append(days);
    }

    // The predefined rule is enabled only when the time frame is on and predefined is chosen;
    // blank lines are dropped from its list.
    if ((made = begin(one, predefinedProperty(), zero, TimeFrameOn && Predefined))) {
        TOptimizationSetupItem& predefined = *made;
        predefined.OpType = otString;
        predefined.OpBy = obList;
        predefined.OpList.clear();
        for (const QString& line : PredefinedList)
            if (!line.trimmed().isEmpty())
                predefined.OpList.append(line);
        out.append(predefined);
    }
    const bool custom = CustomizedOn();
    onOff(TimeBar, custom && TimeBarDrivenOn);
    // An entry is enabled only when the customized frame, its group and its own box are all on;
    // otherwise it is written disabled with its range kept.
    time(FromTime, custom && TradingTimeOn && FromTimeOn, FromMinimum, FromMaximum, FromStep);
    time(ToTime, custom && TradingTimeOn && ToTimeOn, ToMinimum, ToMaximum, ToStep);
    for (int d = 0; d < 7; ++d)
        onOff(FirstDay + d, custom && TradingDaysOn && Days[d]);

    // The holiday list follows the same rule, with blank lines dropped and MinInc set to 1 only
    // when empty.
    if ((made = begin(one, customized(), num(HolidayList), custom && HolidayListOn))) {
        TOptimizationSetupItem& holidays = *made;
        holidays.OpType = otString;
        holidays.OpBy = obList;
        holidays.OpList.clear();
        for (const QString& line : Holidays)
            if (!line.trimmed().isEmpty())
                holidays.OpList.append(line);
        if (holidays.MinInc.isEmpty())
            holidays.MinInc = one;
        out.append(holidays);
    }
    return out;
}
