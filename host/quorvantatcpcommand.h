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

// One TCP connection and one session with a Quorvanta node, driven in
// blocking mode on the calling thread.
//
// The constructor connects and sends OPEN; the object always exists, and
// while the host has not accepted OPEN every command fails at once without
// sending anything. Every operation reports failure as false and never
// throws. Arguments holding CR, LF or "</TOKEN>" are refused before sending.
// The object is not thread-safe: create, use and destroy it on one thread.
class TasQuorvantaTCPCommand final : public TasHostConnection {
public:
    TasQuorvantaTCPCommand(const QString& address, int port, const TasHostTimeouts& timeouts = {});
    // Sends CLOSE if still connected, then closes the socket.
    ~TasQuorvantaTCPCommand() override;

    TasQuorvantaTCPCommand(const TasQuorvantaTCPCommand&) = delete;
    TasQuorvantaTCPCommand& operator=(const TasQuorvantaTCPCommand&) = delete;

    // Connects and sends OPEN unless already connected; the session opens
    // only when the host answers exactly "REGULAR", else CLOSE follows.
    void OpenSession();
    // Clears the session and sends CLOSE (no reply is read) when connected;
    // the TCP connection stays up until destruction.
    void CloseSession();

    // Also notices a connection the host has closed meanwhile.
    bool IsConnected() override;
    bool IsSessionOpen() const override;

    // Writes line + CR LF; false when not connected or the write fails.
    bool SendLine(const QByteArray& line);
    // Reads one reply line (UTF-8, CR LF or LF). False, with text empty, when
    // no line came in time, the connection broke, the line was empty or
    // longer than QuorvantaProtocol::MaxLineLength bytes.
    bool ReadReply(QString& text);

    static QByteArray BuildRequestLine(const QByteArray& command, const QStringList& arguments);

    bool ChartBusy(const QString& chart, bool& busy) override;
    bool ChartExists(const QString& chart, bool& exists) override;
    bool ChartIndicatorParams(const QString& chart, int indicator, QStringList& values) override;
    bool ChartIndicatorParamNames(const QString& chart, int indicator, QStringList& names) override;
    bool ChartIndicatorParamTypes(const QString& chart, int indicator, QStringList& types) override;
    bool ChartIndicatorParamDefaults(const QString& chart, int indicator, int parameter,
                                     QStringList& defaults) override;
    bool ChartSetValue(const QString& chart, const QString& name, int index, const QString& value) override;
    bool ChartGetValue(const QString& chart, const QString& name, int index, QString& value) override;
    bool ChartIndicatorNameToIndex(const QString& chart, const QString& systemText, int& index) override;
    bool ChartSnapshotSystemResult(const QString& chart, int system) override;
    bool ChartSnapshotSystemResultByDateRange(const QString& chart, int system, const QDate& first,
                                              const QDate& last) override;
    bool ChartTickReplay(const QString& chart, int mode, int days, const QDate& from) override;
    bool ChartGetAllStats(const QString& chart, int system, QVector<TasStatRecord>& stats) override;
    bool ChartStartProcessing(const QString& chart) override;
    bool ChartStopProcessing(const QString& chart) override;
    bool ChartCompleteRecalc(const QString& chart) override;
    bool ChartCompleteReload(const QString& chart) override;
    bool ChartSyncIndicator(const QString& chart) override;
    bool ChartIndicatorCount(const QString& chart, int& count) override;
    bool ChartIndicatorName(const QString& chart, int indicator, QString& name) override;

    bool AppReady() override;
    bool AppOpenWindow(const QString& chart, int kind) override;
    bool AppBlockWindow(const QString& chart, int kind) override;
    bool AppBlockWindowMessage(const QString& chart, int kind, const QString& title, const QString& status,
                               const QString& action) override;
    bool AppWindowBlocked(const QString& chart, int kind, bool& blocked) override;
    bool AppUnblockWindow(const QString& chart, int kind) override;
    bool AppGetWindow(const QString& chart, int kind, QStringList& lines) override;
    // Fails without sending when a line holds LF or equals the end marker,
    // and fails when writing a line fails.
    bool AppSyncWindow(const QString& chart, int kind, bool localNode, const QStringList& lines) override;
    bool AppOpenCreateWindow(const QString& prefix, const QString& chart, int kind, bool& opened) override;
    bool AppGetWindowList(int kind, QStringList& names) override;

private:
    enum class Answer { NotSent, NoReply, Failed, Replied };
    enum class LineRead { Line, TimedOut, Broken };
    enum class Take { Nothing, Line, TooLong };

    // Sends one request and reads its reply line.
    Answer Ask(const char* command, const QStringList& arguments, QByteArray& reply);
    bool Simple(const char* command, const QStringList& arguments);
    bool AskText(const char* command, const QStringList& arguments, QString& text);
    bool AskNumber(const char* command, const QStringList& arguments, int& number);
    bool AskParamLists(const char* command, const QStringList& arguments, QList<QStringList>& entries);
    void ReceiveContent(QStringList& lines);

    bool ReadReplyLine(QByteArray& line);
    LineRead ReadLineSlice(QByteArray& line, int sliceMs);
    void Receive();
    Take TakeLine(QByteArray& line);
    void DiscardInput();
    void DropStaleInput();

    QString m_address;
    int m_port = 0;
    TasHostTimeouts m_timeouts;
    std::unique_ptr<QTcpSocket> m_socket;
    // Received bytes not yet read as lines, from m_inputStart on.
    QByteArray m_input;
    qsizetype m_inputStart = 0;
    // Drop incoming bytes up to the next LF (rest of a line given up on).
    bool m_skipToLineEnd = false;
    bool m_sessionOpen = false;
};
