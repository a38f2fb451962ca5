/*
 * Checks a minimum, a maximum and a step typed as text in five ordered steps, and reports the
 * first step that fails with its message and the entry to focus. Each value is parsed first (whole
 * numbers with toLongLong, others with the locale) and only then held to the sign rule, so an
 * unreadable value fails the same step as a value of the wrong sign.
 */
#include "engine/rangecheck.h"

namespace {

bool parse(const QString& text, bool integers, const QLocale& locale, double& value)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Integer entries ignore the locale, so only plain digits with an optional sign are read.
    if (integers) {
        value = double(trimmed.toLongLong(&ok));
        return ok;
    }
    value = locale.toDouble(trimmed, &ok);
    return ok;
}

bool keepsSign(double value, int signRule)
{
    switch (signRule) {
    case srAtLeastZero:
        return value >= 0;
    case srAboveZero:
        return value > 0;
    case srAtMostZero:
        return value <= 0;
    case srBelowZero:
        return value < 0;
    // A sign rule of 0, or any other value not listed, puts no limit on the sign.
    default:
        return true;
    }
}

TasRangeCheckResult failure(int step, const char* text, const QString& label, TasRangeCheckResult::Entry focus)
{
    TasRangeCheckResult result;
    result.Passed = false;
    result.FailedStep = step;
    // Every "%s" in the text becomes the label, so "Price Range" gives "Price Range Value less
    // than 0".
    result.Message = QString::fromLatin1(text).replace(QLatin1String("%s"), label);
    result.Focus = focus;
    return result;
}

} // namespace

TasRangeCheckResult CheckRange(const QString& minimum, const QString& maximum, const QString& step, bool integers,
                               int signRule, const QString& label, const QLocale& locale)
{
    double min = 0, max = 0, inc = 0;
    if (!parse(minimum, integers, locale, min) || !keepsSign(min, signRule))
        return failure(1, "%s Value less than 0", label, TasRangeCheckResult::Minimum);
    if (!parse(maximum, integers, locale, max) || !keepsSign(max, signRule))
        return failure(2, "%s Maximum Value less than 0", label, TasRangeCheckResult::Maximum);
    if (!parse(step, integers, locale, inc) || !(inc > 0))
        return failure(3, "%s Step Size Value less than or equal to 0", label, TasRangeCheckResult::Step);
    if (min > max)
        return failure(4, "%s Minimum Value greater than Maximum Value", label, TasRangeCheckResult::Minimum);
    // Equal bounds pass whatever the step, because the range then has one value. For example, 1 to
    // 10 by 20 fails here, while 5 to 5 by 20 passes.
    if (min < max && min + inc > max)
        return failure(5, "%s Sum of Minimum Value and StepSize greater than Maximum Value", label,
                       TasRangeCheckResult::Step);
    return TasRangeCheckResult();
}
