#pragma once

#include "cli/nodespec.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

// What `paramora-cli run` is told on its command line.
struct TasRunSettings {
    QList<TasNodeAddress> Nodes;
    bool ExcludeLocal = false;
    int DiscoverSeconds = 0;
    int CpuLevel = -1;          // -1: the application settings' level
    int TcpPort = 0;            // 0: as NETWORK.INI says
    int UdpPort = 0;
    int FailureWindowMs = 60000;
    int ReplyTimeoutMs = 5000;
    int ReplayWaitMs = 60000;
    int ProgressEverySeconds = 2;
    QString LocalName;          // empty: the host name
    // A damaged results database is set aside and the run starts new results.
    bool FreshResults = false;
    // The node selection of the command line replaces the stored one.
    bool SelectsNodes() const { return DiscoverSeconds > 0 || !Nodes.isEmpty() || ExcludeLocal; }
};

// The options of `paramora-cli run`.
class TasRunOptions final {
public:
    TasRunOptions();

    void AddTo(QCommandLineParser& parser) const;

    // Returns false and sets *error (naming the option and what it needs) on
    // the first option that does not read. Node addresses are checked with
    // resolve.
    bool Read(const QCommandLineParser& parser, TasRunSettings& settings, QString* error = nullptr,
              const TasNodeSpec::Resolver& resolve = TasNodeSpec::SystemResolver()) const;

private:
    QCommandLineOption m_node, m_excludeLocal, m_discover, m_cpu, m_tcp, m_udp, m_failureWindow, m_replyTimeout, m_replayWait,
        m_progressEvery,
        m_localName, m_freshResults;
};
