#pragma once

#include "editors/editorcheck.h"
#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QStringList>
#include <QTime>
#include <QVector>

#include <array>

// What the "Chart Settings" editor holds: days to load (a range; shown only
// for a rule that exists), the time frame as a predefined list or a
// customized frame (time or bar driven, trading time from/to, holidays,
// weekdays), and the "Setting" rules it reads and writes.
class TasChartSettingsModel final {
public:
    explicit TasChartSettingsModel(const TasValueFormat& format);

    // Loads every chart setting rule from the rules grid's rules; what has
    // no rule shows its default with its box cleared.
    void Load(const QVector<TOptimizationSetupItem>& rules);

    // Days to load (while visible), then the trading-time entries; the first
    // failure.
    TasEditorCheck Check() const;
    // The rules in their fixed order: days to load, predefined time frames,
    // time / bar driven, from time, to time, Sunday to Saturday, holiday
    // list. An existing rule is always rewritten, enabled as its controls
    // are; a new one is made only when its controls are enabled and checked.
    QVector<TOptimizationSetupItem> Rules(const QVector<TOptimizationSetupItem>& rules) const;

    static QStringList DayNames(); // "Sunday" ... "Saturday"

    // Days to load exists only as a rule made elsewhere.
    bool DaysToLoadShown = false;
    // Whether the user sees (and can mend) the days-to-load entries. When
    // not, they are not checked and an existing rule stays as the rules grid
    // holds it: a value the user cannot reach must not block OK.
    bool DaysToLoadVisible = true;
    bool DaysToLoadOn = false;
    QString DaysMinimum;
    QString DaysMaximum;
    QString DaysStep;

    bool TimeFrameOn = false;
    bool Predefined = true; // else "Customized"
    QStringList PredefinedList;

    bool TimeBarDrivenOn = false;
    bool TradingTimeOn = false;
    bool FromTimeOn = false;
    QTime FromMinimum;
    QTime FromMaximum;
    QString FromStep;
    bool ToTimeOn = false;
    QTime ToMinimum;
    QTime ToMaximum;
    QString ToStep;
    bool HolidayListOn = false;
    QStringList Holidays;
    bool TradingDaysOn = false;
    std::array<bool, 7> Days{}; // Sunday first

    // Whether each rule's controls make it enabled.
    bool CustomizedOn() const { return TimeFrameOn && !Predefined; }

private:
    TasValueFormat m_format;
};
