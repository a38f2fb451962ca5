/*
 * Runs the "Grid Computing" dialog over a TasNodeSelection. Each control writes its change into
 * the selection at once. The two table models are views that are refilled after a change: the
 * visible one from VisibleRows, the selected one from SelectedRows. showEvent copies the
 * selection's flags into the checkbox and radio buttons, refreshes the visible list and refills
 * the selected one, so every show starts from the selection's state. Nodes typed by hand come from
 * a TAddCustomNodeForm child that shares the message dialog.
 */
#include "gui/nodes/distributedoptimizationsetupform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "gui/nodes/addcustomnodeform.h"
#include "gui/nodes/nodetablemodel.h"
#include "host/discovery/networksettings.h"
#include "host/discovery/nodeselection.h"
#include "ui/messagedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TDistributedOptimizationSetupForm::TDistributedOptimizationSetupForm(
    TasNodeSelection& selection, TasMessageDialog& dialog, std::function<int()> tcpPort, QWidget* parent)
    : QDialog(parent)
    , m_selection(selection)
    , m_dialog(dialog)
    , m_tcpPort(std::move(tcpPort))
{
    setObjectName(QStringLiteral("TDistributedOptimizationSetupForm"));
    setWindowTitle(QStringLiteral("Grid Computing"));
    setFont(ProgramFont::Standard());
    // Both models are children of the form, so Qt deletes them with it.
    m_visibleModel = new TasNodeTableModel(this);
    m_selectedModel = new TasNodeTableModel(this);
    // Built once and reused for every "Add Custom ..." click; ShowAddCustom empties its entries
    // each time.
    m_addCustom = new TAddCustomNodeForm(m_dialog, this);
    buildControls();
    resize(560, 420);
    ScaleWindow(this);
}

TDistributedOptimizationSetupForm::~TDistributedOptimizationSetupForm() = default;

QTableView* TDistributedOptimizationSetupForm::makeGrid(const QString& name, TasNodeTableModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    // One whole row is the current node; the handlers read the row of the grid's current index.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grids only show nodes; every change goes through the selection.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    // The name column starts at a fixed width; the last column takes the rest through
    // setStretchLastSection.
    grid->setColumnWidth(TasNodeTableModel::NameColumn, 120);
    grid->setWordWrap(false);
    return grid;
}

void TDistributedOptimizationSetupForm::buildControls()
{
    m_enable = new QCheckBox(QStringLiteral("Enable Grid Optimization"), this);
    m_enable->setObjectName(QStringLiteral("CB_Enable"));

    // m_body holds every group except the checkbox, so applyEnabling can enable or disable them
    // together.
    m_body = new QWidget(this);
    auto* local = new QGroupBox(QStringLiteral("Local Quorvanta"), m_body);
    m_useLocal = new QRadioButton(QStringLiteral("Use In Optimization"), local);
    m_useLocal->setObjectName(QStringLiteral("RB_Local_UseInOptimization"));
    m_excludeLocal = new QRadioButton(QStringLiteral("Exclude From Optimization"), local);
    m_excludeLocal->setObjectName(QStringLiteral("RB_Local_ExcludeFromOptimization"));
    auto* localLayout = new QVBoxLayout(local);
    localLayout->addWidget(m_useLocal);
    localLayout->addWidget(m_excludeLocal);

    auto* network = new QGroupBox(QStringLiteral("Network Quorvanta"), m_body);
    m_allComputers = new QRadioButton(QStringLiteral("All Visible Nodes"), network);
    m_allComputers->setObjectName(QStringLiteral("RB_AllComputers"));
    m_selectedComputers = new QRadioButton(QStringLiteral("Selected Nodes Only"), network);
    m_selectedComputers->setObjectName(QStringLiteral("RB_SelectedComputers"));
    auto* networkLayout = new QVBoxLayout(network);
    networkLayout->addWidget(m_allComputers);
    networkLayout->addWidget(m_selectedComputers);

    auto* condition = new QGroupBox(QStringLiteral("Network Condition"), m_body);
    m_visibleGrid = makeGrid(QStringLiteral("Grid_NetworkComputers"), m_visibleModel, condition);
    m_selectedGrid = makeGrid(QStringLiteral("Grid_Selected"), m_selectedModel, condition);
    auto* visibleLabel = new QLabel(QStringLiteral("All Visible Nodes"), condition);
    visibleLabel->setObjectName(QStringLiteral("Label_NetworkComputers"));
    visibleLabel->setBuddy(m_visibleGrid);
    auto* selectedLabel = new QLabel(QStringLiteral("Selected Nodes"), condition);
    selectedLabel->setObjectName(QStringLiteral("Label_Selected"));
    selectedLabel->setBuddy(m_selectedGrid);

    auto* add = new QPushButton(condition);
    add->setObjectName(QStringLiteral("Button_Add"));
    add->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    add->setToolTip(QStringLiteral("Add the node to the selected nodes"));
    // The arrow buttons show only icons; the accessible names give them text.
    add->setAccessibleName(QStringLiteral("Add"));
    auto* remove = new QPushButton(condition);
    remove->setObjectName(QStringLiteral("Button_Delete"));
    remove->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    remove->setToolTip(QStringLiteral("Remove the node from the selected nodes"));
    remove->setAccessibleName(QStringLiteral("Delete"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(add);
    arrows->addWidget(remove);
    arrows->addStretch();

    auto* refresh = new QPushButton(QStringLiteral("Refresh"), condition);
    refresh->setObjectName(QStringLiteral("Button_RefreshList"));
    auto* custom = new QPushButton(QStringLiteral("Add Custom ..."), condition);
    custom->setObjectName(QStringLiteral("Button_AddCustom"));
    auto* clear = new QPushButton(QStringLiteral("Clear All"), condition);
    clear->setObjectName(QStringLiteral("Button_ClearAll"));

    auto* grids = new QGridLayout(condition);
    grids->addWidget(visibleLabel, 0, 0);
    grids->addWidget(selectedLabel, 0, 2);
    grids->addWidget(m_visibleGrid, 1, 0);
    grids->addLayout(arrows, 1, 1);
    grids->addWidget(m_selectedGrid, 1, 2);
    auto* visibleButtons = new QHBoxLayout;
    visibleButtons->addWidget(refresh);
    visibleButtons->addWidget(custom);
    visibleButtons->addStretch();
    grids->addLayout(visibleButtons, 2, 0);
    auto* selectedButtons = new QHBoxLayout;
    selectedButtons->addStretch();
    selectedButtons->addWidget(clear);
    grids->addLayout(selectedButtons, 2, 2);
    // Columns 0 and 2 share the extra width, and the arrow column 1 keeps its natural width.
    grids->setColumnStretch(0, 1);
    grids->setColumnStretch(2, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(local);
    groups->addWidget(network);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(groups);
    bodyLayout->addWidget(condition, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BB_OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BB_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enable);
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);

    // clicked, unlike toggled, is emitted only by the user's click, so the setChecked calls in
    // showEvent never write back into the selection.
    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) {
        m_selection.SetEnabled(on);
        applyEnabling();
    });
    // Each radio button writes on click only; the checked button of each pair is set from the
    // selection in showEvent.
    connect(m_useLocal, &QRadioButton::clicked, this, [this] { m_selection.SetUseLocal(true); });
    connect(m_excludeLocal, &QRadioButton::clicked, this, [this] { m_selection.SetUseLocal(false); });
    connect(m_allComputers, &QRadioButton::clicked, this, [this] { m_selection.SetAllVisible(true); });
    connect(m_selectedComputers, &QRadioButton::clicked, this, [this] { m_selection.SetAllVisible(false); });
    connect(refresh, &QPushButton::clicked, this, &TDistributedOptimizationSetupForm::refreshList);
    connect(add, &QPushButton::clicked, this, &TDistributedOptimizationSetupForm::addCurrent);
    // Double-clicking a row acts like the arrow button, since the clicked row has become current.
    connect(m_visibleGrid, &QTableView::doubleClicked, this, &TDistributedOptimizationSetupForm::addCurrent);
    connect(remove, &QPushButton::clicked, this, &TDistributedOptimizationSetupForm::deleteCurrent);
    connect(m_selectedGrid, &QTableView::doubleClicked, this, &TDistributedOptimizationSetupForm::deleteCurrent);
    connect(clear, &QPushButton::clicked, this, &TDistributedOptimizationSetupForm::clearAll);
    connect(custom, &QPushButton::clicked, this, &TDistributedOptimizationSetupForm::addCustom);
    // Both keep every change: the controls have acted already.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDistributedOptimizationSetupForm::ShowGridComputing(QWidget* owner)
{
    KeepAboveOwner(this, owner);
    // Only the first show is placed beside owner; later shows open where the dialog was left.
    if (!m_placed) {
        move(PlaceDialog(owner, this));
        m_placed = true;
    }
    // The result of exec is ignored, because the controls have already changed the selection.
    exec();
}

void TDistributedOptimizationSetupForm::showEvent(QShowEvent* event)
{
    // The checkbox is set before applyEnabling, which reads it.
    m_enable->setChecked(m_selection.IsEnabled());
    (m_selection.UseLocal() ? m_useLocal : m_excludeLocal)->setChecked(true);
    (m_selection.AllVisible() ? m_allComputers : m_selectedComputers)->setChecked(true);
    applyEnabling();
    // The refresh on every show makes the visible list reflect the nodes heard at that moment.
    refreshList();
    fillSelected();
    QDialog::showEvent(event);
}

void TDistributedOptimizationSetupForm::applyEnabling()
{
    // Unchecking disables the groups but keeps their settings in the selection.
    m_body->setEnabled(m_enable->isChecked());
}

void TDistributedOptimizationSetupForm::refreshList()
{
    // The current node is remembered by key, not row, because Refresh may reorder rows. For
    // example, a node that moves from row 3 to row 1 stays current; a node that is gone is not
    // selected again.
    const QString current = m_visibleModel->Key(m_visibleGrid->currentIndex().row());
    m_selection.Refresh();
    m_visibleModel->SetNodes(m_selection.VisibleRows());
    const int row = m_visibleModel->RowOfKey(current);
    if (row >= 0)
        m_visibleGrid->selectRow(row);
}

void TDistributedOptimizationSetupForm::fillSelected()
{
    m_selectedModel->SetNodes(m_selection.SelectedRows());
}

void TDistributedOptimizationSetupForm::addCurrent()
{
    const QString key = m_visibleModel->Key(m_visibleGrid->currentIndex().row());
    // Nothing changes without a key, or when the selection's Add reports false.
    if (key.isEmpty() || !m_selection.Add(key))
        return;
    fillSelected();
    // After the refill, the added node is made current in the selected grid.
    m_selectedGrid->selectRow(m_selectedModel->RowOfKey(key));
}

void TDistributedOptimizationSetupForm::deleteCurrent()
{
    // The row is kept before deleting, so the current row stays near where it was.
    const int row = m_selectedGrid->currentIndex().row();
    const QString key = m_selectedModel->Key(row);
    if (key.isEmpty() || !m_selection.Delete(key))
        return;
    fillSelected();
    // For example, deleting row 4 of 5 leaves rows 0 to 3, and qMin(4, 3) selects the new last
    // row. Deleting row 1 selects the node that moved up into row 1.
    if (m_selectedModel->rowCount() > 0)
        m_selectedGrid->selectRow(qMin(row, m_selectedModel->rowCount() - 1));
}

void TDistributedOptimizationSetupForm::clearAll()
{
    // The selected list is refilled only when ClearAll reports that it cleared.
    if (m_selection.ClearAll(m_dialog))
        fillSelected();
}

void TDistributedOptimizationSetupForm::addCustom()
{
    // The port starts at the TCP port setting, or at DefaultTcpPort when no setting function was
    // given.
    if (!m_addCustom->ShowAddCustom(this, m_tcpPort ? m_tcpPort() : TasNetworkSettings::DefaultTcpPort))
        return;
    const QString name = m_addCustom->NodeName();
    // When the selection refuses the node, both lists stay as they are.
    if (!m_selection.AddCustom(name, m_addCustom->NodeAddress(), m_addCustom->NodePort()))
        return;
    // Both models are refilled from the selection without calling Refresh, so no new copy of the
    // nodes heard is taken.
    m_visibleModel->SetNodes(m_selection.VisibleRows());
    fillSelected();
}
