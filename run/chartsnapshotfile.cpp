#include "run/chartsnapshotfile.h"

#include "project/keyvaluelist.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString TimeKey = QStringLiteral("SnapshotDateTime");
const QString CountKey = QStringLiteral("SnapshotLineCount");
const QString ChecksumKey = QStringLiteral("SnapshotChecksum");

QString checksumOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

} // namespace

bool TasChartSnapshotFile::Read(const QString& linesPath, const QString& timePath, const TasValueFormat& format,
                                TDateTime now, TasChartSnapshot& snapshot, QString* problem)
{
    snapshot.Clear();
    auto refuse = [problem](const QString& text) {
        if (problem)
            *problem = text;
        return false;
    };
    QFile file(linesPath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    TasKeyValueList times;
    times.LoadFromFile(timePath);
    // Only a snapshot of no lines, as its time file counts it, is written
    // as an empty file.
    if (bytes.isEmpty() && times.Get(CountKey) != QLatin1String("0"))
        return refuse(QStringLiteral("it is empty"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || bytes.contains('\0'))
        return refuse(QStringLiteral("it is not a text file"));
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        return refuse(QStringLiteral("it is cut short (its last line has no line end)"));
    // Written with CR LF; a file edited or copied elsewhere may end its
    // lines with LF or CR alone.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    lines.removeLast();
    if (const QString count = times.Get(CountKey); !count.isEmpty() && count != QString::number(lines.size()))
        return refuse(QStringLiteral("it holds %1 lines where %2 counts %3 (it was cut short or changed)")
                          .arg(lines.size())
                          .arg(timePath, count));
    if (const QString checksum = times.Get(ChecksumKey); !checksum.isEmpty() && checksum != checksumOf(bytes))
        return refuse(QStringLiteral("its content is not what was written (the checksum in %1 differs)").arg(timePath));
    snapshot.Exists = true;
    snapshot.Lines = lines;
    TDateTime time = 0;
    snapshot.Time = format.ReadDateTime(times.Get(TimeKey), time) ? time : now;
    return true;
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
    TasKeyValueList time;
    time.SetValue(TimeKey, TasValueFormat::DateTimeToStorage(snapshot.Time));
    time.SetInt(CountKey, snapshot.Lines.size());
    time.SetValue(ChecksumKey, checksumOf(LinesText(snapshot)));
    return time.Text().toUtf8();
}
