/*
 * Checks how command-line arguments become startup settings. A table of argument lists is run
 * through TasStartupArguments::Parse, and each result's project path, translated data-directory
 * arguments and error flag are compared; the help, debug-tools and --node forms follow. A second
 * test goes through ParamoraApplication::StartupProblem and expects a missing data directory to be
 * reported by name and not created, while an existing directory yields no problem.
 */
#include "gui/app/paramoraapplication.h"
#include "gui/app/startuparguments.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StartupArguments, ProjectAndDataDirectory)
{
    // Each case gives the argument list (the program name first), the expected project path, the
    // expected DirectoryArguments list and whether Parse should report an error.
    struct Case {
        const char* name;
        QStringList arguments;
        QString project;
        QStringList directoryArguments;
        bool error;
    };
    // Every data-directory spelling (--data-dir with a separate value or with =, /DL, -dl, /Dl) is
    // expected to come out as a "-DL" pair after the program name, in the given order, so "both:
    // in order" yields -DL /a -DL /b. A trailing /DL with nothing after it is dropped without
    // error. A bare --data-dir, an unknown option or a second project is an error, and in the last
    // case the first project is still kept.
    const Case cases[] = {
        {"nothing", {"paramora"}, "", {"paramora"}, false},
        {"project only", {"paramora", "/home/u/Alpha.opj"}, "/home/u/Alpha.opj", {"paramora"}, false},
        {"long option", {"paramora", "P.opj", "--data-dir", "/d"}, "P.opj", {"paramora", "-DL", "/d"}, false},
        {"long option with =", {"paramora", "--data-dir=/d", "P.opj"}, "P.opj", {"paramora", "-DL", "/d"}, false},
        {"DL switch", {"paramora", "/DL", "/d", "P.opj"}, "P.opj", {"paramora", "-DL", "/d"}, false},
        {"dl in lower case", {"paramora", "-dl", "/d"}, "", {"paramora", "-DL", "/d"}, false},
        {"both: in order", {"paramora", "--data-dir", "/a", "/Dl", "/b"}, "", {"paramora", "-DL", "/a", "-DL", "/b"},
         false},
        {"DL last is ignored", {"paramora", "P.opj", "/DL"}, "P.opj", {"paramora"}, false},
        {"--data-dir without a directory", {"paramora", "--data-dir"}, "", {"paramora"}, true},
        {"unknown option", {"paramora", "--fast"}, "", {"paramora"}, true},
        {"two projects", {"paramora", "A.opj", "B.opj"}, "A.opj", {"paramora"}, true},
    };
    for (const Case& c : cases) {
        // All cases share one set of EXPECT lines, so the trace tags any failure with the case
        // name.
        SCOPED_TRACE(c.name);
        const TasStartupArguments parsed = TasStartupArguments::Parse(c.arguments);
        EXPECT_EQ(parsed.Project, c.project);
        EXPECT_EQ(parsed.DirectoryArguments, c.directoryArguments);
        // Compares "Error is non-empty" with the expected flag and prints the error text on a
        // mismatch.
        EXPECT_EQ(!parsed.Error.isEmpty(), c.error) << parsed.Error.toStdString();
    }
    EXPECT_TRUE(TasStartupArguments::Parse({"paramora", "--help"}).Help);
    EXPECT_TRUE(TasStartupArguments::Parse({"paramora", "P.opj", "--debug-tools"}).DebugTools);
    EXPECT_FALSE(TasStartupArguments::Parse({"paramora", "P.opj"}).DebugTools);

    // Spaces around "=" are expected to be trimmed: "B = host:1" gives name B, host "host" and
    // port 1.
    const TasStartupArguments nodes =
        TasStartupArguments::Parse({"paramora", "--node", "REMOTE=127.0.0.1:9124", "--node", "B = host:1"});
    EXPECT_EQ(nodes.Nodes, QList<TasStartupArguments::Node>({{"REMOTE", "127.0.0.1", 9124}, {"B", "host", 1}}));
    // Each entry is expected to fail: no "=", an empty name, an empty host, port 0, port 70000
    // beyond the 16-bit range, and a port that is not a number.
    for (const char* bad : {"REMOTE", "=1.2.3.4:5", "R=:5", "R=host:0", "R=host:70000", "R=host:x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TasStartupArguments::Parse({"paramora", "--node", bad}).Error.isEmpty());
    }
}

TEST(StartupArguments, AMissingDataDirectoryIsRefusedAndNotCreated)
{
    // QTemporaryDir gives a directory that exists for the test, so a child path under it is sure
    // not to exist.
    QTemporaryDir root;
    const QString missing = root.filePath("no-such-dir");
    const QString problem = ParamoraApplication::StartupProblem({"paramora", "--data-dir", missing});
    EXPECT_TRUE(problem.contains("does not exist")) << problem.toStdString();
    EXPECT_TRUE(problem.contains(missing));
    // StartupProblem must report the missing directory without creating it as a side effect.
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_TRUE(ParamoraApplication::StartupProblem({"paramora", "--data-dir", root.path()}).isEmpty());
    EXPECT_FALSE(ParamoraApplication::StartupProblem({"paramora", "--bogus"}).isEmpty());
}

} // namespace
