#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The wire format of the host command protocol: request lines, replies,
// Base64 key-value replies and content streams. Both ends use it: the
// optimizer's client (TasQuorvantaTCPCommand) and quorvanta-node.
namespace QuorvantaProtocol {

// A reply line longer than this many bytes is no reply.
inline constexpr int MaxLineLength = 1048576;

inline constexpr char EndMarker[] = "#### END #### OF #### FILE ####";
inline constexpr char Failed[] = "FAILED";
inline constexpr char Ready[] = "READY";
inline constexpr char Regular[] = "REGULAR";
inline constexpr char TokenOpen[] = "<TOKEN>";
inline constexpr char TokenClose[] = "</TOKEN>";

// Window kind of chart windows, the only kind the optimizer uses.
inline constexpr int ChartWindowKind = 4;

// False when the argument cannot travel inside a request line: it holds CR,
// LF or the closing token.
bool ArgumentIsSendable(const QString& argument);

// The request line without its CR LF: the command word followed by each
// argument wrapped in <TOKEN>...</TOKEN>. Text travels as UTF-8.
QByteArray BuildRequestLine(const QByteArray& command, const QStringList& arguments);

// Splits a request line (without line end) into command word and arguments.
// Returns false when anything but well-formed tokens follows the command.
bool ParseRequestLine(const QByteArray& line, QByteArray& command, QStringList& arguments);

// Dates travel as "yyyymmdd".
QByteArray FormatDate(const QDate& date);
QDate ParseDate(const QByteArray& text);

// Standard Base64 with "=" padding and no line breaks.
QByteArray Base64Encode(const QByteArray& data);

// Decodes as the optimizer always has: the length must be a multiple of 4
// (else false, "Base64: Incorrect string format"); every character outside
// A-Z, a-z, 0-9 and "+" counts as 63; the last group gives one byte when its
// third character is "=", two when only its fourth is, else three.
bool Base64Decode(const QByteArray& text, QByteArray& data);

// A decoded key-value reply: lines name=value split at CR LF, LF or CR.
// Names compare without regard to case; the first line of a name wins; a
// missing name reads as empty.
class KeyValueText final {
public:
    KeyValueText() = default;
    explicit KeyValueText(const QByteArray& decoded);

    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    // Number of name=value lines.
    qsizetype size() const { return m_lines; }

private:
    // Folded name to the value of its first line: a statistics reply has
    // five names per statistic, each looked up once.
    QHash<QString, QString> m_values;
    qsizetype m_lines = 0;
};

// Builds the Base64 line of a key-value reply from ordered pairs.
QByteArray EncodeKeyValueReply(const QList<QPair<QString, QString>>& pairs);

// Parameter-list replies: COUNT, PARAM_<i>_COUNT, PARAM_<i>_LINE_<j>.
// Each entry is a list of lines.
QByteArray EncodeParamLists(const QList<QStringList>& entries);
// A missing or non-numeric count means no entries (or no lines). Counts
// that the reply cannot back with lines of its own (more entries, or more
// lines in all, than the reply has lines) make the whole reply malformed: no
// entries, rather than an allocation the host's count dictates.
QList<QStringList> DecodeParamLists(const KeyValueText& reply);

// One statistic of a trading system as the host reports it.
struct TasStatRecord {
    QString Name;
    double Combo = 0.0;
    double Long = 0.0;
    double Short = 0.0;
    int Type = 4;

    friend bool operator==(const TasStatRecord&, const TasStatRecord&) = default;
};

// Statistics replies: STAT_COUNT, STAT_<i>_NAME, _TYPE, _COMBO, _LONG, _SHORT.
// A node may add why the case can never trade (the lengths of its system do
// not fit the chart, say): WARNING_COUNT and WARNING_<i>. Hosts that do not
// know of warnings send none, and readers that do not know of them pass the
// extra keys by.
QByteArray EncodeStatistics(const QVector<TasStatRecord>& stats, const QStringList& warnings = {});
// Returns false when STAT_COUNT is missing, malformed, not above 0 or above
// the reply's number of lines. A value that is not a number reads as 0; a
// missing type as 4.
bool DecodeStatistics(const KeyValueText& reply, QVector<TasStatRecord>& stats);
// The warnings of a statistics reply, none when it has none. They are the
// peer's texts: at most MaxStatisticsWarnings, each on one line (control
// characters become blanks) and cut to MaxWarningLength characters; blank
// ones are left out.
constexpr int MaxStatisticsWarnings = 16;
constexpr int MaxWarningLength = 300;
QStringList DecodeStatisticsWarnings(const KeyValueText& reply);

// Formats a real the way replies carry it: "." as decimal point, up to 17
// significant digits, no exponent for ordinary magnitudes.
QString FormatNumber(double value);

} // namespace QuorvantaProtocol

using TasStatRecord = QuorvantaProtocol::TasStatRecord;
