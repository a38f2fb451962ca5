/*
 * Tests the help index built from a help folder. A map file pairs topic numbers with pages, and
 * each page's title is read from its HTML. The tests check the shipped help against the topics
 * that main window tabs and other windows ask for. They also pin the parsing rules on small
 * inputs: title spacing and letter case, missing titles, comment and malformed map lines, and a
 * folder that does not exist.
 */
#include "tools/helpindex.h"
#include "tools/helptopics.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString helpFolder()
{
    // Read from the source tree, so these tests check the help as it is kept with the sources.
    return QDir(pmtest::sourceDir()).filePath(QStringLiteral("help"));
}

TEST(HelpIndex, EveryTopicHasATitledPageAndEveryLinkLeadsSomewhere)
{
    TasHelpIndex index;
    ASSERT_TRUE(index.Build(helpFolder()));
    ASSERT_FALSE(index.Topics().isEmpty());
    for (int topic : index.Topics()) {
        SCOPED_TRACE(topic);
        const QString page = index.PagePath(topic);
        ASSERT_TRUE(QFileInfo::exists(page)) << page.toStdString();
        EXPECT_NE(index.TopicOf(topic).Title, TasHelpIndex::NoTitle());
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Captures each href or src value up to a quote or '#', so anchors are cut off and only
        // the file part is checked; static, so the pattern is compiled once.
        static const QRegularExpression links(QStringLiteral("(?:href|src)=\"([^\"#]+)\""));
        for (auto match = links.globalMatch(html); match.hasNext();) {
            const QString target = match.next().captured(1);
            // Links are resolved against the help folder itself, not against the folder of the
            // page.
            EXPECT_TRUE(QFileInfo::exists(QDir(helpFolder()).filePath(target))) << target.toStdString();
        }
    }
}

TEST(HelpIndex, EveryTabAndWindowTopicIsInTheHelp)
{
    TasHelpIndex index;
    ASSERT_TRUE(index.Build(helpFolder()));
    for (const char* tab : {"TabSheet_Setting", "TabSheet_Rules", "TabSheet_DistributedProgress", "TabSheet_Log",
                            "TabSheet_ColumnSettings", "TabSheet_ResultDistribution", "TabSheet_AllResults",
                            "TabSheet_EasyRanking", "TabSheet_AdvanceQuery", "TabSheet_2DPlot", "TabSheet_3DPlot"})
        for (int topic : HelpTopics::ForMainWindowTab(QLatin1String(tab)))
            EXPECT_TRUE(index.Contains(topic)) << tab << " " << topic;
    EXPECT_EQ(HelpTopics::ForMainWindowTab(QStringLiteral("TabSheet_AdvanceQuery")),
              QVector<int>({70000, 70001, 70003, 71010}));
    // An unknown tab still gets a non-empty list: the same first two topics the AdvanceQuery tab
    // opens with.
    EXPECT_EQ(HelpTopics::ForMainWindowTab(QStringLiteral("Elsewhere")), QVector<int>({70000, 70001}));
    EXPECT_EQ(HelpTopics::ForWindow(QStringLiteral("PageSetupForm")), 71014);
    EXPECT_EQ(HelpTopics::ForWindow(QStringLiteral("PrintForm")), 71014);
    EXPECT_EQ(HelpTopics::ForWindow(QStringLiteral("ScreenshotToolForm")), 50153);
    EXPECT_EQ(HelpTopics::ForWindow(QStringLiteral("ScreenshotConfirmationForm")), 50153);
    // An unknown window name falls back to 70000.
    EXPECT_EQ(HelpTopics::ForWindow(QStringLiteral("SomeNewForm")), 70000);
}

TEST(HelpIndex, TitlesAndMapLinesAsWritten)
{
    struct Case {
        const char* name;
        const char* html;
        const char* title;
    };
    // Title matching ignores letter case, whitespace runs including newlines collapse to single
    // spaces, and an unclosed title counts as none.
    const Case cases[] = {
        {"plain", "<html><head><title>Rules</title></head>", "Rules"},
        {"any letter case", "<TITLE>The  Stats\ntab</Title>", "The Stats tab"},
        {"no title", "<html><body>x</body></html>", "No Topic"},
        {"not closed", "<title>Half", "No Topic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TasHelpIndex::TitleOf(QString::fromUtf8(c.html)), QString::fromUtf8(c.title));
    }

    QTemporaryDir dir;
    // Traced: the '#' line is skipped, the CRLF ending is accepted, the line without '=' is
    // ignored, spaces around '=' are trimmed, and the empty page drops 70002, leaving 70000 and
    // 70001.
    ASSERT_TRUE(pmtest::WriteFile(dir.filePath(QStringLiteral("topics.map")),
                                  "# comment\n70000=a.html\r\nnonsense\n70001 = b.html\n70002=\n"));
    ASSERT_TRUE(pmtest::WriteFile(dir.filePath(QStringLiteral("a.html")), "<title>A</title>"));
    // Only a.html is written; b.html stays missing on purpose.
    TasHelpIndex index;
    ASSERT_TRUE(index.Build(dir.path()));
    EXPECT_EQ(index.Topics(), QList<int>({70000, 70001}));
    EXPECT_EQ(index.TopicOf(70000).Title, QStringLiteral("A"));
    EXPECT_EQ(index.TopicOf(70001).Title, TasHelpIndex::NoTitle()) << "a page that is missing has no title";
    // Build fails for a folder that does not exist.
    EXPECT_FALSE(TasHelpIndex().Build(dir.filePath(QStringLiteral("nowhere"))));
}

} // namespace
