/*
 * Creates the shared filter control and the two graph frames, and passes project settings to each
 * frame under its own prefix. An event filter on the main window watches for its activation, so
 * the filter control can be bound back to the tab's 3D graph.
 */
#include "gui/graphs/graphviews.h"

#include "gui/graphs/graph2dframe.h"
#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "run/optimizerproject.h"

#include <QEvent>
#include <QWidget>

TasGraphViews::TasGraphViews(TasGraphServices services, QWidget* mainWindow)
    : m_services(std::move(services))
    , m_mainWindow(mainWindow)
{
    m_filter = new TOptimizationVectorControlForm(mainWindow);
    // The frames are created without a parent; the main window places them in its tabs.
    m_graph2D = new TGraph2DFrame(m_services);
    m_graph3D = new TGraph3DFrame(m_services);
    m_graph3D->SetFilterControl(m_filter, QString());
    if (mainWindow)
        mainWindow->installEventFilter(this);
}

TasGraphViews::~TasGraphViews()
{
    // The object is detached first, so the project no longer holds it while it is destroyed.
    AttachToProject(nullptr);
    // Only a frame never placed in a widget is deleted here. A frame inside a tab goes with its
    // parent, and its QPointer reads null once it is gone.
    if (m_graph3D && !m_graph3D->parent())
        delete m_graph3D;
    if (m_graph2D && !m_graph2D->parent())
        delete m_graph2D;
    if (m_filter && !m_filter->parent())
        delete m_filter;
}

void TasGraphViews::AttachToProject(TasOptimizerProject* project)
{
    if (m_project)
        m_project->RemoveViewSettings(this);
    m_project = project;
    if (m_project)
        m_project->AddViewSettings(this);
}

bool TasGraphViews::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowActivate && m_filter && m_filter->isVisible()
        && m_graph3D && m_graph3D->isVisible())
        m_graph3D->BindFilterControl();
    // The event is passed on and never consumed.
    return QObject::eventFilter(watched, event);
}

QStringList TasGraphViews::ViewKeyPrefixes() const
{
    // These are the same prefixes that ReadViewSettings and WriteViewSettings use.
    return {QStringLiteral("Def2DGraph_"), QStringLiteral("Def3DGraph_")};
}

void TasGraphViews::ResetViewSettings()
{
    if (m_graph2D)
        m_graph2D->ResetSettings();
    if (m_graph3D)
        m_graph3D->ResetSettings();
}

void TasGraphViews::ReadViewSettings(const TasKeyValueReader& keys)
{
    if (m_graph2D)
        m_graph2D->LoadSettings(keys, QStringLiteral("Def2DGraph_"));
    if (m_graph3D)
        m_graph3D->LoadSettings(keys, QStringLiteral("Def3DGraph_"));
}

void TasGraphViews::WriteViewSettings(TasKeyValueList& keys) const
{
    if (m_graph2D)
        m_graph2D->SaveSettings(keys, QStringLiteral("Def2DGraph_"));
    if (m_graph3D)
        m_graph3D->SaveSettings(keys, QStringLiteral("Def3DGraph_"));
}
