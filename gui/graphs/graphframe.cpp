#include "gui/graphs/graphframe.h"

#include "gui/graphs/graphcontrols.h"
#include "ui/messagedialog.h"

#include <QRadioButton>

TGraphFrame::TGraphFrame(TasGraphServices services, bool threeD, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_saved(threeD)
{
}

void TGraphFrame::LoadSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_saved.Load(list, prefix);
    if (isVisible())
        RefreshChoices();
}

void TGraphFrame::SaveSettings(TasKeyValueList& list, const QString& prefix) const
{
    m_saved.Save(list, prefix, current());
}

void TGraphFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RefreshChoices();
}

void TGraphFrame::styleChanged()
{
    const bool repeatOn = !m_scatter->isChecked();
    m_repeat->setEnabled(repeatOn);
    if (m_repeatLabel)
        m_repeatLabel->setEnabled(repeatOn);
}

void TGraphFrame::refreshQueries()
{
    QStringList names = m_services.QueryNames ? m_services.QueryNames() : QStringList();
    if (names.isEmpty())
        names << QStringLiteral("All Results");
    GraphControls::Refill(m_query, names);
}

bool TGraphFrame::viewToDraw(TasResultsDatabase*& database, TasGraphServices::View& view) const
{
    database = m_services.Database ? m_services.Database() : nullptr;
    view = m_services.ResolveView ? m_services.ResolveView(m_query->currentText()) : TasGraphServices::View();
    if (!database || !view.Found)
        return false;
    if (view.Rows == 0) {
        GraphControls::Tell(m_services.Dialog, QStringLiteral("Query contains no record"), MessageType::Information);
        return false;
    }
    return true;
}

void TGraphFrame::showViewCounts(const TasGraphServices::View& view)
{
    m_total->setText(GraphControls::CountText(m_services.ResolveView(QStringLiteral("All Results")).Rows));
    m_currentSet->setText(GraphControls::CountText(view.Rows));
}
