#include "gui/results/allresultsframe.h"

#include "gui/results/resultgrid.h"
#include "gui/results/resultmenus.h"
#include "gui/results/resultviewcontext.h"
#include "results/resultsdatabase.h"

#include <QMenu>
#include <QVBoxLayout>

TAllResultsFrame::TAllResultsFrame(TasResultViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("AllResultsFrame"));
    m_grid = new TResultGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid_AllResults"));
    m_grid->SetLookup(&m_context.Lookup());
    m_grid->SetSnapshot(&m_snapshot);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_AllResults"));
    ResultMenus::AddExportItems(*m_popup, *m_grid, m_context, "ExportTableToExcel1", "ExportTableToTextFile2",
                                QStringLiteral("All Results"));
    ResultMenus::AddCopyItem(*m_popup, *m_grid);
    m_grid->SetPopupMenu(m_popup);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    connect(m_grid, &TResultGrid::CaseActivated, this, [this](const QString& id) {
        if (m_context.Services().ActivateCase)
            m_context.Services().ActivateCase(id);
    });
}

qint64 TAllResultsFrame::RowCount() const
{
    return m_grid->Model().TotalRows();
}

void TAllResultsFrame::RefreshGrid()
{
    if (!m_grid->Model().IsOpen()) {
        ReopenResultQuery();
        return;
    }
    const qint64 before = RowCount();
    m_grid->Refresh();
    if (RowCount() != before)
        emit RowCountChanged();
}

void TAllResultsFrame::SuspendLayoutCapture()
{
    m_snapshot.CapturingEnabled = false;
}

void TAllResultsFrame::ResumeLayoutCapture(bool)
{
    m_snapshot.CapturingEnabled = true;
}

void TAllResultsFrame::CloseResultQuery()
{
    m_grid->Close();
    emit RowCountChanged();
}

void TAllResultsFrame::ReopenResultQuery()
{
    TasResultsDatabase* database = m_context.Database();
    // Errors are swallowed: the grid stays empty.
    if (database && database->IsOpen())
        m_grid->SetQuery(database, database->AllResultsSql().isEmpty() ? m_context.SelectAllSql()
                                                                       : database->AllResultsSql());
    else
        m_grid->Close();
    ApplyColumnLayout();
    emit RowCountChanged();
}

void TAllResultsFrame::ApplyColumnLayout()
{
    if (m_context.Closing() || !m_grid->Model().IsOpen())
        return;
    m_grid->ApplyColumnLayout(&m_context.Lookup(), m_context.RuleAliases(), m_context.StringColumnWidth());
}

void TAllResultsFrame::SetStatColumnVisible(const QString& field, bool visible)
{
    m_grid->SetFieldVisible(field, visible);
}

void TAllResultsFrame::RestoreViewSettings()
{
    ApplyColumnLayout();
}

void TAllResultsFrame::AutoRefresh()
{
    if (isVisible())
        RefreshGrid();
}

void TAllResultsFrame::LookupChanged()
{
    m_grid->Model().LookupChanged();
}

void TAllResultsFrame::ResetSettings()
{
    const bool capturing = m_snapshot.CapturingEnabled;
    m_snapshot.Reset();
    m_snapshot.CapturingEnabled = capturing;
}

void TAllResultsFrame::ReadSettings(const TasKeyValueReader& keys)
{
    m_snapshot.Load(keys, QLatin1String(Prefix));
}

void TAllResultsFrame::WriteSettings(TasKeyValueList& keys) const
{
    m_snapshot.Save(keys, QLatin1String(Prefix));
}

void TAllResultsFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RefreshGrid();
}
