/*
 * Builds the Rules tab: a grid view over TasRulesGridModel with a choice-cell delegate, an "Add"
 * button whose menu picks a rule editor, buttons for a blank row, edit, delete and delete all, and
 * a red problem line under the grid. The buttons act on the row of the grid's current cell. Rule
 * editors and the list editor are reached only through hooks the owner installs, so without them
 * those actions do nothing. Deletions ask for confirmation through the shared message dialog
 * before the model is touched. The problem line shows the model's refusal messages and is cleared
 * by any data change or reset of the model.
 */
#include "gui/main/rulespage.h"

#include "gui/common/choicecelldelegate.h"
#include "gui/main/rulesgridmodel.h"
#include "ui/messagedialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each button has autoDefault off, so it never becomes the default button that Enter presses.
QPushButton* ruleButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TasRulesPage::TasRulesPage(const TasValueFormat& format, TasMessageDialog& messages, QWidget* parent)
    : QWidget(parent)
    , m_messages(messages)
{
    // The model is parented to the page, so it lives as long as the page; the view only displays
    // it.
    m_model = new TasRulesGridModel(format, this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("Grid_OptimizationParameters"));
    m_grid->setModel(m_model);
    // The delegate is given the "List" column, a source for each cell's choices (the model's
    // Choices, empty for free text) and a callback that opens the list editor for a row.
    m_grid->setItemDelegate(new TasChoiceCellDelegate(
        TasRulesGridModel::ColList,
        [model = m_model](const QModelIndex& index) { return model->Choices(index.row(), index.column()); },
        [this](int row) { EditList(row); }, this));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a click in an already selected cell, the edit key or typing, so a
    // double-click stays free for the handler below.
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // One width per column in enum order; a column added to the enum without a width here gets 0,
    // because the rest of the array is zero-filled.
    const int widths[TasRulesGridModel::ColumnCount] = {28, 90, 30, 90, 80, 70, 30, 100, 30, 70, 55, 55, 60, 60, 50, 60, 140};
    for (int c = 0; c < TasRulesGridModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    QPushButton* add = ruleButton(QStringLiteral("Button_Rules_Add"), QStringLiteral("Add"));
    m_addMenu = new QMenu(add);
    m_addMenu->setObjectName(QStringLiteral("PM_AddRules"));
    // Each entry carries the action's object name, its text with "&" marking the accelerator, and
    // the editor kind it opens.
    struct Item {
        const char* name;
        const char* text;
        Editor editor;
    };
    const Item items[] = {
        {"IndicatorParameters1", "Indicator &Parameters ...", Editor::IndicatorParameters},
        {"IndicatorSystemSettings1", "Indicator &System Settings ...", Editor::IndicatorSystemSettings},
        {"DataSettings1", "&Data Settings ...", Editor::DataSettings},
        {"ChartSettings1", "&Chart Settings ...", Editor::ChartSettings},
    };
    for (const Item& item : items) {
        QAction* action = m_addMenu->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        // The kind is copied so the lambda captures a value rather than the loop variable.
        const Editor editor = item.editor;
        connect(action, &QAction::triggered, this, [this, editor] { Add(editor); });
    }
    add->setMenu(m_addMenu);
    QPushButton* addBlank = ruleButton(QStringLiteral("Button_Rules_AddBlank"), QStringLiteral("Add Blank"));
    QPushButton* edit = ruleButton(QStringLiteral("Button_Rules_Edit"), QStringLiteral("Edit ..."));
    QPushButton* remove = ruleButton(QStringLiteral("Button_Rules_Delete"), QStringLiteral("Delete"));
    QPushButton* removeAll = ruleButton(QStringLiteral("Button_Rules_DeleteAll"), QStringLiteral("Delete All"));
    connect(addBlank, &QPushButton::clicked, this, &TasRulesPage::AddBlank);
    connect(edit, &QPushButton::clicked, this, &TasRulesPage::EditCurrent);
    connect(remove, &QPushButton::clicked, this, &TasRulesPage::DeleteCurrent);
    connect(removeAll, &QPushButton::clicked, this, &TasRulesPage::DeleteAll);
    // A double-click on a "List" cell is left to the delegate's list editor; on any other column
    // it acts like "Edit ...".
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != TasRulesGridModel::ColList)
            EditCurrent();
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, addBlank, edit, remove, removeAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // Why the last edit of a value was refused, where the user looks next.
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("Label_RuleProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->hide();
    // A refused edit shows its message; the row and column are not used here.
    connect(m_model, &TasRulesGridModel::EditRefused, this,
            [this](int, int, const QString& message) { ShowProblem(message); });
    // Any data change, such as a later accepted edit, or a model reset clears the line.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { ShowProblem(QString()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { ShowProblem(QString()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_problem);
}

void TasRulesPage::ShowProblem(const QString& message)
{
    m_problem->setText(message);
    m_problem->setVisible(!message.isEmpty());
}

QString TasRulesPage::Problem() const
{
    return m_problem->text();
}

int TasRulesPage::CurrentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TasRulesPage::Add(Editor editor)
{
    // A new rule has no item id and row -1, which tells the editor hook there is no row to
    // overwrite.
    openEditor(editor, QString(), -1);
}

void TasRulesPage::AddBlank()
{
    // The current cell moves to the new row's "Class", since the row becomes a rule only once that
    // cell is set.
    const int row = m_model->AddBlankRow();
    m_grid->setCurrentIndex(m_model->index(row, TasRulesGridModel::ColClass));
}

void TasRulesPage::EditCurrent()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The editor is chosen from the row's class code and its trimmed "Property", compared without
    // case: an Indicator row with "parameter " opens IndicatorParameters, while Data and Setting
    // rows open their editor whatever the property.
    const int itemType = SetupNames::ItemTypeCode(m_model->Cell(row, TasRulesGridModel::ColClass));
    const QString property = m_model->Cell(row, TasRulesGridModel::ColProperty).trimmed();
    auto is = [&](const char* name) { return property.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    std::optional<Editor> editor;
    if (itemType == itIndicator && is("Parameter"))
        editor = Editor::IndicatorParameters;
    else if (itemType == itIndicator && is("System"))
        editor = Editor::IndicatorSystemSettings;
    else if (itemType == itData)
        editor = Editor::DataSettings;
    else if (itemType == itSetting)
        editor = Editor::ChartSettings;
    // A row with any other property opens nothing.
    if (editor)
        openEditor(*editor, m_model->Cell(row, TasRulesGridModel::ColItemId), row);
}

void TasRulesPage::DeleteCurrent()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // No is the default button, so Enter keeps the rule; it is removed only on Yes.
    if (m_messages.ShowMessageDialog(QStringLiteral("Delete rule permanently?"), MessageType::Confirmation,
                                     MessageButton::YesNo, MessageButton::No)
        == MessageResult::Yes)
        m_model->RemoveRule(row);
}

void TasRulesPage::DeleteAll()
{
    if (m_messages.ShowMessageDialog(QStringLiteral("Delete all rules permanently?"), MessageType::Confirmation,
                                     MessageButton::YesNo, MessageButton::No)
        == MessageResult::Yes)
        m_model->Clear();
}

void TasRulesPage::EditList(int row)
{
    // The delegate's callback may pass any row, so out-of-range rows are ignored here.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString text = m_model->ListEditorText(row);
    if (!m_listEditorHook)
        return;
    // nullopt means the user cancelled and the cell is left as it was; edited text goes through
    // setData, the same path as an edit typed in the cell.
    const std::optional<QString> edited = m_listEditorHook(text);
    if (edited)
        m_model->setData(m_model->index(row, TasRulesGridModel::ColList), *edited);
}

void TasRulesPage::openEditor(Editor editor, const QString& itemId, int row)
{
    // Without an installed hook no editor opens.
    if (m_editorHook)
        m_editorHook(editor, itemId, row);
}
