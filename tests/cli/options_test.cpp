/*
 * Tests the command-line readers of the init and run commands. Each case turns a word list into
 * arguments and lets a QCommandLineParser parse them with the options the reader registered. It
 * then asks the reader to fill a setup or settings object and checks either the filled fields or
 * the exact error text. Qt's own parse errors and the reader's errors land in the same string, so
 * one refusal table covers both.
 */
#include "cli/initoptions.h"
#include "cli/runoptions.h"

#include <gtest/gtest.h>

namespace {

QStringList argumentsOf(std::initializer_list<const char*> words)
{
    // QCommandLineParser treats the first argument as the program name and skips it, so every word
    // list gets this entry in front.
    QStringList list = {QStringLiteral("paramora-cli")};
    for (const char* word : words)
        list.append(QString::fromUtf8(word));
    return list;
}

bool readInit(std::initializer_list<const char*> words, TOptimizationSetupObject& setup, QString& error)
{
    const TasInitOptions options;
    QCommandLineParser parser;
    // The options must be added before parse; otherwise every option would be refused as unknown
    // and the reader would never run.
    options.AddTo(parser);
    if (!parser.parse(argumentsOf(words))) {
        error = parser.errorText();
        return false;
    }
    return options.Read(parser, setup, &error);
}

bool readRun(std::initializer_list<const char*> words, TasRunSettings& settings, QString& error)
{
    const TasRunOptions options;
    QCommandLineParser parser;
    options.AddTo(parser);
    if (!parser.parse(argumentsOf(words))) {
        error = parser.errorText();
        return false;
    }
    // The last argument is a callable that answers false for any text it is given; the refusal
    // table below is read with this setup.
    return options.Read(parser, settings, &error, [](const QString&) { return false; });
}

} // namespace

TEST(InitOptions, BuildTheSetup)
{
    TOptimizationSetupObject setup;
    QString error;
    // Two --rule options give two items in order, so Item(1) is days=300, whose fixed value is
    // kept as the text "300".
    ASSERT_TRUE(readInit({"--chart", "SPX", "--system", "[1] MA", "--strategy", "smart", "--smart-depth", "3",
                          "--walk-forward", "last:30", "--date-range", "2020-01-01..2020-12-31", "--keep-results",
                          "--rule", "param:1:0=5..20/5", "--rule", "days=300"},
                         setup, error))
        << error.toStdString();
    EXPECT_EQ(setup.Chart, QStringLiteral("SPX"));
    EXPECT_EQ(setup.Strategy, stSmartSearch);
    EXPECT_EQ(setup.SmartDepth, 3);
    // "last:30" gives walk-forward mode 1 with 30 in WFWFLastN, a date range sets TimeRangeMode to
    // 1, and --keep-results clears ClearToStart.
    EXPECT_EQ(setup.WalkForward, 1);
    EXPECT_EQ(setup.WFWFLastN, 30);
    EXPECT_EQ(setup.TimeRangeMode, 1);
    EXPECT_FALSE(setup.ClearToStart);
    ASSERT_EQ(setup.ItemCount(), 2);
    EXPECT_EQ(setup.Item(1)->Fixed, QStringLiteral("300"));
}

TEST(InitOptions, RefuseWhatDoesNotRead)
{
    struct Row {
        const char* name;
        std::initializer_list<const char*> words;
        const char* message;
    };
    // Each row is a whole argument list that must be refused; messages are compared as exact text,
    // so rewording an error in a reader breaks its row.
    const Row rows[] = {
        {"no chart", {"--system", "S"}, "init needs --chart and --system"},
        {"unknown strategy", {"--chart", "C", "--system", "S", "--strategy", "genetic"}, "unknown strategy \"genetic\""},
        {"samples below one", {"--chart", "C", "--system", "S", "--mc-size", "0"},
         "--mc-size needs a whole number of at least 1"},
        {"depth too large", {"--chart", "C", "--system", "S", "--smart-depth", "99999999999"}, "--smart-depth is too large"},
        {"walk-forward mode", {"--chart", "C", "--system", "S", "--walk-forward", "first:3"},
         "--walk-forward is none, last:N or from:yyyy-mm-dd"},
        {"reversed date range", {"--chart", "C", "--system", "S", "--date-range", "2021-01-01..2020-01-01"},
         "--date-range needs FROM..TO as yyyy-mm-dd..yyyy-mm-dd"},
        {"strategy file with a folder", {"--chart", "C", "--system", "S", "--smart-strategy", "../x.sql"},
         "--smart-strategy names a file of the \"Optimizer Strategy\" folder"},
        {"rule failing the range check", {"--chart", "C", "--system", "S", "--rule", "param:1:0=60..5/5"},
         "rule \"param:1:0=60..5/5\": param:1:0 Minimum Value greater than Maximum Value"},
    };
    for (const Row& row : rows) {
        // SCOPED_TRACE tags any failure inside this pass with the row name, so a table failure
        // points at its row.
        SCOPED_TRACE(row.name);
        TOptimizationSetupObject setup;
        QString error;
        EXPECT_FALSE(readInit(row.words, setup, error));
        EXPECT_EQ(error.toStdString(), row.message);
    }
}

TEST(RunOptions, ReadNumbersAndNodes)
{
    TasRunSettings settings;
    QString error;
    ASSERT_TRUE(readRun({"--node", "A=127.0.0.1:9200", "--node", "B=10.1.2.3:9300", "--cpu-level", "20",
                         "--failure-window", "1500", "--reply-timeout", "300", "--replay-wait", "2000",
                         "--local-name", " E2E "},
                        settings, error))
        << error.toStdString();
    ASSERT_EQ(settings.Nodes.size(), 2);
    EXPECT_EQ(settings.Nodes[1].Address, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(settings.CpuLevel, 20);
    EXPECT_EQ(settings.FailureWindowMs, 1500);
    EXPECT_EQ(settings.ReplyTimeoutMs, 300);
    EXPECT_EQ(settings.ReplayWaitMs, 2000);
    EXPECT_EQ(settings.LocalName, QStringLiteral("E2E"));
    EXPECT_TRUE(settings.SelectsNodes());
}

TEST(RunOptions, RefuseWhatDoesNotRead)
{
    struct Row {
        const char* name;
        std::initializer_list<const char*> words;
        const char* message;
    };
    // The bounds in each message are the accepted range, and every row sits one step outside it,
    // e.g. 21 for --cpu-level (0..20) or 0 for --reply-timeout (1..3600000).
    const Row rows[] = {
        {"cpu level too high", {"--cpu-level", "21"}, "--cpu-level needs a whole number from 0 to 20"},
        {"port not a number", {"--tcp-port", "http"}, "--tcp-port needs a whole number from 1 to 65535"},
        {"reply time-out of zero", {"--reply-timeout", "0"}, "--reply-timeout needs a whole number from 1 to 3600000"},
        {"progress every zero seconds", {"--progress-every", "0"}, "--progress-every needs a whole number from 1 to 3600"},
        {"invalid node address", {"--node", "B=999.1.1.1:80"},
         "--node \"B=999.1.1.1:80\": 999.1.1.1 is not a valid IPv4 address"},
        {"unresolved node", {"--node", "B=ghost:80"}, "--node \"B=ghost:80\": the host name ghost does not resolve"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TasRunSettings settings;
        QString error;
        EXPECT_FALSE(readRun(row.words, settings, error));
        EXPECT_EQ(error.toStdString(), row.message);
    }
}
