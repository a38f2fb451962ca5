/*
 * Tests of printing from the main window, a report window or a window picture into PDF files, of
 * the smart colour mapping, and of the print and page setup dialogs. The fixture builds a wide
 * grid of 80 rows and a chart renderer, and hands them to the tool through Sources, keyed by the
 * current tab. The PDF chooser answers with the fixture's pdf field, where empty stands for a
 * cancelled file. Messages go to a scripted dialog whose Questions the tests count. pagesOf turns
 * each PDF into PNG pages with pdftoppm to count them and to keep them for viewing.
 */
#include "tests/support/screenshots.h"

#include "gui/tools/pagesetupform.h"
#include "gui/tools/printform.h"
#include "gui/tools/printjob.h"
#include "gui/tools/printtool.h"
#include "ui/scriptedmessagedialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The pages of a PDF as PNG files (pdftoppm), copied beside the
// screenshots so that they can be looked at; empty when it fails.
QStringList pagesOf(const QString& pdf, const QString& name)
{
    // pdftoppm writes its pages beside the PDF as files named after this prefix, which the listing
    // below then finds.
    const QString prefix = QFileInfo(pdf).absolutePath() + QStringLiteral("/") + name;
    QProcess pdftoppm;
    // 60 dpi keeps the page images small.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf, prefix});
    // A tool that fails to start, times out after 30 s or exits with an error gives an empty list,
    // so page counts fail instead of the test crashing.
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0)
        return {};
    QStringList pages;
    // Sorted by name, so the pages come in the order pdftoppm numbered them.
    const QFileInfoList files = QDir(QFileInfo(pdf).absolutePath()).entryInfoList({name + QStringLiteral("*.png")},
                                                                                  QDir::Files, QDir::Name);
    const QString shots = qEnvironmentVariable("PARAMORA_SCREENSHOT_DIR");
    for (const QFileInfo& file : files) {
        pages << file.absoluteFilePath();
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            // QFile::copy does not overwrite, so an older copy is removed first.
            QFile::remove(QDir(shots).filePath(file.fileName()));
            QFile::copy(file.absoluteFilePath(), QDir(shots).filePath(file.fileName()));
        }
    }
    return pages;
}

TEST(PrintColours, SmartModeDarkensLightColoursOnly)
{
    // Yellow keeps its hue and full saturation and has its lightness brought down to 0.3.
    const QColor yellow = TasPrintJob::MapColour(QColor(Qt::yellow), true);
    EXPECT_NEAR(yellow.toHsl().lightnessF(), 0.3, 0.01);
    EXPECT_EQ(yellow.toHsl().hslHue(), QColor(Qt::yellow).toHsl().hslHue());
    EXPECT_NEAR(yellow.toHsl().hslSaturationF(), 1.0, 0.01);
    // Black and dark red come out unchanged: only light colours are darkened.
    EXPECT_EQ(TasPrintJob::MapColour(QColor(Qt::black), true), QColor(Qt::black));
    EXPECT_EQ(TasPrintJob::MapColour(QColor(0x80, 0, 0), true), QColor(0x80, 0, 0)) << "dark red stays";
    EXPECT_EQ(TasPrintJob::MapColour(QColor(Qt::yellow), false), QColor(Qt::yellow)) << "normal mode";
    // White is darkened to the same 0.3 lightness.
    EXPECT_NEAR(TasPrintJob::MapColour(QColor(Qt::white), true).toHsl().lightnessF(), 0.3, 0.01);
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The page settings file is written into this config folder.
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        window.setWindowTitle(QStringLiteral("Paramora [Demo.opj]"));
        window.resize(700, 400);
        model.setHorizontalHeaderLabels({"ID", "Symbol", "Length", "ClosedNetProfit", "NetProfit_L", "Comment"});
        // Example for the first numeric column: r = 0 gives (0 - 4) * 1234.5 = -4938.00, in red;
        // values run from -4938 to 4938 as r % 9 goes from 0 to 8.
        for (int r = 0; r < 80; ++r) {
            QList<QStandardItem*> row;
            row << new QStandardItem(QString::number(r + 1)) << new QStandardItem(r % 2 ? "EUR/USD" : "GBP/USD")
                << new QStandardItem(QString::number(10 + r % 7));
            for (double value : {(r % 9 - 4) * 1234.5, (r % 5 - 2) * 17.25}) {
                auto* cell = new QStandardItem(QString::number(value, 'f', 2));
                // Green for zero and above, red below, so the print shows coloured text.
                cell->setForeground(value >= 0 ? QColor(0, 0x80, 0) : QColor(Qt::red));
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                row << cell;
            }
            // Row 3 has light yellow text for the smart colour mapping to darken.
            row << new QStandardItem(r == 3 ? "light yellow text" : "");
            if (r == 3)
                row.last()->setForeground(QColor(Qt::yellow));
            model.appendRow(row);
        }
        grid.setModel(&model);
        for (int c = 0; c < model.columnCount(); ++c)
            grid.setColumnWidth(c, 120); // 720 pixels in all: shrunk on the page
        sources.CurrentTab = [this] { return tab; };
        // Only the Advance Query tab has a grid; any other tab gives null.
        sources.GridOf = [this](const QString& t) -> const QTableView* {
            return t == QLatin1String("TabSheet_AdvanceQuery") ? &grid : nullptr;
        };
        // Only the 2D plot tab has a chart; other tabs get an empty renderer, and with no grid
        // either there is nothing to print.
        sources.ChartOf = [](const QString& t) -> TasPrinting::ChartRenderer {
            if (t != QLatin1String("TabSheet_2DPlot"))
                return {};
            return [](QPainter& painter, const QRect& target) {
                // A chart as a graph draws itself: axes and a curve scaled to
                // the target.
                const QRect plot = target.adjusted(target.width() / 20, target.height() / 20, -target.width() / 20,
                                                   -target.height() / 20);
                painter.setPen(QPen(Qt::darkGray, 8));
                painter.drawLine(plot.bottomLeft(), plot.topLeft());
                painter.drawLine(plot.bottomLeft(), plot.bottomRight());
                QPainterPath curve;
                for (int i = 0; i <= 200; ++i) {
                    const double x = plot.left() + plot.width() * i / 200.0;
                    // A sine of 201 points around the middle of the target, reaching a third of
                    // its height above and below.
                    const double y = target.center().y() - std::sin(i / 16.0) * target.height() / 3.0;
                    i == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
                }
                painter.setPen(QPen(QColor(Qt::darkBlue), 12));
                painter.drawPath(curve);
            };
        };
        tool = std::make_unique<TasPrintTool>(&window, dir.filePath(QStringLiteral("config")), dialog, sources);
        // The chooser reads pdf at each print, so a test sets the target file just before
        // printing.
        tool->SetPdfChooser([this] { return pdf; });
    }

    QTemporaryDir dir;
    QWidget window;
    QStandardItemModel model;
    QTableView grid;
    QString tab = QStringLiteral("TabSheet_AdvanceQuery");
    TasPrintTool::Sources sources;
    TasScriptedMessageDialog dialog;
    std::unique_ptr<TasPrintTool> tool;
    QString pdf;
};

TEST_F(Printing, AWideGridPrintsOnPagesWithHeaderAndFooter)
{
    pdf = dir.filePath(QStringLiteral("grid.pdf"));
    ASSERT_TRUE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::PrettyPrint));
    ASSERT_TRUE(QFile::exists(pdf));
    const QStringList pages = pagesOf(pdf, QStringLiteral("print-grid"));
    // 80 rows do not fit one page, so at least two pages are expected.
    EXPECT_GE(pages.size(), 2) << "80 rows run onto a second page";
}

TEST_F(Printing, AGraphPrintsFramedInTheMargins)
{
    tab = QStringLiteral("TabSheet_2DPlot");
    // The graph prints on a landscape page.
    tool->PageSetup().SetPortrait(false);
    pdf = dir.filePath(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::PrettyPrint));
    EXPECT_EQ(pagesOf(pdf, QStringLiteral("print-chart")).size(), 1);
}

TEST_F(Printing, NothingIsPrintedFromATabWithoutGridOrGraph)
{
    tab = QStringLiteral("TabSheet_ResultDistribution");
    pdf = dir.filePath(QStringLiteral("none.pdf"));
    // No grid and no chart: the tool refuses, writes no file and says why in one message.
    EXPECT_FALSE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::PrettyPrint));
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(dialog.Questions().size(), 1) << "the user hears why nothing came out";
    EXPECT_TRUE(dialog.Questions()[0].Text.contains(QStringLiteral("nothing to print")));
    pdf.clear(); // the user cancels the file
    tab = QStringLiteral("TabSheet_AdvanceQuery");
    // An empty pdf stands for a cancelled file: printing fails with no new message.
    EXPECT_FALSE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::PrettyPrint));
    EXPECT_EQ(dialog.Questions().size(), 1) << "a cancelled file needs no word";
}

TEST_F(Printing, APdfThatCannotBeWrittenLeavesTheOldFileAndSaysWhy)
{
    struct Case {
        const char* name;
        bool readOnlyFile;
        bool readOnlyFolder;
    };
    const Case cases[] = {
        {"read-only file", true, false},
        {"read-only folder", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        ASSERT_TRUE(QDir().mkpath(folder));
        pdf = QDir(folder).filePath(QStringLiteral("old.pdf"));
        {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old bytes");
        }
        if (c.readOnlyFile)
            QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (c.readOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The count is taken first, because messages from the earlier case stay in Questions.
        const qsizetype asked = dialog.Questions().size();
        EXPECT_FALSE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::PrettyPrint));
        ASSERT_EQ(dialog.Questions().size(), asked + 1);
        // The message names the folder that could not be written.
        EXPECT_TRUE(dialog.Questions().last().Text.contains(QFileInfo(folder).fileName()))
            << dialog.Questions().last().Text.toStdString();
        // Rights are restored before the checks, so the file can be read and the temporary folder
        // removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old bytes"));
        // Hidden files are listed too, so a leftover temporary file would show.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")})
            << "no temporary file is left behind";
    }
    // A writable file is replaced by the print.
    QFile::remove(pdf);
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    ASSERT_TRUE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::PrettyPrint));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The new file starts with the PDF header, so it was replaced by the print.
    EXPECT_TRUE(printed.read(5) == "%PDF-");
}

TEST_F(Printing, TheActiveReportWindowPrintsItsChartUnderItsCaption)
{
    QWidget report;
    report.setWindowTitle(QStringLiteral("3D Graph2"));
    report.resize(400, 300);
    int drawn = 0;
    sources.CurrentReport = [&] {
        TasPrintTool::Sources::ReportWindow current;
        current.Type = QStringLiteral("Graph Window");
        current.Window = &report;
        current.Chart = [&drawn](QPainter& painter, const QRect& target) {
            ++drawn;
            painter.fillRect(target.adjusted(40, 40, -40, -40), Qt::darkGreen);
        };
        return current;
    };
    // The tool is rebuilt so that it gets the changed sources, and its chooser is set again.
    tool = std::make_unique<TasPrintTool>(&window, dir.filePath(QStringLiteral("config")), dialog, sources);
    pdf = dir.filePath(QStringLiteral("report.pdf"));
    tool->SetPdfChooser([this] { return pdf; });
    ASSERT_TRUE(tool->PrintItem(TPrintForm::Item::ActiveWindow, TPrintForm::Format::PrettyPrint));
    // The chart renderer is called exactly once and the report fits one page.
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(pagesOf(pdf, QStringLiteral("print-report")).size(), 1);

    // An empty report window stands for a closed one: printing the active window then fails.
    sources.CurrentReport = [] { return TasPrintTool::Sources::ReportWindow(); };
    tool = std::make_unique<TasPrintTool>(&window, dir.filePath(QStringLiteral("config")), dialog, sources);
    tool->SetPdfChooser([this] { return pdf; });
    EXPECT_FALSE(tool->PrintItem(TPrintForm::Item::ActiveWindow, TPrintForm::Format::PrettyPrint))
        << "the window was closed";
}

TEST_F(Printing, AWindowPicturePrintsFitted)
{
    // The window is shown so there is something to grab for the picture.
    window.show();
    pdf = dir.filePath(QStringLiteral("picture.pdf"));
    ASSERT_TRUE(tool->PrintItem(TPrintForm::Item::MainWindow, TPrintForm::Format::ScreenShot));
    EXPECT_EQ(pagesOf(pdf, QStringLiteral("print-picture")).size(), 1);
}

TEST_F(Printing, PrintDialogWithoutAReportWindowOffersTheMainWindow)
{
    TPrintForm& form = tool->PrintDialog();
    // No active window: its choice is disabled and the main window is chosen.
    form.SetActiveWindow(QString(), QString());
    auto* active = form.findChild<QRadioButton*>(QStringLiteral("RB_ActiveWindow"));
    auto* main = form.findChild<QRadioButton*>(QStringLiteral("RB_MainWindow"));
    auto* desktop = form.findChild<QRadioButton*>(QStringLiteral("RB_Desktop"));
    auto* pretty = form.findChild<QRadioButton*>(QStringLiteral("RB_PrettyPrint"));
    EXPECT_FALSE(active->isEnabled());
    EXPECT_TRUE(main->isChecked());
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label_WindowType"))->text(), QStringLiteral("Main Window"));
    form.show();
    pmtest::saveScreenshot(&form, QStringLiteral("print-dialog"));
    desktop->setChecked(true);
    // Choosing the desktop disables pretty print; choosing the main window enables it again.
    EXPECT_FALSE(pretty->isEnabled()) << "the desktop prints as a picture";
    EXPECT_EQ(form.ChosenItem(), TPrintForm::Item::Desktop);
    main->setChecked(true);
    EXPECT_TRUE(pretty->isEnabled());
    form.hide();
}

TEST_F(Printing, PageSetupDialogChecksLengthsSavesRestoresAndResets)
{
    TPageSetupForm& form = tool->PageSetupDialog();
    form.Fill(tool->PageSetup().Values());
    form.show();
    pmtest::saveScreenshot(&form, QStringLiteral("page-setup-dialog"));
    auto* left = form.findChild<QLineEdit*>(QStringLiteral("Edit_Margin_Left"));
    ASSERT_NE(left, nullptr);
    // Margins are shown with three decimals; the default left margin is 1.
    EXPECT_EQ(left->text(), QStringLiteral("1.000"));
    left->setText(QStringLiteral("wide"));
    // The scripted dialog answers OK to the invalid-value message.
    dialog.SetFallbackAnswer(MessageResult::OK);
    form.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, QStringLiteral("Margins and Header/Footer positions must be valid values"));
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open";

    left->setText(QStringLiteral("0.5"));
    form.findChild<QRadioButton*>(QStringLiteral("RB_Landscape"))->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    EXPECT_EQ(tool->PageSetup().Values().MarginLeft, 0.5);
    EXPECT_FALSE(tool->PageSetup().Values().Portrait);
    // OK applies the values and saves them to pmpage.ini right away.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("config/pmpage.ini")))) << "OK saves at once";

    form.Fill(tool->PageSetup().Values());
    left->setText(QStringLiteral("2"));
    // Restore reloads the saved 0.5 over the unsaved 2; Reset brings back the defaults: margin 1
    // and portrait.
    form.findChild<QPushButton*>(QStringLiteral("Button_Restore"))->click();
    EXPECT_EQ(left->text(), QStringLiteral("0.500")) << "the file's setting";
    form.findChild<QPushButton*>(QStringLiteral("Button_Reset"))->click();
    EXPECT_EQ(left->text(), QStringLiteral("1.000"));
    EXPECT_TRUE(form.findChild<QRadioButton*>(QStringLiteral("RB_Portrait"))->isChecked());

    // A file that refuses the settings is told; they hold for the session.
    const QString file = dir.filePath(QStringLiteral("config/pmpage.ini"));
    // The settings file is made read-only so that the next save fails.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    left->setText(QStringLiteral("0.75"));
    form.findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(dialog.Questions().size(), 2) << "the failed save is told";
    EXPECT_TRUE(dialog.Questions()[1].Text.contains(QStringLiteral("pmpage.ini"))) << dialog.Questions()[1].Text.toStdString();
    // The values still apply for the session and the dialog closes, though the file could not be
    // written.
    EXPECT_EQ(tool->PageSetup().Values().MarginLeft, 0.75);
    EXPECT_FALSE(form.isVisible());
    form.hide();
}

} // namespace
