#pragma once

#include "node/faultplan.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace QuorvantaNode {

// The command line of quorvanta-node.
struct TasNodeOptions {
    quint16 Port = 9123;
    QHostAddress Listen = QHostAddress(QHostAddress::LocalHost);
    int MaxConnections = 16;
    QString DataDir; // empty: look for a default one
    QString WorkspaceFile; // empty: the built-in workspace
    int CaseDelayMs = 0;
    int Workers = 0; // 0: one per processor
    int AnnounceEvery = 0;
    QHostAddress AnnounceTo = QHostAddress(QHostAddress::LocalHost);
    quint16 AnnouncePort = 9234;
    QString AnnounceAddress; // empty: the listen address
    int AnnounceCount = 0;
    QString Name; // empty: the host name
    bool Verbose = false;
    bool PrintWorkspace = false;
    bool Help = false;
    TasFaultPlan Faults;

    // arguments include the program name first. Returns false and sets a
    // one-line error for an unknown option or a malformed value.
    static bool Parse(const QStringList& arguments, TasNodeOptions& options, QString& error);
    static QString HelpText();
};

} // namespace QuorvantaNode
