#include "gui/app/programwindows.h"

#include "gui/chart/chartindicatorselectorform.h"
#include "gui/main/optimizerform.h"
#include "gui/nodes/debugwindowform.h"
#include "gui/nodes/distributedoptimizationsetupform.h"
#include "gui/nodes/networksetupform.h"
#include "gui/nodes/nodechartsync.h"

TasProgramWindows::TasProgramWindows(TOptimizerForm& form, TasMessageDialog& messages)
    : m_form(form)
{
    TasOptimizerSession& session = form.Session();
    const TasLocalNodeAccess localNode = session.LocalNodeAccess();

    m_networkSetup = std::make_unique<TNetworkSetupForm>(session.Network(), &session.Listener(), messages);
    m_gridComputing = std::make_unique<TDistributedOptimizationSetupForm>(
        session.Selection(), messages, [&session] { return session.Network().TcpPort(); });
    m_selector = std::make_unique<TChartIndicatorSelectorForm>(localNode);
    m_chartSync = std::make_unique<TasNodeChartSync>(
        session.Selection(), localNode, [&session] { return session.Nodes().GetLocalComputerName(); });
    m_debugWindow = std::make_unique<TDebugWindowForm>(
        *m_chartSync,
        [&session]() -> const TasChartSnapshot* {
            TasOptimizerProject& project = session.Project();
            return project.IsOpen() ? &project.ChartSnapshot() : nullptr;
        },
        [&form] { return form.CaptureSetup().Chart; });

    TasMainWindowHooks hooks = form.Hooks();
    hooks.NetworkSetup = [this] { m_networkSetup->ShowNetworkSetup(&m_form); };
    hooks.GridComputing = [this] { m_gridComputing->ShowGridComputing(&m_form); };
    hooks.AskQuorvanta = [this](QString& chart, QString& system) {
        return m_selector->AskQuorvanta(&m_form, chart, system);
    };
    hooks.DebugTools = [this] { m_debugWindow->ShowDebugWindow(&m_form); };
    form.SetHooks(hooks);
}

TasProgramWindows::~TasProgramWindows()
{
    TasMainWindowHooks hooks = m_form.Hooks();
    hooks.NetworkSetup = nullptr;
    hooks.GridComputing = nullptr;
    hooks.AskQuorvanta = nullptr;
    hooks.DebugTools = nullptr;
    m_form.SetHooks(hooks);
}
