/*
 * The Visual options tab shows a grid over the results database's statistic visibility table,
 * edited through a combo-box delegate. Above the grid sit "v" buttons that toggle whole columns,
 * alongside a string-column-width field and a Restructure button. Changes that affect formatting
 * rebuild the context's statistics lookup and emit LookupRebuilt; changes that affect columns also
 * emit LayoutChanged. A single side toggle is passed on as StatColumnVisibilityChanged with its
 * target field. The grid's maximum width and the button positions are recomputed from the column
 * widths when the header resizes or scrolls and when the grid shows or resizes.
 */
#include "gui/results/visualoptionsframe.h"

#include "gui/results/resultviewcontext.h"
#include "gui/results/resultwidgets.h"
#include "results/resultsdatabase.h"
#include "results/statvisibility.h"
#include "results/statvisibilitymodel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// "Dec": a number of decimals picked from 0 ... 4 or typed; "Color": one of
// the three schemes.
class StatVisibilityDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The Dec combo is editable so values other than 0 to 4 can be typed. The Color combo is
        // fixed to the three schemes.
        if (index.column() == TasStatVisibility::ColDec) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4")});
            return combo;
        }
        if (index.column() == TasStatVisibility::ColColor) {
            auto* combo = new QComboBox(parent);
            combo->addItems({QStringLiteral("Green/Red"), QStringLiteral("Blue/Red"), QStringLiteral("Black Only")});
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            // Matching text selects that item. Otherwise an editable combo shows the text as it is
            // (e.g. "6" for Dec), and the fixed Color combo keeps its first item.
            const int found = combo->findText(text);
            if (found >= 0)
                combo->setCurrentIndex(found);
            else if (combo->isEditable())
                combo->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // For the editable combo, currentText carries typed text; the model's setData decides
            // what is kept.
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QPushButton* toggleButton(QWidget* parent, const char* name, const QString& tip)
{
    auto* button = new QPushButton(QStringLiteral("v"), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // With NoFocus, clicking the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TVisualOptionsFrame::TVisualOptionsFrame(TasResultViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("VisualOptionsFrame"));
    m_model = new TasStatVisibilityModel(this);

    auto* widthLabel = new QLabel(QStringLiteral("String Col Width"), this);
    // The field shows 100 until RestoreViewSettings puts in the project's text.
    m_stringWidth = new QLineEdit(QStringLiteral("100"), this);
    m_stringWidth->setObjectName(QStringLiteral("Edit_StringCol_Width"));
    m_stringWidth->setMaximumWidth(60);
    widthLabel->setBuddy(m_stringWidth);
    m_restructure = new QPushButton(QStringLiteral("Restructure"), this);
    m_restructure->setObjectName(QStringLiteral("Button_RestructureDB"));
    m_restructure->setToolTip(QStringLiteral("Remove the columns of the statistics marked \"Delete\""));

    m_grid = ResultWidgets::Grid(this, "Grid_StatVisibility", m_model);
    m_grid->setItemDelegate(new StatVisibilityDelegate(m_grid));
    // Any click, key or current-cell change opens an editor.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setColumnWidth(TasStatVisibility::ColStatistics, 200);
    for (int column : {TasStatVisibility::ColB, TasStatVisibility::ColL, TasStatVisibility::ColS})
        m_grid->setColumnWidth(column, 36);
    m_grid->setColumnWidth(TasStatVisibility::ColDec, 50);
    m_grid->setColumnWidth(TasStatVisibility::ColColor, 100);
    m_grid->setColumnWidth(TasStatVisibility::ColDelete, 50);

    // The "v" buttons stand over the columns they toggle.
    m_toggleStrip = new QWidget(this);
    // Two 22-pixel rows: the top holds the button for B, L and S, and the bottom holds the
    // single-column buttons.
    m_toggleStrip->setFixedHeight(2 * 22);
    m_toggleAll = toggleButton(m_toggleStrip, "Button_ToggleAll_AllStats", QStringLiteral("Toggle B, L and S"));
    m_toggleCombined = toggleButton(m_toggleStrip, "Button_ToggleAll_Combined", QStringLiteral("Toggle B"));
    m_toggleLong = toggleButton(m_toggleStrip, "Button_ToggleAll_Long", QStringLiteral("Toggle L"));
    m_toggleShort = toggleButton(m_toggleStrip, "Button_ToggleAll_Short", QStringLiteral("Toggle S"));

    auto* top = new QHBoxLayout;
    top->addWidget(widthLabel);
    top->addWidget(m_stringWidth);
    top->addStretch(1);
    top->addWidget(m_restructure);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_toggleStrip);
    auto* gridRow = new QHBoxLayout;
    // The grid takes the room up to its maximum width, the space after it
    // the rest.
    gridRow->addWidget(m_grid, 1);
    gridRow->addStretch(0);
    layout->addLayout(gridRow, 1);
    // The limit is computed before the grid shows, from the widths set above.
    fitGridWidth();

    connect(m_toggleAll, &QPushButton::clicked, this,
            [this] { toggleAll({TasStatVisibility::ColB, TasStatVisibility::ColL, TasStatVisibility::ColS}); });
    connect(m_toggleCombined, &QPushButton::clicked, this, [this] { toggleAll({TasStatVisibility::ColB}); });
    connect(m_toggleLong, &QPushButton::clicked, this, [this] { toggleAll({TasStatVisibility::ColL}); });
    connect(m_toggleShort, &QPushButton::clicked, this, [this] { toggleAll({TasStatVisibility::ColS}); });
    connect(m_stringWidth, &QLineEdit::editingFinished, this, &TVisualOptionsFrame::stringWidthEdited);
    connect(m_restructure, &QPushButton::clicked, this, &TVisualOptionsFrame::restructure);
    // A side without a target field emits nothing.
    connect(m_model, &TasStatVisibilityModel::SideToggled, this, [this](int row, int column, bool visible) {
        const QString field = m_model->TargetColumn(row, column);
        if (!field.isEmpty())
            emit StatColumnVisibilityChanged(field, visible);
    });
    // A column resize changes both the grid's width limit and where the buttons sit over the
    // columns.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        fitGridWidth();
        placeToggleButtons();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, &TVisualOptionsFrame::fitGridWidth);
    // Horizontal scrolling moves the sections, so the buttons follow them.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TVisualOptionsFrame::placeToggleButtons);
    m_grid->installEventFilter(this);
    // The first load sets the table and builds the lookup once.
    Reload();
}

void TVisualOptionsFrame::Reload()
{
    TasResultsDatabase* database = m_context.Database();
    // The model gets null when there is no database. The table is set before the lookup is
    // rebuilt.
    m_model->SetTable(database ? &database->StatVisibility() : nullptr);
    m_context.RebuildLookup();
    emit LookupRebuilt();
}

void TVisualOptionsFrame::RestoreViewSettings()
{
    // setText does not emit editingFinished, so restoring stores nothing back and emits no layout
    // change.
    m_stringWidth->setText(m_context.StringColumnWidthText());
    Reload();
}

void TVisualOptionsFrame::toggleAll(std::initializer_list<int> columns)
{
    // Each column is decided by its own first row.
    for (int column : columns)
        m_model->ToggleAll(column);
    // The lookup is rebuilt once after all the columns are toggled, not once per column.
    m_context.RebuildLookup();
    emit LookupRebuilt();
    emit LayoutChanged();
}

void TVisualOptionsFrame::stringWidthEdited()
{
    // While a project is loading, the edit neither stores anything nor emits a signal.
    if (m_context.Loading())
        return;
    // Without a setter the text is not stored, but the lookup is still rebuilt from the context.
    if (m_context.Services().SetStringColumnWidth)
        m_context.Services().SetStringColumnWidth(m_stringWidth->text());
    m_context.RebuildLookup();
    emit LookupRebuilt();
    emit LayoutChanged();
}

void TVisualOptionsFrame::restructure()
{
    TasResultsDatabase* database = m_context.Database();
    if (!database)
        return;
    QStringList marked;
    const TasStatVisibility& visibility = database->StatVisibility();
    // The marked names are collected only for the message; Restructure itself decides what to
    // remove.
    for (int row = 0; row < visibility.RowCount(); ++row)
        if (visibility.IsMarkedForDelete(row))
            marked.append(visibility.Cell(row, TasStatVisibility::ColStatistics));
    // With nothing marked, only the message is emitted and the database is not touched.
    if (marked.isEmpty()) {
        emit Restructured(QStringLiteral("No statistic is marked Delete: the results were left as they are"));
        return;
    }
    // Restructure is told whether a run is in progress. When it returns false no message is
    // emitted, but the grid still reloads below.
    if (database->Restructure(m_context.Running()))
        emit Restructured(QStringLiteral("Results restructured: %1 removed").arg(marked.join(QStringLiteral(", "))));
    // The table's rows went with the columns, or nothing changed: either way
    // the grid shows the table as it is now.
    Reload();
    emit LayoutChanged();
}

void TVisualOptionsFrame::hideEvent(QHideEvent* event)
{
    // The base handler runs first.
    QWidget::hideEvent(event);
    // Leaving the tab: new decimals and colours take effect.
    m_context.RebuildLookup();
    emit LookupRebuilt();
}

bool TVisualOptionsFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Show)
        fitGridWidth();
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeToggleButtons();
    return QWidget::eventFilter(watched, event);
}

void TVisualOptionsFrame::fitGridWidth()
{
    // Summed here: the header's own length is not kept up before it shows.
    int width = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_model->columnCount(); ++column)
        width += m_grid->columnWidth(column);
    // Grid() hides the vertical header, so this normally adds nothing.
    if (m_grid->verticalHeader()->isVisible())
        width += m_grid->verticalHeader()->width();
    m_grid->setMaximumWidth(width);
}

void TVisualOptionsFrame::placeToggleButtons()
{
    QHeaderView* header = m_grid->horizontalHeader();
    // The grid and the strip share a parent, so the difference of their x positions, plus the
    // frame and any vertical header, gives the x of column 0 in strip coordinates.
    const int origin = m_grid->geometry().x() - m_toggleStrip->geometry().x() + m_grid->frameWidth()
        + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    const int rowHeight = m_toggleStrip->height() / 2;
    auto place = [&](QPushButton* button, int firstColumn, int lastColumn, int row) {
        // sectionViewportPosition already accounts for horizontal scrolling.
        const int left = origin + header->sectionViewportPosition(firstColumn);
        const int right = origin + header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn);
        // Each button is inset 1 pixel on every side. With origin 1, row height 22, B starting at
        // 200 and S ending at 308, the top button lands at x 202, y 1, width 106 and height 20.
        button->setGeometry(left + 1, row * rowHeight + 1, right - left - 2, rowHeight - 2);
    };
    // The button for all three columns spans B to S in the top row; each single-column button sits
    // under its own column in the bottom row.
    place(m_toggleAll, TasStatVisibility::ColB, TasStatVisibility::ColS, 0);
    place(m_toggleCombined, TasStatVisibility::ColB, TasStatVisibility::ColB, 1);
    place(m_toggleLong, TasStatVisibility::ColL, TasStatVisibility::ColL, 1);
    place(m_toggleShort, TasStatVisibility::ColS, TasStatVisibility::ColS, 1);
}
