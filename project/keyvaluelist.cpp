#include "project/keyvaluelist.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString fold(const QString& name)
{
    return name.toCaseFolded();
}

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

namespace KeyValue {

bool ReadBool(const TasKeyValueReader& list, const QString& name)
{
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
    const int count = ReadInt(list, prefix + QStringLiteral("LineCount"), 0);
    for (int i = 0; i < count; ++i)
        lines.append(list.Get(prefix + QStringLiteral("Line_") + QString::number(i)));
    return lines;
}

} // namespace KeyValue

void TasKeyValueList::SetValue(const QString& name, const QString& value)
{
    const QString key = fold(name);
    const auto it = m_index.constFind(key);
    if (value.isEmpty()) {
        if (it == m_index.constEnd())
            return;
        m_lines.removeAt(it.value());
        rebuildIndex();
        return;
    }
    if (it != m_index.constEnd()) {
        Entry& entry = m_lines[it.value()];
        entry.name = name;
        entry.value = value;
        return;
    }
    m_index.insert(key, int(m_lines.size()));
    m_lines.append(Entry{name, value, true});
}

QString TasKeyValueList::Get(const QString& name) const
{
    const auto it = m_index.constFind(fold(name));
    return it == m_index.constEnd() ? QString() : m_lines[it.value()].value;
}

bool TasKeyValueList::Contains(const QString& name) const
{
    return m_index.contains(fold(name));
}

QString TasKeyValueList::Line(int i) const
{
    const Entry& entry = m_lines[i];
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
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        const QString line = text.mid(start, end - start);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            m_lines.append(Entry{QString(), line, false});
        } else {
            const QString name = line.left(eq);
            const QString key = fold(name);
            // A name read twice keeps its first line for lookups; the later
            // line stays in place so the file is written back as it was.
            if (!m_index.contains(key))
                m_index.insert(key, int(m_lines.size()));
            m_lines.append(Entry{name, line.mid(eq + 1), true});
        }
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

QString TasKeyValueList::Text() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        text += Line(i);
        text += QLatin1String("\r\n");
    }
    return text;
}

bool TasKeyValueList::LoadFromFile(const QString& path)
{
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetText(QString::fromUtf8(file.readAll()));
    return file.error() == QFileDevice::NoError;
}

bool TasKeyValueList::SaveToFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Text().toUtf8());
    return file.commit();
}

void TasKeyValueList::SaveListBlock(const QStringList& lines, const QString& prefix)
{
    SetValue(prefix + QStringLiteral("LineCount"), QString::number(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        SetValue(prefix + QStringLiteral("Line_") + QString::number(i), lines[i]);
}

void TasKeyValueList::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < Count(); ++i) {
        if (!m_lines[i].hasName)
            continue;
        const QString key = fold(m_lines[i].name);
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}
