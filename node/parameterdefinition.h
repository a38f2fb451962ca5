#pragma once

#include <QString>
#include <QStringList>

namespace QuorvantaNode {

// One parameter of an indicator: its name, its kind ("Integer", "Real" or
// "String"), its default, the values offered to the user, and what it
// accepts.
struct TasParameterDefinition {
    QString Name;
    QString Kind;
    QString Default;
    QStringList Offered;
    double Minimum = 0.0; // Integer and Real
    double Maximum = 0.0;
    QStringList Choices; // String: the accepted words; empty accepts any text

    // The stored form of a value for this parameter: integers plain, reals
    // with "." (TasValueText::FormatReal), words as listed in Choices.
    // Returns false (out unchanged) when the value does not read or lies
    // outside the accepted range or words.
    bool Normalize(const QString& text, QString& out) const;

    static TasParameterDefinition Integer(
        const QString& name, int value, int minimum, int maximum, const QStringList& offered);
    static TasParameterDefinition Real(
        const QString& name, double value, double minimum, double maximum, const QStringList& offered);
    static TasParameterDefinition Word(const QString& name, const QString& value, const QStringList& choices);
};

} // namespace QuorvantaNode
