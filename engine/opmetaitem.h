#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Kinds and values of the groups of a composite value.
using TasOptypeArray = QVector<int>;
using TasOpvalueArray = QStringList;

// One value of a composite list entry: name, the number of groups n (at
// least 1), then n pairs of kind (-1 or more) and value in storage form, all
// separated by commas, for example "**BarTypeMin,1,0,5". This is what a case
// carries for such an entry and what a node receives.
class TasOpMetaItem final {
public:
    // Returns false and leaves the record empty when the text is not a
    // composite value.
    bool Parse(const QString& text);
    // The text written back from the parsed fields.
    QString Text() const;

    QString WholeText;
    QString Name;
    TasOptypeArray Kinds;
    TasOpvalueArray Values;
};
