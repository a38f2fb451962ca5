#pragma once

#include "engine/valueforms.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

// A value as it goes into a column of OpResult.
struct TasStoredValue {
    enum class Type { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0.0;
    QByteArray text; // UTF-8

    static TasStoredValue FromReal(double value);
};

// How a rule value of each kind is kept in OpResult and read back.
//
// Values arrive in display form (the user's locale) or in storage form.
// Integer and Color columns keep integers, Real columns reals, Date, Time
// and DateTime columns sortable ISO text ("yyyy-MM-dd", "HH:mm:ss",
// "yyyy-MM-ddTHH:mm:ss"), String and Formula columns the text as it is. So a
// case kept under one locale reads back, and is found, under any other, and
// ordering a column in SQL orders its values.
class TasResultColumnCodec final {
public:
    // The declared SQL type of a rule column of a kind, and the kind that a
    // declared type stands for (-1 for a type that is none of ours). Color
    // shares INTEGER with Integer: both are kept and shown alike.
    static QString DeclaredType(int kind);
    static int KindOfDeclaredType(const QString& declaredType);

    // Converts a value text for a column of a kind. Returns false when the
    // column cannot take the text; value is then unchanged.
    static bool ToStored(const TasValueFormat& format, int kind, const QString& text, TasStoredValue& value);

    // Binds a stored value to parameter index (1-based) of a statement.
    static int Bind(sqlite3_stmt* statement, int index, const TasStoredValue& value);

    // The display form of column `column` of the current row, read as a
    // value of `kind` (-1: by the value's own type). NULL gives the empty
    // text; a value that does not fit the kind is shown as it is.
    static QString ToDisplay(const TasValueFormat& format, int kind, sqlite3_stmt* statement, int column);
};
