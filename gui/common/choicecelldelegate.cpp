/*
 * Gives the rule grids their cell editors. For the list column it opens no in-place editor: it
 * calls the list opener for the row once the current event is done, and paints a bordered "..."
 * mark. For other cells it asks the choices function and gives a combo box when choices come back,
 * otherwise the default editor. setEditorData and setModelData move the text between the combo box
 * and the EditRole; any other editor is left to the base class.
 */
#include "gui/common/choicecelldelegate.h"

#include <QComboBox>
#include <QPainter>
#include <QTimer>

TasChoiceCellDelegate::TasChoiceCellDelegate(int listColumn, ChoicesOf choices, ListOpener openList, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_listColumn(listColumn)
    , m_choices(std::move(choices))
    , m_openList(std::move(openList))
{
}

QWidget* TasChoiceCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    if (index.column() == m_listColumn) {
        // The list window is modal: opened from here it would run inside
        // the view's own event handling.
        if (m_openList)
            QTimer::singleShot(0, this, [open = m_openList, row = index.row()] { open(row); });
        // A null editor means no in-place editing starts for this cell.
        return nullptr;
    }
    // Without a choices function, every cell is free text.
    const QStringList choices = m_choices ? m_choices(index) : QStringList();
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->addItems(choices);
    box->setMaxVisibleItems(8);
    return box;
}

void TasChoiceCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Matches case-insensitively; a value not among the choices shows the first choice, which
        // setModelData then writes back.
        const int at = box->findText(index.data(Qt::EditRole).toString(), Qt::MatchFixedString);
        box->setCurrentIndex(at >= 0 ? at : 0);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TasChoiceCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The box is not editable, so the model receives one of the offered choices.
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TasChoiceCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The list shows its first line; its window shows all of it.
    if (index.column() == m_listColumn)
        option->text = option->text.section(QLatin1Char('\n'), 0, 0);
}

void TasChoiceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != m_listColumn)
        return;
    // The mark is 16 pixels wide and sits 2 pixels in from the cell's right edge and from its top
    // and bottom. For a cell whose right edge is at x 300 and height 20, it spans x 282 to 297 and
    // is 16 high.
    const QRect mark(option.rect.right() - 18, option.rect.top() + 2, 16, option.rect.height() - 4);
    // save and restore keep these pens from reaching the view's later painting.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // Shrunk by one pixel so the border stays inside the mark's area.
    painter->drawRect(mark.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->drawText(mark, Qt::AlignCenter, QStringLiteral("..."));
    painter->restore();
}
