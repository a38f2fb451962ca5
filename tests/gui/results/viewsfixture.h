/*
 * A test fixture that builds the result views over a results database of its own in a temporary
 * folder, with three rules and the five statistics from Statistics(). SetUp wires the database's
 * callbacks and the views' services to the fixture's fields, so a test drives the views and then
 * reads what they asked, recorded or activated. Store fills the table before a test looks at it,
 * Show puts a frame in a host window, and Find fetches named children. TearDown undoes this in
 * reverse: the host goes first, then the observer link, then the views.
 */
#pragma once

#include "gui/results/resultgrid.h"
#include "gui/results/resultviews.h"
#include "results/resultsdatabase.h"
#include "tests/support/screenshots.h"
#include "tests/support/widgethost.h"
#include "ui/scriptedmessagedialog.h"

#include <QApplication>
#include <QDir>
#include <QQueue>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// Builds a QString from UTF-8 text.
inline QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The result views over a small results table of its own: 3 rules (Integer
// "Length", String with the alias "Symbol", Real) and five statistics.
// Questions go to a scripted dialog, file choosers answer from queues,
// activations are recorded.
class ViewsFixture : public ::testing::Test {
protected:
    // Store writes the statistics of each case in this order, so s in Store is the position of the
    // name in this list.
    static QStringList Statistics()
    {
        return {S("ClosedNetProfit"), S("NetProfit"), S("TotalTrades"), S("PercentProfitable"), S("MaxDrawdown")};
    }

    void SetUp() override
    {
        // A failed ASSERT only leaves SetUp, and gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        // The sql and strategy folders are made here because the services hand their paths to the
        // views as folders that already exist.
        QDir(dir.path()).mkpath(S("sql"));
        QDir(dir.path()).mkpath(S("strategy"));
        db.SetWorkingPath(dir.filePath(S("temp/P.adb")));
        db.SetProjectPath(dir.filePath(S("P.adb")));
        // The C locale formats numbers the same way on every machine, so texts the tests compare
        // do not depend on the system locale.
        db.SetValueFormat(TasValueFormat(QLocale::c()));
        TasResultsSetup setup;
        setup.Loaded = true;
        setup.RuleKinds = {otInteger, otString, otReal};
        db.SetSetup(setup);
        TasResultsCallbacks callbacks;
        // Questions are answered by the scripted dialog, and only a Yes answer confirms.
        callbacks.Confirm = [this](const QString& question) {
            return dialog.ShowMessageDialog(question, MessageType::Confirmation, MessageButton::YesNo)
                == MessageResult::Yes;
        };
        callbacks.ShowMessage = [this](const QString& text) {
            dialog.ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
        };
        db.SetCallbacks(callbacks);

        TasResultViewServices services;
        services.Database = [this] { return &db; };
        services.Dialog = &dialog;
        // The aliases and kinds are listed in the same rule order as setup.RuleKinds; an empty
        // alias means the rule has none.
        services.RuleAliases = [] { return QStringList{QString(), S("Symbol"), QString()}; };
        services.RuleKinds = [] { return QVector<int>{otInteger, otString, otReal}; };
        // The width lives in stringWidth, so a test can set it before the views read it and check
        // what the views stored.
        services.StringColumnWidth = [this] { return stringWidth; };
        services.SetStringColumnWidth = [this](const QString& text) { stringWidth = text; };
        services.Running = [this] { return running; };
        services.ActivateCase = [this](const QString& id) { activated << id; };
        services.SqlDirectory = [this] { return dir.filePath(S("sql")); };
        services.StrategyDirectory = [this] { return dir.filePath(S("strategy")); };
        // The Export folder is made on each call, so it exists whenever the views ask for it.
        services.ExportDirectory = [this] {
            QDir(dir.path()).mkpath(S("Export"));
            return dir.filePath(S("Export"));
        };
        // Each file dialog is recorded as "title in folder-name" and answered with the next queued
        // file; with an empty queue the answer is an empty string.
        services.FileDialogs.Open = [this](QWidget*, const QString& title, const QString& folder, const QString&) {
            fileDialogs << title + S(" in ") + QDir(folder).dirName();
            return chosenFiles.isEmpty() ? QString() : chosenFiles.dequeue();
        };
        // Save shares the recorder and the queue with Open, so a test queues answers in the order
        // the dialogs come, whatever their kind.
        services.FileDialogs.Save = services.FileDialogs.Open;
        views = std::make_unique<TasResultViews>(services);
        // The views are built only after the services are complete; from here on the database
        // tells them about its changes.
        db.AddObserver(views.get());
    }

    void TearDown() override
    {
        // The host window is destroyed first, then the database drops its pointer to the views
        // before they are freed, so no notice can reach a deleted observer.
        host.reset();
        db.RemoveObserver(views.get());
        views.reset();
    }

    // Case i: Length 10 + i % 5, Symbol from a few, factor i / 4; its
    // statistics with signs that change.
    void Store(int first, int count)
    {
        static const char* const symbols[] = {"EUR/USD", "GBP/USD", "USD/JPY"};
        for (int i = first; i < first + count; ++i) {
            QVector<TasStatRecord> stats;
            const QStringList names = Statistics();
            for (int s = 0; s < names.size(); ++s)
                stats.append({names[s], ((i * 37 + s * 11) % 41 - 20) * 123.4567, double(i % 7) - 3, 2.5 * s, 4});
            // Example: i = 6 stores Length "11", Symbol "EUR/USD" and factor "1.5". The value for
            // s = 0 is ((222 % 41) - 20) * 123.4567 = -3 * 123.4567; the first term always lies
            // between -20 and 20 times 123.4567. An ASSERT here only returns from Store, not from
            // the test.
            ASSERT_EQ(db.StoreResult({QString::number(10 + i % 5), S(symbols[i % 3]), QString::number(i / 4.0)},
                                       stats), TasStoreOutcome::Stored);
        }
        // Results written by StoreResult are only committed here, once for the whole batch.
        ASSERT_TRUE(db.CommitPending());
    }

    // A window holding a frame at a size a user would see.
    void Show(QWidget* frame, int width = 900, int height = 520) { host = pmtest::showInHost(frame, width, height); }

    static void Screenshot(QWidget* widget, const char* name) { pmtest::saveScreenshot(widget, QLatin1String(name)); }

    // A missing child is reported with its name through EXPECT, and the test goes on with a null
    // pointer.
    template <typename T> T* Find(QWidget* in, const char* name)
    {
        T* child = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QTemporaryDir dir;
    TasResultsDatabase db;
    TasScriptedMessageDialog dialog;
    std::unique_ptr<TasResultViews> views;
    std::unique_ptr<QWidget> host;
    // The string column width starts at "100" until the views set another.
    QString stringWidth = S("100");
    bool running = false;
    QStringList activated;
    QStringList fileDialogs;
    QQueue<QString> chosenFiles;
};
