/*
 * Tests how the page setup tool saves settings to a key-value text file and reads them back.
 * Defaults survive a missing file, and saved values read back equal. The credit line is stored as
 * a fixed marker and turned back into the credit line on reading. Missing or unreadable keys fall
 * back to fixed values. Margins are written with an '@' prefix, though a plain number reads as
 * well.
 */
#include "tools/pagesetup.h"

#include "project/keyvaluelist.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parses text directly, with no file involved, so each case isolates the reading rules.
TPagesetupTool::Settings readText(const QString& text)
{
    TasKeyValueList list;
    list.SetText(text);
    return TPagesetupTool::Read(list);
}

TEST(PageSetup, SavedSettingsReadBackAndTheCreditLineTravelsAsTheMarker)
{
    QTemporaryDir dir;
    TPagesetupTool tool;
    tool.SetFileName(TPagesetupTool::DefaultFileName());
    EXPECT_FALSE(tool.LoadPageSetup(dir.path())) << "no file yet";
    EXPECT_EQ(tool.Values(), TPagesetupTool::Settings()) << "the defaults stay";
    ASSERT_TRUE(tool.SavePageSetup(dir.path()));
    const QString text = QString::fromUtf8([&] {
        QFile file(dir.filePath(QStringLiteral("pmpage.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    // Saving the defaults writes M1 as the marker and never the credit line's own text.
    EXPECT_TRUE(text.contains(QStringLiteral("M1=calderwynquorvantacalderwynquorvanta")));
    EXPECT_FALSE(text.contains(TPagesetupTool::CreditLine()));
    // Either line ending is accepted, since the test does not pin which one the writer uses.
    EXPECT_TRUE(text.contains(QStringLiteral("Margin_Top=@1\r\n")) || text.contains(QStringLiteral("Margin_Top=@1\n")))
        << text.toStdString();

    TPagesetupTool::Settings& s = tool.Values();
    s.MarginLeft = 0.75;
    s.Portrait = false;
    s.HeaderTitle = false;
    s.HeaderM2 = true;
    // The comma and quotes check that message text survives the round trip.
    s.Message1 = QStringLiteral("Desk 4, \"Alpha\" book");
    s.Message2 = QStringLiteral("Confidential");
    s.SmartMode = false;
    s.NormalMode = true;
    ASSERT_TRUE(tool.SavePageSetup(QStringLiteral("/elsewhere"))) << "the first directory stays";
    TPagesetupTool again;
    again.SetFileName(TPagesetupTool::DefaultFileName());
    ASSERT_TRUE(again.LoadPageSetup(dir.path()));
    EXPECT_EQ(again.Values(), s);
    // With HeaderTitle off and HeaderM2 on, the header band reads as Message2.
    EXPECT_EQ(again.Values().Header(), TPagesetupTool::Band::Message2);
}

TEST(PageSetup, MissingAndUnreadableKeysTakeTheirRules)
{
    struct Case {
        const char* name;
        const char* text;
        double top;
        bool portrait;
        TPagesetupTool::Band header;
        const char* message1;
    };
    // The header band follows the Header_ flags: Header_Title=1 gives TitleTime, Header_M1=1 gives
    // Message1, and with no flag set it is None.
    const Case cases[] = {
        {"no Portrait line reads as landscape", "Margin_Top=@2\n", 2.0, false, TPagesetupTool::Band::None, ""},
        {"no Margin_Top reads 1", "Portrait=1\nHeader_Title=1\n", 1.0, true, TPagesetupTool::Band::TitleTime, ""},
        {"a margin that is no number reads 1", "Margin_Top=wide\n", 1.0, false, TPagesetupTool::Band::None, ""},
        {"a plain number reads too", "Margin_Top=0.25\nHeader_M1=1\n", 0.25, false, TPagesetupTool::Band::Message1,
         ""},
        {"only 1 is true", "Portrait=true\nHeader_None=yes\n", 1.0, false, TPagesetupTool::Band::None, ""},
        {"the marker becomes the credit line", "M1=calderwynquorvantacalderwynquorvanta\n", 1.0, false,
         TPagesetupTool::Band::None, "credit"},
        {"any other message stays", "M1=Desk 4\n", 1.0, false, TPagesetupTool::Band::None, "Desk 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPagesetupTool::Settings s = readText(QString::fromUtf8(c.text));
        EXPECT_EQ(s.MarginTop, c.top);
        EXPECT_EQ(s.Portrait, c.portrait);
        EXPECT_EQ(s.Header(), c.header);
        // The "credit" entry in the table stands for CreditLine(), so the marker case is compared
        // against it.
        EXPECT_EQ(s.Message1, QLatin1String(c.message1) == QLatin1String("credit") ? TPagesetupTool::CreditLine()
                                                                                    : QString::fromUtf8(c.message1));
    }
}

TEST(PageSetup, ResetGoesBackToTheDefaultsAndAMissingFileChangesNothing)
{
    QTemporaryDir dir;
    TPagesetupTool tool;
    // Set before the failed load to show that the load leaves values alone.
    tool.Values().MarginBottom = 3.0;
    EXPECT_FALSE(tool.LoadPageSetup(dir.path()));
    EXPECT_EQ(tool.Values().MarginBottom, 3.0);
    tool.ResetPageSetup();
    EXPECT_EQ(tool.Values(), TPagesetupTool::Settings());
    // The failed load still recorded its directory, and ResetPageSetup keeps it.
    EXPECT_EQ(tool.Directory(), dir.path());
}

} // namespace
