#pragma once

#include <QAbstractTableModel>

class TasRunLog;

// The Log tab's grid: one column, no heading, the newest line at the top.
// The row count follows the log only on Refresh (the log refresh request);
// the texts are read from the log when a row is drawn.
class TasRunLogModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TasRunLogModel(const TasRunLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Takes the log's current number of lines.
    void Refresh();

private:
    const TasRunLog& m_log;
    int m_rows = 0;
};
