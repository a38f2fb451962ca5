/*
 * A results tab where an SQL statement is edited in a memo and run against the results database
 * into a grid. The statement is kept as lines in m_settings.StoredSql. ApplySql copies the memo
 * into it and runs it, and ReopenResultQuery reruns what is stored. storedSql falls back to the
 * context's select-all statement when nothing non-blank is stored. When a statement fails, both
 * paths run select-all in its place; only ApplySql records the error for showError. m_restoring
 * keeps programmatic changes to the Auto Update box out of the settings.
 */
#include "gui/results/advancequeryframe.h"

#include "gui/results/resultgrid.h"
#include "gui/results/resultmenus.h"
#include "gui/results/resultviewcontext.h"
#include "gui/results/resultwidgets.h"
#include "results/resultsdatabase.h"
#include "results/sqltextfile.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TAdvanceQueryFrame::TAdvanceQueryFrame(TasResultViewContext& context, const QString& prefix, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_prefix(prefix)
{
    setObjectName(QStringLiteral("AdvanceQueryFrame"));

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo_Query"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // storedSql gives the select-all statement while nothing non-blank is stored.
    m_memo->setPlainText(storedSql());

    QPushButton* apply = ResultWidgets::Button(this, "Button_AdvQuery_Apply", QStringLiteral("Apply Query"));
    QPushButton* save = ResultWidgets::Button(this, "Button_AdvQuery_SaveSQL", QStringLiteral("Save SQL ..."));
    QPushButton* load = ResultWidgets::Button(this, "Button_AdvQuery_LoadSQL", QStringLiteral("Load SQL ..."));
    QPushButton* quick = ResultWidgets::Button(this, "Button_AdvQuery_EasyRanking", QStringLiteral("Quick Query"));
    QPushButton* reset = ResultWidgets::Button(this, "Button_Reset", QStringLiteral("Reset Query"));
    QPushButton* strategy = ResultWidgets::Button(this, "Button_LoadStrategy", QStringLiteral("Strategy ..."));
    QPushButton* update = ResultWidgets::Button(this, "Button_AdvanceQuery_Update", QStringLiteral("Update"));
    m_autoUpdate = new QCheckBox(QStringLiteral("Auto Update"), this);
    m_autoUpdate->setObjectName(QStringLiteral("CB_AdvanceQuery_AutoUpdate"));
    m_total = ResultWidgets::Counter(this, "ST_AdvanceQuery_TotalRecords");
    m_current = ResultWidgets::Counter(this, "ST_AdvanceQuery_CurrentSet");

    auto* buttons = new QGridLayout;
    buttons->addWidget(apply, 0, 0);
    buttons->addWidget(quick, 0, 1);
    buttons->addWidget(reset, 0, 2);
    buttons->addWidget(load, 1, 0);
    buttons->addWidget(save, 1, 1);
    buttons->addWidget(strategy, 1, 2);
    auto* counters = new QHBoxLayout;
    counters->addWidget(m_autoUpdate);
    counters->addWidget(update);
    counters->addStretch(1);
    counters->addWidget(new QLabel(QStringLiteral("Total"), this));
    counters->addWidget(m_total);
    counters->addWidget(new QLabel(QStringLiteral("Current"), this));
    counters->addWidget(m_current);
    counters->addWidget(new QLabel(QStringLiteral("Cases"), this));
    auto* side = new QVBoxLayout;
    side->addLayout(buttons);
    side->addStretch(1);
    side->addLayout(counters);
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_memo, 1);
    topLayout->addLayout(side);

    m_grid = new TResultGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid_AdvanceQuery"));
    m_grid->SetLookup(&m_context.Lookup());
    // The grid records its column layout into m_settings.Table; SuspendLayoutCapture and
    // ResumeLayoutCapture switch that recording off and on.
    m_grid->SetSnapshot(&m_settings.Table);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PM_AdvanceQuery"));
    ResultMenus::AddExportItems(*m_popup, *m_grid, m_context, "MI_AdvanceQuery_ExportToExcel",
                                "MI_AdvanceQuery_ExportToText", QStringLiteral("Advance Query"));
    ResultMenus::AddCopyItem(*m_popup, *m_grid);
    m_grid->SetPopupMenu(m_popup);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(top);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({130, 400});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    // Seeds the stored statement with select-all, so ReopenResultQuery has something to run before
    // anything is applied.
    m_settings.StoredSql = m_context.SelectAllSql().split(QLatin1Char('\n'));

    connect(apply, &QPushButton::clicked, this, [this] {
        // A blank memo does nothing here and the stored statement stays as it was; only a failed
        // run is reported.
        if (!m_memo->toPlainText().trimmed().isEmpty() && !ApplySql())
            showError();
    });
    connect(quick, &QPushButton::clicked, this, [this] {
        if (!confirmErase())
            return;
        // Without a Quick Query source, the select-all statement is used.
        m_memo->setPlainText(m_quickQuerySql ? m_quickQuerySql() : m_context.SelectAllSql());
        if (!ApplySql())
            showError();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (!confirmErase())
            return;
        m_memo->setPlainText(m_context.SelectAllSql());
        // The result is ignored, so a failing select-all is not reported from Reset.
        ApplySql();
    });
    connect(load, &QPushButton::clicked, this, [this] {
        // Load and Strategy share loadInto and differ only in title and start folder; the folder
        // is empty when the service gives no directory.
        if (confirmErase())
            loadInto(QStringLiteral("Load SQL Definition"),
                     m_context.Services().SqlDirectory ? m_context.Services().SqlDirectory() : QString());
    });
    connect(strategy, &QPushButton::clicked, this, [this] {
        if (confirmErase())
            loadInto(QStringLiteral("Load Strategy"), m_context.Services().StrategyDirectory
                                                          ? m_context.Services().StrategyDirectory()
                                                          : QString());
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const QString folder = m_context.Services().SqlDirectory ? m_context.Services().SqlDirectory() : QString();
        const QString path =
            m_context.Services().FileDialogs.SaveFile(this, QStringLiteral("Save SQL Definition"), folder);
        // A cancelled dialog (empty path) writes nothing. Saving neither applies nor stores the
        // memo; only a failed write is reported.
        if (QString error; !path.isEmpty() && !TasSqlTextFile::Write(path, m_memo->toPlainText(), &error))
            m_context.Inform(error);
    });
    connect(update, &QPushButton::clicked, this, [this] { refreshGrid(); });
    connect(m_autoUpdate, &QCheckBox::toggled, this, [this](bool on) {
        // Only toggles made by the user outside project loading reach the settings;
        // RestoreViewSettings and showEvent raise m_restoring around their own setChecked.
        if (!m_restoring && !m_context.Loading())
            m_settings.AutoUpdate = on;
    });
    connect(m_grid, &TResultGrid::CaseActivated, this, [this](const QString& id) {
        if (m_context.Services().ActivateCase)
            m_context.Services().ActivateCase(id);
    });
}

QString TAdvanceQueryFrame::storedSql() const
{
    // Nothing stored yet: the base query of the setup as it is now.
    const QString stored = m_settings.StoredSql.join(QLatin1Char('\n'));
    // Example: StoredSql {"", "  "} joins to "\n  ", which trims to empty, so the select-all
    // statement is returned.
    return stored.trimmed().isEmpty() ? m_context.SelectAllSql() : stored;
}

bool TAdvanceQueryFrame::confirmErase()
{
    // The question is skipped only for a truly empty memo; a memo holding only spaces still asks.
    return m_memo->toPlainText().isEmpty() || m_context.Confirm(QLatin1String(EraseQuestion));
}

void TAdvanceQueryFrame::showError()
{
    QString message = QLatin1String(ErrorText);
    // The recorded reason, e.g. "No results yet" or the model's error, follows the fixed text
    // after a blank line.
    if (!m_error.isEmpty())
        message += QLatin1String("\n\n") + m_error;
    m_context.Inform(message);
}

void TAdvanceQueryFrame::loadInto(const QString& title, const QString& folder)
{
    const QString path = m_context.Services().FileDialogs.OpenFile(this, title, folder);
    // A cancelled dialog or an unreadable file leaves the memo untouched and applies nothing; a
    // read failure is not reported here.
    if (path.isEmpty())
        return;
    QString text;
    if (!TasSqlTextFile::Read(path, text))
        return;
    m_memo->setPlainText(text);
    ApplySql();
}

bool TAdvanceQueryFrame::ApplySql()
{
    // The memo is stored before it runs, so a failing statement stays stored. Later reopens try it
    // again and quietly fall back to select-all.
    m_settings.StoredSql = m_memo->toPlainText().split(QLatin1Char('\n'));
    m_error.clear();
    TasResultsDatabase* database = m_context.Database();
    // Without an open database the grid is closed and the counters reset before the false return,
    // so the reason is shown by the caller's showError.
    if (!database || !database->IsOpen()) {
        m_error = QStringLiteral("No results yet");
        m_grid->Close();
        UpdateCounters();
        return false;
    }
    // Layout capture into m_settings.Table is off while the grid's query is replaced. It is back
    // on before the saved column layout is applied.
    SuspendLayoutCapture();
    bool applied = m_grid->SetQuery(database, storedSql());
    if (!applied) {
        // The reason is read before the fallback query runs on the same grid.
        m_error = m_grid->Model().ErrorString();
        m_grid->SetQuery(database, m_context.SelectAllSql());
    }
    ResumeLayoutCapture(false);
    ApplyColumnLayout();
    UpdateCounters();
    // The result reflects the memo's statement, not whether the fallback succeeded.
    return applied;
}

void TAdvanceQueryFrame::UpdateCounters()
{
    // Total is the context's row count (0 when it gives none); Current is what this grid's query
    // returned.
    m_total->setText(QString::number(m_context.TotalRows ? m_context.TotalRows() : 0));
    m_current->setText(QString::number(m_grid->Model().TotalRows()));
}

void TAdvanceQueryFrame::refreshGrid()
{
    // A closed grid is reopened from the stored statement rather than refreshed.
    if (m_grid->Model().IsOpen())
        m_grid->Refresh();
    else
        ReopenResultQuery();
    UpdateCounters();
}

void TAdvanceQueryFrame::SuspendLayoutCapture()
{
    m_settings.Table.CapturingEnabled = false;
}

void TAdvanceQueryFrame::ResumeLayoutCapture(bool)
{
    // The created flag is not used; capture is simply switched back on.
    m_settings.Table.CapturingEnabled = true;
}

void TAdvanceQueryFrame::CloseResultQuery()
{
    m_grid->Close();
}

void TAdvanceQueryFrame::ReopenResultQuery()
{
    TasResultsDatabase* database = m_context.Database();
    if (!database || !database->IsOpen()) {
        m_grid->Close();
        return;
    }
    // Joining with no separator tests whether any stored line holds non-blank text. If none does,
    // the stored lines are reseeded with select-all.
    if (m_settings.StoredSql.join(QString()).trimmed().isEmpty())
        m_settings.StoredSql = m_context.SelectAllSql().split(QLatin1Char('\n'));
    // A stored statement that fails falls back to all rows, quietly.
    if (!m_grid->SetQuery(database, storedSql()))
        m_grid->SetQuery(database, m_context.SelectAllSql());
    ApplyColumnLayout();
}

void TAdvanceQueryFrame::ApplyColumnLayout()
{
    // Nothing to lay out while the context is closing or when no query is open.
    if (m_context.Closing() || !m_grid->Model().IsOpen())
        return;
    m_grid->ApplyColumnLayout(&m_context.Lookup(), m_context.RuleAliases(), m_context.StringColumnWidth());
}

void TAdvanceQueryFrame::SetStatColumnVisible(const QString& field, bool visible)
{
    m_grid->SetFieldVisible(field, visible);
}

void TAdvanceQueryFrame::RestoreViewSettings()
{
    // Unlike showEvent, this replaces the memo with the stored text and drops unapplied edits;
    // m_restoring keeps setChecked from writing back.
    m_restoring = true;
    m_autoUpdate->setChecked(m_settings.AutoUpdate);
    m_memo->setPlainText(storedSql());
    m_restoring = false;
}

void TAdvanceQueryFrame::AutoRefresh()
{
    // Follows the saved setting, which can differ from the box only during project loading.
    if (m_settings.AutoUpdate)
        refreshGrid();
}

void TAdvanceQueryFrame::LookupChanged()
{
    m_grid->Model().LookupChanged();
}

void TAdvanceQueryFrame::ResetSettings()
{
    // The capture switch reflects the current Suspend/Resume state rather than saved view
    // settings, so it survives the reset.
    const bool capturing = m_settings.Table.CapturingEnabled;
    m_settings = TasAdvanceQuerySettings();
    m_settings.Table.CapturingEnabled = capturing;
    // A new frame's statement reads every row, and a project saved before
    // any query was applied keeps that text.
    m_settings.StoredSql = m_context.SelectAllSql().split(QLatin1Char('\n'));
}

void TAdvanceQueryFrame::ReadSettings(const TasKeyValueReader& keys)
{
    // The prefix given at construction; ReadSettingsAt and WriteSettingsAt serve other prefixes.
    ReadSettingsAt(keys, m_prefix);
}

void TAdvanceQueryFrame::ReadSettingsAt(const TasKeyValueReader& keys, const QString& prefix)
{
    m_settings.Load(keys, prefix);
}

void TAdvanceQueryFrame::WriteSettings(TasKeyValueList& keys) const
{
    WriteSettingsAt(keys, m_prefix);
}

void TAdvanceQueryFrame::WriteSettingsAt(TasKeyValueList& keys, const QString& prefix) const
{
    m_settings.Save(keys, prefix);
}

void TAdvanceQueryFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The memo keeps what the user typed and has not applied yet.
    m_restoring = true;
    m_autoUpdate->setChecked(m_settings.AutoUpdate);
    m_restoring = false;
    UpdateCounters();
    // A refresh on show happens only with Auto Update on; otherwise the grid keeps its last rows
    // until Update.
    if (m_settings.AutoUpdate)
        refreshGrid();
}
