/*
 * Keeps the named charts and runs their computations on a thread pool. Each StartComputation
 * numbers a request from the chart's Requested counter and hands a copy of the definition to a
 * worker; the result comes back as a queued call to Finish, which keeps it only when its number is
 * above the chart's Completed counter. m_running counts requests started but not yet finished, and
 * Latest computes synchronously when a chart has no result and nothing pending.
 */
#include "node/workspace.h"

#include "node/nodelog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace QuorvantaNode {

// m_computer and the m_values predicate both read m_store, which is set first only because it is
// declared first; the predicate holds its own shared pointer to the store.
TasWorkspace::TasWorkspace(std::shared_ptr<const TasPriceStore> store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_computer(std::make_shared<TasChartComputer>(m_store))
    , m_values([store = m_store](const QString& symbol) { return store->HasSymbol(symbol); })
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TasWorkspace::~TasWorkspace()
{
    // Tasks still queued are discarded first, so the wait covers only those already running.
    m_pool.clear();
    m_pool.waitForDone();
}

void TasWorkspace::SetWorkerCount(int count)
{
    m_pool.setMaxThreadCount(std::max(1, count));
}

TasChartState* TasWorkspace::Find(const QString& name)
{
    return m_byName.value(name, nullptr);
}

TasChartState* TasWorkspace::FindOpen(const QString& name)
{
    TasChartState* chart = Find(name);
    return chart && chart->Open ? chart : nullptr;
}

TasChartState* TasWorkspace::Add(const QString& name, const TasChartDefinition& definition, bool open)
{
    // An existing chart keeps its counters and last result; only its definition and open flag are
    // replaced, and its pointer stays the same because each chart lives in its own unique_ptr.
    TasChartState* chart = Find(name);
    if (!chart) {
        if (m_charts.size() >= size_t(MaxCharts))
            return nullptr;
        m_charts.push_back(std::make_unique<TasChartState>());
        chart = m_charts.back().get();
        chart->Name = name;
        m_byName.insert(name, chart);
    }
    chart->Definition = definition;
    chart->Open = open;
    return chart;
}

QStringList TasWorkspace::OpenNames() const
{
    QStringList names;
    for (const auto& chart : m_charts)
        if (chart->Open)
            names.append(chart->Name);
    return names;
}

QStringList TasWorkspace::Names() const
{
    QStringList names;
    for (const auto& chart : m_charts)
        names.append(chart->Name);
    return names;
}

bool TasWorkspace::CanBuildBars(const TasChartDefinition& definition, QString& error) const
{
    TasPriceBars bars;
    double periodsPerYear = 0.0;
    // Builds the bars only to learn whether that succeeds; the bars and periodsPerYear are thrown
    // away.
    return m_computer->Bars(definition, bars, periodsPerYear, error);
}

void TasWorkspace::StartComputation(TasChartState& chart)
{
    const quint64 number = ++chart.Requested;
    chart.ValuesChanged = false;
    chart.ResumeComputed = false;
    ++m_running;
    QPointer<TasWorkspace> self(this);
    // The task captures copies of the definition, name and delay, so edits to the chart after this
    // call do not reach it.
    m_pool.start(
        [self, computer = m_computer, definition = chart.Definition, name = chart.Name, number, delay = m_caseDelayMs] {
            QElapsedTimer timer;
            timer.start();
            std::shared_ptr<const TasChartComputation> result = computer->Compute(definition);
            // The delay runs after the computation and is counted in the reported elapsed time.
            if (delay > 0)
                QThread::msleep(ulong(delay));
            const qint64 elapsed = timer.elapsed();
            // The workspace waits for its pool before it goes, so self is alive
            // here; a call queued to it is dropped if it is destroyed meanwhile.
            QMetaObject::invokeMethod(
                self.data(),
                [self, name, number, result, elapsed] {
                    if (self)
                        self->Finish(name, number, result, elapsed);
                },
                Qt::QueuedConnection);
        });
}

void TasWorkspace::Finish(
    const QString& name, quint64 number, std::shared_ptr<const TasChartComputation> result, qint64 elapsedMs)
{
    // Decremented for every arriving result, stale or not, so a stale result also stops counting
    // as running.
    --m_running;
    TasChartState* chart = Find(name);
    // With requests 1 and 2 running, if 2 finishes first Completed becomes 2 and result 1,
    // arriving later, is dropped.
    if (!chart || number <= chart->Completed)
        return; // a newer computation finished first
    chart->Completed = number;
    chart->Latest = std::move(result);
    TasNodeLog::Write(
        QStringLiteral("chart \"%1\": computation %2 done in %3 ms%4")
            .arg(name)
            .arg(number)
            .arg(elapsedMs)
            .arg(chart->Latest->Error.isEmpty() ? QString() : QLatin1String(": ") + chart->Latest->Error));
}

std::shared_ptr<const TasChartComputation> TasWorkspace::Latest(TasChartState& chart)
{
    if (!chart.Latest && !chart.Busy()) {
        chart.Latest = m_computer->Compute(chart.Definition);
        // Setting Completed to Requested makes Finish treat any result numbered up to Requested as
        // stale.
        chart.Completed = chart.Requested;
    }
    return chart.Latest;
}

} // namespace QuorvantaNode
