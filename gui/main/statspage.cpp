/*
 * Builds the Stats tab's two buttons and its grid, and runs both analyses on demand from the rules
 * model as it stands, so unsaved edits count. CoverageAnalysis first redoes the combination
 * analysis, which empties the coverage column. It then fills that column from the database the
 * ResultsSource callback returns. The page keeps references to the rules model and the message
 * dialog, so both must outlive it.
 */
#include "gui/main/statspage.h"

#include "gui/main/rulesgridmodel.h"
#include "gui/main/statsgridmodel.h"
#include "results/coverageanalysis.h"
#include "ui/messagedialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TasStatsPage::TasStatsPage(TasRulesGridModel& rules, const TasValueFormat& format, ResultsSource results,
                           TasMessageDialog& messages, QWidget* parent)
    : QWidget(parent)
    , m_rules(rules)
    , m_format(format)
    , m_results(std::move(results))
    , m_messages(messages)
{
    auto* combination = new QPushButton(QStringLiteral("Combination Analysis"));
    combination->setObjectName(QStringLiteral("Button_Combination_Analysis"));
    combination->setAutoDefault(false);
    auto* coverage = new QPushButton(QStringLiteral("Coverage Analysis"));
    coverage->setObjectName(QStringLiteral("Button_PerformCoverageAnalysis"));
    coverage->setAutoDefault(false);
    coverage->setToolTip(QStringLiteral("Shows for every rule the share of its values that the results hold"));

    m_model = new TasStatsGridModel(this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("Grid_Stats"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnWidth(TasStatsGridModel::ColRule, 90);
    m_grid->setColumnWidth(TasStatsGridModel::ColTotalCases, 130);
    m_grid->setColumnWidth(TasStatsGridModel::ColMin, 110);
    m_grid->setColumnWidth(TasStatsGridModel::ColMax, 110);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(combination);
    buttons->addWidget(coverage);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    connect(combination, &QPushButton::clicked, this, &TasStatsPage::CombinationAnalysis);
    connect(coverage, &QPushButton::clicked, this, &TasStatsPage::CoverageAnalysis);
}

void TasStatsPage::CombinationAnalysis()
{
    // One entry per rules-grid row, in grid order, whatever RuleAt yields for that row.
    QVector<std::optional<TOptimizationSetupItem>> rows;
    rows.reserve(m_rules.rowCount());
    for (int row = 0; row < m_rules.rowCount(); ++row)
        rows.append(m_rules.RuleAt(row));
    // Repaints are held off while the model resets and are turned back on afterwards.
    m_grid->setUpdatesEnabled(false);
    m_model->SetAnalysis(TasCombinationAnalysis::Analyze(rows, m_format));
    m_grid->setUpdatesEnabled(true);
}

void TasStatsPage::CoverageAnalysis()
{
    // Runs first so the grid matches the current rules. Its SetAnalysis empties the coverage
    // column, which stays empty if the steps below fail.
    CombinationAnalysis();
    TasResultsDatabase* results = m_results ? m_results() : nullptr;
    QVector<TasCoverageAnalysis::Coverage> coverage;
    QString error;
    // If there is no source, no database, or a failed Analyze with no error text, the fixed
    // message is shown; otherwise Analyze's own error text is shown.
    if (!results || !TasCoverageAnalysis::Analyze(*results, m_rules.Rules(), m_format, coverage, &error)) {
        m_messages.ShowMessageDialog(error.isEmpty() ? QStringLiteral("There are no results to compare the rules with.")
                                                     : error,
                                     MessageType::Information, MessageButton::OK);
        return;
    }
    QStringList texts;
    // One text per coverage entry, in the order Analyze returned them. SetCoverage reads this list
    // by rule number minus one.
    for (const TasCoverageAnalysis::Coverage& entry : std::as_const(coverage))
        texts << TasCoverageAnalysis::Text(entry, m_format.Locale());
    m_model->SetCoverage(texts);
}
