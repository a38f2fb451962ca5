#pragma once

#include "node/chartcomputer.h"
#include "node/chartstate.h"
#include "node/chartvalues.h"
#include "node/pricestore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace QuorvantaNode {

// The node's chart windows by name, and the pool of worker threads that
// computes them. Lives on the network thread and is used only there; a
// finished computation comes back to that thread as a queued call. Every
// session shares it, so concurrent connections see one consistent state.
class TasWorkspace final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TasWorkspace)

public:
    static constexpr int MaxCharts = 1000;

    explicit TasWorkspace(std::shared_ptr<const TasPriceStore> store, QObject* parent = nullptr);
    // Waits for the computations still running.
    ~TasWorkspace() override;

    void SetCaseDelayMs(int milliseconds) { m_caseDelayMs = milliseconds; }
    void SetWorkerCount(int count);

    const TasPriceStore& Store() const { return *m_store; }
    // Value access whose "Symbol" accepts the symbols of the price store.
    const TasChartValues& Values() const { return m_values; }

    // Null when no chart has that name. The workspace owns the charts; a
    // pointer stays valid for the workspace's lifetime.
    TasChartState* Find(const QString& name);
    // Null unless the chart exists and is open.
    TasChartState* FindOpen(const QString& name);
    // Adds a chart or replaces the definition of the one with that name.
    // Returns null when the workspace already holds MaxCharts charts.
    TasChartState* Add(const QString& name, const TasChartDefinition& definition, bool open);
    QStringList OpenNames() const;
    QStringList Names() const;

    // Whether the bars the chart's systems would trade can be built (a
    // superposition may make too many); error says why not.
    bool CanBuildBars(const TasChartDefinition& definition, QString& error) const;
    // Computes the chart's current definition on a worker thread.
    void StartComputation(TasChartState& chart);
    // The newest finished computation. A chart that was never computed and
    // is not computing is computed here and now. Null while the chart's
    // first computation is still running.
    std::shared_ptr<const TasChartComputation> Latest(TasChartState& chart);
    int RunningComputations() const { return m_running; }

private:
    void Finish(
        const QString& name, quint64 number, std::shared_ptr<const TasChartComputation> result, qint64 elapsedMs);

    std::shared_ptr<const TasPriceStore> m_store;
    std::shared_ptr<const TasChartComputer> m_computer;
    TasChartValues m_values;
    std::vector<std::unique_ptr<TasChartState>> m_charts; // in the order they were added
    QHash<QString, TasChartState*> m_byName;
    QThreadPool m_pool;
    int m_caseDelayMs = 0;
    int m_running = 0;
};

} // namespace QuorvantaNode
