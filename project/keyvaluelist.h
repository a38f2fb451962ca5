#pragma once

#include "project/keyvaluereader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// An ordered list of Name=Value lines. Names compare without regard to case;
// setting an existing name replaces its line in place, a new name is
// appended, and setting the empty text removes the line, so the list never
// holds an empty value. Files end every line with CR LF; reading accepts CR,
// LF or CR LF.
class TasKeyValueList final : public TasKeyValueReader {
public:
    TasKeyValueList() = default;

    void SetValue(const QString& name, const QString& value);
    void SetInt(const QString& name, qint64 value) { SetValue(name, QString::number(value)); }
    void SetBool(const QString& name, bool value) { SetValue(name, KeyValue::BoolText(value)); }
    // A value that may hold line breaks, which a line of the file cannot:
    // such a value is written as a list block under "<name>_" (its lines),
    // with "<name>_LineBreak" = "LF" or "CR" when its breaks are all of that
    // kind (none: CR LF). KeyValue::ReadMultiLine reads either form back
    // whole.
    void SetMultiLine(const QString& name, const QString& value);
    QString Get(const QString& name) const override;
    int KeyCount() const override { return Count(); }
    bool Contains(const QString& name) const;

    int Count() const { return int(m_lines.size()); }
    QString Name(int i) const { return m_lines[i].name; }
    QString ValueAt(int i) const { return m_lines[i].value; }
    // The whole text of line i, Name=Value (or the raw text of a line
    // without "=").
    QString Line(int i) const;
    QStringList Lines() const;
    void Clear();

    // Replaces the content by the lines of a text. A line without "=" is kept
    // as a nameless line (it has no key and is written back unchanged).
    void SetText(const QString& text);
    QString Text() const;

    // How strictly LoadFromFile judges a file's text.
    enum class FileCheck {
        // Any text: a line without "=" is kept as a nameless line.
        Lenient,
        // Name=Value lines only (empty lines allowed) and no NUL byte: a file
        // that is not a key-value list is refused.
        WellFormed,
        // WellFormed, not empty, and the last line ends with a line end, as
        // every writer of these files ends it: a file cut short is refused.
        Complete,
    };
    // Reads a file as UTF-8 text. Returns false, leaves the list empty and
    // sets *error (what is wrong, without the path) when the file cannot be
    // read or its text fails the check.
    bool LoadFromFile(const QString& path, QString* error = nullptr, FileCheck check = FileCheck::Lenient);
    // The first reason the text fails a check, or an empty text.
    static QString TextProblem(const QByteArray& text, FileCheck check);
    // Writes the list with CR LF line ends, replacing the file whole or not
    // at all (TasWholeFileWriter); false with *error naming the file.
    bool SaveToFile(const QString& path, QString* error = nullptr) const;
    // SaveToFile, unless the file holds this text already: a settings file
    // that did not change is not written again (a reader never rewrites it,
    // and a full disk cannot touch it).
    bool SaveChangedToFile(const QString& path, QString* error = nullptr) const;

    // List block: <P>LineCount = n and <P>Line_<i> per line (each line set
    // with SetMultiLine).
    void SaveListBlock(const QStringList& lines, const QString& prefix);

private:
    struct Entry {
        QString name;
        QString value;
        bool hasName = true;
    };
    // A name as an index key: equal and hashed without regard to case, so
    // that no folded copy of every name is needed. The hash is kept, so that
    // the slots a lookup passes are told apart without comparing the names
    // (names of a project file share long prefixes).
    struct IndexKey {
        explicit IndexKey(QString key)
            : name(std::move(key))
            , hash(Hash(name))
        {
        }
        QString name;
        size_t hash;
        friend bool operator==(const IndexKey& a, const IndexKey& b)
        {
            return a.hash == b.hash && a.name.compare(b.name, Qt::CaseInsensitive) == 0;
        }
        static size_t Hash(const QString& name) noexcept;
        friend size_t qHash(const IndexKey& key, size_t seed) noexcept { return key.hash ^ seed; }
    };
    void rebuildIndex();

    QVector<Entry> m_lines;
    QHash<IndexKey, int> m_index; // name -> its first line
};
