/*
 * Tests TasApplicationSettings against a real settings file and tests the CpuLevel mapping from
 * slider position to tick period and label. The fixture keeps config/Paramora.ini inside a fresh
 * temporary directory for each test. Rows of one test share that file, and each row overwrites it.
 * Load is checked for defaults on missing, malformed or out-of-range keys. Save is checked for key
 * order, CRLF line ends, the choice of LastProject, and for leaving the config directory
 * uncreated.
 */
#include "app/applicationsettings.h"
#include "app/cpulevel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Passed to Load as the size to use when a width or height is missing or not a number.
constexpr int MinWidth = 730;
constexpr int MinHeight = 578;

class ApplicationSettingsTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("config/Paramora.ini")); }

    // A failed ASSERT_TRUE here leaves only this helper, because Google Test fatal assertions
    // return from the function they are in.
    void writeSettings(const QByteArray& text)
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // An unreadable or missing file reads as empty.
    QByteArray readSettings() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ApplicationSettingsTest, ReadsKeysWithTheirDefaults)
{
    // Absent keys give 100 for left and top, the minimum size, and level 10. The rows show that
    // key names match in any case (windowleft=5 is read), that a non-integer level falls back to
    // 10, and that out-of-range levels are clamped: 35 to 20, -3 to 0.
    const struct {
        const char* name;
        QByteArray text;
        int left, top, width, height, cpu;
        const char* lastProject;
    } cases[] = {
        {"all keys", "WindowLeft=-8\r\nWindowTop=20\r\nWindowWidth=1024\r\nWindowHeight=800\r\nCPULevel=20\r\n"
                     "LastProject=/p/a.opj\r\n",
         -8, 20, 1024, 800, 20, "/p/a.opj"},
        {"empty file", "", 100, 100, MinWidth, MinHeight, 10, ""},
        {"non-numeric width", "WindowWidth=wide\r\nWindowHeight=700\r\n", 100, 100, MinWidth, 700, 10, ""},
        {"malformed level", "CPULevel=7.5\r\nwindowleft=5\r\n", 5, 100, MinWidth, MinHeight, 10, ""},
        {"level out of range", "CPULevel=35\r\n", 100, 100, MinWidth, MinHeight, 20, ""},
        {"negative level", "CPULevel=-3\r\n", 100, 100, MinWidth, MinHeight, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.text);
        TasApplicationSettings settings;
        settings.Load(path(), MinWidth, MinHeight);
        // An existing file, even an empty one, is enough for HasPlacement.
        EXPECT_TRUE(settings.HasPlacement());
        EXPECT_EQ(settings.WindowLeft(), c.left);
        EXPECT_EQ(settings.WindowTop(), c.top);
        EXPECT_EQ(settings.WindowWidth(), c.width);
        EXPECT_EQ(settings.WindowHeight(), c.height);
        EXPECT_EQ(settings.CpuLevel(), c.cpu);
        EXPECT_EQ(settings.LastProject(), QString::fromUtf8(c.lastProject));
    }
}

// Load replaces the values set earlier: level 3 and /old.opj go back to 10 and empty when no file
// exists.
TEST_F(ApplicationSettingsTest, MissingFileKeepsDesignedPlacement)
{
    TasApplicationSettings settings;
    settings.SetCpuLevel(3);
    settings.SetLastProject(QStringLiteral("/old.opj"));
    settings.Load(path(), MinWidth, MinHeight);
    EXPECT_FALSE(settings.HasPlacement());
    EXPECT_EQ(settings.CpuLevel(), 10);
    EXPECT_EQ(settings.LastProject(), QString());
}

TEST_F(ApplicationSettingsTest, SaveWritesKeysInOrderWithLastProjectRules)
{
    // Creates the config directory, since Save needs it to exist already.
    writeSettings("");
    const struct {
        const char* name;
        const char* remembered;
        const char* open;
        QByteArray lastLine;
    } cases[] = {
        {"open project wins", "/p/old.opj", "/p/open.opj", "LastProject=/p/open.opj\r\n"},
        {"no project open keeps the remembered one", "/p/old.opj", "", "LastProject=/p/old.opj\r\n"},
        {"both empty: no line", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TasApplicationSettings settings;
        settings.SetPlacement(10, 20, 800, 600);
        settings.SetCpuLevel(15);
        settings.SetLastProject(QString::fromUtf8(c.remembered));
        EXPECT_TRUE(settings.Save(path(), QString::fromUtf8(c.open)));
        // Keys come in a fixed order with CRLF endings. The open project beats the remembered one,
        // and the LastProject line is left out when both are empty.
        EXPECT_EQ(readSettings(), "WindowLeft=10\r\nWindowTop=20\r\nWindowWidth=800\r\nWindowHeight=600\r\n"
                                  "CPULevel=15\r\n" + c.lastLine);
    }
}

TEST_F(ApplicationSettingsTest, SaveDoesNotCreateTheConfigurationDirectory)
{
    // First run on a fresh data directory: nothing is saved; once the
    // directory exists, the settings come back.
    TasApplicationSettings settings;
    settings.Load(path(), MinWidth, MinHeight);
    settings.SetPlacement(1, 2, 3, 4);
    // Save fails rather than creating the directory, and the check below confirms that nothing was
    // created.
    EXPECT_FALSE(settings.Save(path(), QStringLiteral("/p/a.opj")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("config"))));

    QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
    EXPECT_TRUE(settings.Save(path(), QStringLiteral("/p/a.opj")));
    TasApplicationSettings back;
    back.Load(path(), MinWidth, MinHeight);
    // A stored width of 3 comes back as 3 although it is below MinWidth, so Load applies the
    // minimum only when a value is missing or malformed.
    EXPECT_EQ(back.WindowWidth(), 3);
    EXPECT_EQ(back.LastProject(), QStringLiteral("/p/a.opj"));
}

TEST(CpuLevel, TickPeriodAndLabel)
{
    // The rows fit period = 1050 − 50 × position, for example 10 → 550 ms. Each label is position
    // × 4.75 truncated, for example 1 → 4 %. Positions outside 0…20 behave like the nearest end:
    // -5 like 0, 99 like 20.
    const struct {
        int position;
        int periodMs;
        const char* label;
    } cases[] = {
        {0, 1050, "0%"}, {1, 1000, "4%"}, {10, 550, "47%"}, {19, 100, "90%"}, {20, 50, "95%"},
        {-5, 1050, "0%"}, {99, 50, "95%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CpuLevel::RunTickPeriodMs(c.position), c.periodMs) << c.position;
        EXPECT_EQ(CpuLevel::LabelText(c.position), QString::fromUtf8(c.label)) << c.position;
    }
    EXPECT_EQ(CpuLevel::Default, 10);
}
