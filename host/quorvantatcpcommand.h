#pragma once

#include "host/hostconnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpSocket;

// How long the client waits for a node. A reply line is read in slices of
// ReplySliceMs; a reply that has not arrived when a slice ends after more
// than ReplyTotalMs is given up (so a silent host costs between ReplyTotalMs
// and ReplyTotalMs + ReplySliceMs). ConnectMs bounds the connect, which would
// otherwise wait for the operating system's own time-out (minutes on Linux);
// writing a line is bounded by ReplyTotalMs.
struct TasHostTimeouts {
    int ReplySliceMs = 1000;
    int ReplyTotalMs = 5000;
    int ConnectMs = 5000;
};

// One TCP connection and one session with a Quorvanta node, driven by
// coroutines on the main thread: every wait for the host lets the event loop
// go on, and the coroutine resumes from the event loop.
//
// The constructor only stores where the host is; OpenSession connects and
// sends OPEN. While the host has not accepted OPEN every command fails at
// once without sending anything. Every operation reports failure as false
// and never throws. Arguments holding CR, LF or "</TOKEN>" are refused
// before sending. The object is not thread-safe, and it must not be
// destroyed while one of its commands is under way.
class TasQuorvantaTCPCommand final : public TasHostConnection {
public:
    TasQuorvantaTCPCommand(const QString& address, int port, const TasHostTimeouts& timeouts = {});
    // Sends CLOSE (without waiting) if still connected, then closes the
    // socket.
    ~TasQuorvantaTCPCommand() override;

    TasQuorvantaTCPCommand(const TasQuorvantaTCPCommand&) = delete;
    TasQuorvantaTCPCommand& operator=(const TasQuorvantaTCPCommand&) = delete;

    // Connects and sends OPEN unless already connected; the session opens
    // only when the host answers exactly "REGULAR", else CLOSE follows.
    // Gives whether the session is open.
    QCoro::Task<bool> OpenSession();
    // Clears the session and sends CLOSE (no reply is read, nothing is
    // waited for) when connected; the TCP connection stays up until
    // destruction.
    void CloseSession();

    // Also notices a connection the host has closed meanwhile.
    bool IsConnected() override;
    bool IsSessionOpen() const override;
    TasCommandStatus LastStatus() const override;
    QStringList StatisticsWarnings() const override { return m_statisticsWarnings; }

    // Writes line + CR LF; false when not connected or the write fails.
    QCoro::Task<bool> SendLine(QByteArray line);
    // Reads one reply line (UTF-8, CR LF or LF). False, with text empty, when
    // no line came in time, the connection broke, the line was empty or
    // longer than QuorvantaProtocol::MaxLineLength bytes.
    QCoro::Task<bool> ReadReply(QString& text);

    static QByteArray BuildRequestLine(const QByteArray& command, const QStringList& arguments);

    QCoro::Task<bool> ChartBusy(const QString& chart, bool& busy) override;
    QCoro::Task<bool> ChartExists(const QString& chart, bool& exists) override;
    QCoro::Task<bool> ChartIndicatorParams(const QString& chart, int indicator, QStringList& values) override;
    QCoro::Task<bool> ChartIndicatorParamNames(const QString& chart, int indicator, QStringList& names) override;
    QCoro::Task<bool> ChartIndicatorParamTypes(const QString& chart, int indicator, QStringList& types) override;
    QCoro::Task<bool> ChartIndicatorParamDefaults(const QString& chart, int indicator, int parameter,
                                                  QStringList& defaults) override;
    QCoro::Task<bool> ChartSetValue(const QString& chart, const QString& name, int index,
                                    const QString& value) override;
    QCoro::Task<bool> ChartGetValue(const QString& chart, const QString& name, int index, QString& value) override;
    QCoro::Task<bool> ChartIndicatorNameToIndex(const QString& chart, const QString& systemText,
                                                int& index) override;
    QCoro::Task<bool> ChartSnapshotSystemResult(const QString& chart, int system) override;
    QCoro::Task<bool> ChartSnapshotSystemResultByDateRange(const QString& chart, int system, const QDate& first,
                                                           const QDate& last) override;
    QCoro::Task<bool> ChartTickReplay(const QString& chart, int mode, int days, const QDate& from) override;
    QCoro::Task<bool> ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats) override;
    QCoro::Task<bool> ChartStartProcessing(const QString& chart) override;
    QCoro::Task<bool> ChartStopProcessing(const QString& chart) override;
    QCoro::Task<bool> ChartCompleteRecalc(const QString& chart) override;
    QCoro::Task<bool> ChartCompleteReload(const QString& chart) override;
    QCoro::Task<bool> ChartSyncIndicator(const QString& chart) override;
    QCoro::Task<bool> ChartIndicatorCount(const QString& chart, int& count) override;
    QCoro::Task<bool> ChartIndicatorName(const QString& chart, int indicator, QString& name) override;

    QCoro::Task<bool> AppReady() override;
    QCoro::Task<bool> AppOpenWindow(const QString& chart, int kind) override;
    QCoro::Task<bool> AppBlockWindow(const QString& chart, int kind) override;
    QCoro::Task<bool> AppBlockWindowMessage(const QString& chart, int kind, const QString& title,
                                            const QString& status, const QString& action) override;
    QCoro::Task<bool> AppWindowBlocked(const QString& chart, int kind, bool& blocked) override;
    QCoro::Task<bool> AppUnblockWindow(const QString& chart, int kind) override;
    QCoro::Task<bool> AppGetWindow(const QString& chart, int kind, QStringList& lines) override;
    // Fails without sending when a line holds LF or equals the end marker,
    // and fails when writing a line fails.
    QCoro::Task<bool> AppSyncWindow(const QString& chart, int kind, bool localNode,
                                    const QStringList& lines) override;
    QCoro::Task<bool> AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind,
                                          bool& opened) override;
    QCoro::Task<bool> AppGetWindowList(int kind, QStringList& names) override;

private:
    enum class LineRead { Line, TimedOut, Broken };
    enum class Take { Nothing, Line, TooLong };

    // Sends one request and reads its reply line; sets LastStatus.
    QCoro::Task<TasCommandStatus> Ask(QByteArray request, QByteArray& reply);
    // The request line, or empty when an argument cannot be sent.
    static QByteArray Request(const char* command, const QStringList& arguments);
    QCoro::Task<bool> Simple(QByteArray request);
    QCoro::Task<bool> AskText(QByteArray request, QString& text);
    QCoro::Task<bool> AskNumber(QByteArray request, int& number);
    QCoro::Task<bool> AskParamLists(QByteArray request, QList<QStringList>& entries);
    QCoro::Task<> ReceiveContent(QStringList& lines);
    bool Unreadable();
    bool NotSent();

    // Bytes of data written straight to the socket (0 when none could be).
    qsizetype sendDirect(const QByteArray& data);
    QCoro::Task<bool> ReadReplyLine(QByteArray& line);
    QCoro::Task<LineRead> ReadLineSlice(QByteArray& line, int sliceMs);
    void Receive();
    Take TakeLine(QByteArray& line);
    void DiscardInput();
    void DropStaleInput();
    // Whether anything may be waiting that is not the reply to the next
    // request: input already received, or a reply given up on before.
    bool StaleInputPossible() const;

    QString m_address;
    int m_port = 0;
    TasHostTimeouts m_timeouts;
    std::unique_ptr<QTcpSocket> m_socket;
    // Received bytes not yet read as lines, from m_inputStart on.
    QByteArray m_input;
    qsizetype m_inputStart = 0;
    // Drop incoming bytes up to the next LF (rest of a line given up on).
    bool m_skipToLineEnd = false;
    // Set once a reply was given up on (time-out, cut or over-long line,
    // unreadable reply): its late answer may still come, so from then on
    // each request first drops what has arrived.
    bool m_replyGivenUp = false;
    bool m_sessionOpen = false;
    // A command (or the opening) is under way.
    bool m_busy = false;
    QStringList m_statisticsWarnings;
    TasCommandStatus m_status = TasCommandStatus::Replied;
};
