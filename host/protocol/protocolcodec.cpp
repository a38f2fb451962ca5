/*
 * Encodes and decodes the host command protocol. A request is one line made of a command and
 * delimited arguments, and structured replies are Base64 of CR LF separated name=value lines.
 * KeyValueText splits a decoded reply into case-folded names, where the first value of a name
 * wins. The parameter-list and statistics decoders read counted keys from it and bound each count
 * by the reply's line count. Numbers are written in shortest round-trip form and read through a
 * fast path for plain decimal text.
 */
#include "host/protocol/protocolcodec.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace QuorvantaProtocol {

namespace {

// Names are nearly always ASCII, whose folding is plain lower case; Qt's
// general folding costs several times as much.
QString fold(QStringView name)
{
    // Works on a copy and lowers A to Z in place. The first character at or above 0x80 drops the
    // copy and folds the whole name with Qt instead, so "Stat_Count" becomes "stat_count" either
    // way.
    QString folded = name.toString();
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return name.toString().toCaseFolded();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return folded;
}

// Parses a whole decimal integer; false for anything else.
bool readInt(const QString& text, int& value)
{
    bool ok = false;
    // Surrounding blanks are ignored. On failure, value keeps whatever the caller stored, which is
    // why callers preset a default.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// A real as QString::toDouble reads it (blanks around it ignored), NaN when
// it is none. The host's plain forms (sign, digits, point, exponent) go
// through std::from_chars: Qt's conversion of a value with 17 significant
// digits costs microseconds, and a case brings some hundred of them.
double readReal(const QString& text)
{
    constexpr qsizetype Longest = 64;
    const QStringView trimmed = QStringView(text).trimmed();
    // Text that is empty, longer than the buffer or starts with '+' goes straight to the Qt path,
    // because std::from_chars does not accept a leading '+'.
    if (!trimmed.isEmpty() && trimmed.size() <= Longest && trimmed.front() != u'+') {
        std::array<char, Longest> ascii {};
        bool plain = true;
        // The loop copies each UTF-16 unit into the char buffer and stops at the first character
        // outside digits, signs, point and e. Such text, "inf" for example, is left to Qt.
        for (qsizetype i = 0; i < trimmed.size() && plain; ++i) {
            const char16_t c = trimmed[i].unicode();
            plain = (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
            ascii[size_t(i)] = char(c);
        }
        double value = 0.0;
        const char* end = ascii.data() + trimmed.size();
        if (plain) {
            const auto [stop, error] = std::from_chars(ascii.data(), end, value);
            // The fast result counts only when the whole text was consumed; "1.5e" or "1-2" stop
            // early and are retried by Qt.
            if (error == std::errc() && stop == end)
                return value;
        }
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // NaN marks text that neither path can read.
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

bool ArgumentIsSendable(const QString& argument)
{
    // A request is one line, so CR or LF would split it, and a close token inside an argument
    // would end that argument early when parsed.
    return !argument.contains(QLatin1Char('\r')) && !argument.contains(QLatin1Char('\n'))
        && !argument.contains(QLatin1String(TokenClose));
}

QByteArray BuildRequestLine(const QByteArray& command, const QStringList& arguments)
{
    // Arguments are not escaped here; callers test each one with ArgumentIsSendable first.
    QByteArray line = command;
    for (const QString& argument : arguments) {
        line += TokenOpen;
        line += argument.toUtf8();
        line += TokenClose;
    }
    return line;
}

bool ParseRequestLine(const QByteArray& line, QByteArray& command, QStringList& arguments)
{
    arguments.clear();
    const QByteArray open(TokenOpen);
    const QByteArray close(TokenClose);
    qsizetype pos = line.indexOf(open);
    // The command is everything before the first open token, or the whole line when there is none.
    // An empty command, or one with angle brackets, fails.
    command = pos < 0 ? line : line.left(pos);
    if (command.isEmpty() || command.contains('<') || command.contains('>'))
        return false;
    // Each argument must start exactly where the previous close token ended. Any text between
    // arguments, or an open token without a close, fails the line. Empty arguments are allowed.
    while (pos >= 0 && pos < line.size()) {
        if (!line.mid(pos).startsWith(open))
            return false;
        const qsizetype start = pos + open.size();
        const qsizetype end = line.indexOf(close, start);
        if (end < 0)
            return false;
        arguments.append(QString::fromUtf8(line.mid(start, end - start)));
        pos = end + close.size();
    }
    return true;
}

QByteArray FormatDate(const QDate& date)
{
    // An invalid date is sent as empty text.
    if (!date.isValid())
        return QByteArray();
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QDate ParseDate(const QByteArray& text)
{
    // Exactly eight digits are required. The QDate constructor then rejects impossible values such
    // as month 13 and gives an invalid date.
    if (text.size() != 8)
        return QDate();
    for (char c : text)
        if (c < '0' || c > '9')
            return QDate();
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
}

QByteArray Base64Encode(const QByteArray& data)
{
    return data.toBase64();
}

bool Base64Decode(const QByteArray& text, QByteArray& data)
{
    data.clear();
    if (text.size() % 4 != 0)
        return false; // "Base64: Incorrect string format"
    // Maps the standard alphabet; '/' and every other character, '=' included, give 63. Padding
    // bits never reach the output, because the last group writes only lastBytes bytes.
    auto value = [](char c) -> quint32 {
        if (c >= 'A' && c <= 'Z')
            return quint32(c - 'A');
        if (c >= 'a' && c <= 'z')
            return quint32(c - 'a' + 26);
        if (c >= '0' && c <= '9')
            return quint32(c - '0' + 52);
        if (c == '+')
            return 62;
        return 63;
    };
    const qsizetype groups = text.size() / 4;
    // Empty text decodes to empty data and succeeds.
    if (groups == 0)
        return true;
    const char* last = text.constData() + (groups - 1) * 4;
    // Only the last group may carry padding. "xx==" gives 1 byte, "xxx=" gives 2, and a group
    // without '=' gives 3, so eight characters ending in "==" decode to 3 + 1 = 4 bytes.
    const int lastBytes = last[2] == '=' ? 1 : last[3] == '=' ? 2 : 3;
    data.resize((groups - 1) * 3 + lastBytes);
    char* out = data.data();
    for (qsizetype g = 0; g < groups; ++g) {
        const char* p = text.constData() + g * 4;
        // Four 6-bit values make 24 bits, which are written high byte first.
        const quint32 bits = (value(p[0]) << 18) | (value(p[1]) << 12) | (value(p[2]) << 6) | value(p[3]);
        const int bytes = g == groups - 1 ? lastBytes : 3;
        *out++ = char((bits >> 16) & 0xFF);
        if (bytes > 1)
            *out++ = char((bits >> 8) & 0xFF);
        if (bytes > 2)
            *out++ = char(bits & 0xFF);
    }
    return true;
}

KeyValueText::KeyValueText(const QByteArray& decoded)
{
    // Lines end at CR, LF or CR LF. Each line that has an '=' counts toward the size and splits at
    // its first '=', so values may contain '='. A repeated name keeps its first value, and lines
    // without '=' are skipped and not counted.
    const QString text = QString::fromUtf8(decoded);
    qsizetype start = 0;
    const qsizetype n = text.size();
    // start equals n after a final line break, which yields one empty last line that is ignored;
    // empty text likewise gives one empty line.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            ++m_lines;
            const QString name = fold(line.left(eq));
            if (!m_values.contains(name))
                m_values.insert(name, line.mid(eq + 1).toString());
        }
        if (end >= n)
            break;
        // CR LF is taken as one break, so it adds no empty line between the two characters.
        if (text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

QString KeyValueText::value(const QString& name) const
{
    // Names are folded on lookup as on storage, so "count" finds COUNT.
    return m_values.value(fold(name));
}

bool KeyValueText::contains(const QString& name) const
{
    return m_values.contains(fold(name));
}

QByteArray EncodeKeyValueReply(const QList<QPair<QString, QString>>& pairs)
{
    // Each pair becomes name=value followed by CR LF, and the whole text is then Base64-encoded,
    // which is the form KeyValueText reads back after decoding.
    QByteArray text;
    for (const auto& pair : pairs) {
        text += pair.first.toUtf8();
        text += '=';
        text += pair.second.toUtf8();
        text += "\r\n";
    }
    return Base64Encode(text);
}

QByteArray EncodeParamLists(const QList<QStringList>& entries)
{
    QList<QPair<QString, QString>> pairs;
    // Layout: COUNT, then for each entry i the keys PARAM_i_COUNT and PARAM_i_LINE_j, which
    // DecodeParamLists reads back.
    pairs.append({QStringLiteral("COUNT"), QString::number(entries.size())});
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString prefix = QStringLiteral("PARAM_%1_").arg(i);
        pairs.append({prefix + QStringLiteral("COUNT"), QString::number(entries[i].size())});
        for (qsizetype j = 0; j < entries[i].size(); ++j)
            pairs.append({prefix + QStringLiteral("LINE_%1").arg(j), entries[i][j]});
    }
    return EncodeKeyValueReply(pairs);
}

QList<QStringList> DecodeParamLists(const KeyValueText& reply)
{
    QList<QStringList> entries;
    int count = -1;
    // A missing or unreadable COUNT gives -1, so the loop does not run and the result is empty.
    if (!readInt(reply.value(QStringLiteral("COUNT")), count))
        count = -1;
    // Every entry of a well-formed reply has its count line and every line
    // its own key, so neither can outnumber the reply's lines.
    qsizetype budget = reply.size();
    if (count > budget)
        return entries;
    for (int i = 0; i < count; ++i) {
        const QString prefix = QStringLiteral("PARAM_%1_").arg(i);
        int lines = -1;
        if (!readInt(reply.value(prefix + QStringLiteral("COUNT")), lines))
            lines = -1;
        // A line count above what is left of the budget discards every entry read so far. For
        // example, with 5 lines, an entry 0 of 2 lines leaves 3, so an entry 1 claiming 4 empties
        // the result. An unreadable entry count gives an empty entry and uses no budget.
        if (lines > budget)
            return {};
        budget -= std::max(lines, 0);
        QStringList entry;
        for (int j = 0; j < lines; ++j)
            entry.append(reply.value(prefix + QStringLiteral("LINE_%1").arg(j)));
        entries.append(entry);
    }
    return entries;
}

QString FormatNumber(double value)
{
    // Uses fixed notation with the fewest digits that read back to the same double, so 0.1 is
    // written as "0.1" and survives readReal unchanged.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QByteArray EncodeStatistics(const QVector<TasStatRecord>& stats, const QStringList& warnings)
{
    QList<QPair<QString, QString>> pairs;
    // Layout: STAT_COUNT, then NAME, TYPE, COMBO, LONG and SHORT under STAT_i_ for each record;
    // WARNING_COUNT and WARNING_i are added only when there are warnings.
    pairs.append({QStringLiteral("STAT_COUNT"), QString::number(stats.size())});
    for (qsizetype i = 0; i < stats.size(); ++i) {
        const QString prefix = QStringLiteral("STAT_%1_").arg(i);
        const TasStatRecord& s = stats[i];
        pairs.append({prefix + QStringLiteral("NAME"), s.Name});
        pairs.append({prefix + QStringLiteral("TYPE"), QString::number(s.Type)});
        pairs.append({prefix + QStringLiteral("COMBO"), FormatNumber(s.Combo)});
        pairs.append({prefix + QStringLiteral("LONG"), FormatNumber(s.Long)});
        pairs.append({prefix + QStringLiteral("SHORT"), FormatNumber(s.Short)});
    }
    if (!warnings.isEmpty()) {
        pairs.append({QStringLiteral("WARNING_COUNT"), QString::number(warnings.size())});
        // One line each: a line break would make the rest a key of its own.
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            QString text = warnings[i];
            for (QChar& c : text)
                if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    c = QLatin1Char(' ');
            pairs.append({QStringLiteral("WARNING_%1").arg(i), text});
        }
    }
    return EncodeKeyValueReply(pairs);
}

bool DecodeStatistics(const KeyValueText& reply, QVector<TasStatRecord>& stats)
{
    stats.clear();
    int count = 0;
    // A count that is missing, not positive or above the reply's size fails and leaves stats
    // empty.
    if (!readInt(reply.value(QStringLiteral("STAT_COUNT")), count) || count <= 0 || count > reply.size())
        return false;
    // Unreadable, infinite or NaN numbers become 0 rather than failing the record.
    auto number = [](const QString& text) {
        const double v = readReal(text);
        return std::isfinite(v) ? v : 0.0;
    };
    stats.reserve(count);
    // One key string is rebuilt for each field lookup instead of formatting a new text each time.
    QString key;
    auto field = [&reply, &key](int i, QLatin1String name) {
        key = QLatin1String("STAT_");
        key += QString::number(i);
        key += QLatin1Char('_');
        key += name;
        return reply.value(key);
    };
    for (int i = 0; i < count; ++i) {
        TasStatRecord s;
        s.Name = field(i, QLatin1String("NAME"));
        // A missing or unreadable type falls back to 4.
        int type = 4;
        s.Type = readInt(field(i, QLatin1String("TYPE")), type) ? type : 4;
        s.Combo = number(field(i, QLatin1String("COMBO")));
        s.Long = number(field(i, QLatin1String("LONG")));
        s.Short = number(field(i, QLatin1String("SHORT")));
        stats.append(s);
    }
    return true;
}

QStringList DecodeStatisticsWarnings(const KeyValueText& reply)
{
    QStringList warnings;
    int count = 0;
    // A missing or non-positive count gives no warnings and is not treated as a failure.
    if (!readInt(reply.value(QStringLiteral("WARNING_COUNT")), count) || count <= 0)
        return warnings;
    // At most MaxStatisticsWarnings texts are read, and each is cut to MaxWarningLength before
    // cleaning.
    count = std::min(count, MaxStatisticsWarnings);
    for (int i = 0; i < count; ++i) {
        QString text = reply.value(QStringLiteral("WARNING_%1").arg(i)).left(MaxWarningLength);
        for (QChar& c : text)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph)
                c = QLatin1Char(' ');
        // After control and separator characters become spaces, simplified collapses runs of
        // blanks and trims the ends. A text left empty is dropped, so fewer warnings than the
        // count can come back.
        text = text.simplified();
        if (!text.isEmpty())
            warnings.append(text);
    }
    return warnings;
}

} // namespace QuorvantaProtocol
