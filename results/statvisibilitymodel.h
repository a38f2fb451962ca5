#pragma once

#include <QAbstractTableModel>

class TasStatVisibility;

// The statistics visibility table as the "Visual" tab's grid shows it:
// "Statistics" read-only, "B", "L", "S" and "Delete" as check boxes ("T" /
// "F"), "Dec" and "Color" as editable texts. The table belongs to the
// results database; call Reload() when it changed behind the model.
class TasStatVisibilityModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TasStatVisibilityModel(QObject* parent = nullptr);

    // Not owned; null shows nothing.
    void SetTable(TasStatVisibility* table);
    TasStatVisibility* Table() const { return m_table; }
    void Reload();

    // A "v" button: every row's cell of a column (B, L or S) becomes "T"
    // when the first row's is not "T", else "F".
    void ToggleAll(int column);
    // The three columns of a row's statistic for one of B, L or S: <s>,
    // <s>_L, <s>_S; for a walk-forward row <s>_W: <s>_W, <s>_WL, <s>_WS.
    QString TargetColumn(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static bool IsCheckColumn(int column);

signals:
    // The user checked or cleared B, L or S of a row.
    void SideToggled(int row, int column, bool visible);
    // Any cell changed (decimals, colours, marks).
    void Edited();

private:
    TasStatVisibility* m_table = nullptr;
};
