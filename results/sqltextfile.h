#pragma once

#include <QString>
#include <QStringList>

// SQL definition files and Smart Search strategy files: plain UTF-8 text
// holding one statement over any number of lines, written with CR LF line
// ends and read whole (any line end accepted).
class TasSqlTextFile final {
public:
    // Reads the whole file; line ends become "\n". Returns false (text
    // unchanged) when the file cannot be read.
    static bool Read(const QString& path, QString& text);
    // Writes text with CR LF line ends, replacing the file. Returns false
    // with *error (naming the file and the reason) when it cannot be
    // written; a file being replaced then stays as it was.
    static bool Write(const QString& path, const QString& text, QString* error = nullptr);

    // The strategy files of a folder, as the strategy menu lists them: the
    // names (extension included) of its files, not folders, in name order
    // (letter case ignored). Hidden files are left out.
    static QStringList StrategyFiles(const QString& folder);
};
