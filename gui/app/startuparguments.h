#pragma once

#include <QString>
#include <QStringList>

// The command line of the desktop program:
//   paramora [PROJECT.opj] [--data-dir DIR] [--node NAME=ADDRESS:PORT ...]
//            [--debug-tools]
// where --data-dir is the DL switch (/DL DIR, -dl DIR in any letter case)
// under another name. Both may be given; the last one with a non-blank
// directory wins, as for the switch. Each --node adds a network node to the
// run beside the local node, as the grid computing choice would.
// --debug-tools shows the "Tool" menu's "Debug Tools", hidden otherwise: a
// tool for whoever looks after the nodes, not for everyday use.
struct TasStartupArguments {
    struct Node {
        QString Name;
        QString Address;
        int Port = 0;
        friend bool operator==(const Node&, const Node&) = default;
    };

    // The project to open, empty for none.
    QString Project;
    // The arguments for the directory object: the program, then every DL
    // switch in order (--data-dir written as -DL).
    QStringList DirectoryArguments;
    QList<Node> Nodes;
    bool Help = false;
    bool DebugTools = false;
    // Not empty when the command line is wrong.
    QString Error;

    static TasStartupArguments Parse(const QStringList& arguments);
    static QString Usage();
};
