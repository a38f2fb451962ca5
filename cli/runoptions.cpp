/*
 * Defines the options of the run command and turns their parsed values into a TasRunSettings.
 * AddTo registers all twelve options on a parser, which must parse the command line before Read is
 * called. Read resets the settings to their defaults, reads the whole-number options through
 * readInt with bounds per option, then parses each repeated node option and copies the two flags
 * and the local name. Read stops at the first option that fails, so the settings may be partly
 * filled and *error names only that option.
 */
#include "cli/runoptions.h"

#include "app/cpulevel.h"

namespace {

// A whole number from minimum to maximum; value keeps its default when the
// option is not given.
bool readInt(const QCommandLineParser& parser, const QCommandLineOption& option, int minimum, int maximum, int& value,
             QString* error)
{
    // An option left out is not an error: value keeps what the caller put there, e.g.
    // FailureWindowMs stays 60000.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    // Text that is not a number, such as "5s" or an empty value, leaves ok false and gets the same
    // range message as a number out of range.
    const int read = parser.value(option).toInt(&ok);
    // Both bounds are inclusive: for tcp-port, 1 and 65535 pass, 0 and 65536 fail.
    if (ok && read >= minimum && read <= maximum) {
        value = read;
        return true;
    }
    // The option's first name goes into the message, e.g. "--tcp-port needs a whole number from 1
    // to 65535".
    if (error)
        *error = QStringLiteral("--%1 needs a whole number from %2 to %3")
                     .arg(option.names().first())
                     .arg(minimum)
                     .arg(maximum);
    return false;
}

} // namespace

// Options given a value name take a value; exclude-local and fresh-results have none and are
// flags, read with isSet.
TasRunOptions::TasRunOptions()
    : m_node(QStringLiteral("node"), QStringLiteral("A network node NAME=ADDRESS:PORT; repeatable."),
             QStringLiteral("NODE"))
    , m_excludeLocal(QStringLiteral("exclude-local"), QStringLiteral("The local node takes no part."))
    , m_discover(QStringLiteral("discover"),
                 QStringLiteral("Listen for node announcements for SECONDS first; every node heard takes part."),
                 QStringLiteral("SECONDS"))
    , m_cpu(QStringLiteral("cpu-level"),
            QStringLiteral("CPU level 0..20 (run tick 1050 ms .. 50 ms); default: settings."), QStringLiteral("N"))
    , m_tcp(QStringLiteral("tcp-port"), QStringLiteral("TCP port of the local node (stored in NETWORK.INI)."),
            QStringLiteral("PORT"))
    , m_udp(QStringLiteral("udp-port"), QStringLiteral("UDP port for announcements (stored in NETWORK.INI)."),
            QStringLiteral("PORT"))
    , m_failureWindow(QStringLiteral("failure-window"),
                      QStringLiteral("Milliseconds a node may fail before it is given up (60000)."),
                      QStringLiteral("MS"))
    , m_replyTimeout(QStringLiteral("reply-timeout"),
                     QStringLiteral("Milliseconds a node may take to answer a request or accept a connection "
                                    "(5000)."),
                     QStringLiteral("MS"))
    , m_replayWait(QStringLiteral("replay-wait"),
                   QStringLiteral("Milliseconds a node's chart may take to become ready for a tick replay (60000)."),
                   QStringLiteral("MS"))
    , m_progressEvery(QStringLiteral("progress-every"), QStringLiteral("Seconds between progress lines (2)."),
                      QStringLiteral("SECONDS"))
    , m_localName(QStringLiteral("local-name"),
                  QStringLiteral("This computer's name as the nodes know it (default: the host name)."),
                  QStringLiteral("NAME"))
    , m_freshResults(QStringLiteral("fresh-results"),
                     QStringLiteral("When the results database is damaged, keep it aside as NAME-damaged-TIME.adb "
                                    "and start new results."))
{
}

// The same option objects must be added here before parsing so that Read can query them on this
// parser.
void TasRunOptions::AddTo(QCommandLineParser& parser) const
{
    parser.addOptions(
        {m_node, m_excludeLocal, m_discover, m_cpu, m_tcp, m_udp, m_failureWindow, m_replyTimeout, m_replayWait, m_progressEvery,
         m_localName, m_freshResults});
}

bool TasRunOptions::Read(const QCommandLineParser& parser, TasRunSettings& settings, QString* error,
                         const TasNodeSpec::Resolver& resolve) const
{
    // Resetting first means a reused settings object keeps no nodes or ports from an earlier read.
    settings = TasRunSettings();
    // The chain stops at the first failure. Ports start at 1 so that 0 keeps meaning the stored
    // ports, as applySettings tests TcpPort and UdpPort > 0; discover 0 means no listening.
    if (!readInt(parser, m_failureWindow, 0, 86400000, settings.FailureWindowMs, error)
        || !readInt(parser, m_replyTimeout, 1, 3600000, settings.ReplyTimeoutMs, error)
        || !readInt(parser, m_replayWait, 0, 86400000, settings.ReplayWaitMs, error)
        || !readInt(parser, m_progressEvery, 1, 3600, settings.ProgressEverySeconds, error)
        || !readInt(parser, m_discover, 0, 3600, settings.DiscoverSeconds, error)
        || !readInt(parser, m_cpu, 0, CpuLevel::Maximum, settings.CpuLevel, error)
        || !readInt(parser, m_tcp, 1, 65535, settings.TcpPort, error)
        || !readInt(parser, m_udp, 1, 65535, settings.UdpPort, error))
        return false;
    // Nodes are parsed in the order given; the first one rejected ends Read, and nodes appended
    // before it stay in settings.
    for (const QString& spec : parser.values(m_node)) {
        TasNodeAddress node;
        if (!TasNodeSpec::Parse(spec, node, error, resolve))
            return false;
        settings.Nodes.append(node);
    }
    settings.ExcludeLocal = parser.isSet(m_excludeLocal);
    // A name of only blanks becomes empty, which stands for the host name.
    settings.LocalName = parser.value(m_localName).trimmed();
    settings.FreshResults = parser.isSet(m_freshResults);
    return true;
}
