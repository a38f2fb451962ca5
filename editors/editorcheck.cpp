/*
 * Builds the object names of the editors' controls and turns a range check's result into an editor
 * check that names the control to focus.
 */
#include "editors/editorcheck.h"

namespace EditorFields {

QString RangeEntry(const QString& prefix, TasRangeCheckResult::Entry entry)
{
    // Minimum, and any other entry value, maps to "_Min".
    switch (entry) {
    case TasRangeCheckResult::Maximum:
        return prefix + QLatin1String("_Max");
    case TasRangeCheckResult::Step:
        return prefix + QLatin1String("_Step");
    default:
        return prefix + QLatin1String("_Min");
    }
}

QString ChoiceBox(const QString& set, const QString& key)
{
    return QLatin1String("CB_") + set + QLatin1Char('_') + key;
}

QString GroupPrefix(const QString& set, const QString& key, int group)
{
    QString prefix = QLatin1String("Edit_") + set + QLatin1Char('_') + key;
    // Group 0 has no suffix and later groups count from 2: group 1 of "PointFigure" in "SuperPos"
    // gives "Edit_SuperPos_PointFigure_2".
    if (group > 0)
        prefix += QLatin1Char('_') + QString::number(group + 1);
    return prefix;
}

QString BreakBox(const QString& set, const QString& key)
{
    return QLatin1String("Combo_") + set + QLatin1Char('_') + key + QLatin1String("_Break");
}

} // namespace EditorFields

TasEditorCheck CheckRangeEntries(const QString& minimum, const QString& maximum, const QString& step, bool integers,
                                 int signRule, const QString& label, const QLocale& locale, const QString& prefix)
{
    // A pass returns the default check, with empty message and field; a failure carries the range
    // check's message and the entry it points to.
    const TasRangeCheckResult result = CheckRange(minimum, maximum, step, integers, signRule, label, locale);
    if (result.Passed)
        return TasEditorCheck();
    return TasEditorCheck::Failure(result.Message, EditorFields::RangeEntry(prefix, result.Focus));
}
