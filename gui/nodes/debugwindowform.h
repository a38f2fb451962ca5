#pragma once

#include "gui/nodes/nodechartsync.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Debug Window": synchronises one network node's copy of the reference
// chart with the chart snapshot, by hand. A window of its own (not modal);
// while a node is being synchronised its button is disabled and the window
// says so, and afterwards it says how it went. The exchange does not hold
// the program up, and the window may be closed or deleted meanwhile.
class TDebugWindowForm final : public QWidget {
    Q_OBJECT

public:
    // snapshot gives the open project's chart snapshot (null: none);
    // referenceChart the setup's chart, which the "Chart" entry starts with.
    TDebugWindowForm(const TasNodeChartSync& sync, std::function<const TasChartSnapshot*()> snapshot,
                     std::function<QString()> referenceChart, QWidget* parent = nullptr);

    // Shows the window (placed beside owner the first time) and raises it.
    void ShowDebugWindow(QWidget* owner);

    TasNodeChartSync::Result LastResult() const { return m_lastResult; }
    bool IsSynchronizing() const { return m_synchronizing; }

signals:
    void SyncFinished(TasNodeChartSync::Result result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncClicked();
    QCoro::Task<> synchronize();

    const TasNodeChartSync& m_sync;
    std::function<const TasChartSnapshot*()> m_snapshot;
    std::function<QString()> m_referenceChart;
    bool m_placed = false;
    bool m_synchronizing = false;
    TasNodeChartSync::Result m_lastResult = TasNodeChartSync::Result::Failed;
    QLineEdit* m_nodeId = nullptr;
    QLineEdit* m_chart = nullptr;
    QPushButton* m_syncButton = nullptr;
    QLabel* m_status = nullptr;
};
