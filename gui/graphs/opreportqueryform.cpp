/*
 * Implements query report windows: a base that joins a query frame to the window and registers it
 * with the result views, and two forms that wrap the quick and advanced query frames. Each
 * subclass constructor builds its frame and calls Join, and the destructor removes the view again.
 * At the first showing the view reopens its query, restores settings read earlier and applies its
 * column layout; the deferred refresh then updates the counters.
 */
#include "gui/graphs/opreportqueryform.h"

#include "gui/results/advancequeryframe.h"
#include "gui/results/allresultsframe.h"
#include "gui/results/easyqueryframe.h"
#include "gui/results/resultgrid.h"
#include "gui/results/resultviews.h"

#include <QVBoxLayout>

TOpReportQueryForm::TOpReportQueryForm(const QString& name, TasResultViews& views, TasMessageDialog* dialog,
                                       QWidget* parent)
    : TOpReportForm(name, dialog, parent)
    , m_views(&views)
{
}

TOpReportQueryForm::~TOpReportQueryForm()
{
    // Only a joined view was registered, so only that one is removed.
    if (m_views && m_view)
        m_views->RemoveReportView(m_view);
}

void TOpReportQueryForm::Join(QWidget* frame, TasResultView* view)
{
    // Join is called once, from a subclass constructor; the layout makes frame a child of this
    // window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    m_view = view;
    if (m_views)
        m_views->AddReportView(view);
}

QTableView* TOpReportQueryForm::ResultGrid() const
{
    return &Grid();
}

void TOpReportQueryForm::FirstShowing()
{
    if (!m_view)
        return;
    m_view->ReopenResultQuery();
    // Settings read before showing are restored once, after the query is reopened and before the
    // column layout is applied.
    if (m_restorePending) {
        m_restorePending = false;
        m_view->RestoreViewSettings();
    }
    m_view->ApplyColumnLayout();
}

TOpReportQueryEasyForm::TOpReportQueryEasyForm(const QString& name, TasResultViews& views, TasMessageDialog* dialog,
                                               QWidget* parent)
    : TOpReportQueryForm(name, views, dialog, parent)
    , m_frame(new TEasyQueryFrame(views.Context(), QString()))
{
    setObjectName(QStringLiteral("OpReportQueryEasyForm"));
    // The frame is both the widget shown and the result view.
    Join(m_frame, m_frame);
    // "Total" follows the All Results grid, as on the tab.
    if (TAllResultsFrame* all = views.AllResultsFrame())
        connect(all, &TAllResultsFrame::RowCountChanged, m_frame, &TEasyQueryFrame::UpdateCounters);
    resize(860, 520);
}

void TOpReportQueryEasyForm::FirstShowRefresh()
{
    m_frame->UpdateCounters();
}

TResultGrid& TOpReportQueryEasyForm::Grid() const
{
    return m_frame->Grid();
}

void TOpReportQueryEasyForm::LoadViewSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_frame->ReadSettingsAt(list, prefix);
    RestoreAtFirstShowing();
}

void TOpReportQueryEasyForm::SaveViewSettings(TasKeyValueList& list, const QString& prefix) const
{
    m_frame->WriteSettingsAt(list, prefix);
}

TOpReportQueryAdvanceForm::TOpReportQueryAdvanceForm(const QString& name, TasResultViews& views,
                                                     TasMessageDialog* dialog, QWidget* parent)
    : TOpReportQueryForm(name, views, dialog, parent)
    , m_frame(new TAdvanceQueryFrame(views.Context(), QString()))
{
    setObjectName(QStringLiteral("OpReportQueryAdvanceForm"));
    // A guarded pointer, so the quick query source yields empty SQL once the result views are
    // gone.
    QPointer<TasResultViews> source(&views);
    m_frame->SetQuickQuerySource([source] {
        TEasyQueryFrame* tab = source ? source->QuickQueryFrame() : nullptr;
        // Empty SQL when there is no quick query tab.
        return tab ? tab->BuildSql() : QString();
    });
    Join(m_frame, m_frame);
    if (TAllResultsFrame* all = views.AllResultsFrame())
        connect(all, &TAllResultsFrame::RowCountChanged, m_frame, &TAdvanceQueryFrame::UpdateCounters);
    resize(860, 520);
}

void TOpReportQueryAdvanceForm::FirstShowRefresh()
{
    m_frame->UpdateCounters();
}

TResultGrid& TOpReportQueryAdvanceForm::Grid() const
{
    return m_frame->Grid();
}

void TOpReportQueryAdvanceForm::LoadViewSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_frame->ReadSettingsAt(list, prefix);
    RestoreAtFirstShowing();
}

void TOpReportQueryAdvanceForm::SaveViewSettings(TasKeyValueList& list, const QString& prefix) const
{
    m_frame->WriteSettingsAt(list, prefix);
}
