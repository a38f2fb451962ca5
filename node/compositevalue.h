#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace QuorvantaNode {

// One value of a composite choice as the optimizer sends it:
// "name,n,kind1,value1,...,kindn,valuen", for example "**PERUNIT,2,1,@0,1,@0.01".
// Values stay in their storage form.
struct TasCompositeValue {
    QString Name;
    QVector<int> Kinds;
    QStringList Values;

    // Returns false (out unchanged) unless text is exactly such a value: a
    // name beginning with "**", a group count of at least 1, and that many
    // kind/value pairs with kinds of -1 or more and no empty token.
    static bool Parse(const QString& text, TasCompositeValue& out);
    QString ToText() const;

    friend bool operator==(const TasCompositeValue&, const TasCompositeValue&) = default;
};

} // namespace QuorvantaNode
