#include "host/quorvantatcpcommand.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>

namespace P = QuorvantaProtocol;

namespace {

// Qt's own read buffer is kept small; lines are assembled in m_input, whose
// size TakeLine bounds by the maximum line length.
constexpr qint64 SocketReadBuffer = 64 * 1024;

// Stale input is dropped in at most this many reads of SocketReadBuffer.
constexpr int StaleInputPolls = 64;

// Sent for a date the caller left invalid: day zero of the date-time
// convention, so that a mode which ignores the date still gets a well-formed
// argument.
constexpr char DayZero[] = "18991230";

QString number(int value)
{
    return QString::number(value);
}

QString dateText(const QDate& date)
{
    return date.isValid() ? QString::fromLatin1(P::FormatDate(date)) : QString::fromLatin1(DayZero);
}

// Removes blanks and control characters at both ends, as the host's texts
// are padded with either.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString joinLines(const QStringList& lines)
{
    QString joined;
    for (const QString& line : lines)
        joined += line + QLatin1String("\r\n");
    return joined;
}

} // namespace

TasQuorvantaTCPCommand::TasQuorvantaTCPCommand(const QString& address, int port, const TasHostTimeouts& timeouts)
    : m_address(address)
    , m_port(port)
    , m_timeouts(timeouts)
    , m_socket(std::make_unique<QTcpSocket>())
{
    m_timeouts.ReplySliceMs = std::max(1, m_timeouts.ReplySliceMs);
    m_timeouts.ReplyTotalMs = std::max(0, m_timeouts.ReplyTotalMs);
    m_timeouts.ConnectMs = std::max(1, m_timeouts.ConnectMs);
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(SocketReadBuffer);
    OpenSession();
}

TasQuorvantaTCPCommand::~TasQuorvantaTCPCommand()
{
    CloseSession();
    // Unread input would make the close a reset, which may cost the host the
    // CLOSE line still in its buffer.
    DropStaleInput();
    m_socket->close();
}

void TasQuorvantaTCPCommand::OpenSession()
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    m_sessionOpen = false;
    m_socket->abort();
    m_input.clear();
    m_inputStart = 0;
    m_skipToLineEnd = false;
    if (!m_address.isEmpty() && m_port > 0 && m_port <= 65535) {
        m_socket->connectToHost(m_address, quint16(m_port));
        if (m_socket->waitForConnected(m_timeouts.ConnectMs)) {
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QByteArray reply;
            m_sessionOpen = SendLine(QByteArrayLiteral("OPEN")) && ReadReplyLine(reply) && reply == P::Regular;
        }
    }
    if (!m_sessionOpen)
        CloseSession();
}

void TasQuorvantaTCPCommand::CloseSession()
{
    m_sessionOpen = false;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        SendLine(QByteArrayLiteral("CLOSE"));
}

bool TasQuorvantaTCPCommand::IsConnected()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A host that closed the connection shows only when the socket is read.
    DropStaleInput();
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TasQuorvantaTCPCommand::IsSessionOpen() const
{
    return m_sessionOpen;
}

bool TasQuorvantaTCPCommand::SendLine(const QByteArray& line)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray data = line + "\r\n";
    if (m_socket->write(data) != data.size())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (m_socket->bytesToWrite() > 0) {
        const qint64 left = m_timeouts.ReplyTotalMs - clock.elapsed();
        if (left <= 0 || !m_socket->waitForBytesWritten(int(left)))
            return false;
    }
    return true;
}

bool TasQuorvantaTCPCommand::ReadReply(QString& text)
{
    QByteArray line;
    const bool ok = ReadReplyLine(line);
    text = ok ? QString::fromUtf8(line) : QString();
    return ok;
}

QByteArray TasQuorvantaTCPCommand::BuildRequestLine(const QByteArray& command, const QStringList& arguments)
{
    return P::BuildRequestLine(command, arguments);
}

bool TasQuorvantaTCPCommand::ReadReplyLine(QByteArray& line)
{
    line.clear();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        switch (ReadLineSlice(line, m_timeouts.ReplySliceMs)) {
        case LineRead::Line:
            // An empty line ends the wait at once and is no reply.
            return !line.isEmpty();
        case LineRead::Broken:
            line.clear();
            return false;
        case LineRead::TimedOut:
            if (clock.elapsed() > m_timeouts.ReplyTotalMs)
                return false;
            break;
        }
    }
}

// Waits up to sliceMs for a complete line. Part of a line that arrives keeps
// waiting in m_input for the next slice.
TasQuorvantaTCPCommand::LineRead TasQuorvantaTCPCommand::ReadLineSlice(QByteArray& line, int sliceMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Receive();
        switch (TakeLine(line)) {
        case Take::Line:
            return LineRead::Line;
        case Take::TooLong:
            return LineRead::Broken;
        case Take::Nothing:
            break;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return LineRead::Broken;
        const qint64 left = sliceMs - clock.elapsed();
        if (left <= 0)
            return LineRead::TimedOut;
        m_socket->waitForReadyRead(int(left));
    }
}

void TasQuorvantaTCPCommand::Receive()
{
    if (!m_socket->isReadable())
        return;
    QByteArray data = m_socket->readAll();
    if (data.isEmpty())
        return;
    if (m_skipToLineEnd) {
        const qsizetype lf = data.indexOf('\n');
        if (lf < 0)
            return;
        data.remove(0, lf + 1);
        m_skipToLineEnd = false;
    }
    if (m_inputStart > 0) {
        m_input.remove(0, m_inputStart);
        m_inputStart = 0;
    }
    m_input += data;
}

TasQuorvantaTCPCommand::Take TasQuorvantaTCPCommand::TakeLine(QByteArray& line)
{
    const qsizetype lf = m_input.indexOf('\n', m_inputStart);
    if (lf < 0) {
        // Even a CR LF arriving next cannot make this a line of allowed length.
        if (m_input.size() - m_inputStart > P::MaxLineLength + 1) {
            DiscardInput();
            return Take::TooLong;
        }
        return Take::Nothing;
    }
    const qsizetype start = m_inputStart;
    qsizetype end = lf;
    if (end > start && m_input.at(end - 1) == '\r')
        --end;
    m_inputStart = lf + 1;
    if (end - start > P::MaxLineLength)
        return Take::TooLong;
    line = m_input.mid(start, end - start);
    return Take::Line;
}

// Forgets the buffered input. When it ends inside a line, the rest of that
// line is still on its way and must not be read as the next reply.
void TasQuorvantaTCPCommand::DiscardInput()
{
    if (m_input.size() > m_inputStart && !m_input.endsWith('\n'))
        m_skipToLineEnd = true;
    m_input.clear();
    m_inputStart = 0;
}

// The host never speaks unasked, so anything readable between requests is
// the late answer to a request already given up on (a time-out, a cut
// content stream, an over-long line); left in place it would be taken for
// the answer to the next request.
void TasQuorvantaTCPCommand::DropStaleInput()
{
    for (int poll = 0; poll < StaleInputPolls; ++poll) {
        Receive();
        DiscardInput();
        if (m_socket->state() != QAbstractSocket::ConnectedState || !m_socket->waitForReadyRead(0))
            break;
    }
    Receive();
    DiscardInput();
}

TasQuorvantaTCPCommand::Answer TasQuorvantaTCPCommand::Ask(const char* command, const QStringList& arguments,
                                                           QByteArray& reply)
{
    reply.clear();
    if (!m_sessionOpen)
        return Answer::NotSent;
    for (const QString& argument : arguments)
        if (!P::ArgumentIsSendable(argument))
            return Answer::NotSent;
    DropStaleInput();
    if (!SendLine(BuildRequestLine(QByteArray(command), arguments)) || !ReadReplyLine(reply))
        return Answer::NoReply;
    return reply == P::Failed ? Answer::Failed : Answer::Replied;
}

bool TasQuorvantaTCPCommand::Simple(const char* command, const QStringList& arguments)
{
    QByteArray reply;
    return Ask(command, arguments, reply) == Answer::Replied;
}

bool TasQuorvantaTCPCommand::AskText(const char* command, const QStringList& arguments, QString& text)
{
    QByteArray reply;
    if (Ask(command, arguments, reply) != Answer::Replied)
        return false;
    text = QString::fromUtf8(reply);
    return true;
}

bool TasQuorvantaTCPCommand::AskNumber(const char* command, const QStringList& arguments, int& number)
{
    QString text;
    if (!AskText(command, arguments, text))
        return false;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0)
        return false;
    number = value;
    return true;
}

bool TasQuorvantaTCPCommand::AskParamLists(const char* command, const QStringList& arguments,
                                           QList<QStringList>& entries)
{
    QByteArray reply;
    QByteArray decoded;
    if (Ask(command, arguments, reply) != Answer::Replied || !P::Base64Decode(reply, decoded))
        return false;
    entries = P::DecodeParamLists(P::KeyValueText(decoded));
    return true;
}

void TasQuorvantaTCPCommand::ReceiveContent(QStringList& lines)
{
    // A stream cut short (time-out, empty line, lost connection) keeps the
    // lines read so far.
    QByteArray line;
    while (ReadReplyLine(line) && line != P::EndMarker)
        lines.append(QString::fromUtf8(line));
}

bool TasQuorvantaTCPCommand::ChartBusy(const QString& chart, bool& busy)
{
    busy = false;
    QByteArray reply;
    switch (Ask("CHARTBUSY", {chart}, reply)) {
    case Answer::Replied:
        busy = reply == P::Ready;
        return true;
    case Answer::Failed:
        return true;
    case Answer::NotSent:
    case Answer::NoReply:
        break;
    }
    return false;
}

bool TasQuorvantaTCPCommand::ChartExists(const QString& chart, bool& exists)
{
    exists = false;
    QByteArray reply;
    const Answer answer = Ask("CHARTEXISTS", {chart}, reply);
    if (answer == Answer::NotSent)
        return false;
    exists = answer == Answer::Replied && reply == P::Ready;
    return true;
}

bool TasQuorvantaTCPCommand::ChartIndicatorParams(const QString& chart, int indicator, QStringList& values)
{
    values.clear();
    QList<QStringList> entries;
    if (!AskParamLists("CHARTINDICATORPARAMS", {chart, number(indicator)}, entries))
        return false;
    for (const QStringList& entry : entries)
        values.append(joinLines(entry));
    if (values.isEmpty())
        values.append(QString());
    return true;
}

bool TasQuorvantaTCPCommand::ChartIndicatorParamNames(const QString& chart, int indicator, QStringList& names)
{
    names.clear();
    QList<QStringList> entries;
    if (!AskParamLists("CHARTINDICATORPARAMNAMES", {chart, number(indicator)}, entries))
        return false;
    for (const QStringList& entry : entries)
        names.append(joinLines(entry));
    return true;
}

bool TasQuorvantaTCPCommand::ChartIndicatorParamTypes(const QString& chart, int indicator, QStringList& types)
{
    types.clear();
    QList<QStringList> entries;
    if (!AskParamLists("CHARTINDICATORPARAMTYPES", {chart, number(indicator)}, entries))
        return false;
    for (const QStringList& entry : entries)
        types.append(trimControls(joinLines(entry)));
    return true;
}

bool TasQuorvantaTCPCommand::ChartIndicatorParamDefaults(const QString& chart, int indicator, int parameter,
                                                         QStringList& defaults)
{
    defaults.clear();
    QList<QStringList> entries;
    if (!AskParamLists("CHARTINDICATORPARAMDEFAULTS", {chart, number(indicator), number(parameter)}, entries))
        return false;
    for (const QStringList& entry : entries) {
        QString joined;
        for (const QString& line : entry)
            joined += trimControls(line) + QLatin1String("\r\n");
        defaults.append(trimControls(joined));
    }
    return true;
}

bool TasQuorvantaTCPCommand::ChartSetValue(const QString& chart, const QString& name, int index,
                                           const QString& value)
{
    return Simple("CHARTSETVALUE", {chart, name, number(index), value});
}

bool TasQuorvantaTCPCommand::ChartGetValue(const QString& chart, const QString& name, int index, QString& value)
{
    return AskText("CHARTGETVALUE", {chart, name, number(index)}, value);
}

bool TasQuorvantaTCPCommand::ChartIndicatorNameToIndex(const QString& chart, const QString& systemText, int& index)
{
    return AskNumber("CHARTINDICATORNAMETOINDEX", {chart, systemText}, index);
}

bool TasQuorvantaTCPCommand::ChartSnapshotSystemResult(const QString& chart, int system)
{
    return Simple("CHARTSNAPSHOTSYSTEMRESULT", {chart, number(system)});
}

bool TasQuorvantaTCPCommand::ChartSnapshotSystemResultByDateRange(const QString& chart, int system,
                                                                  const QDate& first, const QDate& last)
{
    return Simple("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE", {chart, number(system), dateText(first), dateText(last)});
}

bool TasQuorvantaTCPCommand::ChartTickReplay(const QString& chart, int mode, int days, const QDate& from)
{
    return Simple("CHARTTICKREPLAY", {chart, number(mode), number(days), dateText(from)});
}

bool TasQuorvantaTCPCommand::ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats)
{
    stats.clear();
    QByteArray reply;
    QByteArray decoded;
    if (Ask("CHARTGETALLSTATS", {chart, number(system)}, reply) != Answer::Replied
        || !P::Base64Decode(reply, decoded))
        return false;
    return P::DecodeStatistics(P::KeyValueText(decoded), stats);
}

bool TasQuorvantaTCPCommand::ChartStartProcessing(const QString& chart)
{
    return Simple("CHARTSTARTPROCESSING", {chart});
}

bool TasQuorvantaTCPCommand::ChartStopProcessing(const QString& chart)
{
    return Simple("CHARTSTOPPROCESSING", {chart});
}

bool TasQuorvantaTCPCommand::ChartCompleteRecalc(const QString& chart)
{
    return Simple("CHARTCOMPLETERECALC", {chart});
}

bool TasQuorvantaTCPCommand::ChartCompleteReload(const QString& chart)
{
    return Simple("CHARTCOMPLETERELOAD", {chart});
}

bool TasQuorvantaTCPCommand::ChartSyncIndicator(const QString& chart)
{
    return Simple("CHARTSYNCINDICATOR", {chart});
}

bool TasQuorvantaTCPCommand::ChartIndicatorCount(const QString& chart, int& count)
{
    return AskNumber("CHARTINDICATORCOUNT", {chart}, count);
}

bool TasQuorvantaTCPCommand::ChartIndicatorName(const QString& chart, int indicator, QString& name)
{
    return AskText("CHARTINDICATORNAME", {chart, number(indicator)}, name);
}

bool TasQuorvantaTCPCommand::AppReady()
{
    return Simple("APPREADY", {});
}

bool TasQuorvantaTCPCommand::AppOpenWindow(const QString& chart, int kind)
{
    return Simple("APPOPENWINDOW", {chart, number(kind)});
}

bool TasQuorvantaTCPCommand::AppBlockWindow(const QString& chart, int kind)
{
    return Simple("APPBLOCKWINDOW", {chart, number(kind)});
}

bool TasQuorvantaTCPCommand::AppBlockWindowMessage(const QString& chart, int kind, const QString& title,
                                                   const QString& status, const QString& action)
{
    return Simple("APPBLOCKWINDOWMESSAGE", {chart, number(kind), title, status, action});
}

bool TasQuorvantaTCPCommand::AppWindowBlocked(const QString& chart, int kind, bool& blocked)
{
    blocked = false;
    QByteArray reply;
    if (Ask("APPWINDOWBLOCKED", {chart, number(kind)}, reply) != Answer::Replied)
        return false;
    blocked = reply == "1";
    return true;
}

bool TasQuorvantaTCPCommand::AppUnblockWindow(const QString& chart, int kind)
{
    return Simple("APPUNBLOCKWINDOW", {chart, number(kind)});
}

bool TasQuorvantaTCPCommand::AppGetWindow(const QString& chart, int kind, QStringList& lines)
{
    lines.clear();
    if (!Simple("APPGETWINDOW", {chart, number(kind)}))
        return false;
    ReceiveContent(lines);
    return true;
}

bool TasQuorvantaTCPCommand::AppSyncWindow(const QString& chart, int kind, bool localNode, const QStringList& lines)
{
    // The host reads the block line by line up to the end marker: a line
    // holding LF or equal to the marker would end it early and turn the rest
    // into requests.
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line == QLatin1String(P::EndMarker))
            return false;
    if (!Simple("APPSYNCWINDOW", {chart, number(kind), localNode ? QStringLiteral("Y") : QStringLiteral("N")}))
        return false;
    for (const QString& line : lines)
        if (!SendLine(line.toUtf8()))
            return false;
    return SendLine(QByteArray(P::EndMarker));
}

bool TasQuorvantaTCPCommand::AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind,
                                                 bool& opened)
{
    opened = false;
    opened = Simple("APPOPENCREATEWINDOW", {prefix, chart, number(kind)});
    return opened;
}

bool TasQuorvantaTCPCommand::AppGetWindowList(int kind, QStringList& names)
{
    names.clear();
    if (!Simple("APPGETWINDOWLIST", {number(kind)}))
        return false;
    ReceiveContent(names);
    return true;
}
