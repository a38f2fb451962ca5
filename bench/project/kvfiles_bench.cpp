// A 1,000,000-line key-value file loaded with TasFastFileLoader and every key
// fetched, beside a std::unordered_map<std::string, std::string> built from
// the same lines and probed with the same keys. Prints ns per line (CPU time,
// best of the repetitions) and the loader's ratio to the map. Run with
// --benchmark_repetitions=3 on a busy machine.

#include "project/fastfileloader.h"
#include "project/keyvaluelist.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int LineCount = 1000000;

// Built once and shared by every benchmark. keys, keyBytes and keyStrings hold the same shuffled
// order in three forms, one per lookup interface, so every benchmark probes identical keys.
struct Fixture {
    QTemporaryDir dir;
    QString plainPath;
    QString compressedPath;
    QByteArray text;
    QStringList keys; // every key once, shuffled
    QByteArrayList keyBytes;
    std::vector<std::string> keyStrings;
};

Fixture& fixture()
{
    // A static initialised by a lambda: the million lines and both files are made on the first
    // call only, which main makes before any benchmark runs.
    static Fixture f = [] {
        Fixture f;
        // Keys and values shaped like a project file: grid cells, list lines,
        // rule fields; most values "0" or "1".
        f.text.reserve(LineCount * 32);
        for (int i = 0; i < LineCount; ++i) {
            QByteArray key;
            // Four key shapes in turn, all unique since each includes i, or i / 4 for multiples of
            // 4. i = 8 gives "VisualGrid_Cell_2_2" and i = 5 gives "Computers_Line_5".
            switch (i % 4) {
            case 0:
                key = "VisualGrid_Cell_" + QByteArray::number(i / 4) + "_" + QByteArray::number(i % 7 + 1);
                break;
            case 1:
                key = "Computers_Line_" + QByteArray::number(i);
                break;
            case 2:
                key = "Item_" + QByteArray::number(i) + "_Enabled";
                break;
            default:
                key = "State_" + QByteArray::number(i) + "_CurrentValue";
                break;
            }
            // A third each of "1", "0", and "@" followed by i * 0.37 to four places; i = 2 gives
            // "@0.7400". Every line ends in CR LF.
            const QByteArray value = i % 3 == 0 ? QByteArray("1")
                                     : i % 3 == 1 ? QByteArray("0")
                                                  : "@" + QByteArray::number(i * 0.37, 'f', 4);
            f.text += key + '=' + value + "\r\n";
            f.keys.append(QString::fromLatin1(key));
            f.keyBytes.append(key);
        }
        // A fixed seed gives the same shuffled order on every run, so timings compare across runs.
        std::mt19937 engine(7);
        std::vector<int> order(LineCount);
        for (int i = 0; i < LineCount; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), engine);
        QStringList keys;
        QByteArrayList keyBytes;
        // One permutation reorders all three lists, so position k names the same key in each.
        for (const int i : order) {
            keys.append(f.keys[i]);
            keyBytes.append(f.keyBytes[i]);
            f.keyStrings.emplace_back(f.keyBytes[i].toStdString());
        }
        f.keys = keys;
        f.keyBytes = keyBytes;

        f.plainPath = f.dir.filePath(QStringLiteral("big.ini"));
        // Both files live in the temporary folder, which is removed when the fixture is destroyed
        // at exit.
        QFile plain(f.plainPath);
        plain.open(QIODevice::WriteOnly);
        plain.write(f.text);
        plain.close();

        // The compressed file is this fixed 17-byte header followed by the zlib stream of the same
        // text. The explicit length keeps the zero bytes inside the header.
        QByteArray compressed("QUORVANTA\xF4\x03\0\0\0\0\0\0", 17);
        // compressBound gives the worst-case size; compress2 lowers size to the bytes written, and
        // the buffer is cut to that.
        uLongf size = compressBound(uLong(f.text.size()));
        QByteArray stream(qsizetype(size), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(f.text.constData()),
                  uLong(f.text.size()), Z_DEFAULT_COMPRESSION);
        stream.truncate(qsizetype(size));
        f.compressedPath = f.dir.filePath(QStringLiteral("big.cmp"));
        QFile packed(f.compressedPath);
        packed.open(QIODevice::WriteOnly);
        packed.write(compressed + stream);
        return f;
    }();
    return f;
}

using Map = std::unordered_map<std::string, std::string>;

// The map side reads the file whole and splits it the plain way.
Map loadMap(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const std::string_view all(bytes.constData(), size_t(bytes.size()));
    Map map;
    map.reserve(LineCount);
    size_t start = 0;
    while (start < all.size()) {
        // Each CR LF yields the real line and then an empty one starting at the LF, which has no
        // "=" and is skipped. Text after the last line break is dropped. A line with an empty key
        // is skipped, and for a repeated key try_emplace keeps the first value.
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            break;
        const std::string_view line = all.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq > 0)
            map.try_emplace(std::string(line.substr(0, eq)), line.substr(eq + 1));
        start = end + 1;
    }
    return map;
}

// kInvert turns lines per second into time per line; the rate counts LineCount lines for each
// iteration.
void SetLines(benchmark::State& state)
{
    state.counters["ns_per_line"] = benchmark::Counter(LineCount, benchmark::Counter::kIsIterationInvariantRate
                                                                      | benchmark::Counter::kInvert);
}

void BM_MapLoad(benchmark::State& state)
{
    for (auto _ : state) {
        Map map = loadMap(fixture().plainPath);
        benchmark::DoNotOptimize(map.size());
    }
    SetLines(state);
}

void BM_MapFetch(benchmark::State& state)
{
    // The map is built before the loop, so only the million lookups are timed. Summing the value
    // sizes keeps the lookups from being dropped.
    const Map map = loadMap(fixture().plainPath);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& key : fixture().keyStrings) {
            const auto it = map.find(key);
            total += it == map.end() ? 0 : it->second.size();
        }
        benchmark::DoNotOptimize(total);
    }
    SetLines(state);
}

void BM_LoaderLoadPlainFile(benchmark::State& state)
{
    for (auto _ : state) {
        // The loader is built and destroyed inside each iteration, so both count in the time.
        const TasFastFileLoader loader = TasFastFileLoader::FromFile(fixture().plainPath);
        benchmark::DoNotOptimize(loader.EntryCount());
    }
    SetLines(state);
}

void BM_LoaderLoadCompressedFile(benchmark::State& state)
{
    for (auto _ : state) {
        const TasFastFileLoader loader = TasFastFileLoader::FromFile(fixture().compressedPath);
        benchmark::DoNotOptimize(loader.EntryCount());
    }
    SetLines(state);
}

// Fetch through Get (a new QString per value, as every reader uses it), and
// through GetBytes (a view, no copy) for the lookup alone.
template <bool Bytes>
void fetchAll(benchmark::State& state, const TasFastFileLoader& loader)
{
    // The loader is a temporary made by the caller and lives until fetchAll returns; it is built
    // outside the timed loop.
    for (auto _ : state) {
        qsizetype total = 0;
        if constexpr (Bytes) {
            for (const QByteArray& key : fixture().keyBytes)
                total += loader.GetBytes(key).size();
        } else {
            for (const QString& key : fixture().keys)
                total += loader.Get(key).size();
        }
        benchmark::DoNotOptimize(total);
    }
    // The table size is reported beside the timing, since lookup cost depends on it.
    state.counters["buckets"] = loader.BucketCount();
    SetLines(state);
}

void BM_LoaderFetchGet(benchmark::State& state)
{
    fetchAll<false>(state, TasFastFileLoader::FromFile(fixture().plainPath));
}

void BM_LoaderFetchGetBytes(benchmark::State& state)
{
    fetchAll<true>(state, TasFastFileLoader::FromFile(fixture().plainPath));
}

// The compressed file's table is sized from its text (the plain file's is
// the smallest one).
void BM_LoaderFetchGetSizedTable(benchmark::State& state)
{
    fetchAll<false>(state, TasFastFileLoader::FromFile(fixture().compressedPath));
}

// The project-file road: the text into a key-value list, the list into a
// loader.
void BM_ListSetText(benchmark::State& state)
{
    // The UTF-8 conversion is done once outside the loop; only SetText is timed.
    const QString text = QString::fromUtf8(fixture().text);
    for (auto _ : state) {
        TasKeyValueList list;
        list.SetText(text);
        benchmark::DoNotOptimize(list.Count());
    }
    SetLines(state);
}

void BM_LoaderFromList(benchmark::State& state)
{
    // The list is filled once; each iteration times only FromList.
    TasKeyValueList list;
    list.SetText(QString::fromUtf8(fixture().text));
    for (auto _ : state) {
        const TasFastFileLoader loader = TasFastFileLoader::FromList(list);
        benchmark::DoNotOptimize(loader.EntryCount());
    }
    SetLines(state);
}

BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderLoadPlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderLoadCompressedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderFetchGet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderFetchGetBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderFetchGetSizedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderFromList)->Unit(benchmark::kMillisecond);

// Collects the time per iteration of every run for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // CPU time, the best of the repetitions: the machine may be shared.
        for (const Run& run : runs) {
            // Aggregate rows of repetitions and runs with no iterations are left out; only the
            // measured repetitions feed the best time.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // Every benchmark uses milliseconds, so 1e6 turns the time into nanoseconds: 50 ms
            // over 1,000,000 lines is 50 ns per line.
            const double ns = run.GetAdjustedCPUTime() * 1e6 / LineCount; // ms -> ns
            // function_name carries no repetition suffix, so all repetitions of one benchmark
            // share an entry and the smallest time is kept.
            const std::string name = run.run_name.function_name;
            const auto it = m_nsPerLine.find(name);
            if (it == m_nsPerLine.end() || ns < it->second)
                m_nsPerLine[name] = ns;
        }
        // The console output is printed as usual after recording.
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const
    {
        // A benchmark that did not run, or was filtered out, reads as 0.
        const auto ns = [this](const char* name) {
            const auto it = m_nsPerLine.find(name);
            return it == m_nsPerLine.end() ? 0.0 : it->second;
        };
        const auto line = [&](const char* label, const char* name, const char* reference) {
            const double value = ns(name);
            const double base = ns(reference);
            // A row is printed only when both times are known; 60 ns against a 40 ns reference
            // prints 1.50x.
            if (value > 0 && base > 0)
                std::printf("%-44s %8.1f ns/line   %5.2fx the map\n", label, value, value / base);
        };
        std::printf("\n1,000,000 lines:\n");
        // The two map rows are printed unconditionally, showing 0.0 when their benchmark did not
        // run.
        std::printf("%-44s %8.1f ns/line\n", "unordered_map load", ns("BM_MapLoad"));
        std::printf("%-44s %8.1f ns/line\n", "unordered_map fetch", ns("BM_MapFetch"));
        line("loader load, plain file", "BM_LoaderLoadPlainFile", "BM_MapLoad");
        line("loader load, compressed file", "BM_LoaderLoadCompressedFile", "BM_MapLoad");
        line("loader fetch, Get, plain file", "BM_LoaderFetchGet", "BM_MapFetch");
        line("loader fetch, GetBytes, plain file", "BM_LoaderFetchGetBytes", "BM_MapFetch");
        line("loader fetch, Get, table sized from the text", "BM_LoaderFetchGetSizedTable", "BM_MapFetch");
        line("key-value list SetText", "BM_ListSetText", "BM_MapLoad");
        line("loader from a key-value list", "BM_LoaderFromList", "BM_MapLoad");
    }

private:
    std::map<std::string, double> m_nsPerLine;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the fixture now so its cost does not land in the first timed benchmark.
    fixture();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every benchmark has reported, so all best times are in.
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
