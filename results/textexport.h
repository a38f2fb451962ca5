#pragma once

#include "results/exporttable.h"

#include <QByteArray>
#include <QString>

// An export table as a comma-separated text file (UTF-8): the heading row,
// then one line per row, fields quoted where RFC 4180 asks for it, so that
// values holding commas, quotes or line breaks read back as they were.
// The file is written whole or not at all: a failed export leaves the file
// that was there before.
class TasTextExport final {
public:
    static QByteArray Content(const TasExportTable& table);
    // False with *error (naming the file) when it cannot be written.
    static bool Write(const QString& path, const TasExportTable& table, QString* error = nullptr);
    // The file a chosen name stands for: in exportDirectory when it names
    // no folder, with ".txt" when it has no extension.
    static QString FileNameFor(const QString& chosen, const QString& exportDirectory);
};
