#pragma once

#include "engine/optimizationsetupobject.h"

#include <QLocale>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TasStrategyMenu;

// The Setup tab: the reference chart and system with the snapshot buttons,
// the strategy and its sizes, the run options, the time range, the
// walk-forward test and the tick-precise requirement. It mirrors every
// field of a setup except its rules.
class TasSetupPage final : public QWidget {
    Q_OBJECT
public:
    explicit TasSetupPage(const QLocale& locale, QWidget* parent = nullptr);

    // Sets every control from setup (its rules are not shown here); dates of
    // 0 show today. Redoes the enabling.
    void Apply(const TOptimizationSetupObject& setup);
    // Reads every field from its control into setup (rules untouched).
    void Capture(TOptimizationSetupObject& setup) const;
    // Enables the fields that belong to the chosen radio buttons.
    void UpdateEnabling();
    // Why the chosen strategy's fields cannot start a run (a text that is no
    // number, a value out of its range), naming the field and its text;
    // empty when they can. field: the control to correct.
    QString EntryProblem(QWidget** field = nullptr) const;

    // "No snapshot" or the snapshot's time.
    void ShowSnapshotStatus(const QString& text);
    QString ChartText() const;
    QString SystemText() const;
    void SetChartAndSystem(const QString& chart, const QString& system);

    // The files of the strategy folder, offered each time the strategy
    // button's menu opens.
    void SetStrategyDirectory(const QString& directory) { m_strategyDirectory = directory; }
    TasStrategyMenu& StrategyMenu() { return *m_strategyMenu; }

signals:
    void AskQuorvantaClicked();
    void UpdateSnapshotClicked();
    void SyncSnapshotClicked();
    void ClearSnapshotClicked();
    // "Edit ..." of the strategy menu.
    void EditStrategyClicked();

private:
    QWidget* createSourceGroup();
    QWidget* createStrategyGroup();
    QWidget* createOptionsGroup();
    QWidget* createTimeRangeGroup();
    QWidget* createWalkForwardGroup();
    QWidget* createTickPreciseGroup();
    QRadioButton* radio(const QString& name, const QString& text);
    QLineEdit* numberEdit(const QString& name, int width = 60);
    QDateEdit* dateEdit(const QString& name);
    QCheckBox* checkBox(const QString& name, const QString& text);
    static int chosen(const QList<QRadioButton*>& group);

    QLocale m_locale;
    QString m_strategyDirectory;

    QLineEdit* m_chart = nullptr;
    QLineEdit* m_system = nullptr;
    QLabel* m_snapshotStatus = nullptr;

    QList<QRadioButton*> m_strategy;
    QLineEdit* m_mcSize = nullptr;
    QLineEdit* m_hybridSize = nullptr;
    QLineEdit* m_coverage = nullptr;
    QLineEdit* m_depth = nullptr;
    QLineEdit* m_neighbour = nullptr;
    QLineEdit* m_picks = nullptr;
    QToolButton* m_smartStrategy = nullptr;
    TasStrategyMenu* m_strategyMenu = nullptr;
    QList<QWidget*> m_mcControls;
    QList<QWidget*> m_hybridControls;
    QList<QWidget*> m_smartControls;

    QCheckBox* m_clearToStart = nullptr;
    QCheckBox* m_keepDef = nullptr;
    QCheckBox* m_syncChart = nullptr;
    QCheckBox* m_updateChart = nullptr;
    QCheckBox* m_syncIndicator = nullptr;

    QList<QRadioButton*> m_timeRange;
    QDateEdit* m_timeFrom = nullptr;
    QDateEdit* m_timeTo = nullptr;
    QLineEdit* m_lead = nullptr;
    QList<QWidget*> m_timeRangeControls;

    QList<QRadioButton*> m_walkForward;
    QLineEdit* m_wfDays = nullptr;
    QDateEdit* m_wfFrom = nullptr;
    QList<QWidget*> m_wfDaysControls;

    QList<QRadioButton*> m_tickPrecise;
    QLineEdit* m_tpDays = nullptr;
    QDateEdit* m_tpFrom = nullptr;
    QList<QWidget*> m_tpDaysControls;
};
