/*
 * Drives the Advance Query frame through its widgets, found by object name. Statements in the memo
 * are applied to the result grid, a failing statement falls back to every row, and writing or
 * multiple statements are refused. The Load, Save, Reset, Strategy and Quick Query buttons are
 * also exercised, along with the strategy menu and its editor. Message boxes answer from the
 * fixture's scripted dialog, and file dialogs take paths queued in chosenFiles and record their
 * captions in fileDialogs. Each test starts from Open, which stores 25 rows, shows the frame and
 * reopens the queries so the grid holds the base result.
 */
#include "viewsfixture.h"

#include "gui/results/advancequeryframe.h"
#include "gui/results/easyqueryframe.h"
#include "gui/results/smartsearchstrategyeditorform.h"
#include "gui/results/strategymenu.h"
#include "project/keyvaluelist.h"
#include "results/quickqueryfiltermodel.h"
#include "results/sqltextfile.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every failed apply shows a message that starts with this text; the reason for the failure
// follows it.
const QString ErrorMessage = S("Error in SQL statement, result set to select all");

class AdvanceQueryFixture : public ViewsFixture {
protected:
    // The frame is fetched and shown first; ReopenAllQueries then fills the grid, and the memo and
    // grid are looked up afterwards by object name.
    void Open(int rows = 25)
    {
        Store(0, rows);
        frame = views->AdvanceQueryFrame();
        Show(frame, 900, 520);
        db.ReopenAllQueries();
        memo = Find<QPlainTextEdit>(frame, "Memo_Query");
        grid = Find<TResultGrid>(frame, "DBGrid_AdvanceQuery");
    }

    void Press(const char* name) { Find<QPushButton>(frame, name)->click(); }

    void WriteFile(const QString& path, const char* text)
    {
        ASSERT_TRUE(TasSqlTextFile::Write(path, S(text)));
    }

    TAdvanceQueryFrame* frame = nullptr;
    QPlainTextEdit* memo = nullptr;
    TResultGrid* grid = nullptr;
};

} // namespace

TEST_F(AdvanceQueryFixture, AppliedStatementsAndTheirFallback)
{
    Open();
    // The base query has two blanks after "Select", and the comparison keeps them.
    EXPECT_EQ(memo->toPlainText(), S("Select  cb.* FROM OpResult cb")) << "the first text is the base query";
    EXPECT_EQ(grid->Model().rowCount(), 25);

    memo->setPlainText(S("Select Top 5 ID, ClosedNetProfit, Op_2 As Pair\nFrom OpResult\nOrder By ClosedNetProfit DESC"));
    Press("Button_AdvQuery_Apply");
    EXPECT_TRUE(dialog.Questions().isEmpty());
    EXPECT_EQ(grid->Model().rowCount(), 5);
    // Field names follow the select list, so the alias "Op_2 As Pair" shows as "Pair".
    EXPECT_EQ(grid->Model().FieldNames(), QStringList({"ID", "ClosedNetProfit", "Pair"}));
    EXPECT_EQ(Find<QLabel>(frame, "ST_AdvanceQuery_CurrentSet")->text(), S("5"));
    EXPECT_EQ(Find<QLabel>(frame, "ST_AdvanceQuery_TotalRecords")->text(), S("25"));
    Screenshot(frame, "views-advance-query");

    // Double-click activates the row's case; a statement without ID passes
    // none (the activation then says the ID field must be there).
    auto doubleClick = [&](int row) {
        const QPoint at = grid->visualRect(grid->Model().index(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    // This first activation runs on the Top 5 result, whose row 0 carries an ID; that ID is
    // checked later as the first entry of activated.
    doubleClick(0);

    // An empty memo does nothing; the rows stay.
    memo->setPlainText(S("  \n "));
    Press("Button_AdvQuery_Apply");
    EXPECT_EQ(grid->Model().rowCount(), 5);

    // A misspelt statement: the message, then every row; the stored text
    // keeps the misspelling.
    memo->setPlainText(S("Selct * From OpResult"));
    Press("Button_AdvQuery_Apply");
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_TRUE(dialog.Questions()[0].Text.startsWith(ErrorMessage));
    EXPECT_EQ(grid->Model().rowCount(), 25);
    // The stored statement keeps the misspelling, so every reopen re-runs it and falls back again;
    // the message count staying at 1 shows the fallback on reopen is silent.
    EXPECT_EQ(frame->Settings().StoredSql, QStringList{S("Selct * From OpResult")});
    db.ReopenAllQueries();
    EXPECT_EQ(grid->Model().rowCount(), 25) << "reopening falls back again, quietly";
    EXPECT_EQ(dialog.Questions().size(), 1);

    memo->setPlainText(S("Select ClosedNetProfit, NetProfit From OpResult"));
    Press("Button_AdvQuery_Apply");
    doubleClick(0);
    // "22" comes from row 0 of the Top 5 result, and the empty entry from this ID-less statement.
    EXPECT_EQ(activated, QStringList({S("22"), QString()}));

    // Computed columns read like statistics: fractions with two decimals,
    // counts whole.
    memo->setPlainText(S("Select ID, ClosedNetProfit * 1.5 As Scaled, count(*) As Cases From OpResult Where ID = 1"));
    Press("Button_AdvQuery_Apply");
    ASSERT_EQ(grid->Model().rowCount(), 1);
    // The computed column is shown with two decimals and the count as a whole number.
    EXPECT_EQ(grid->Model().index(0, 1).data().toString(), S("-3703.70"));
    EXPECT_EQ(grid->Model().index(0, 2).data().toString(), S("1"));

    // ResetSettings stores the base statement again, so a new project reads every row.
    frame->ResetSettings();
    EXPECT_EQ(frame->Settings().StoredSql, QStringList{S("Select  cb.* FROM OpResult cb")})
        << "a new project's statement reads every row, also when saved before any query";
}

// Delete and Update are refused as not reading, and two statements joined by a semicolon are
// refused as more than one. After each refusal the grid still shows all 25 rows.
TEST_F(AdvanceQueryFixture, StatementsThatWouldWriteAreRefusedAndTheTableStays)
{
    Open();
    struct Case {
        const char* sql;
        const char* reason;
    };
    const Case cases[] = {
        {"Delete From OpResult", "Only reading statements (Select ...) are allowed here"},
        {"Update OpResult Set NetProfit = 0", "Only reading statements (Select ...) are allowed here"},
        {"Select 1; Drop Table OpResult", "Only one statement can run as a query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Clearing earlier questions lets each case expect exactly one message.
        dialog.Reset();
        memo->setPlainText(S(c.sql));
        Press("Button_AdvQuery_Apply");
        ASSERT_EQ(dialog.Questions().size(), 1);
        const QString message = dialog.Questions()[0].Text;
        EXPECT_TRUE(message.startsWith(ErrorMessage));
        EXPECT_TRUE(message.contains(S(c.reason))) << message.toStdString();
        EXPECT_EQ(grid->Model().rowCount(), 25);
    }
    QStringList columns;
    QVector<QStringList> rows;
    // A direct query confirms that no row was deleted and that NetProfit was not set to zero.
    ASSERT_TRUE(db.Query(S("Select count(*), sum(NetProfit) From OpResult"), columns, rows));
    EXPECT_EQ(rows[0][0], S("25"));
    EXPECT_NE(rows[0][1], S("0"));
}

TEST_F(AdvanceQueryFixture, ButtonsAskBeforeErasingAndLoadFiles)
{
    Open();
    const QString sqlFile = dir.filePath(S("sql/best.sql"));
    WriteFile(sqlFile, "Select cb.* From OpResult cb\nWhere Op_1 = 11");

    // Load SQL: agreed to erase, then cancelled at the file dialog: nothing
    // changes.
    memo->setPlainText(S("Select ID From OpResult"));
    // Yes agrees to erase, but with no path queued the file dialog ends as cancelled, so the memo
    // stays as it was.
    dialog.Answer(MessageResult::Yes);
    Press("Button_AdvQuery_LoadSQL");
    EXPECT_EQ(dialog.Questions().last().Text, S("Erase existing SQL?"));
    EXPECT_EQ(fileDialogs.last(), S("Load SQL Definition in sql"));
    EXPECT_EQ(memo->toPlainText(), S("Select ID From OpResult"));

    // Now with a file.
    dialog.Answer(MessageResult::Yes);
    chosenFiles.enqueue(sqlFile);
    Press("Button_AdvQuery_LoadSQL");
    EXPECT_EQ(memo->toPlainText(), S("Select cb.* From OpResult cb\nWhere Op_1 = 11"));
    // The loaded statement filters on Op_1 = 11 and is applied at once, leaving 5 of the 25 rows.
    EXPECT_EQ(grid->Model().rowCount(), 5);

    // Answering No keeps the memo.
    dialog.Answer(MessageResult::No);
    // Reset first asks; No keeps the memo and the 5 rows, and Yes restores the base statement and
    // all 25 rows.
    Press("Button_Reset");
    EXPECT_EQ(grid->Model().rowCount(), 5);
    dialog.Answer(MessageResult::Yes);
    Press("Button_Reset");
    EXPECT_EQ(memo->toPlainText(), S("Select  cb.* FROM OpResult cb"));
    EXPECT_EQ(grid->Model().rowCount(), 25);

    // Save SQL writes the memo with CR LF line ends.
    memo->setPlainText(S("Select ID\nFrom OpResult"));
    chosenFiles.enqueue(dir.filePath(S("sql/saved.sql")));
    Press("Button_AdvQuery_SaveSQL");
    EXPECT_EQ(fileDialogs.last(), S("Save SQL Definition in sql"));
    QFile saved(dir.filePath(S("sql/saved.sql")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Line ends are written as CR LF, and no line end is added after the last line.
    EXPECT_EQ(saved.readAll(), QByteArray("Select ID\r\nFrom OpResult"));

    // Strategy loads from the strategy folder.
    WriteFile(dir.filePath(S("strategy/top.txt")), "Select cb.* From OpResult cb Order By NetProfit DESC");
    dialog.Answer(MessageResult::Yes);
    chosenFiles.enqueue(dir.filePath(S("strategy/top.txt")));
    Press("Button_LoadStrategy");
    EXPECT_EQ(fileDialogs.last(), S("Load Strategy in strategy"));
    // The loaded strategy is checked through the grid's current Sql.
    EXPECT_EQ(grid->Model().Sql(), S("Select cb.* From OpResult cb Order By NetProfit DESC"));

    // Quick Query takes the statement the Quick Query tab builds.
    TEasyQueryFrame* quick = views->QuickQueryFrame();
    // Setting "= 12" on the criterion row makes the Quick Query tab build the base statement with
    // "Where Op_1 = 12", which the button below copies into the memo.
    quick->FilterModel().setData(quick->FilterModel().index(TasQuickQueryFilterModel::CriterionRow, 0), S("= 12"));
    dialog.Answer(MessageResult::Yes);
    Press("Button_AdvQuery_EasyRanking");
    EXPECT_EQ(memo->toPlainText(), S("Select  cb.* FROM OpResult cb Where Op_1 = 12"));
    EXPECT_EQ(grid->Model().rowCount(), 5);

    TasKeyValueList keys;
    views->WriteViewSettings(keys);
    // The view settings store the memo under one key per line, numbered from 0.
    EXPECT_EQ(keys.Get(S("DefAdvQuery_AdvQuerySQL_Line_0")), S("Select  cb.* FROM OpResult cb Where Op_1 = 12"));
}

// The button starts with the caption "Maximize Profit"; an empty folder lists only a separator and
// "Edit ...".
TEST_F(ViewsFixture, StrategyMenuListsTheFolderInNameOrder)
{
    QPushButton button;
    auto* menu = new TasStrategyMenu(&button, [this] { return dir.filePath(S("strategy")); }, &button);
    EXPECT_EQ(button.text(), S("Maximize Profit"));
    auto captions = [&] {
        QStringList texts;
        for (QAction* action : menu->Menu()->actions())
            texts << (action->isSeparator() ? S("-") : action->text());
        return texts;
    };
    menu->Rebuild();
    EXPECT_EQ(captions(), QStringList({"-", "Edit ..."})) << "an empty folder";

    for (const char* name : {"zeta.sql", "Alpha.txt", "R&D"})
        ASSERT_TRUE(TasSqlTextFile::Write(dir.filePath(S("strategy/") + S(name)), S("Select cb.* From OpResult cb")));
    // The subfolder is not listed, and a second Rebuild does not duplicate entries.
    QDir(dir.filePath(S("strategy"))).mkdir(S("folder"));
    menu->Rebuild();
    menu->Rebuild();
    // An "&" in a file name is doubled in captions so Qt shows it instead of treating it as a
    // shortcut marker; StrategyName keeps the single "&".
    EXPECT_EQ(captions(), QStringList({"Alpha.txt", "R&&D", "zeta.sql", "-", "Edit ..."}));
    menu->Menu()->actions()[1]->trigger();
    EXPECT_EQ(menu->StrategyName(), S("R&D"));
    EXPECT_EQ(button.text(), S("R&&D"));
    // An empty strategy name leaves the button with no caption.
    menu->SetStrategyName(QString());
    EXPECT_EQ(button.text(), QString());

    // "Edit ..." asks for the editor; after "Load SQL ..." its "Save" asks
    // for a strategy file.
    QSignalSpy edit(menu, &TasStrategyMenu::EditRequested);
    // The last action is "Edit ...", which only emits EditRequested.
    menu->Menu()->actions().last()->trigger();
    EXPECT_EQ(edit.count(), 1);
    QWidget mainWindow;
    mainWindow.setGeometry(100, 80, 600, 400);
    TSmartSearchStrategyEditorForm* editor = views->StrategyEditor();
    editor->ShowEditor(&mainWindow);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), S("SmartSearch Strategy Editor"));
    ASSERT_TRUE(TasSqlTextFile::Write(dir.filePath(S("sql/def.sql")), S("Select cb.* From OpResult cb")));
    chosenFiles.enqueue(dir.filePath(S("sql/def.sql")));
    // LoadSql reads from the sql folder, while Save asks for a strategy file and then shows its
    // name in the window title.
    editor->LoadSql();
    EXPECT_EQ(editor->Memo().toPlainText(), S("Select cb.* From OpResult cb"));
    EXPECT_EQ(fileDialogs.last(), S("Load SQL Definition in sql"));
    chosenFiles.enqueue(dir.filePath(S("strategy/new.sql")));
    editor->Save();
    EXPECT_EQ(fileDialogs.last(), S("Open SmartSearch Strategy in strategy"));
    EXPECT_EQ(editor->windowTitle(), S("SmartSearch Strategy Editor (new.sql)"));
    EXPECT_TRUE(QFile::exists(dir.filePath(S("strategy/new.sql"))));
    Screenshot(editor, "views-strategy-editor");

    // Open asks to save a memo that has text; Cancel ends.
    dialog.Answer(MessageResult::Cancel);
    const int dialogs = int(fileDialogs.size());
    editor->Open();
    EXPECT_EQ(dialog.Questions().last().Text, S("Save current file first?"));
    EXPECT_EQ(fileDialogs.size(), dialogs);
    editor->close();
}
