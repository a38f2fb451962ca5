/*
 * Turns an export table into UTF-8 text through TasDelimitedText::Line, one line per row with the
 * line end TasDelimitedText gives, and hands the bytes to TasWholeFileWriter in a single call.
 * FileNameFor turns the name a user chose into a full path.
 */
#include "results/textexport.h"

#include "results/delimitedtext.h"
#include "project/wholefilewriter.h"

#include <QDir>
#include <QFileInfo>

QByteArray TasTextExport::Content(const TasExportTable& table)
{
    QString text;
    auto add = [&text](const QStringList& fields) {
        QString line = TasDelimitedText::Line(fields);
        // A row of one empty field would be an empty line, which readers
        // skip: it is written as an empty quoted field instead.
        if (line.isEmpty() && !fields.isEmpty())
            line = QStringLiteral("\"\"");
        text += line + TasDelimitedText::LineEnd();
    };
    if (!table.Headings.isEmpty())
        add(table.Headings);
    QStringList fields;
    for (const QVector<TasExportCell>& row : table.Rows) {
        fields.clear();
        for (const TasExportCell& cell : row)
            fields << cell.Text;
        add(fields);
    }
    return text.toUtf8();
}

bool TasTextExport::Write(const QString& path, const TasExportTable& table, QString* error)
{
    return TasWholeFileWriter::WriteFile(path, Content(table), error);
}

QString TasTextExport::FileNameFor(const QString& chosen, const QString& exportDirectory)
{
    QString name = chosen.trimmed();
    if (name.isEmpty())
        return QString();
    const QFileInfo info(name);
    // Only a '/' counts as naming a folder: "report" with the export directory "/x" becomes
    // "/x/report.txt".
    if (!name.contains(QLatin1Char('/')))
        name = QDir(exportDirectory).filePath(name);
    // The suffix is read from the name as typed, so "a.v2" keeps its own suffix and gets no
    // ".txt".
    if (info.suffix().isEmpty())
        name += QStringLiteral(".txt");
    return QDir::cleanPath(name);
}
