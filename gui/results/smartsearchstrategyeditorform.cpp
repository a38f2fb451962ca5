/*
 * A non-modal editor for strategy text files. Open and LoadSql read a file into the memo, and Save
 * and SaveAs write the memo back, all through TasSqlTextFile and the services' file dialogs.
 * m_fileName is the shared state: it names the file Save writes to and the file the caption shows.
 * ShowEditor and LoadSql clear it, so the next Save asks for a path. A failed write is reported
 * through the services' dialog when there is one; a failed read leaves the memo and file name
 * unchanged.
 */
#include "gui/results/smartsearchstrategyeditorform.h"

#include "gui/common/windowsizeadjuster.h"
#include "gui/results/resultwidgets.h"
#include "results/sqltextfile.h"
#include "ui/messagedialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString StrategyDialogTitle = QStringLiteral("Open SmartSearch Strategy");

} // namespace

TSmartSearchStrategyEditorForm::TSmartSearchStrategyEditorForm(const TasResultViewServices& services,
                                                               QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_services(services)
{
    setObjectName(QStringLiteral("SmartSearchStrategyEditorForm"));
    setWindowTitle(QLatin1String(Caption));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo_Strategy"));
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPushButton* open = ResultWidgets::Button(this, "Button_Open", QStringLiteral("Open ..."));
    QPushButton* save = ResultWidgets::Button(this, "Button_Save", QStringLiteral("Save"));
    QPushButton* saveAs = ResultWidgets::Button(this, "Button_SaveAs", QStringLiteral("Save As ..."));
    QPushButton* loadSql = ResultWidgets::Button(this, "Button_LoadSQL", QStringLiteral("Load SQL ..."));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {open, save, saveAs, loadSql})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_memo, 1);
    resize(560, 360);
    connect(open, &QPushButton::clicked, this, &TSmartSearchStrategyEditorForm::Open);
    connect(save, &QPushButton::clicked, this, &TSmartSearchStrategyEditorForm::Save);
    connect(saveAs, &QPushButton::clicked, this, &TSmartSearchStrategyEditorForm::SaveAs);
    connect(loadSql, &QPushButton::clicked, this, &TSmartSearchStrategyEditorForm::LoadSql);
}

void TSmartSearchStrategyEditorForm::ShowEditor(QWidget* mainWindow)
{
    // Because the name is cleared, a Save after reopening the window goes through SaveAs.
    m_fileName.clear();
    if (!m_placed && mainWindow) {
        // Sized for the screen's pixel density as every window of the program.
        TasWindowSizeAdjuster::ScaleWindow(this, true);
        move(mainWindow->frameGeometry().topLeft() + QPoint(50, 50));
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

QString TSmartSearchStrategyEditorForm::strategyFolder() const
{
    // Without a StrategyDirectory service the folder is empty and no directory is made.
    const QString folder = m_services.StrategyDirectory ? m_services.StrategyDirectory() : QString();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

void TSmartSearchStrategyEditorForm::updateCaption()
{
    // With m_fileName "S/Top.sql" the title becomes "SmartSearch Strategy Editor (Top.sql)"; with
    // no file the parentheses stay empty.
    setWindowTitle(QLatin1String(Caption) + QStringLiteral(" (") + QFileInfo(m_fileName).fileName()
                   + QLatin1Char(')'));
}

void TSmartSearchStrategyEditorForm::written(const QString& path)
{
    // Write reports failure through its return value and error text. Without a Dialog a failure
    // shows nothing, and the callers update the caption either way.
    if (QString error; !TasSqlTextFile::Write(path, m_memo->toPlainText(), &error) && m_services.Dialog)
        m_services.Dialog->ShowMessageDialog(error, MessageType::Error, MessageButton::OK);
}

void TSmartSearchStrategyEditorForm::Open()
{
    // The question is asked only when the memo has text and a dialog exists; otherwise the file
    // dialog opens at once.
    if (!m_memo->toPlainText().isEmpty() && m_services.Dialog) {
        const int answer = m_services.Dialog->ShowMessageDialog(QStringLiteral("Save current file first?"),
                                                                MessageType::Confirmation, MessageButton::YesNoCancel,
                                                                MessageButton::Yes);
        // Cancel stops here and No goes on without saving. Yes saves first, which shows the SaveAs
        // dialog when no file is named; cancelling that dialog still continues to the open dialog.
        if (answer == MessageResult::Cancel)
            return;
        if (answer == MessageResult::Yes)
            Save();
    }
    // The current file's name is offered as the preset, so the dialog starts on it.
    const QString path = m_services.FileDialogs.OpenFile(this, StrategyDialogTitle, strategyFolder(),
                                                         QFileInfo(m_fileName).fileName());
    // A path that is not an existing file is ignored, as is a failed read; in both cases the memo
    // and m_fileName stay as they were.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QString text;
    if (!TasSqlTextFile::Read(path, text))
        return;
    m_memo->setPlainText(text);
    m_fileName = path;
    updateCaption();
}

// With no file named yet, Save behaves as SaveAs.
void TSmartSearchStrategyEditorForm::Save()
{
    if (m_fileName.isEmpty()) {
        SaveAs();
        return;
    }
    written(m_fileName);
    updateCaption();
}

void TSmartSearchStrategyEditorForm::SaveAs()
{
    const QString path = m_services.FileDialogs.SaveFile(this, StrategyDialogTitle, strategyFolder(),
                                                         QFileInfo(m_fileName).fileName());
    if (path.isEmpty())
        return;
    // The name is set before writing, so even after a failed write the caption and the next Save
    // use the new path.
    m_fileName = path;
    written(m_fileName);
    updateCaption();
}

void TSmartSearchStrategyEditorForm::LoadSql()
{
    // Unlike strategyFolder(), the SQL folder is not created here.
    const QString folder = m_services.SqlDirectory ? m_services.SqlDirectory() : QString();
    const QString path = m_services.FileDialogs.OpenFile(this, QStringLiteral("Load SQL Definition"), folder);
    if (path.isEmpty())
        return;
    QString text;
    if (!TasSqlTextFile::Read(path, text))
        return;
    // The memo's text is replaced without the save question that Open asks.
    m_memo->setPlainText(text);
    // The statement becomes a strategy only when saved as one.
    m_fileName.clear();
    updateCaption();
}
