/*
 * Checks the placement rules for dialogs and stored windows, first with fixed monitor rectangles
 * and then on real widgets. DialogPlacement works out a dialog's top-left corner from its owner,
 * its size and a monitor. TasWindowSizeAdjuster scales a window designed at 96 dots per inch and
 * every hand-placed child in it. WindowPlacement keeps a stored rectangle that still touches a
 * monitor, and restores or stores it through TasApplicationSettings. Each expected value is a
 * worked number, so a change to an offset or to the rounding shows up here.
 */
#include "app/applicationsettings.h"
#include "gui/common/dialogplacement.h"
#include "gui/common/windowplacement.h"
#include "gui/common/windowsizeadjuster.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(PlaceDialog, BesideTheOwnerAndKeptOnItsMonitor)
{
    // Two monitors side by side: the second starts at x 1920, so its right edge is at 3200.
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    struct Case {
        const char* name;
        QRect owner;
        QSize dialog;
        QRect monitor;
        QPoint expected;
    };
    // With room enough the dialog sits 80 right of and 30 below the owner's corner, so (100,100)
    // gives (180,130). When that would overflow, the monitor's edge wins: x = 1920 - 395 = 1525 at
    // the right, and y = 1080 - 143 - 30 = 907 at the bottom, which leaves a 30 pixel gap. A
    // dialog bigger than the monitor is pinned to the monitor's top or left edge.
    const Case cases[] = {
        {"room enough", QRect(100, 100, 800, 600), QSize(395, 143), left, QPoint(180, 130)},
        {"owner near the right edge: flush with it", QRect(1700, 100, 200, 200), QSize(395, 143), left,
         QPoint(1920 - 395, 130)},
        {"owner near the bottom: 30 above it", QRect(100, 1000, 200, 60), QSize(395, 143), left,
         QPoint(180, 1080 - 143 - 30)},
        {"owner on the second monitor", QRect(2000, 50, 400, 300), QSize(395, 143), right, QPoint(2080, 80)},
        {"second monitor, right edge", QRect(3000, 50, 200, 300), QSize(395, 143), right, QPoint(3200 - 395, 80)},
        {"dialog taller than the monitor: top edge", QRect(100, 100, 200, 200), QSize(300, 1200), left,
         QPoint(180, 0)},
        {"dialog wider than the monitor: left edge", QRect(100, 100, 200, 200), QSize(2500, 100), left,
         QPoint(0, 130)},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT, so the trace names the case that fails.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DialogPlacement::BesideOwner(c.owner, c.dialog, c.monitor), c.expected);
    }
}

TEST(PlaceDialog, WithoutOwnerCentred)
{
    const QRect first(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    // (1920 - 400) / 2 = 760 and (1080 - 200) / 2 = 440. The dialog is centred on the first
    // monitor in the list, not on the united area of both, which would give x 1400; a single
    // monitor gives the same corner.
    EXPECT_EQ(DialogPlacement::Centred(QSize(400, 200), {first, second}, first.united(second)), QPoint(760, 440))
        << "several monitors: the first";
    EXPECT_EQ(DialogPlacement::Centred(QSize(400, 200), {first}, first), QPoint(760, 440));
}

TEST(PlaceDialog, RealWindowsUseTheOwnersScreen)
{
    // The owner is shown so that it has a screen; the dialog stays hidden and only its size is
    // used.
    QWidget owner;
    owner.resize(300, 200);
    owner.move(40, 50);
    owner.show();
    QWidget dialog;
    dialog.resize(200, 100);
    const QPoint corner = PlaceDialog(&owner, &dialog);
    // The same 80 and 30 offsets, taken from the owner's position as read back rather than from
    // the (40,50) asked for.
    EXPECT_EQ(corner, QPoint(owner.pos().x() + 80, owner.pos().y() + 30));
}

// A window designed at 96 pixels per inch with controls placed by hand, one
// control placed by a layout and a grid.
struct DesignedWindow {
    QWidget window;
    QWidget* panel = nullptr;
    QLabel* placed = nullptr;
    QLabel* inLayout = nullptr;
    QTableView* grid = nullptr;
    // Three rows and two columns, so the grid has header sections for scaling to act on.
    QStandardItemModel model{3, 2};

    DesignedWindow()
    {
        // A minimum size is set so that scaling of the minimum can be checked too.
        window.setMinimumSize(320, 200);
        window.resize(400, 300);
        window.move(100, 80);
        // Hand-placed: the panel and the label inside it have fixed geometries that scaling must
        // multiply, nested one inside the other.
        panel = new QWidget(&window);
        panel->setGeometry(8, 8, 200, 100);
        placed = new QLabel(QStringLiteral("placed"), panel);
        placed->setGeometry(10, 20, 100, 20);
        auto* boxed = new QWidget(&window);
        boxed->setGeometry(8, 120, 300, 40);
        // The layout owns this label's geometry, so scaling must leave it alone.
        auto* layout = new QHBoxLayout(boxed);
        inLayout = new QLabel(QStringLiteral("in layout"));
        layout->addWidget(inLayout);
        grid = new QTableView(&window);
        grid->setGeometry(8, 170, 300, 100);
        grid->setModel(&model);
        // Header sizes in pixels: a default row height of 16 and a first column of 80, which
        // become 20 and 100 at 1.25.
        grid->verticalHeader()->setMinimumSectionSize(10);
        grid->verticalHeader()->setDefaultSectionSize(16);
        grid->horizontalHeader()->resizeSection(0, 80);
    }
};

TEST(ScaleWindow, At120DotsPerInchEverythingGrowsByAQuarter)
{
    DesignedWindow w;
    const QRect layoutBefore = w.inLayout->geometry();
    // 120 / 96 = 1.25: 400x300 becomes 500x375, the corner (100,80) becomes (125,100) and the
    // minimum 320x200 becomes 400x250.
    TasWindowSizeAdjuster::ScaleWindow(&w.window, true, 120);
    EXPECT_EQ(w.window.size(), QSize(500, 375));
    EXPECT_EQ(w.window.pos(), QPoint(125, 100));
    EXPECT_EQ(w.window.minimumSize(), QSize(400, 250));
    EXPECT_EQ(w.panel->geometry(), QRect(10, 10, 250, 125));
    // 10 * 1.25 = 12.5 is truncated to 12.
    EXPECT_EQ(w.placed->geometry(), QRect(12, 25, 125, 25)) << "controls inside controls are scaled too";
    EXPECT_EQ(w.grid->verticalHeader()->defaultSectionSize(), 20);
    EXPECT_EQ(w.grid->horizontalHeader()->sectionSize(0), 100);
    EXPECT_EQ(w.inLayout->geometry(), layoutBefore) << "a layout places its controls itself";
}

TEST(ScaleWindow, At96DotsPerInchNothingChanges)
{
    DesignedWindow w;
    // 96 / 96 = 1, so every size and position stays as designed.
    TasWindowSizeAdjuster::ScaleWindow(&w.window, true, 96);
    EXPECT_EQ(w.window.size(), QSize(400, 300));
    EXPECT_EQ(w.placed->geometry(), QRect(10, 20, 100, 20));
    EXPECT_EQ(w.window.minimumSize(), QSize(320, 200));
}

TEST(ScaleWindow, TruncatesAndKeepsUnlimitedSizes)
{
    // 401 * 1.25 = 501.25 and 75 * 1.5 = 112.5 are both truncated, not rounded.
    EXPECT_EQ(TasWindowSizeAdjuster::Scaled(401, 1.25), 501);
    EXPECT_EQ(TasWindowSizeAdjuster::Scaled(75, 1.5), 112);
    QWidget window;
    window.resize(100, 100);
    // 144 / 96 = 1.5 turns 100 into 150. The unlimited maximum and the zero minimum are left as
    // they are rather than multiplied.
    TasWindowSizeAdjuster::ScaleWindow(&window, true, 144);
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    EXPECT_EQ(window.size(), QSize(150, 150));
}

TEST(WindowPlacement, KeepsAVisibleWindowAndBringsBackALostOne)
{
    const QList<QRect> monitors = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QRect stored;
        QRect expected;
    };
    // A rectangle that overlaps any monitor is kept, even one reaching from the first monitor into
    // the second. One that overlaps none moves to (100,100) and keeps its size: x 4000 lies beyond
    // the 3200-wide desktop, and a bottom at -900 + 578 = -322 lies above every monitor.
    const Case cases[] = {
        {"on the first monitor", QRect(100, 100, 730, 578), QRect(100, 100, 730, 578)},
        {"on the second monitor", QRect(2000, 50, 730, 578), QRect(2000, 50, 730, 578)},
        {"partly off the edge", QRect(1800, 900, 730, 578), QRect(1800, 900, 730, 578)},
        {"on a monitor that has gone", QRect(4000, 100, 730, 578), QRect(100, 100, 730, 578)},
        {"above every monitor", QRect(100, -900, 730, 578), QRect(100, 100, 730, 578)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::Visible(c.stored, monitors), c.expected);
    }
}

TEST(WindowPlacement, RestoresWhatWasStored)
{
    QWidget window;
    window.setMinimumSize(300, 200);
    window.resize(350, 250);
    window.move(20, 30);

    // A fresh settings object holds no placement, so Restore leaves the window as designed.
    TasApplicationSettings settings;
    WindowPlacement::Restore(&window, settings);
    EXPECT_EQ(window.size(), QSize(350, 250)) << "nothing stored: the designed placement stays";

    settings.SetPlacement(60, 70, 420, 310);
    WindowPlacement::Restore(&window, settings);
    EXPECT_EQ(window.size(), QSize(420, 310));
    EXPECT_EQ(window.pos(), QPoint(60, 70));

    // A stored 10x10 is raised to the 300x200 minimum.
    settings.SetPlacement(60, 70, 10, 10);
    WindowPlacement::Restore(&window, settings);
    EXPECT_EQ(window.size(), QSize(300, 200)) << "never below the minimum";

    window.resize(444, 333);
    window.move(11, 22);
    // Store writes the current corner and size, which are read back through the four getters.
    WindowPlacement::Store(&window, settings);
    EXPECT_EQ(QRect(settings.WindowLeft(), settings.WindowTop(), settings.WindowWidth(), settings.WindowHeight()),
              QRect(11, 22, 444, 333));
}

} // namespace
