/*
 * Hosts a TGraph2DFrame as the report window's only content and forwards refresh, settings and
 * chart drawing to it.
 */
#include "gui/graphs/opreportgraph2dform.h"

#include "gui/graphs/graph2dframe.h"

#include <QVBoxLayout>

TOpReportGraph2DForm::TOpReportGraph2DForm(const QString& name, const TasGraphServices& services,
                                           TasMessageDialog* dialog, QWidget* parent)
    : TOpReportForm(name, dialog, parent)
    , m_frame(new TGraph2DFrame(services))
{
    setObjectName(QStringLiteral("OpReportGraph2DForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout installed on this window makes it the frame's parent, so the frame is deleted
    // with the window.
    layout->addWidget(m_frame);
    resize(820, 560);
}

void TOpReportGraph2DForm::FirstShowRefresh()
{
    // This runs from the deferred first-show refresh, after the window is laid out.
    m_frame->RefreshChoices();
}

void TOpReportGraph2DForm::LoadViewSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_frame->LoadSettings(list, prefix);
}

void TOpReportGraph2DForm::SaveViewSettings(TasKeyValueList& list, const QString& prefix) const
{
    m_frame->SaveSettings(list, prefix);
}

void TOpReportGraph2DForm::RenderChart(QPainter& painter, const QRect& target) const
{
    m_frame->Render(painter, target);
}
