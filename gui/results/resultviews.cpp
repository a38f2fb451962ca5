/*
 * Creates and wires the result frames around one shared context: visual options, All Results,
 * Quick Query, Advance Query, the strategy editor and the exporter. Visual-option signals fan out
 * through each, which walks the three frames that still exist plus the registered report views. As
 * a project's result view and settings holder, it forwards table events to every view and resets,
 * reads and writes the three frames' settings. AttachToProject registers it with a project, and
 * the destructor unregisters it.
 */
#include "gui/results/resultviews.h"

#include "gui/results/advancequeryframe.h"
#include "gui/results/allresultsframe.h"
#include "gui/results/easyqueryframe.h"
#include "gui/results/resultexport.h"
#include "gui/results/resultgrid.h"
#include "gui/results/smartsearchstrategyeditorform.h"
#include "gui/results/visualoptionsframe.h"
#include "run/optimizerproject.h"


namespace {

// Settings-key prefixes for the two query frames; ViewKeyPrefixes returns them together with All
// Results' prefix.
const QString QuickQueryPrefix = QStringLiteral("DefEasyQuery_");
const QString AdvanceQueryPrefix = QStringLiteral("DefAdvQuery_");

} // namespace

TasResultViews::TasResultViews(TasResultViewServices services, QObject* parent)
    : QObject(parent)
    , m_context(std::move(services))
{
    // The frames are made without a parent; the destructor deletes any that were never given one.
    m_visual = new TVisualOptionsFrame(m_context);
    m_allResults = new TAllResultsFrame(m_context);
    m_quickQuery = new TEasyQueryFrame(m_context, QuickQueryPrefix);
    m_advanceQuery = new TAdvanceQueryFrame(m_context, AdvanceQueryPrefix);
    m_strategyEditor = new TSmartSearchStrategyEditorForm(m_context.Services());
    // The query tabs read their total through this; it gives 0 once the All Results frame no
    // longer exists.
    m_context.TotalRows = [this] { return m_allResults ? m_allResults->RowCount() : 0; };
    m_export = new TasResultExport(m_context, this);
    // The bool picks the target, and the grid's top-level window is the parent of the exporter's
    // dialogs.
    m_context.ExportTable = [this](TResultGrid& grid, bool spreadsheet, const QString& sheetName) {
        return m_export->Export(grid, spreadsheet ? TasResultExport::Target::Spreadsheet
                                                  : TasResultExport::Target::TextFile,
                                grid.window(), sheetName);
    };
    // Advance Query can take Quick Query's current SQL; it gets an empty string once that frame is
    // gone.
    m_advanceQuery->SetQuickQuerySource([this] { return m_quickQuery ? m_quickQuery->BuildSql() : QString(); });

    connect(m_visual, &TVisualOptionsFrame::StatColumnVisibilityChanged, this,
            [this](const QString& field, bool visible) {
                each([&](TasResultView* view) { view->SetStatColumnVisible(field, visible); });
            });
    connect(m_visual, &TVisualOptionsFrame::LayoutChanged, this, &TasResultViews::ApplyColumnLayoutToAll);
    connect(m_visual, &TVisualOptionsFrame::LookupRebuilt, this, &TasResultViews::lookupRebuilt);
    // Both query tabs update their counters when the All Results count changes, since their totals
    // come from TotalRows.
    connect(m_allResults, &TAllResultsFrame::RowCountChanged, this, [this] {
        if (m_quickQuery)
            m_quickQuery->UpdateCounters();
        if (m_advanceQuery)
            m_advanceQuery->UpdateCounters();
    });
}

TasResultViews::~TasResultViews()
{
    // Unregistering comes first so the project holds no pointer to this object while the frames
    // are deleted.
    if (m_project) {
        m_project->RemoveResultView(this);
        m_project->RemoveViewSettings(this);
    }
    // Frames the window did not take are ours to delete.
    for (QWidget* frame : std::initializer_list<QWidget*>{m_visual, m_allResults, m_quickQuery, m_advanceQuery,
                                                          m_strategyEditor})
        if (frame && !frame->parent())
            delete frame;
}

TVisualOptionsFrame* TasResultViews::VisualFrame() const
{
    return m_visual;
}

TAllResultsFrame* TasResultViews::AllResultsFrame() const
{
    return m_allResults;
}

TEasyQueryFrame* TasResultViews::QuickQueryFrame() const
{
    return m_quickQuery;
}

TAdvanceQueryFrame* TasResultViews::AdvanceQueryFrame() const
{
    return m_advanceQuery;
}

// Example: given m_quickQuery, it returns that frame's grid and sets sheetName to "Quick Query".
// Any other widget, or null, gives nullptr and leaves sheetName untouched.
TResultGrid* TasResultViews::GridOf(const QWidget* frame, QString* sheetName) const
{
    auto named = [sheetName](TResultGrid& grid, const char* name) {
        if (sheetName)
            *sheetName = QLatin1String(name);
        return &grid;
    };
    if (frame && frame == m_allResults)
        return named(m_allResults->Grid(), "All Results");
    if (frame && frame == m_quickQuery)
        return named(m_quickQuery->Grid(), "Quick Query");
    if (frame && frame == m_advanceQuery)
        return named(m_advanceQuery->Grid(), "Advance Query");
    return nullptr;
}

TSmartSearchStrategyEditorForm* TasResultViews::StrategyEditor() const
{
    return m_strategyEditor;
}

void TasResultViews::AttachToProject(TasOptimizerProject* project)
{
    // Unregistering from the earlier project first stops it from notifying this object twice; a
    // null project just detaches.
    if (m_project) {
        m_project->RemoveResultView(this);
        m_project->RemoveViewSettings(this);
    }
    m_project = project;
    if (m_project) {
        m_project->AddResultView(this);
        m_project->AddViewSettings(this);
    }
}

void TasResultViews::AddReportView(TasResultView* view)
{
    // Null and already-registered views are ignored, so each view is notified once.
    if (view && !m_reportViews.contains(view))
        m_reportViews.append(view);
}

void TasResultViews::RemoveReportView(TasResultView* view)
{
    m_reportViews.removeAll(view);
}

QVector<TasResultView*> TasResultViews::views() const
{
    QVector<TasResultView*> list;
    // Order: All Results, Quick Query, Advance Query, then the report views in the order they were
    // added.
    if (m_allResults)
        list << m_allResults.data();
    if (m_quickQuery)
        list << m_quickQuery.data();
    if (m_advanceQuery)
        list << m_advanceQuery.data();
    list << m_reportViews;
    return list;
}

template <typename Call> void TasResultViews::each(Call call) const
{
    for (TasResultView* view : views())
        call(view);
}

void TasResultViews::lookupRebuilt()
{
    each([](TasResultView* view) { view->LookupChanged(); });
}

void TasResultViews::ApplyColumnLayoutToAll()
{
    each([](TasResultView* view) { view->ApplyColumnLayout(); });
}

void TasResultViews::RestoreViewSettings()
{
    if (m_visual)
        m_visual->RestoreViewSettings();
    each([](TasResultView* view) { view->RestoreViewSettings(); });
}

void TasResultViews::RefreshViews()
{
    // Only visible frames refresh: All Results unconditionally through RefreshGrid, the query
    // frames through AutoRefresh. Report views are always asked, visible or not.
    if (m_allResults && m_allResults->isVisible())
        m_allResults->RefreshGrid();
    if (m_quickQuery && m_quickQuery->isVisible())
        m_quickQuery->AutoRefresh();
    if (m_advanceQuery && m_advanceQuery->isVisible())
        m_advanceQuery->AutoRefresh();
    for (TasResultView* view : std::as_const(m_reportViews))
        view->AutoRefresh();
}

void TasResultViews::SuspendLayoutCapture()
{
    each([](TasResultView* view) { view->SuspendLayoutCapture(); });
}

void TasResultViews::ResumeLayoutCapture(bool created)
{
    // On a newly created table the visual options reload before the views resume capturing.
    if (created && m_visual)
        m_visual->Reload();
    each([created](TasResultView* view) { view->ResumeLayoutCapture(created); });
}

void TasResultViews::CloseResultQuery()
{
    each([](TasResultView* view) { view->CloseResultQuery(); });
}

void TasResultViews::ReopenResultQuery()
{
    // A table opened or restructured brings its own statistics.
    if (m_visual)
        m_visual->Reload();
    each([](TasResultView* view) { view->ReopenResultQuery(); });
}

void TasResultViews::ApplyColumnLayout()
{
    ApplyColumnLayoutToAll();
}

QStringList TasResultViews::ViewKeyPrefixes() const
{
    // The prefixes listed are those of the three frames whose settings this class reads and
    // writes.
    return {QLatin1String(TAllResultsFrame::Prefix), QuickQueryPrefix, AdvanceQueryPrefix};
}

void TasResultViews::ResetViewSettings()
{
    // Reset and read cover only the three frames; report views keep their own settings.
    if (m_allResults)
        m_allResults->ResetSettings();
    if (m_quickQuery)
        m_quickQuery->ResetSettings();
    if (m_advanceQuery)
        m_advanceQuery->ResetSettings();
}

void TasResultViews::ReadViewSettings(const TasKeyValueReader& keys)
{
    if (m_allResults)
        m_allResults->ReadSettings(keys);
    if (m_quickQuery)
        m_quickQuery->ReadSettings(keys);
    if (m_advanceQuery)
        m_advanceQuery->ReadSettings(keys);
}

void TasResultViews::WriteViewSettings(TasKeyValueList& keys) const
{
    // In the order of the project file's window block.
    if (m_allResults)
        m_allResults->WriteSettings(keys);
    // Advance Query is written before Quick Query, the reverse of the order used for reading.
    if (m_advanceQuery)
        m_advanceQuery->WriteSettings(keys);
    if (m_quickQuery)
        m_quickQuery->WriteSettings(keys);
}
