#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// The cell editing of the rule grids: a cell with a fixed set of choices gets
// a drop-down, other cells the usual line edit. The list column is edited in
// a window of its own: it opens that window (after the click that asked for
// it has been handled) instead of an in-place editor, shows its first line
// and a "..." mark at the right.
class TasChoiceCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The choices of a cell; empty for free text.
    using ChoicesOf = std::function<QStringList(const QModelIndex& index)>;
    using ListOpener = std::function<void(int row)>;

    TasChoiceCellDelegate(int listColumn, ChoicesOf choices, ListOpener openList, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_listColumn;
    ChoicesOf m_choices;
    ListOpener m_openList;
};
