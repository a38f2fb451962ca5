#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TasResultsDatabase;

// What a graph reads of one row of a result view: the texts of the rule
// columns it asks for, the number of its value column and the row's ID.
struct TasGraphRowView {
    const QString* RuleTexts = nullptr; // one per rule asked for, in that order
    double Value = 0;
    qint64 Id = -1;
};

// Walks the rows of a view's statement through one cursor, in the
// statement's order, without holding them: the graphs read views of any
// size this way rather than through a grid's model.
//
// Rule k (from 1) is the column named Op_<k> when the statement has one,
// otherwise its k-th column (the rule columns follow the ID in "cb.*").
// The value column is found by name, any letter case; a value that does not
// read as a number is 0.
class TasGraphRowWalk final {
public:
    using Visit = std::function<void(const TasGraphRowView& row)>;

    enum class Outcome {
        Done,
        NoValueColumn, // the statement has no column of that name
        Failed,        // the statement did not run or a row did not read
    };

    // rules: rule numbers from 1.
    static Outcome Walk(TasResultsDatabase& database, const QString& sql, const QVector<int>& rules,
                        const QString& valueField, const Visit& visit, QString* error = nullptr);
};
