#pragma once

#include "results/dbgridvisualsnapshot.h"

#include <QString>
#include <QStringList>

class TasKeyValueList;
class TasKeyValueReader;

// What a Quick Query keeps with the project, under a prefix its owner
// gives: ERanking_LimitRec, ERanking_LimitRecValue, ERanking_AutoUpdate and
// the result grid's layout (with each column's order and criterion) under
// ERankingTable_.
struct TasQuickQuerySettings {
    static constexpr int DefaultLimit = 100;

    bool LimitRecords = false;
    int LimitValue = DefaultLimit;
    bool AutoUpdate = true;
    TDBGridVisualSnapshot Table;

    // The row limit as typed: an integer, DefaultLimit when it is not one.
    static int ReadLimit(const QString& text);

    void Save(TasKeyValueList& list, const QString& prefix) const;
    void Load(const TasKeyValueReader& list, const QString& prefix);
};
