#pragma once

#include <QString>
#include <QStringList>

// The command line of the desktop program:
//   paramora [PROJECT.opj] [--data-dir DIR]
// where --data-dir is the DL switch (/DL DIR, -dl DIR in any letter case)
// under another name. Both may be given; the last one with a non-blank
// directory wins, as for the switch.
struct TasStartupArguments {
    // The project to open, empty for none.
    QString Project;
    // The arguments for the directory object: the program, then every DL
    // switch in order (--data-dir written as -DL).
    QStringList DirectoryArguments;
    bool Help = false;
    // Not empty when the command line is wrong.
    QString Error;

    static TasStartupArguments Parse(const QStringList& arguments);
    static QString Usage();
};
