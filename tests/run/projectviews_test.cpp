#include "project/keyvaluelist.h"
#include "results/projectviewsettings.h"
#include "results/resultviewobserver.h"
#include "run/optimizerproject.h"
#include "ui/scriptedmessagedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A view that keeps one setting under its prefix and records what the
// project asks of it.
class RecordingViewSettings final : public TasProjectViewSettings, public TasResultViewObserver {
public:
    QStringList ViewKeyPrefixes() const override { return {QStringLiteral("DefEasyQuery_")}; }
    void ResetViewSettings() override
    {
        calls << QStringLiteral("Reset");
        value = QStringLiteral("default");
    }
    void ReadViewSettings(const TasKeyValueReader& keys) override
    {
        calls << QStringLiteral("Read");
        value = keys.Get(QStringLiteral("DefEasyQuery_Value"));
    }
    void WriteViewSettings(TasKeyValueList& keys) const override
    {
        keys.SetValue(QStringLiteral("DefEasyQuery_Value"), value);
    }
    void SuspendLayoutCapture() override {}
    void ResumeLayoutCapture(bool) override {}
    void CloseResultQuery() override { calls << QStringLiteral("Close"); }
    void ReopenResultQuery() override { calls << QStringLiteral("Reopen"); }
    void ApplyColumnLayout() override {}

    QString value;
    QStringList calls;
};

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Views own their keys in the project file: they replace the keys read
// under their prefixes, in the block's order, and are told of every
// results database the project opens.
TEST(ProjectViews, ViewsWriteTheirKeysAndFollowEveryProject)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("temp"));
    TasScriptedMessageDialog dialog;
    TasOptimizerProject::Services services;
    services.TempDirectory = [&dir] { return dir.filePath(QStringLiteral("temp")); };
    services.Dialog = &dialog;
    services.Format = TasValueFormat(QLocale::c());
    TasOptimizerProject project(services);
    RecordingViewSettings view;
    project.AddViewSettings(&view);
    project.AddResultView(&view);

    const QString path = dir.filePath(QStringLiteral("P.opj"));
    {
        // The keys of the views, then a run state and a setup as every
        // project file holds them.
        TasKeyValueList whole;
        whole.SetText(QStringLiteral("VERSION=2\r\nDefAdvQuery_Kept=1\r\nDefEasyQuery_Value=saved\r\n"
                                     "DefEasyQuery_Stale=x\r\nQueriesCount=0\r\n"));
        TOptimizationGlobalStateObject().WriteKeys(whole, QString());
        TOptimizationSetupObject().WriteKeys(whole, QString());
        TOptimizationStateObject().WriteKeys(whole, QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.Text().toUtf8());
    }
    ASSERT_EQ(project.OpenProject(path), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(view.value, QStringLiteral("saved"));
    EXPECT_EQ(view.calls, QStringList({"Reset", "Read"}));

    view.value = QStringLiteral("changed");
    ASSERT_TRUE(project.SaveProject(false));
    const QByteArray saved = Read(path);
    EXPECT_TRUE(saved.contains("DefAdvQuery_Kept=1\r\nDefEasyQuery_Value=changed\r\nQueriesCount=0\r\n"))
        << saved.toStdString();
    EXPECT_FALSE(saved.contains("Stale"));

    // The next project's database tells the same view.
    view.calls.clear();
    ASSERT_EQ(project.OpenProject(dir.filePath(QStringLiteral("Q.opj"))), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(view.value, QStringLiteral("default"));
    project.Setup().AddItem(TOptimizationSetupItem());
    project.SyncResultsSetup();
    ASSERT_EQ(project.Results().StoreResult({QStringLiteral("1")}, {{QStringLiteral("A"), 1, 2, 3, 4}}),
              TasStoreOutcome::Stored);
    EXPECT_TRUE(view.calls.contains(QStringLiteral("Reopen"))) << view.calls.join(QLatin1Char(' ')).toStdString();
    project.RemoveResultView(&view);
    project.RemoveViewSettings(&view);
}
