/*
 * Hosts a TGraph3DFrame as the report window's only content and forwards refresh, settings and
 * chart drawing to it. When the window is activated, it also claims the shared filter control.
 */
#include "gui/graphs/opreportgraph3dform.h"

#include "gui/graphs/graph3dframe.h"

#include <QVBoxLayout>

TOpReportGraph3DForm::TOpReportGraph3DForm(const QString& name, const TasGraphServices& services,
                                           TasMessageDialog* dialog, QWidget* parent)
    : TOpReportForm(name, dialog, parent)
    , m_frame(new TGraph3DFrame(services))
{
    setObjectName(QStringLiteral("OpReportGraph3DForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Placed on this window's layout, the frame becomes its child and is deleted with it.
    layout->addWidget(m_frame);
    resize(900, 620);
    // Activated while the filter control shows: the control serves this graph.
    connect(this, &TOpReportForm::Activated, this, [this] {
        // The control is bound only while it is visible; otherwise activation changes nothing.
        if (m_frame->FilterControlVisible())
            m_frame->BindFilterControl();
    });
}

void TOpReportGraph3DForm::FirstShowRefresh()
{
    m_frame->RefreshChoices();
}

void TOpReportGraph3DForm::LoadViewSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_frame->LoadSettings(list, prefix);
}

void TOpReportGraph3DForm::SaveViewSettings(TasKeyValueList& list, const QString& prefix) const
{
    m_frame->SaveSettings(list, prefix);
}

void TOpReportGraph3DForm::RenderChart(QPainter& painter, const QRect& target) const
{
    m_frame->Render(painter, target);
}
