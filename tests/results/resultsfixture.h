#pragma once

#include "engine/valueforms.h"
#include "results/databasefile.h"
#include "results/resultsdatabase.h"
#include "results/resultviewobserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

inline QString S(const char* text)
{
    return QString::fromUtf8(text);
}

inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Records every notification as one text, in order.
class RecordingView final : public TasResultViewObserver {
public:
    void SuspendLayoutCapture() override { calls << S("Suspend"); }
    void ResumeLayoutCapture(bool created) override { calls << (created ? S("Resume(created)") : S("Resume")); }
    void CloseResultQuery() override { calls << S("Close"); }
    void ReopenResultQuery() override { calls << S("Reopen"); }
    void ApplyColumnLayout() override { calls << S("Apply"); }
    QStringList calls;
};

// A results database in a temporary project: <dir>/P.adb and the working
// copy <dir>/temp/P.adb. Questions are answered with `answer` and recorded.
class ResultsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        working = dir.filePath(S("temp/P.adb"));
        project = dir.filePath(S("P.adb"));
        Configure(db);
        UseSetup({otInteger, otReal});
    }

    void Configure(TasResultsDatabase& database)
    {
        database.SetWorkingPath(working);
        database.SetProjectPath(project);
        database.SetValueFormat(TasValueFormat(QLocale::c()));
        TasResultsCallbacks callbacks;
        callbacks.Confirm = [this](const QString& question) {
            questions << question;
            return answer;
        };
        callbacks.ShowMessage = [this](const QString& message) { messages << message; };
        callbacks.Log = [this](const QString& line) { logs << line; };
        callbacks.StatisticsChanged = [this] { ++statisticsChanged; };
        database.SetCallbacks(callbacks);
    }

    void UseSetup(const QVector<int>& kinds, bool walkForward = false, bool keep = false)
    {
        TasResultsSetup setup;
        setup.Loaded = true;
        setup.RuleKinds = kinds;
        setup.WalkForward = walkForward;
        setup.KeepCurrentStats = keep;
        db.SetSetup(setup);
    }

    // Statistic i gets combined base + i, long base + i + 0.25, short
    // base + i + 0.5.
    static QVector<TasStatRecord> Stats(const QStringList& names, double base = 10.0)
    {
        QVector<TasStatRecord> records;
        for (int i = 0; i < names.size(); ++i)
            records.append({names[i], base + i, base + i + 0.25, base + i + 0.5, 4});
        return records;
    }

    // All rows of a query as display texts; fails the test when the query
    // is refused.
    QVector<QStringList> Rows(const QString& sql)
    {
        QStringList columns;
        QVector<QStringList> rows;
        QString error;
        EXPECT_TRUE(db.Query(sql, columns, rows, &error)) << error.toStdString();
        return rows;
    }

    qint64 RowCount()
    {
        const QVector<QStringList> rows = Rows(S("Select count(*) From OpResult"));
        return rows.isEmpty() ? -1 : rows[0][0].toLongLong();
    }

    // The first column of every row of a query on a database file, read
    // without going through the class under test; empty when it fails.
    static QStringList FileColumn(const QString& path, const char* sql)
    {
        sqlite3* raw = nullptr;
        QStringList values;
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                    values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
        }
        sqlite3_close(raw);
        return values;
    }

    // Row count of a database file; -1 when the file has no readable table.
    static qint64 FileRowCount(const QString& path)
    {
        const QStringList count = FileColumn(path, "SELECT count(*) FROM OpResult");
        return count.isEmpty() ? -1 : count[0].toLongLong();
    }

    // Writes a results database with `rows` cases of one Integer rule
    // (firstCase, firstCase + 1, ...) at path and leaves it closed.
    void MakeDatabase(const QString& path, int rows, int firstCase = 1)
    {
        TasResultsDatabase maker;
        Configure(maker);
        maker.SetWorkingPath(path);
        TasResultsSetup setup;
        setup.Loaded = true;
        setup.RuleKinds = {otInteger};
        maker.SetSetup(setup);
        for (int i = 0; i < rows; ++i)
            ASSERT_EQ(maker.StoreResult({QString::number(firstCase + i)}, Stats(L({"A"}))), TasStoreOutcome::Stored);
        maker.CloseResults();
    }

    static void SetModified(const QString& path, const QDateTime& time)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
    QString working;
    QString project;
    TasResultsDatabase db;
    QStringList questions;
    QStringList messages;
    QStringList logs;
    int statisticsChanged = 0;
    bool answer = true;
};
