/*
 * Maps window object names and main-window tab names to help topic numbers through two fixed hash
 * tables. Each table is built once on its first use and only read afterwards.
 */
#include "tools/helptopics.h"

#include <QHash>

namespace HelpTopics {

namespace {

const QHash<QString, QVector<int>>& tabTopics()
{
    // A tab's list goes after the overview and main-window topics. The query and plot tabs put a
    // shared topic before their own, so TabSheet_2DPlot gives {70000, 70001, 70004, 71011}.
    static const QHash<QString, QVector<int>> topics = {
        {QStringLiteral("TabSheet_Setting"), {71002}},
        {QStringLiteral("TabSheet_Rules"), {71003}},
        {QStringLiteral("TabSheet_DistributedProgress"), {71004}},
        {QStringLiteral("TabSheet_Log"), {71005}},
        {QStringLiteral("TabSheet_ColumnSettings"), {71006}},
        {QStringLiteral("TabSheet_ResultDistribution"), {71007}},
        {QStringLiteral("TabSheet_AllResults"), {71008}},
        {QStringLiteral("TabSheet_EasyRanking"), {71009}},
        {QStringLiteral("TabSheet_AdvanceQuery"), {70003, 71010}},
        {QStringLiteral("TabSheet_2DPlot"), {70004, 71011}},
        {QStringLiteral("TabSheet_3DPlot"), {70004, 71012}},
    };
    return topics;
}

// Every window of the program beside the main window, by object name.
const QHash<QString, int>& windowTopics()
{
    // Several windows share one topic: the four rule editors and the text list editor all use
    // 71021, and some windows list Overview explicitly.
    static const QHash<QString, int> topics = {
        {QStringLiteral("OptimizerForm"), MainWindow},
        {QStringLiteral("PageSetupForm"), Printing},
        {QStringLiteral("PrintForm"), Printing},
        {QStringLiteral("ScreenshotToolForm"), Screenshot},
        {QStringLiteral("ScreenshotConfirmationForm"), Screenshot},
        {QStringLiteral("ExportProgressForm"), 71015},
        {QStringLiteral("TNetworkSetupForm"), 71016},
        {QStringLiteral("TDistributedOptimizationSetupForm"), 71017},
        {QStringLiteral("TAddCustomNodeForm"), 71017},
        {QStringLiteral("TChartIndicatorSelectorForm"), 71018},
        {QStringLiteral("TDebugWindowForm"), 71019},
        {QStringLiteral("OptimizationVectorControlForm"), 71012},
        {QStringLiteral("OpReportGraph2DForm"), 71011},
        {QStringLiteral("OpReportGraph3DForm"), 71012},
        {QStringLiteral("OpReportQueryEasyForm"), 71009},
        {QStringLiteral("OpReportQueryAdvanceForm"), 71010},
        {QStringLiteral("SmartSearchStrategyEditorForm"), 71020},
        {QStringLiteral("RuleDataSettingsEditorForm"), 71021},
        {QStringLiteral("RuleChartSettingsEditorForm"), 71021},
        {QStringLiteral("RuleIndicatorSystemParamsEditorForm"), 71021},
        {QStringLiteral("RuleIndicatorSystemSettingEditorForm"), 71021},
        {QStringLiteral("TextListEditor"), 71021},
        {QStringLiteral("CWMessageDlgForm"), Overview},
        {QStringLiteral("OptimizerAboutForm"), Overview},
        {QStringLiteral("HelpForm"), Overview},
        {QStringLiteral("HelpViewerForm"), Overview},
    };
    return topics;
}

} // namespace

QVector<int> ForMainWindowTab(const QString& tab)
{
    // An unknown tab name adds nothing, since value() then returns an empty list, leaving just the
    // overview and the main window.
    QVector<int> topics = {Overview, MainWindow};
    topics += tabTopics().value(tab);
    return topics;
}

int ForWindow(const QString& objectName)
{
    // Unlisted names fall back to Overview, the same value returned for listed windows that are
    // mapped to Overview.
    return windowTopics().value(objectName, Overview);
}

bool IsListed(const QString& objectName)
{
    // Tells those two cases apart, which ForWindow cannot do because both give Overview.
    return windowTopics().contains(objectName);
}

} // namespace HelpTopics
