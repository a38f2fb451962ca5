#pragma once

#include "gui/chart/chartlistreader.h"
#include "gui/chart/indicatorlist.h"
#include "run/chartsnapshot.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Select Quorvanta Chart / System": the chart windows of the local node and
// the indicators of the chosen chart (all of them, or only the trading
// systems), from which the user picks the reference chart and its system.
// One instance lives as long as the program; the choice persists between
// uses. Reads the node when it shows, when a chart is picked and when the
// filter changes; the window shows a busy state while it reads.
class TChartIndicatorSelectorForm final : public QDialog {
    Q_OBJECT

public:
    // access.Connector and access.Dialog must outlive the form; Wait and
    // TickCount pace the wait for a chart being opened (null: the real
    // clock with events processed).
    explicit TChartIndicatorSelectorForm(const TasLocalNodeAccess& access, QWidget* parent = nullptr);

    // The Setup tab's "..." button: makes sure the typed chart is open on
    // the local node (asking to open it), then lets the user choose. Returns
    // true when the user chose with OK; chart and system then hold the
    // choice (system as "[index] name"). Otherwise they are left as given.
    bool AskQuorvanta(QWidget* owner, QString& chart, QString& system);
    // Shows the selector centred on owner, unless the local node does not
    // run ("Quorvanta not running"). Returns whether the user chose with OK.
    bool ShowSelector(QWidget* owner);

    // The chosen chart; a visible selector reads its indicators again.
    void SetSelectorChart(const QString& chart);
    void SetSelectorSystem(const QString& system);
    QString ChosenChart() const { return m_chart; }
    QString ChosenSystem() const { return m_system; }

    // The indicators as last read, by index.
    const TasIndicatorList& Indicators() const { return m_indicators; }
    bool IsReading() const { return m_reading; }

signals:
    // Both lists were filled after the selector showed.
    void ListsRead();
    // The indicator list was filled again.
    void IndicatorsRead();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillLists();
    void fillCharts();
    void fillIndicators();
    void beginReading(const QString& text);
    void endReading(bool complete);
    void chartPicked(int row);
    void indicatorPicked(int row);
    void takeChoice();
    void markChosenChart();
    void markChosenSystem();

    TasLocalNodeAccess m_access;
    TasChartListReader m_reader;
    TasIndicatorList m_indicators;
    QString m_chart;
    QString m_system;
    bool m_reading = false;
    bool m_busyCursor = false;

    QLineEdit* m_chartEdit = nullptr;
    QLineEdit* m_systemEdit = nullptr;
    QListWidget* m_charts = nullptr;
    QListWidget* m_indicatorList = nullptr;
    QRadioButton* m_allIndicators = nullptr;
    QRadioButton* m_systemsOnly = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
