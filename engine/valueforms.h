#pragma once

#include "engine/datetime.h"

#include <QLocale>
#include <QString>

#include <functional>

// Value kinds of a rule (OpType).
enum TasOpType : int {
    otInteger = 0,
    otReal = 1,
    otDate = 2,
    otTime = 3,
    otDateTime = 4,
    otString = 5,
    otFormula = 6,
    otColor = 7,
};

// The two text forms of a rule value and the conversions between them.
//
// Storage form: locale-independent, what rules and project files keep
// ("@2.5", "@D20070315", "@T093000", "@M20070315093000").
// Display form: written and read in the user's locale; what the rules grid
// shows, what a case carries, what is sent to a node and what the results
// table receives.
//
// A value format is cheap to copy; it carries the user's locale (with group
// separators switched off) and the clock that "today" and "now" come from.
class TasValueFormat final {
public:
    explicit TasValueFormat(const QLocale& locale = QLocale::system());

    const QLocale& Locale() const { return m_locale; }

    // The clock for the defaults "today", "now" and "the current time of day".
    void SetClock(std::function<TDateTime()> now) { m_now = std::move(now); }
    TDateTime Now() const { return m_now(); }

    // Reals compare with an absolute tolerance of 1e-8.
    static bool RealEqual(double a, double b);
    // a is above b by at least 1e-8.
    static bool RealAbove(double a, double b);

    // Storage forms.
    static QString RealToStorage(double value);
    static QString DateToStorage(TDateTime value);
    static QString TimeToStorage(TDateTime value);
    static QString DateTimeToStorage(TDateTime value);

    // Display forms in the locale: shortest real text with 15 significant
    // digits; short date (always with a four-digit year); time with seconds;
    // date and time.
    QString RealToDisplay(double value) const;
    QString DateToDisplay(TDateTime value) const;
    QString TimeToDisplay(TDateTime value) const;
    QString DateTimeToDisplay(TDateTime value) const;

    // Readers accept the storage form and the display form.
    // Real: "@" + a number with "." (the whole rest must be a number), else a
    // locale real.
    bool ReadReal(const QString& text, double& value) const;
    // Date: "@D..." or "@M...", else locale date, locale date and time (time
    // dropped), real day number. Gives a whole day number.
    bool ReadDate(const QString& text, TDateTime& value) const;
    // Time: "@T..." or "@M...", else locale time, real.
    bool ReadTime(const QString& text, TDateTime& value) const;
    // Date and time: "@M...", else locale date and time, real.
    bool ReadDateTime(const QString& text, TDateTime& value) const;
    // Integer: decimal integer (blanks around it allowed).
    static bool ReadInteger(const QString& text, qint64& value);
    // Reads by kind: Integer and Color as integers, Real as real, Date, Time,
    // DateTime as day numbers. String and Formula never read.
    bool ReadNumber(const QString& text, int kind, double& value) const;

    // Conversions used when a rule moves between the grid and the record.
    // Display to storage: Integer reads an integer, else a real truncated,
    // else "0"; Real, Date, Time, DateTime keep an unreadable text unchanged;
    // other kinds keep the text. Empty stays empty.
    QString DisplayToStorage(const QString& text, int kind) const;
    // Storage to display: Integer reads an integer with default 0; Real,
    // Date, Time, DateTime keep an unreadable text unchanged; other kinds keep
    // the text. Empty stays empty.
    QString StorageToDisplay(const QString& text, int kind) const;

    // Formats a number of a kind in display form (Integer and Color as
    // decimal integers).
    QString NumberToDisplay(double value, int kind) const;

private:
    bool readLocaleDateTime(const QString& text, QDate& date, QTime& time) const;

    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    std::function<TDateTime()> m_now;
};
