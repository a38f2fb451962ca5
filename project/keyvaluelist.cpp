/*
 * Keeps a key-value list as an ordered vector of entries plus a hash index from each name, without
 * regard to case, to the first line that holds it. SetText parses text into entries and Text
 * writes them back with CR LF. LoadFromFile reads the bytes, judges them with TextProblem and only
 * then hands the decoded text to SetText. SetValue must keep the index in step with the vector: a
 * removal shifts later lines and so rebuilds the index. The KeyValue readers read values through
 * TasKeyValueReader, and SetMultiLine and ReadMultiLine store and restore text with line breaks as
 * list blocks.
 */
#include "project/keyvaluelist.h"

#include "project/wholefilewriter.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Picks toInt for 4-byte types and toLongLong otherwise, after trimming blanks; on failure value
// keeps what the caller put in it.
template <typename T>
bool parseInteger(const QString& text, T& value)
{
    bool ok = false;
    T v;
    if constexpr (sizeof(T) == 4)
        v = text.trimmed().toInt(&ok);
    else
        v = text.trimmed().toLongLong(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

// IndexKey equality compares this hash before the names, so two names that compare equal without
// regard to case must get the same hash, or a lookup would miss them.
size_t TasKeyValueList::IndexKey::Hash(const QString& name) noexcept
{
    // Folds code point by code point, as the case-insensitive comparison
    // does, so that names equal without regard to case hash alike.
    size_t h = 0x9E3779B97F4A7C15ull;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = name[i].unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 32;
        } else {
            // A surrogate pair is joined into one code point before folding, so a character
            // outside the basic plane is folded whole.
            if (QChar::isHighSurrogate(c) && i + 1 < n && name[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 0x100000001B3ull;
    }
    return h ^ (h >> 29);
}

namespace KeyValue {

bool ReadBool(const TasKeyValueReader& list, const QString& name)
{
    // Any other text, such as "true" or " 1", and a missing key both give false.
    return list.Get(name) == QLatin1String("1");
}

bool ParseInt(const QString& text, int& value)
{
    return parseInteger(text, value);
}

bool ParseInt64(const QString& text, qint64& value)
{
    return parseInteger(text, value);
}

int ReadInt(const TasKeyValueReader& list, const QString& name, int fallback)
{
    int value = fallback;
    // Returns the fallback when parsing fails, so a partly written value is never returned.
    return ParseInt(list.Get(name), value) ? value : fallback;
}

qint64 ReadInt64(const TasKeyValueReader& list, const QString& name, qint64 fallback)
{
    qint64 value = fallback;
    return ParseInt64(list.Get(name), value) ? value : fallback;
}

QStringList LoadListBlock(const TasKeyValueReader& list, const QString& prefix)
{
    QStringList lines;
    // A missing count gives the fallback 0; a negative count runs the loop zero times, and max
    // keeps reserve from getting a negative size.
    int count = ReadInt(list, prefix + QStringLiteral("LineCount"), 0);
    if (count > MaxListBlockLines)
        count = 0;
    lines.reserve(std::max(count, 0));
    // Lines are numbered from 0, so a count of 3 reads Line_0, Line_1 and Line_2.
    for (int i = 0; i < count; ++i)
        lines.append(ReadMultiLine(list, prefix + QStringLiteral("Line_") + QString::number(i)));
    return lines;
}

QString ReadMultiLine(const TasKeyValueReader& list, const QString& name)
{
    const QString prefix = name + QLatin1Char('_');
    // The presence of "<name>_LineCount" alone decides the form, so a plain value is read only
    // when no block was written.
    if (list.Get(prefix + QStringLiteral("LineCount")).isEmpty())
        return list.Get(name);
    const QString kind = list.Get(prefix + QStringLiteral("LineBreak"));
    // "LF" gives LF and "CR" gives CR; anything else, including a missing key, gives CR LF.
    const QString lineBreak = kind == QLatin1String("LF") ? QStringLiteral("\n")
        : kind == QLatin1String("CR")                     ? QStringLiteral("\r")
                                                          : QStringLiteral("\r\n");
    return LoadListBlock(list, prefix).join(lineBreak);
}

} // namespace KeyValue

void TasKeyValueList::SetValue(const QString& name, const QString& value)
{
    // An empty value means removal, because the list never holds an empty value.
    IndexKey key(name);
    const auto it = m_index.constFind(key);
    if (value.isEmpty()) {
        if (it == m_index.constEnd())
            return;
        // Only the first line of the name is removed. The rebuild then indexes a later duplicate
        // line, if there is one, and moves every later index down by one.
        m_lines.removeAt(it.value());
        rebuildIndex();
        return;
    }
    if (it != m_index.constEnd()) {
        Entry& entry = m_lines[it.value()];
        // The line takes the caller's spelling of the name, while the index keeps the old one;
        // lookups still match because keys compare without regard to case.
        entry.name = name;
        entry.value = value;
        return;
    }
    // The new line's index is the size before the append.
    m_index.insert(std::move(key), int(m_lines.size()));
    m_lines.append(Entry{name, value, true});
}

QString TasKeyValueList::Get(const QString& name) const
{
    const auto it = m_index.constFind(IndexKey{name});
    // A missing name gives a null QString, which reads as the empty text.
    return it == m_index.constEnd() ? QString() : m_lines[it.value()].value;
}

bool TasKeyValueList::Contains(const QString& name) const
{
    return m_index.contains(IndexKey{name});
}

QString TasKeyValueList::Line(int i) const
{
    const Entry& entry = m_lines[i];
    // A nameless line keeps its whole raw text in value.
    return entry.hasName ? entry.name + QLatin1Char('=') + entry.value : entry.value;
}

QStringList TasKeyValueList::Lines() const
{
    QStringList lines;
    lines.reserve(m_lines.size());
    for (int i = 0; i < Count(); ++i)
        lines.append(Line(i));
    return lines;
}

void TasKeyValueList::Clear()
{
    m_lines.clear();
    m_index.clear();
}

void TasKeyValueList::SetText(const QString& text)
{
    Clear();
    const QStringView all(text);
    const qsizetype n = all.size();
    // Only LF is counted, so a file with CR line ends is under-reserved; the count is only a size
    // hint.
    const qsizetype lineEstimate = all.count(u'\n') + 1;
    m_lines.reserve(lineEstimate);
    m_index.reserve(lineEstimate);
    qsizetype start = 0;
    // An empty line between two line ends becomes a nameless empty entry, but a final line end
    // adds none. "a=1\r\n\r\nb=2" gives a, an empty line, and b.
    while (start < n) {
        qsizetype end = start;
        while (end < n && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = all.sliced(start, end - start);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            m_lines.append(Entry{QString(), line.toString(), false});
        } else {
            QString name = line.first(eq).toString();
            // A name read twice keeps its first line for lookups; the later
            // line stays in place so the file is written back as it was.
            IndexKey key{name};
            if (!m_index.contains(key))
                m_index.insert(std::move(key), int(m_lines.size()));
            m_lines.append(Entry{std::move(name), line.sliced(eq + 1).toString(), true});
        }
        // CR LF is taken as one line end, and a lone CR or LF as one each, so "\n\r" gives an
        // empty line between.
        if (end + 1 < n && all[end] == u'\r' && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QString TasKeyValueList::Text() const
{
    QString text;
    // Every line, the last one too, gets CR LF, so an empty list gives the empty text.
    for (int i = 0; i < Count(); ++i) {
        text += Line(i);
        text += QLatin1String("\r\n");
    }
    return text;
}

bool TasKeyValueList::LoadFromFile(const QString& path, QString* error, FileCheck check)
{
    // Clearing first is what leaves the list empty on every failure path.
    Clear();
    QFile file(path);
    QString problem;
    QByteArray text;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("it cannot be opened (%1)").arg(file.errorString());
    } else {
        text = file.readAll();
        // readAll can return a partial text, so the device's error is checked before the text is
        // judged.
        if (file.error() != QFileDevice::NoError)
            problem = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        else
            problem = TextProblem(text, check);
    }
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    SetText(QString::fromUtf8(text));
    return true;
}

QString TasKeyValueList::TextProblem(const QByteArray& text, FileCheck check)
{
    if (check == FileCheck::Lenient)
        return QString();
    // WellFormed lets an empty file through; only Complete refuses it.
    if (check == FileCheck::Complete && text.isEmpty())
        return QStringLiteral("it is empty");
    if (text.contains('\0'))
        return QStringLiteral("it is not a text file (it holds a NUL byte)");
    if (check == FileCheck::Complete && !text.endsWith('\n') && !text.endsWith('\r'))
        return QStringLiteral("it is cut short (its last line has no line end)");
    qsizetype start = 0;
    for (int line = 1; start < text.size(); ++line) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArrayView content(text.constData() + start, end - start);
        // indexOf returns -1 when there is no "=" and 0 when the name is empty, and both are
        // refused. An empty line is allowed.
        if (!content.isEmpty() && content.indexOf('=') <= 0)
            return QStringLiteral("line %1 is not a Name=Value line").arg(line);
        if (end == text.size())
            break;
        // Steps over CR LF as one line end, so the line numbers in messages match lines as a
        // reader sees them.
        end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        start = end;
    }
    return QString();
}

bool TasKeyValueList::SaveToFile(const QString& path, QString* error) const
{
    return TasWholeFileWriter::WriteFile(path, Text().toUtf8(), error);
}

bool TasKeyValueList::SaveChangedToFile(const QString& path, QString* error) const
{
    const QByteArray content = Text().toUtf8();
    QFile file(path);
    // The checks run in order: a file that cannot be opened, or whose size differs, is written
    // without being read, and the contents are compared only when the sizes match.
    if (file.open(QIODevice::ReadOnly) && file.size() == content.size() && file.readAll() == content)
        return true;
    // Closes the reading handle before the writer replaces the file.
    file.close();
    return TasWholeFileWriter::WriteFile(path, content, error);
}

void TasKeyValueList::SaveListBlock(const QStringList& lines, const QString& prefix)
{
    // Each line is stored through SetMultiLine, so a line with breaks becomes a block of its own
    // under "<prefix>Line_<i>_".
    SetValue(prefix + QStringLiteral("LineCount"), QString::number(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        SetMultiLine(prefix + QStringLiteral("Line_") + QString::number(i), lines[i]);
}

void TasKeyValueList::SetMultiLine(const QString& name, const QString& value)
{
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))) {
        SetValue(name, value);
        return;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QString prefix = name + QLatin1Char('_');
    const bool hasCr = value.contains(QLatin1Char('\r'));
    const bool hasLf = value.contains(QLatin1Char('\n'));
    // Only LF gives "LF" and only CR gives "CR". Mixed breaks give the empty text, which removes
    // the key, so they read back as CR LF.
    const QString kind = !hasCr ? QStringLiteral("LF") : !hasLf ? QStringLiteral("CR") : QString();
    // Removes a plain value stored earlier under the name.
    SetValue(name, QString());
    // "\r\n" is tried first, so CR LF splits once. "a\n" gives ["a", ""] with count 2 and kind LF,
    // and joins back to "a\n".
    SaveListBlock(value.split(lineBreak), prefix);
    SetValue(prefix + QStringLiteral("LineBreak"), kind);
}

// Like SetText, each name maps to its first line, and nameless lines are skipped.
void TasKeyValueList::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < Count(); ++i) {
        if (!m_lines[i].hasName)
            continue;
        const IndexKey key{m_lines[i].name};
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}
