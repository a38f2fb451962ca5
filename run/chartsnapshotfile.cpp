#include "run/chartsnapshotfile.h"

#include "project/keyvaluelist.h"
#include "project/wholefilewriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString TimeKey = QStringLiteral("SnapshotDateTime");
const QString CountKey = QStringLiteral("SnapshotLineCount");
const QString ChecksumKey = QStringLiteral("SnapshotChecksum");
// The snapshot the lines file held when the time file was written: a save
// cut off between the two files leaves the older lines beside the new time
// file, and they are still taken.
const QString PreviousTimeKey = QStringLiteral("PreviousSnapshotDateTime");
const QString PreviousCountKey = QStringLiteral("PreviousSnapshotLineCount");
const QString PreviousChecksumKey = QStringLiteral("PreviousSnapshotChecksum");

QString checksumOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// One snapshot as the time file describes it.
struct Entry {
    QString Time;
    QString Count;
    QString Checksum;
    bool Exists() const { return !Count.isEmpty() || !Checksum.isEmpty(); }
    bool Matches(qsizetype lines, const QString& checksum) const
    {
        return (Count.isEmpty() || Count == QString::number(lines)) && (Checksum.isEmpty() || Checksum == checksum);
    }
};

Entry currentEntry(const TasKeyValueList& times)
{
    return {times.Get(TimeKey), times.Get(CountKey), times.Get(ChecksumKey)};
}

Entry previousEntry(const TasKeyValueList& times)
{
    return {times.Get(PreviousTimeKey), times.Get(PreviousCountKey), times.Get(PreviousChecksumKey)};
}

bool readBytes(const QString& path, QByteArray& bytes, QString* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

// Checks the bytes of a lines file against its time file (timePath, which
// may not exist): the lines and the text of their time, or false with the
// problem.
bool checkLines(const QByteArray& bytes, const QString& timePath, QStringList& lines, QString& timeText,
                QString& problem)
{
    TasKeyValueList times;
    times.LoadFromFile(timePath);
    const Entry current = currentEntry(times);
    const Entry previous = previousEntry(times);
    // A snapshot of no lines is written as an empty file; a time file of an
    // earlier version does not count the lines, and its empty file is taken.
    const bool olderTimeFile = QFileInfo::exists(timePath) && !current.Exists();
    if (bytes.isEmpty() && !olderTimeFile && current.Count != QLatin1String("0")
        && previous.Count != QLatin1String("0")) {
        problem = QStringLiteral("it is empty");
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || bytes.contains('\0')) {
        problem = QStringLiteral("it is not a text file");
        return false;
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r')) {
        problem = QStringLiteral("it is cut short (its last line has no line end)");
        return false;
    }
    // Written with CR LF; a file edited or copied elsewhere may end its
    // lines with LF or CR alone.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    lines = text.split(lineEnd);
    lines.removeLast();
    const QString checksum = checksumOf(bytes);
    timeText = current.Time;
    if (current.Matches(lines.size(), checksum))
        return true;
    if (previous.Exists() && previous.Matches(lines.size(), checksum)) {
        timeText = previous.Time;
        return true;
    }
    if (!current.Count.isEmpty() && current.Count != QString::number(lines.size()))
        problem = QStringLiteral("it holds %1 lines where %2 counts %3 (it was cut short or changed)")
                      .arg(lines.size())
                      .arg(timePath, current.Count);
    else
        problem = QStringLiteral("its content is not what was written (the checksum in %1 differs)").arg(timePath);
    return false;
}

TasKeyValueList timeList(const TasChartSnapshot& snapshot, const QByteArray& lines)
{
    TasKeyValueList times;
    times.SetValue(TimeKey, TasValueFormat::DateTimeToStorage(snapshot.Time));
    times.SetInt(CountKey, snapshot.Lines.size());
    times.SetValue(ChecksumKey, checksumOf(lines));
    return times;
}

} // namespace

bool TasChartSnapshotFile::Read(const QString& linesPath, const QString& timePath, const TasValueFormat& format,
                                TDateTime now, TasChartSnapshot& snapshot, QString* problem)
{
    snapshot.Clear();
    if (!QFileInfo::exists(linesPath))
        return true;
    QByteArray bytes;
    QStringList lines;
    QString timeText;
    QString reason;
    if (!readBytes(linesPath, bytes, &reason))
        reason = QStringLiteral("it cannot be read (%1)").arg(reason);
    else if (checkLines(bytes, timePath, lines, timeText, reason))
        reason.clear();
    if (!reason.isEmpty()) {
        if (problem)
            *problem = reason;
        return false;
    }
    snapshot.Exists = true;
    snapshot.Lines = lines;
    TDateTime time = 0;
    snapshot.Time = format.ReadDateTime(timeText, time) ? time : now;
    return true;
}

bool TasChartSnapshotFile::Write(const QString& linesPath, const QString& timePath, const TasChartSnapshot& snapshot,
                                 QString* error)
{
    const QByteArray lines = LinesText(snapshot);
    TasKeyValueList times = timeList(snapshot, lines);
    // The time file goes first and vouches for the lines file on the disk
    // too (when it is sound), so that whenever the writing stops the pair
    // reads: the old lines beside the new time file, or the new lines.
    QByteArray old;
    QStringList oldLines;
    QString oldTime;
    QString reason;
    if (QFileInfo::exists(linesPath) && readBytes(linesPath, old, &reason) && old != lines
        && checkLines(old, timePath, oldLines, oldTime, reason)) {
        times.SetValue(PreviousTimeKey, oldTime);
        times.SetInt(PreviousCountKey, int(oldLines.size()));
        times.SetValue(PreviousChecksumKey, checksumOf(old));
    }
    return TasWholeFileWriter::WriteFile(timePath, times.Text().toUtf8(), error)
        && TasWholeFileWriter::WriteFile(linesPath, lines, error);
}

QByteArray TasChartSnapshotFile::LinesText(const TasChartSnapshot& snapshot)
{
    QByteArray text;
    for (const QString& line : snapshot.Lines)
        text += (line + QStringLiteral("\r\n")).toUtf8();
    return text;
}

QByteArray TasChartSnapshotFile::TimeText(const TasChartSnapshot& snapshot)
{
    return timeList(snapshot, LinesText(snapshot)).Text().toUtf8();
}
