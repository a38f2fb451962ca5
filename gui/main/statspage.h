#pragma once

#include "engine/valueforms.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTableView;
class TasMessageDialog;
class TasResultsDatabase;
class TasRulesGridModel;
class TasStatsGridModel;

// The Stats tab: "Combination Analysis" counts the values of the rules as
// the Rules tab shows them (unsaved edits included) and the number of
// combinations; "Coverage Analysis" does the same and adds, per rule, the
// share of its values that the results already hold.
class TasStatsPage final : public QWidget {
    Q_OBJECT
public:
    // The results of the open project, or null when there are none.
    using ResultsSource = std::function<TasResultsDatabase*()>;

    TasStatsPage(TasRulesGridModel& rules, const TasValueFormat& format, ResultsSource results,
                 TasMessageDialog& messages, QWidget* parent = nullptr);

    TasStatsGridModel& Model() { return *m_model; }

    void CombinationAnalysis();
    void CoverageAnalysis();

private:
    TasRulesGridModel& m_rules;
    TasValueFormat m_format;
    ResultsSource m_results;
    TasMessageDialog& m_messages;
    TasStatsGridModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};
