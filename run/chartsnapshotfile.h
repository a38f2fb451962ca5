#pragma once

#include "engine/datetime.h"
#include "engine/valueforms.h"
#include "run/chartsnapshot.h"

#include <QByteArray>
#include <QString>

// The chart snapshot as a project keeps it: its lines in the ".snp" file
// (one per line, CR LF) and its time in the ".ssd" file, which also holds
// the number of lines and a checksum of the ".snp" bytes, so that a
// snapshot file that was cut short (even at a line end) or changed is told
// from the one that was written. The ".ssd" is written first and also
// vouches for the ".snp" it replaces, so that a save cut off between the two
// files leaves a pair that reads (the older snapshot). A ".ssd" of an earlier
// version without them is accepted with the checks the lines allow alone.
class TasChartSnapshotFile final {
public:
    // Reads the snapshot of linesPath (and its time from timePath; now when
    // it has none). A missing lines file gives no snapshot and true. False,
    // with snapshot cleared and *problem saying what is wrong (without the
    // path), when the file cannot be read, is empty, is not text, has a
    // last line without a line end, or does not match the count and
    // checksum of its time file.
    static bool Read(const QString& linesPath, const QString& timePath, const TasValueFormat& format, TDateTime now,
                     TasChartSnapshot& snapshot, QString* problem);

    // Writes the time file, then the lines file, each whole, stopping at the
    // first failure (false with *error naming the file and the reason).
    // Whenever it stops, Read takes the pair: the new snapshot, or the one
    // the lines file held before.
    static bool Write(const QString& linesPath, const QString& timePath, const TasChartSnapshot& snapshot,
                      QString* error = nullptr);

    // The bytes of the two files for a snapshot (the time file without a
    // snapshot before it).
    static QByteArray LinesText(const TasChartSnapshot& snapshot);
    static QByteArray TimeText(const TasChartSnapshot& snapshot);
};
