#pragma once

// Results tables for the benchmarks: 5 rules (Integer, Real, Integer, Date,
// String) and 25 statistics, walk-forward off or on, of 10k, 100k or 1M
// rows, with the key index only (as a run leaves them; a column's index is
// made when a query first needs it). Built once in bulk and kept in $PARAMORA_BENCH_DATA (default:
// <temp>/paramora-bench-results), since a million rows take minutes.

#include "results/resultsdatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <random>

namespace benchfixture {

QStringList StatisticNames();
QString DataDir();
// Case i: the first rule a permutation of i (so keys arrive in no order),
// the others cycling through a few values as a grid of rules does.
qint64 FirstRule(qint64 i);
QStringList CaseValues(const TasValueFormat& format, qint64 i);
QVector<TasStatRecord> RandomStatistics(std::mt19937_64& random);
TasResultsSetup Setup(bool walkForward);
// The table of a size, trimmed back to it (rows a benchmark added are
// removed); empty when it cannot be made.
QString Fixture(qint64 rows, bool walkForward);
// Opens that table in db (with a page cache of cacheSizeKiB when above 0);
// returns why it could not, or an empty text.
QString OpenFixture(TasResultsDatabase& db, qint64 rows, bool walkForward, int cacheSizeKiB = 0);
// Drops the index of column i (from 0) of the table in path again, so that
// the tables stay as runs leave them.
void DropColumnIndex(const QString& path, int column);

} // namespace benchfixture
