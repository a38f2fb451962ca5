/*
 * Builds the pages for the tabs whose features do not work yet: Visual, All Results, Quick Query,
 * Advance Query and the 2D and 3D graphs. Each public function lays out its controls from the
 * small helpers in the anonymous namespace, names them with fixed object names, and returns the
 * page disabled, so the controls show but cannot be used. Grids get empty item models with only
 * column headings. The two graph pages are also wrapped in a holder whose top line says the
 * feature is not available yet. No state is shared between calls, and each call makes a new
 * parentless page for the caller to take over.
 */
#include "gui/main/pendingtabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Keeps the widget's own type, so a caller gets back a QLineEdit* or QCheckBox* and can create,
// name and configure it in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QTableView* grid(const char* name, const QStringList& headings, QWidget* owner)
{
    // The model has zero rows and one column per heading. It is parented to owner rather than to
    // the view, so it is deleted with owner.
    auto* view = named(new QTableView, name);
    auto* model = new QStandardItemModel(0, int(headings.size()), owner);
    model->setHorizontalHeaderLabels(headings);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

QPushButton* button(const char* name, const char* text)
{
    auto* b = named(new QPushButton(QString::fromLatin1(text)), name);
    // Keeps the button from becoming the default button when it gets focus, which in a dialog
    // would let the Enter key press it.
    b->setAutoDefault(false);
    return b;
}

QLabel* counter(const char* name)
{
    // Shows "0" until something sets a count. The fixed minimum width of 60 and the right
    // alignment keep the numbers lined up from row to row.
    auto* l = named(new QLabel(QStringLiteral("0")), name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(60);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QWidget* disabledPage(QWidget* page)
{
    // Disabling the page also disables every child widget, so one call greys out the whole tab.
    page->setEnabled(false);
    return page;
}

// A tab of a feature that comes later: one line above its disabled controls
// says so.
QWidget* laterPage(QWidget* page, const QString& feature)
{
    // The holder has zero margins, so the wrapped page sits where it would without the note. Only
    // the inner page is disabled, which leaves the note itself readable.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* note = named(new QLabel(PendingTabs::NotYetAvailable(feature)), "Label_NotYetAvailable");
    note->setContentsMargins(8, 6, 8, 0);
    layout->addWidget(note);
    // Stretch factor 1 gives all the extra height to the page and keeps the note at its natural
    // height.
    layout->addWidget(disabledPage(page), 1);
    return holder;
}

// Builds the row "Total [n] Current [n] Cases". When plot is given, "Plot Set [n]" is added before
// "Cases". The layout is returned unparented and the caller adds it.
QHBoxLayout* counters(const char* total, const char* current, const char* plot = nullptr)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Total")));
    row->addWidget(counter(total));
    row->addWidget(new QLabel(QStringLiteral("Current")));
    row->addWidget(counter(current));
    if (plot) {
        row->addWidget(new QLabel(QStringLiteral("Plot Set")));
        row->addWidget(counter(plot));
    }
    row->addWidget(new QLabel(QStringLiteral("Cases")));
    return row;
}

QComboBox* combo(const char* name, const QStringList& items = {})
{
    // Items defaults to empty, so the X, Y and Z boxes start with no entries, while the Query and
    // Repeated boxes get their lists here.
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    box->setMinimumWidth(100);
    return box;
}

QWidget* graphPage(bool threeD)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    const QStringList queries = {QStringLiteral("All Results"), QStringLiteral("Quick Query"),
                                 QStringLiteral("Advance Query")};
    const QStringList repeated = {QStringLiteral("Average"), QStringLiteral("Sum"), QStringLiteral("Max"),
                                  QStringLiteral("Min")};
    controls->addWidget(new QLabel(QStringLiteral("Query")));
    controls->addWidget(combo(threeD ? "CB_3DPlot_Query" : "CB_2DPlot_Query", queries));
    controls->addWidget(new QLabel(QStringLiteral("X")));
    controls->addWidget(combo(threeD ? "CB_3DPlot_X" : "CB_2DPlot_X"));
    controls->addWidget(new QLabel(QStringLiteral("Y")));
    controls->addWidget(combo(threeD ? "CB_3DPlot_Y" : "CB_2DPlot_Y"));
    if (threeD) {
        controls->addWidget(new QLabel(QStringLiteral("Z")));
        controls->addWidget(combo("CB_3DPlot_Z"));
        controls->addWidget(new QLabel(QStringLiteral("Repeated Z")));
        controls->addWidget(combo("CB_3DPlot_Z_Option", repeated));
    } else {
        controls->addWidget(new QLabel(QStringLiteral("Repeated Y")));
        controls->addWidget(combo("CB_2DPlot_Y_Option", repeated));
    }
    controls->addStretch(1);
    layout->addLayout(controls);
    auto* style = new QHBoxLayout;
    style->addWidget(new QLabel(QStringLiteral("Style")));
    if (threeD) {
        auto* heat = named(new QRadioButton(QStringLiteral("Heat Map")), "RB_3DPlot_Heatmap");
        heat->setChecked(true);
        style->addWidget(heat);
        style->addWidget(named(new QRadioButton(QStringLiteral("Surface")), "RB_3DPlot_3D"));
        style->addWidget(named(new QRadioButton(QStringLiteral("Scatter")), "RB_3DPlot_Scatter"));
        style->addWidget(button("Button_3DPlot_ShowVectorForm", "Filter"));
        style->addWidget(button("Button_3DPlot_Update", "Update"));
        style->addLayout(counters("ST_3DPlot_TotalRecords", "ST_3DPlot_CurrentSet", "ST_3DPlot_PlotSet"));
    } else {
        auto* line = named(new QRadioButton(QStringLiteral("Line")), "RB_2DPlot_Line");
        line->setChecked(true);
        style->addWidget(line);
        style->addWidget(named(new QRadioButton(QStringLiteral("Scatter")), "RB_2DPlot_Scatter"));
        style->addWidget(named(new QRadioButton(QStringLiteral("Combined")), "RB_2DPlot_Combined"));
        style->addWidget(button("Button_2DPlot_Update", "Update"));
        style->addLayout(counters("ST_2DPlot_TotalRecords", "ST_2DPlot_CurrentSet", "ST_2DPlot_PlotSet"));
    }
    style->addStretch(1);
    layout->addLayout(style);
    auto* chart = named(new QFrame, threeD ? "Chart_3DPlot" : "Chart_2DPlot");
    chart->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without autoFillBackground the frame would not paint its palette's Window colour, so the
    // chart area would not turn white.
    chart->setAutoFillBackground(true);
    QPalette white = chart->palette();
    white.setColor(QPalette::Window, Qt::white);
    chart->setPalette(white);
    layout->addWidget(chart, 1);
    // The 2D and 3D graph pages are disabled here, before laterPage wraps them and disables them
    // again.
    return disabledPage(page);
}

} // namespace

namespace PendingTabs {

QWidget* Visual()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("String Col Width")));
    auto* width = named(new QLineEdit(QStringLiteral("100")), "Edit_StringCol_Width");
    width->setFixedWidth(60);
    top->addWidget(width);
    top->addStretch(1);
    top->addWidget(button("Button_RestructureDB", "Restructure"));
    layout->addLayout(top);
    auto* toggles = new QHBoxLayout;
    // Stretch 2 makes the first toggle twice the width share of the other three, and the trailing
    // stretch of 3 takes the rest of the row.
    toggles->addWidget(button("Button_ToggleAll_AllStats", "v"), 2);
    toggles->addWidget(button("Button_ToggleAll_Combined", "v"));
    toggles->addWidget(button("Button_ToggleAll_Long", "v"));
    toggles->addWidget(button("Button_ToggleAll_Short", "v"));
    toggles->addStretch(3);
    layout->addLayout(toggles);
    // The grid's model is parented to page, so it goes away with the tab.
    layout->addWidget(grid("Grid_StatVisibility",
                           {QStringLiteral("Statistics"), QStringLiteral("B"), QStringLiteral("L"), QStringLiteral("S"),
                            QStringLiteral("Dec"), QStringLiteral("Color"), QStringLiteral("Delete")},
                           page),
                      1);
    return disabledPage(page);
}

QWidget* AllResults()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid("DBGrid_AllResults", {QStringLiteral("ID")}, page), 1);
    return disabledPage(page);
}

QWidget* QuickQuery()
{
    // This page carries its object name itself, unlike the All Results page, which is left
    // unnamed.
    auto* page = named(new QWidget, "EasyQueryFrame1");
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(named(new QCheckBox(QStringLiteral("Top")), "CB_EasyRanking_LimitRecords"));
    auto* limit = named(new QLineEdit(QStringLiteral("100")), "Edit_EasyRanking_LimitValue");
    limit->setFixedWidth(60);
    top->addWidget(limit);
    auto* autoUpdate = named(new QCheckBox(QStringLiteral("Auto Update")), "CB_EasyRanking_AutoUpdate");
    // Auto Update starts checked, while the Top limit checkbox starts unchecked with 100 in its
    // edit box.
    autoUpdate->setChecked(true);
    top->addWidget(autoUpdate);
    top->addWidget(button("Button_EasyRanking_Update", "Update"));
    top->addLayout(counters("ST_EasyRanking_TotalRecords", "ST_EasyRanking_CurrentSet"));
    top->addStretch(1);
    layout->addLayout(top);
    auto* filter = grid("Grid_EasyRanking_Filter", {QStringLiteral("ID")}, page);
    // The filter grid is capped at 60 pixels high, and stretch 1 on the next grid gives the
    // results grid all the remaining height.
    filter->setMaximumHeight(60);
    layout->addWidget(filter);
    layout->addWidget(grid("DBGrid_EasyRanking", {QStringLiteral("ID")}, page), 1);
    return disabledPage(page);
}

QWidget* AdvanceQuery()
{
    auto* page = named(new QWidget, "AdvanceQueryFrame1");
    auto* layout = new QVBoxLayout(page);
    auto* memo = named(new QPlainTextEdit, "Memo_Query");
    // The query text box is capped at 90 pixels, so the buttons, counters and result grid keep
    // most of the height.
    memo->setMaximumHeight(90);
    layout->addWidget(memo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("Button_AdvQuery_Apply", "Apply Query"));
    buttons->addWidget(button("Button_AdvQuery_SaveSQL", "Save SQL ..."));
    buttons->addWidget(button("Button_AdvQuery_LoadSQL", "Load SQL ..."));
    buttons->addWidget(button("Button_AdvQuery_EasyRanking", "Quick Query"));
    buttons->addWidget(button("Button_Reset", "Reset Query"));
    buttons->addWidget(button("Button_LoadStrategy", "Strategy ..."));
    buttons->addWidget(button("Button_AdvanceQuery_Update", "Update"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addLayout(counters("ST_AdvanceQuery_TotalRecords", "ST_AdvanceQuery_CurrentSet"));
    layout->addWidget(grid("DBGrid_AdvanceQuery", {QStringLiteral("ID")}, page), 1);
    return disabledPage(page);
}

QWidget* Graph2D()
{
    // The object name goes on the inner graph page, so the widget returned for the tab is the
    // unnamed holder, and the name is found one level down.
    return laterPage(named(graphPage(false), "Graph2DFrame1"), QStringLiteral("The 2D graph"));
}

QWidget* Graph3D()
{
    return laterPage(named(graphPage(true), "Graph3DFrame1"), QStringLiteral("The 3D graph"));
}

QString NotYetAvailable(const QString& feature)
{
    // For example, "The 2D graph" becomes "The 2D graph is not available in this version yet."
    return QStringLiteral("%1 is not available in this version yet.").arg(feature);
}

} // namespace PendingTabs
