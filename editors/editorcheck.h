#pragma once

#include "engine/rangecheck.h"

#include <QLocale>
#include <QString>

// The outcome of an editor's check before OK: the first failure's message
// and the control (by object name) that gets the focus.
struct TasEditorCheck {
    bool Passed = true;
    QString Message;
    QString Field;

    static TasEditorCheck Failure(const QString& message, const QString& field)
    {
        return TasEditorCheck{false, message, field};
    }
};

// Object names of the editors' controls, made in one place so that a model's
// check names the control the window shows.
namespace EditorFields {

// A range's three entries: prefix + "_Min", "_Max", "_Step".
QString RangeEntry(const QString& prefix, TasRangeCheckResult::Entry entry);
// A choice's check box "CB_<set>_<key>" and the prefix of its group g's
// entries "Edit_<set>_<key>" (group 0) or "Edit_<set>_<key>_<g+1>"; a break
// group's drop-down "Combo_<set>_<key>_Break".
QString ChoiceBox(const QString& set, const QString& key);
QString GroupPrefix(const QString& set, const QString& key, int group);
QString BreakBox(const QString& set, const QString& key);

} // namespace EditorFields

// The range check over a range's entries whose names begin with prefix.
TasEditorCheck CheckRangeEntries(const QString& minimum, const QString& maximum, const QString& step, bool integers,
                                 int signRule, const QString& label, const QLocale& locale, const QString& prefix);
