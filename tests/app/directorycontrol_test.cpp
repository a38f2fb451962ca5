/*
 * Tests TDirectoryControl, which settles where the program's data lives and builds named paths
 * below that place or below the program folder. Each test gets a temporary root holding a bin
 * folder as the base and a Documents folder. A holidays.edb file under bin/database2 marks a local
 * installation. The tests cover the data-location switch on the command line and the precedence of
 * override, marker and documents folder. They also cover path joining with Combine and which named
 * directories are created when asked for.
 */
#include "app/directorycontrol.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DirectoryControlTest : public ::testing::Test {
protected:
    QString base() const { return m_root.filePath(QStringLiteral("bin")); }
    QString documents() const { return m_root.filePath(QStringLiteral("Documents")); }
    // The default data directory: the fixed user subdirectory below the documents folder.
    QString userData() const { return documents() + QStringLiteral("/Calderwyn/Quorvanta4"); }

    void createMarker()
    {
        QDir().mkpath(base() + QStringLiteral("/database2"));
        // An empty file is enough, since only its existence is tested.
        QFile(base() + QStringLiteral("/database2/holidays.edb")).open(QIODevice::WriteOnly);
    }

    TDirectoryControl resolve(const QStringList& args, const QString& documentsFolder)
    {
        TDirectoryControl dirs(base(), documentsFolder);
        // The first element takes the place of the program name, as in a real argument list.
        dirs.ResolveStartup(QStringList{QStringLiteral("paramora")} + args);
        return dirs;
    }

    QTemporaryDir m_root;
};

} // namespace

TEST_F(DirectoryControlTest, DataLocationSwitch)
{
    const auto q = [](const char* s) { return QString::fromUtf8(s); };
    // The switch is DL in any letter case after exactly one / or -, and its value is the next
    // argument. A blank value or a missing value is ignored, and a value keeps its leading blanks.
    // An argument that is itself a switch starts a new switch ("/DL /DL D:\X" gives D:\X). The
    // last non-blank value wins ("A", then "B", then a blank gives B).
    const struct {
        const char* name;
        QStringList args;
        QString dataDirectory; // empty: the user subdirectory of the documents folder
    } cases[] = {
        {"no arguments", {}, {}},
        {"/DL", {q("/DL"), q("D:\\Data")}, q("D:\\Data")},
        {"-dl", {q("-dl"), q("D:\\Data")}, q("D:\\Data")},
        {"mixed case", {q("/Dl"), q("/srv/data")}, q("/srv/data")},
        {"other arguments ignored", {q("x"), q("-v"), q("/DL"), q("D:\\Data"), q("y")}, q("D:\\Data")},
        {"switch as last argument", {q("/DL")}, {}},
        {"blank directory", {q("/DL"), q("   ")}, {}},
        {"empty directory", {q("-DL"), q("")}, {}},
        {"leading blank kept", {q("/DL"), q(" D:\\X")}, q(" D:\\X")},
        {"directory examined as a switch", {q("/DL"), q("/DL"), q("D:\\X")}, q("D:\\X")},
        {"last non-blank wins", {q("/DL"), q("A"), q("-DL"), q("B"), q("/DL"), q(" ")}, q("B")},
        {"no prefix is no switch", {q("DL"), q("D:\\Data")}, {}},
        {"doubled prefix is no switch", {q("--DL"), q("D:\\Data")}, {}},
        {"switch with more letters", {q("/DLX"), q("D:\\Data")}, {}},
    };
    // Every row runs once without and once with the marker. The marker, once created, stays for
    // the second pass.
    for (const bool marker : {false, true}) {
        if (marker)
            createMarker();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (marker ? " with marker" : ""));
            const TDirectoryControl dirs = resolve(c.args, documents());
            const bool overridden = !c.dataDirectory.isEmpty();
            EXPECT_EQ(dirs.OverrideGiven(), overridden);
            EXPECT_EQ(dirs.LocalInstallation(), marker);
            EXPECT_EQ(dirs.DataLocationOverride(), c.dataDirectory);
            EXPECT_EQ(dirs.UserSubdirectory(), QStringLiteral("Calderwyn/Quorvanta4"));
            // The override beats the marker, and the marker beats the documents folder.
            const QString expected = overridden ? c.dataDirectory : marker ? base() : userData();
            EXPECT_EQ(dirs.DataDirectory(), expected);
        }
    }
}

TEST_F(DirectoryControlTest, MissingDocumentsFolderGivesSubdirectoryBelowRoot)
{
    // With no documents folder, the subdirectory hangs from the filesystem root.
    EXPECT_EQ(resolve({}, QString()).DataDirectory(), QStringLiteral("/Calderwyn/Quorvanta4"));
}

// A blank subdirectory is stored as given, but DataDirectory keeps using the last non-blank one,
// "Sub". Once a data location is set, later subdirectory changes no longer affect DataDirectory.
TEST_F(DirectoryControlTest, BlankUserSubdirectoryLeavesDataDirectory)
{
    TDirectoryControl dirs(base(), documents());
    dirs.SetUserSubdirectory(QStringLiteral("Sub"));
    dirs.SetUserSubdirectory(QStringLiteral("  "));
    EXPECT_EQ(dirs.UserSubdirectory(), QStringLiteral("  "));
    EXPECT_EQ(dirs.DataDirectory(), documents() + QStringLiteral("/Sub"));
    dirs.SetDataLocation(QStringLiteral("/data"));
    dirs.SetUserSubdirectory(QStringLiteral("Other"));
    EXPECT_EQ(dirs.DataDirectory(), QStringLiteral("/data")) << "the override stays";
}

TEST_F(DirectoryControlTest, CombineJoinsWithExactlyOneDelimiter)
{
    // Combine leaves exactly one slash between the root and each part, whether the root or the
    // part already has one. An empty root still gives a leading slash, and no parts leave the root
    // unchanged.
    const struct {
        QString root;
        std::initializer_list<QString> parts;
        QString path;
    } cases[] = {
        {QStringLiteral("/a"), {QStringLiteral("b"), QStringLiteral("c.ini")}, QStringLiteral("/a/b/c.ini")},
        {QStringLiteral("/a/"), {QStringLiteral("b")}, QStringLiteral("/a/b")},
        {QStringLiteral("/a/"), {QStringLiteral("/b")}, QStringLiteral("/a/b")},
        {QStringLiteral("/a"), {QStringLiteral("/b")}, QStringLiteral("/a/b")},
        {QStringLiteral("/"), {QStringLiteral("b")}, QStringLiteral("/b")},
        {QString(), {QStringLiteral("b")}, QStringLiteral("/b")},
        {QStringLiteral("/a"), {}, QStringLiteral("/a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDirectoryControl::Combine(c.root, c.parts), c.path) << c.root.toStdString();
}

TEST_F(DirectoryControlTest, NamedPathsAndWhichAreCreated)
{
    const QString data = m_root.filePath(QStringLiteral("data"));
    // The base is given with a trailing slash so the next check shows that it is stored without
    // one.
    TDirectoryControl dirs(base() + QLatin1Char('/'), documents());
    dirs.ResolveStartup({QStringLiteral("paramora"), QStringLiteral("/DL"), data});
    EXPECT_EQ(dirs.BaseDirectory(), base()) << "no trailing delimiter";

    // The getters run while this array is built, so any directory they create already exists when
    // the loop checks. Only the project, export, strategy, SQL and temp directories are created.
    // Config, symbol-list, media, help and marker paths are only named.
    const struct {
        QString path;
        QString expected;
        bool created;
    } cases[] = {
        {dirs.ConfigDirectory(), data + QStringLiteral("/config"), false},
        {dirs.SettingsFile(), data + QStringLiteral("/config/Paramora.ini"), false},
        {dirs.NetworkSettingsFile(), data + QStringLiteral("/config/NETWORK.INI"), false},
        {dirs.SymbolListDirectory(), data + QStringLiteral("/SymbolList"), false},
        {dirs.MediaDirectory(), base() + QStringLiteral("/MEDIA"), false},
        {dirs.HelpFile(), base() + QStringLiteral("/Help/help.chm"), false},
        {dirs.ParamoraHelpFile(), base() + QStringLiteral("/Help/Paramora.chm"), false},
        {dirs.MarkerFile(), base() + QStringLiteral("/database2/holidays.edb"), false},
        {dirs.ProjectDirectory(), data + QStringLiteral("/Optimizer Project"), true},
        {dirs.ExportDirectory(), data + QStringLiteral("/Export"), true},
        {dirs.StrategyDirectory(), data + QStringLiteral("/Optimizer Strategy"), true},
        {dirs.SqlDirectory(), data + QStringLiteral("/Optimizer SQL"), true},
        {dirs.TempDirectory(), data + QStringLiteral("/temp"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.created) << c.path.toStdString();
    }

    // Created again when removed in between; a failure is silent.
    QDir(dirs.TempDirectory()).removeRecursively();
    // Calling the getter again recreates the removed directory.
    EXPECT_TRUE(QFileInfo(dirs.TempDirectory()).isDir());
    // A plain file at the data location blocks directory creation. ExportDirectory still returns
    // the path, and nothing is created.
    QFile(data + QStringLiteral("/blocked")).open(QIODevice::WriteOnly);
    TDirectoryControl blocked(base(), documents());
    blocked.SetDataLocation(data + QStringLiteral("/blocked"));
    EXPECT_EQ(blocked.ExportDirectory(), data + QStringLiteral("/blocked/Export"));
    EXPECT_FALSE(QFileInfo(blocked.ExportDirectory()).exists());
}
