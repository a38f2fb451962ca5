#include "host/quorvantatcpcommand.h"

#include "threads/asyncwait.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <array>

#include <cerrno>
#include <sys/socket.h>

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

// Waits for something to happen on a socket, or for a time-out, and resumes
// the coroutine from the event loop (a socket must not be deleted inside its
// own signals, and the resumed coroutine may end the connection).
class SocketWait {
public:
    enum class For { Readable, Written, Connected };

    SocketWait(QAbstractSocket& socket, For what, int ms)
        : m_state(std::make_unique<State>(socket, what, std::max(0, ms)))
    {
    }
    // g++ 12 moves a temporary awaiter into the coroutine frame; the state
    // the connections refer to stays where it is.
    SocketWait(SocketWait&&) = default;
    SocketWait& operator=(SocketWait&&) = delete;

    bool await_ready() const
    {
        const QAbstractSocket& socket = m_state->Socket;
        switch (m_state->What) {
        case For::Readable:
            return socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState;
        case For::Written:
            return socket.bytesToWrite() == 0 || socket.state() != QAbstractSocket::ConnectedState;
        case For::Connected:
            return socket.state() == QAbstractSocket::ConnectedState
                || socket.state() == QAbstractSocket::UnconnectedState;
        }
        return true;
    }

    void await_suspend(std::coroutine_handle<> handle) { m_state->Start(handle); }
    void await_resume() const noexcept { }

private:
    struct State {
        State(QAbstractSocket& socket, For what, int ms)
            : Socket(socket)
            , What(what)
            , Ms(ms)
        {
        }
        ~State() { disconnectAll(); }

        void Start(std::coroutine_handle<> handle)
        {
            Handle = handle;
            auto fire = [this] { finish(); };
            int n = 0;
            switch (What) {
            case For::Readable:
                Connections[n++] = QObject::connect(&Socket, &QIODevice::readyRead, fire);
                break;
            case For::Written:
                Connections[n++] = QObject::connect(&Socket, &QIODevice::bytesWritten, fire);
                break;
            case For::Connected:
                Connections[n++] = QObject::connect(&Socket, &QAbstractSocket::connected, fire);
                break;
            }
            Connections[n++] = QObject::connect(&Socket, &QAbstractSocket::stateChanged, fire);
            Connections[n++] = QObject::connect(&Socket, &QAbstractSocket::errorOccurred, fire);
            Timer.setSingleShot(true);
            Connections[n++] = QObject::connect(&Timer, &QTimer::timeout, fire);
            Timer.start(Ms);
        }

        void finish()
        {
            if (Finished)
                return;
            Finished = true;
            disconnectAll();
            Timer.stop();
            TasAsync::ResumeLater(Handle);
        }

        void disconnectAll()
        {
            for (QMetaObject::Connection& connection : Connections)
                QObject::disconnect(connection);
        }

        QAbstractSocket& Socket;
        For What;
        int Ms;
        QTimer Timer;
        std::array<QMetaObject::Connection, 4> Connections;
        std::coroutine_handle<> Handle;
        bool Finished = false;
    };

    std::unique_ptr<State> m_state;
};

// Marks the connection busy for the lifetime of a command; a command that
// finds it busy is not sent.
class BusyScope {
public:
    explicit BusyScope(bool& busy)
        : m_busy(busy)
        , m_acquired(!busy)
    {
        m_busy = true;
    }
    ~BusyScope()
    {
        if (m_acquired)
            m_busy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    explicit operator bool() const { return m_acquired; }

private:
    bool& m_busy;
    bool m_acquired;
};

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
}

TasQuorvantaTCPCommand::~TasQuorvantaTCPCommand()
{
    CloseSession();
    // Unread input would make the close a reset, which may cost the host the
    // CLOSE line still in its buffer.
    DropStaleInput();
    m_socket->disconnectFromHost();
}

QCoro::Task<bool> TasQuorvantaTCPCommand::OpenSession()
{
    BusyScope busy(m_busy);
    if (!busy)
        co_return m_sessionOpen;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        co_return m_sessionOpen;
    m_sessionOpen = false;
    m_socket->abort();
    m_input.clear();
    m_inputStart = 0;
    m_skipToLineEnd = false;
    m_replyGivenUp = false;
    if (!m_address.isEmpty() && m_port > 0 && m_port <= 65535) {
        m_socket->connectToHost(m_address, quint16(m_port));
        co_await SocketWait(*m_socket, SocketWait::For::Connected, m_timeouts.ConnectMs);
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QByteArray reply;
            const bool sent = co_await SendLine(QByteArrayLiteral("OPEN"));
            bool replied = false;
            if (sent)
                replied = co_await ReadReplyLine(reply);
            m_sessionOpen = replied && reply == P::Regular;
        } else {
            m_socket->abort();
        }
    }
    if (!m_sessionOpen)
        CloseSession();
    co_return m_sessionOpen;
}

void TasQuorvantaTCPCommand::CloseSession()
{
    m_sessionOpen = false;
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write(QByteArrayLiteral("CLOSE\r\n"));
        m_socket->flush();
    }
}

bool TasQuorvantaTCPCommand::IsConnected()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A host that closed the connection shows once the socket is read: the
    // event loop reads it between commands, unless unread stale input
    // holds the read back. Input of a command under way is not stale.
    if (!m_busy && StaleInputPossible())
        DropStaleInput();
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TasQuorvantaTCPCommand::IsSessionOpen() const
{
    return m_sessionOpen;
}

TasCommandStatus TasQuorvantaTCPCommand::LastStatus() const
{
    return m_status;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::SendLine(QByteArray line)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        co_return false;
    line += "\r\n";
    // Written past Qt's buffer while it is empty (the host has read every
    // earlier request, so the line fits the kernel's buffer): a buffered
    // write switches the socket's write notifier on and off again, and
    // each switch wakes the event loop. Whatever does not go at once takes
    // Qt's path.
    qsizetype sent = 0;
    if (m_socket->bytesToWrite() == 0)
        sent = sendDirect(line);
    if (sent < line.size()) {
        const qint64 rest = line.size() - sent;
        if (m_socket->write(line.constData() + sent, rest) != rest)
            co_return false;
        m_socket->flush();
    }
    QElapsedTimer clock;
    clock.start();
    while (m_socket->bytesToWrite() > 0) {
        const qint64 left = m_timeouts.ReplyTotalMs - clock.elapsed();
        if (left <= 0 || m_socket->state() != QAbstractSocket::ConnectedState)
            co_return false;
        co_await SocketWait(*m_socket, SocketWait::For::Written, int(left));
    }
    co_return true;
}

qsizetype TasQuorvantaTCPCommand::sendDirect(const QByteArray& data)
{
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor < 0)
        return 0;
    ssize_t sent = -1;
    do {
        sent = ::send(int(descriptor), data.constData(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    // A failure is left for Qt's write to meet and report.
    return sent < 0 ? 0 : qsizetype(sent);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ReadReply(QString& text)
{
    QByteArray line;
    const bool ok = co_await ReadReplyLine(line);
    text = ok ? QString::fromUtf8(line) : QString();
    co_return ok;
}

QByteArray TasQuorvantaTCPCommand::BuildRequestLine(const QByteArray& command, const QStringList& arguments)
{
    return P::BuildRequestLine(command, arguments);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ReadReplyLine(QByteArray& line)
{
    line.clear();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Awaited apart from the switch: g++ 12 loses the awaiting coroutine
        // when the co_await is the switch's condition.
        const LineRead read = co_await ReadLineSlice(line, m_timeouts.ReplySliceMs);
        switch (read) {
        case LineRead::Line:
            // An empty line ends the wait at once and is no reply.
            if (line.isEmpty())
                m_replyGivenUp = true;
            co_return !line.isEmpty();
        case LineRead::Broken:
            line.clear();
            m_replyGivenUp = true;
            co_return false;
        case LineRead::TimedOut:
            if (clock.elapsed() > m_timeouts.ReplyTotalMs) {
                m_replyGivenUp = true;
                co_return false;
            }
            break;
        }
    }
}

// Waits up to sliceMs for a complete line. Part of a line that arrives keeps
// waiting in m_input for the next slice.
QCoro::Task<TasQuorvantaTCPCommand::LineRead> TasQuorvantaTCPCommand::ReadLineSlice(QByteArray& line, int sliceMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Receive();
        switch (TakeLine(line)) {
        case Take::Line:
            co_return LineRead::Line;
        case Take::TooLong:
            co_return LineRead::Broken;
        case Take::Nothing:
            break;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            co_return LineRead::Broken;
        const qint64 left = sliceMs - clock.elapsed();
        if (left <= 0)
            co_return LineRead::TimedOut;
        co_await SocketWait(*m_socket, SocketWait::For::Readable, int(left));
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
// the answer to the next request. Only looks at what has arrived: never
// waits.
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

bool TasQuorvantaTCPCommand::StaleInputPossible() const
{
    // Qt's buffer is looked at without a system call: the event loop fills
    // it between commands.
    return m_replyGivenUp || m_skipToLineEnd || m_input.size() > m_inputStart || m_socket->bytesAvailable() > 0;
}

QByteArray TasQuorvantaTCPCommand::Request(const char* command, const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (!P::ArgumentIsSendable(argument))
            return QByteArray();
    return BuildRequestLine(QByteArray(command), arguments);
}

QCoro::Task<TasCommandStatus> TasQuorvantaTCPCommand::Ask(QByteArray request, QByteArray& reply)
{
    reply.clear();
    if (!m_sessionOpen || request.isEmpty()) {
        m_status = TasCommandStatus::NotSent;
        co_return m_status;
    }
    // The host never speaks unasked: only a reply given up on leaves input
    // behind, and looking for it costs system calls on every request.
    if (StaleInputPossible())
        DropStaleInput();
    const bool sent = co_await SendLine(std::move(request));
    bool replied = false;
    if (sent)
        replied = co_await ReadReplyLine(reply);
    if (!replied)
        m_status = TasCommandStatus::NoReply;
    else
        m_status = reply == P::Failed ? TasCommandStatus::Refused : TasCommandStatus::Replied;
    co_return m_status;
}

bool TasQuorvantaTCPCommand::Unreadable()
{
    // A reply that does not fit its request may be the late answer to an
    // earlier one.
    m_replyGivenUp = true;
    m_status = TasCommandStatus::BadReply;
    return false;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::Simple(QByteArray request)
{
    QByteArray reply;
    co_return co_await Ask(std::move(request), reply) == TasCommandStatus::Replied;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AskText(QByteArray request, QString& text)
{
    QByteArray reply;
    const auto status = co_await Ask(std::move(request), reply);
    if (status != TasCommandStatus::Replied)
        co_return false;
    text = QString::fromUtf8(reply);
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AskNumber(QByteArray request, int& number)
{
    QString text;
    const bool answered = co_await AskText(std::move(request), text);
    if (!answered)
        co_return false;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < 0)
        co_return Unreadable();
    number = value;
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AskParamLists(QByteArray request, QList<QStringList>& entries)
{
    QByteArray reply;
    QByteArray decoded;
    const auto status = co_await Ask(std::move(request), reply);
    if (status != TasCommandStatus::Replied)
        co_return false;
    if (!P::Base64Decode(reply, decoded))
        co_return Unreadable();
    entries = P::DecodeParamLists(P::KeyValueText(decoded));
    co_return true;
}

QCoro::Task<> TasQuorvantaTCPCommand::ReceiveContent(QStringList& lines)
{
    // A stream cut short (time-out, empty line, lost connection) keeps the
    // lines read so far.
    QByteArray line;
    for (;;) {
        const bool read = co_await ReadReplyLine(line);
        if (!read || line == P::EndMarker)
            break;
        lines.append(QString::fromUtf8(line));
    }
}

// Each command marks the connection busy before its first wait, so that a
// second command cannot slip in between its request and its reply. The
// request line is built before the first co_await of a statement (g++ 12
// cannot keep a braced argument list alive across one).
bool TasQuorvantaTCPCommand::NotSent()
{
    m_status = TasCommandStatus::NotSent;
    return false;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartBusy(const QString& chart, bool& busy)
{
    busy = false;
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QByteArray reply;
    const QByteArray request = Request("CHARTBUSY", { chart });
    const TasCommandStatus status = co_await Ask(request, reply);
    switch (status) {
    case TasCommandStatus::Replied:
        busy = reply == P::Ready;
        co_return true;
    case TasCommandStatus::Refused:
        co_return true;
    default:
        break;
    }
    co_return false;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartExists(const QString& chart, bool& exists)
{
    exists = false;
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QByteArray reply;
    const QByteArray request = Request("CHARTEXISTS", { chart });
    const TasCommandStatus status = co_await Ask(request, reply);
    if (status == TasCommandStatus::NotSent)
        co_return false;
    exists = status == TasCommandStatus::Replied && reply == P::Ready;
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorParams(const QString& chart, int indicator, QStringList& values)
{
    values.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QList<QStringList> entries;
    const QByteArray request = Request("CHARTINDICATORPARAMS", { chart, number(indicator) });
    const bool answered = co_await AskParamLists(request, entries);
    if (!answered)
        co_return false;
    for (const QStringList& entry : entries)
        values.append(joinLines(entry));
    if (values.isEmpty())
        values.append(QString());
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorParamNames(
    const QString& chart, int indicator, QStringList& names)
{
    names.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QList<QStringList> entries;
    const QByteArray request = Request("CHARTINDICATORPARAMNAMES", { chart, number(indicator) });
    const bool answered = co_await AskParamLists(request, entries);
    if (!answered)
        co_return false;
    for (const QStringList& entry : entries)
        names.append(joinLines(entry));
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorParamTypes(
    const QString& chart, int indicator, QStringList& types)
{
    types.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QList<QStringList> entries;
    const QByteArray request = Request("CHARTINDICATORPARAMTYPES", { chart, number(indicator) });
    const bool answered = co_await AskParamLists(request, entries);
    if (!answered)
        co_return false;
    for (const QStringList& entry : entries)
        types.append(trimControls(joinLines(entry)));
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorParamDefaults(
    const QString& chart, int indicator, int parameter, QStringList& defaults)
{
    defaults.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QList<QStringList> entries;
    const QByteArray request = Request("CHARTINDICATORPARAMDEFAULTS", { chart, number(indicator), number(parameter) });
    const bool answered = co_await AskParamLists(request, entries);
    if (!answered)
        co_return false;
    for (const QStringList& entry : entries) {
        QString joined;
        for (const QString& line : entry)
            joined += trimControls(line) + QLatin1String("\r\n");
        defaults.append(trimControls(joined));
    }
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartSetValue(
    const QString& chart, const QString& name, int index, const QString& value)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTSETVALUE", { chart, name, number(index), value });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartGetValue(
    const QString& chart, const QString& name, int index, QString& value)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTGETVALUE", { chart, name, number(index) });
    co_return co_await AskText(request, value);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorNameToIndex(
    const QString& chart, const QString& systemText, int& index)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTINDICATORNAMETOINDEX", { chart, systemText });
    co_return co_await AskNumber(request, index);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartSnapshotSystemResult(const QString& chart, int system)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTSNAPSHOTSYSTEMRESULT", { chart, number(system) });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartSnapshotSystemResultByDateRange(
    const QString& chart, int system, const QDate& first, const QDate& last)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request
        = Request("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE", { chart, number(system), dateText(first), dateText(last) });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartTickReplay(const QString& chart, int mode, int days, const QDate& from)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTTICKREPLAY", { chart, number(mode), number(days), dateText(from) });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartGetAllStats(
    const QString& chart, int system, QVector<TasStatRecord>& stats)
{
    stats.clear();
    m_statisticsWarnings.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QByteArray reply;
    QByteArray decoded;
    const QByteArray request = Request("CHARTGETALLSTATS", { chart, number(system) });
    const auto status = co_await Ask(request, reply);
    if (status != TasCommandStatus::Replied)
        co_return false;
    if (!P::Base64Decode(reply, decoded))
        co_return Unreadable();
    const P::KeyValueText text(decoded);
    if (!P::DecodeStatistics(text, stats))
        co_return Unreadable();
    m_statisticsWarnings = P::DecodeStatisticsWarnings(text);
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartStartProcessing(const QString& chart)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTSTARTPROCESSING", { chart });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartStopProcessing(const QString& chart)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTSTOPPROCESSING", { chart });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartCompleteRecalc(const QString& chart)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTCOMPLETERECALC", { chart });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartCompleteReload(const QString& chart)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTCOMPLETERELOAD", { chart });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartSyncIndicator(const QString& chart)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTSYNCINDICATOR", { chart });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorCount(const QString& chart, int& count)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTINDICATORCOUNT", { chart });
    co_return co_await AskNumber(request, count);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::ChartIndicatorName(const QString& chart, int indicator, QString& name)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("CHARTINDICATORNAME", { chart, number(indicator) });
    co_return co_await AskText(request, name);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppReady()
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPREADY", {});
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppOpenWindow(const QString& chart, int kind)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPOPENWINDOW", { chart, number(kind) });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppBlockWindow(const QString& chart, int kind)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPBLOCKWINDOW", { chart, number(kind) });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppBlockWindowMessage(
    const QString& chart, int kind, const QString& title, const QString& status, const QString& action)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPBLOCKWINDOWMESSAGE", { chart, number(kind), title, status, action });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppWindowBlocked(const QString& chart, int kind, bool& blocked)
{
    blocked = false;
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    QByteArray reply;
    const QByteArray request = Request("APPWINDOWBLOCKED", { chart, number(kind) });
    const auto status = co_await Ask(request, reply);
    if (status != TasCommandStatus::Replied)
        co_return false;
    blocked = reply == "1";
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppUnblockWindow(const QString& chart, int kind)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPUNBLOCKWINDOW", { chart, number(kind) });
    co_return co_await Simple(request);
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppGetWindow(const QString& chart, int kind, QStringList& lines)
{
    lines.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPGETWINDOW", { chart, number(kind) });
    const bool accepted = co_await Simple(request);
    if (!accepted)
        co_return false;
    co_await ReceiveContent(lines);
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppSyncWindow(
    const QString& chart, int kind, bool localNode, const QStringList& lines)
{
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    // The caller's list may change while the status line is awaited.
    const QStringList content = lines;
    // The host reads the block line by line up to the end marker: a line
    // holding LF or equal to the marker would end it early and turn the rest
    // into requests.
    for (const QString& line : content)
        if (line.contains(QLatin1Char('\n')) || line == QLatin1String(P::EndMarker))
            co_return NotSent();
    const QByteArray request
        = Request("APPSYNCWINDOW", { chart, number(kind), localNode ? QStringLiteral("Y") : QStringLiteral("N") });
    const bool accepted = co_await Simple(request);
    if (!accepted)
        co_return false;
    // The block goes in one write: the host answers nothing until its end.
    QByteArray block;
    for (const QString& line : content)
        block += line.toUtf8() + "\r\n";
    block += P::EndMarker;
    const bool blockSent = co_await SendLine(std::move(block));
    if (!blockSent) {
        m_status = TasCommandStatus::NoReply;
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppOpenCreateWindow(
    const QString& prefix, const QString& chart, int kind, bool& opened)
{
    opened = false;
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPOPENCREATEWINDOW", { prefix, chart, number(kind) });
    opened = co_await Simple(request);
    co_return opened;
}

QCoro::Task<bool> TasQuorvantaTCPCommand::AppGetWindowList(int kind, QStringList& names)
{
    names.clear();
    BusyScope scope(m_busy);
    if (!scope)
        co_return NotSent();
    const QByteArray request = Request("APPGETWINDOWLIST", { number(kind) });
    const bool accepted = co_await Simple(request);
    if (!accepted)
        co_return false;
    co_await ReceiveContent(names);
    co_return true;
}
