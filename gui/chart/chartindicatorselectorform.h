#pragma once

#include "gui/chart/chartlistreader.h"
#include "gui/chart/indicatorlist.h"
#include "run/chartsnapshot.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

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
// filter changes; the window shows a busy state while it reads, and stays
// live (the reads are coroutines): Cancel closes it at once, and a read
// still in flight then ends unseen. The form may be deleted while it reads.
class TChartIndicatorSelectorForm final : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        QString Chart;
        // "[index] name".
        QString System;
    };

    // access.Connector and access.Dialog must outlive the form; Wait and
    // TickCount pace the wait for a chart being opened (null: the real
    // clock with events processed).
    explicit TChartIndicatorSelectorForm(const TasLocalNodeAccess& access, QWidget* parent = nullptr);
    ~TChartIndicatorSelectorForm() override;

    // The Setup tab's "..." button: makes sure the typed chart is open on
    // the local node (asking to open it), then lets the user choose. Gives
    // the choice when the user chose with OK, nothing when not, and nothing
    // at once while an earlier ask is still under way. owner must outlive
    // the task.
    QCoro::Task<std::optional<Choice>> AskQuorvanta(QWidget* owner, QString chart, QString system);
    // Shows the selector (application modal, centred on owner), unless the
    // local node does not run ("Quorvanta not running"). Gives whether the
    // user chose with OK; false at once while the selector is already up.
    QCoro::Task<bool> ShowSelector(QWidget* owner);
    // An ask or a showing is under way.
    bool IsAsking() const { return m_asking; }

    // The chosen chart; a visible selector reads its indicators again.
    void SetSelectorChart(const QString& chart);
    void SetSelectorSystem(const QString& system);
    QString ChosenChart() const { return m_chart; }
    QString ChosenSystem() const { return m_system; }

    // The indicators as last read, by index.
    const TasIndicatorList& Indicators() const { return m_indicators; }
    bool IsReading() const { return m_reading; }

signals:
    // Both lists were filled after the selector showed, and no read is left.
    void ListsRead();
    // The indicator list was filled again.
    void IndicatorsRead();
    // A read ended and no other is waiting: the lists can be used.
    void ReadingEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QCoro::Task<bool> showSelector(QWidget* owner);
    // Asks for a read; one read runs at a time, and what is asked meanwhile
    // follows it.
    void requestLists();
    void requestIndicators();
    QCoro::Task<> readWhatIsAsked();
    void showCharts(const TasChartListReader::Charts& charts);
    void showIndicators(TasChartListReader::Indicators indicators);
    void beginReading();
    void endReading(bool complete);
    void chartPicked(int row);
    void indicatorPicked(int row);
    void takeChoice();
    void markChosenChart();
    void markChosenSystem();
    // OK takes a chart and one of its systems: enabled once both are chosen.
    void updateOk();

    TasLocalNodeAccess m_access;
    TasChartListReader m_reader;
    TasIndicatorList m_indicators;
    QString m_chart;
    QString m_system;
    bool m_reading = false;
    bool m_chartsWanted = false;
    bool m_indicatorsWanted = false;
    bool m_announceLists = false;
    bool m_busyCursor = false;
    bool m_asking = false;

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
