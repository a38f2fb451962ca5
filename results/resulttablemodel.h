#pragma once

#include "results/resultrowsource.h"
#include "results/statlookup.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QVector>

class TasResultsDatabase;

// The rows of one SQL statement over the results as a table for the result
// grids: one column per column of the statement, one row per row, read on
// demand a window at a time (TasResultRowSource), never all at once.
// Statistic cells take the decimals and colours of the statistics lookup;
// rule columns take the rules' aliases as headings.
//
// Refresh() reruns the statement and tells the views only what changed:
// rows added or gone at the end, and new contents, so that a view keeps its
// scroll position and selection. A statement with other columns resets the
// model.
//
// Failures never throw: a statement that fails leaves the model empty with
// ErrorString() set. Main thread only.
class TasResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // The value as read, before the statistics lookup formats it.
        RawTextRole = Qt::UserRole + 1,
        // TasCellColour of the cell, as an int.
        CellColourRole,
        // The row's ID (qint64), invalid when the statement has none.
        IdRole,
    };

    explicit TasResultTableModel(QObject* parent = nullptr);
    ~TasResultTableModel() override;

    // The lookup that formats statistic cells; not owned, may be null.
    // Call LookupChanged() after it was rebuilt.
    void SetLookup(const TasStatLookup* lookup);
    void LookupChanged();
    // The locale of formatted numbers.
    void SetLocale(const QLocale& locale);
    // Headings by field name (any letter case), e.g. Op_2 -> a rule's alias.
    void SetHeadings(const QHash<QString, QString>& headings);
    void SetWindowRows(int rows) { m_source.SetWindowRows(rows); }

    // Shows the rows of sql. Returns false when the statement fails: the
    // model is then empty and ErrorString() tells why.
    bool SetQuery(TasResultsDatabase* database, const QString& sql);
    // Reruns the statement. Returns false (model empty) when it now fails.
    bool Refresh();
    // Empties the model and lets go of the database.
    void Close();

    bool IsOpen() const { return m_source.IsOpen(); }
    QString Sql() const { return m_source.Sql(); }
    QString ErrorString() const { return m_source.ErrorString(); }
    qint64 TotalRows() const { return m_rows; }
    const TasResultRowSource& Source() const { return m_source; }

    QStringList FieldNames() const { return m_columns; }
    QString FieldName(int column) const { return m_columns.value(column); }
    // The column of a field (any letter case), -1 when none.
    int ColumnOfField(const QString& name) const;
    QString Heading(int column) const;

    // The ID of the row at a position; false when the statement has no ID
    // column or the row cannot be read.
    bool IdAt(int row, qint64& id) const;
    // The row of an ID among the rows reached so far; -1 when none.
    int RowOfId(qint64 id) const;
    // The texts of a row as the grid shows them.
    QStringList RowTexts(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void takeShape();
    void resolveEntries() const;
    TasStatLookup::CellDisplay display(const QModelIndex& index, const TasResultCell** cell = nullptr) const;

    mutable TasResultRowSource m_source;
    const TasStatLookup* m_lookup = nullptr;
    QLocale m_locale;
    QHash<QString, QString> m_headings; // case-folded field name -> heading
    // The shape the views were told of.
    QStringList m_columns;
    int m_rows = 0;
    mutable QVector<const TasStatLookup::Entry*> m_entries;
    mutable QVector<bool> m_unformatted; // ID and Op_<k>
    mutable quint64 m_entriesGeneration = ~quint64(0);
};
