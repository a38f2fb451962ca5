#pragma once

#include "host/discovery/networknodeinfo.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of a node grid: one node each, with its key ("Name") and address
// ("IP"). The grid only shows what it is given; the rules of which nodes
// appear live with the node selection.
class TasNodeTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TasNodeTableModel)

public:
    enum Column { NameColumn, IPColumn, ColumnCount };
    // The node's TCP port, beside the texts shown.
    static constexpr int PortRole = Qt::UserRole + 1;

    explicit TasNodeTableModel(QObject* parent = nullptr);

    // Replaces every row.
    void SetNodes(const QList<TasNetworkNodeInfo>& nodes);
    const QList<TasNetworkNodeInfo>& Nodes() const { return m_nodes; }
    // The key of the node in row; empty outside the rows.
    QString Key(int row) const;
    // The row of the node with key (without regard to case); -1 when none.
    int RowOfKey(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TasNetworkNodeInfo> m_nodes;
};
