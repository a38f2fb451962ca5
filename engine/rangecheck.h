#pragma once

#include <QLocale>
#include <QString>

// The check that the rule editors run over a minimum, a maximum and a step
// entry. The first failing step decides the message (the label replaces
// "%s") and the entry that gets the focus.
struct TasRangeCheckResult {
    enum Entry { None = -1, Minimum = 0, Maximum = 1, Step = 2 };

    bool Passed = true;
    int FailedStep = 0; // 1 to 5
    QString Message;
    Entry Focus = None;
};

// Sign rules of the minimum and maximum.
enum TasSignRule : int { srAtLeastZero = 1, srAboveZero = 2, srAtMostZero = 3, srBelowZero = 4 };

TasRangeCheckResult CheckRange(const QString& minimum, const QString& maximum, const QString& step, bool integers,
                               int signRule, const QString& label, const QLocale& locale);
