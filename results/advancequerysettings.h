#pragma once

#include "results/dbgridvisualsnapshot.h"

#include <QString>
#include <QStringList>

class TasKeyValueList;
class TasKeyValueReader;

// What an Advance Query keeps with the project, under a prefix its owner
// gives: AdvQuery_AutoUpdate, the applied SQL as a line list under
// AdvQuerySQL_, and the grid's layout under AdvQueryTable_.
struct TasAdvanceQuerySettings {
    bool AutoUpdate = false;
    // The statement last applied, as lines; none means the base query.
    QStringList StoredSql;
    TDBGridVisualSnapshot Table;

    void Save(TasKeyValueList& list, const QString& prefix) const;
    void Load(const TasKeyValueReader& list, const QString& prefix);
};
