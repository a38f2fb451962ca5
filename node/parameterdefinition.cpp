/*
 * Builds parameter definitions and checks user values against them. Normalize chooses its rule
 * from Kind: integers and reals are parsed and bounded by Minimum and Maximum, and any other kind
 * is treated as a word. The factory functions set Kind, Default, Offered and the bounds to match.
 */
#include "node/parameterdefinition.h"

#include "node/valuetext.h"

namespace QuorvantaNode {

bool TasParameterDefinition::Normalize(const QString& text, QString& out) const
{
    if (Kind == QLatin1String("Integer")) {
        qint64 v = 0;
        // The bounds are compared as doubles and include both ends; with a range of 2 to 500, 1
        // fails and 500 passes.
        if (!TasValueText::ParseInteger(text, v) || double(v) < Minimum || double(v) > Maximum)
            return false;
        out = QString::number(v);
        return true;
    }
    if (Kind == QLatin1String("Real")) {
        double v = 0.0;
        if (!TasValueText::ParseReal(text, v) || v < Minimum || v > Maximum)
            return false;
        out = TasValueText::FormatReal(v);
        return true;
    }
    // Any Kind other than Integer or Real ends up here, with surrounding whitespace trimmed.
    const QString t = text.trimmed();
    if (Choices.isEmpty()) {
        if (t.isEmpty())
            return false;
        out = t;
        return true;
    }
    for (const QString& choice : Choices) {
        // Matching ignores case but stores the listed spelling, so " buy " becomes "Buy" when
        // Choices holds "Buy".
        if (choice.compare(t, Qt::CaseInsensitive) == 0) {
            out = choice;
            return true;
        }
    }
    return false;
}

TasParameterDefinition TasParameterDefinition::Integer(
    const QString& name, int value, int minimum, int maximum, const QStringList& offered)
{
    TasParameterDefinition definition;
    definition.Name = name;
    definition.Kind = QStringLiteral("Integer");
    definition.Default = QString::number(value);
    definition.Offered = offered;
    definition.Minimum = minimum;
    definition.Maximum = maximum;
    return definition;
}

TasParameterDefinition TasParameterDefinition::Real(
    const QString& name, double value, double minimum, double maximum, const QStringList& offered)
{
    TasParameterDefinition definition;
    definition.Name = name;
    definition.Kind = QStringLiteral("Real");
    definition.Default = TasValueText::FormatReal(value);
    definition.Offered = offered;
    definition.Minimum = minimum;
    definition.Maximum = maximum;
    return definition;
}

TasParameterDefinition TasParameterDefinition::Word(
    const QString& name, const QString& value, const QStringList& choices)
{
    TasParameterDefinition definition;
    definition.Name = name;
    // Words carry Kind "String" and offer exactly their accepted choices; Minimum and Maximum stay
    // 0.
    definition.Kind = QStringLiteral("String");
    definition.Default = value;
    definition.Offered = choices;
    definition.Choices = choices;
    return definition;
}

} // namespace QuorvantaNode
