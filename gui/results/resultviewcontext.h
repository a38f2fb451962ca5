#pragma once

#include "gui/results/resultviewservices.h"
#include "results/statlookup.h"

#include <QString>

class QWidget;
class TResultGrid;

// What the result views share: the program's services, the statistics
// lookup that formats every grid, and the All Results row count the query
// tabs show as their total. Main thread.
class TasResultViewContext final {
public:
    explicit TasResultViewContext(TasResultViewServices services);

    const TasResultViewServices& Services() const { return m_services; }
    TasResultsDatabase* Database() const;
    bool TableOpen() const;

    TasStatLookup& Lookup() { return m_lookup; }
    const TasStatLookup& Lookup() const { return m_lookup; }
    // Rebuilds the lookup from the current database's visibility table.
    void RebuildLookup();

    QStringList RuleAliases() const;
    QVector<int> RuleKinds() const;
    QString StringColumnWidthText() const;
    // "String Col Width" as an integer; 100 when it is not one.
    int StringColumnWidth() const;
    bool Loading() const;
    bool Closing() const;
    bool Running() const;

    // The base statement of every view (Select  cb.* FROM OpResult cb).
    QString SelectAllSql() const;

    // The number of rows of the All Results grid.
    std::function<qint64()> TotalRows;
    // Exports a grid to a spreadsheet (or a text file) whose sheet is
    // named sheetName; false when nothing was started.
    std::function<bool(TResultGrid& grid, bool spreadsheet, const QString& sheetName)> ExportTable;

    // The program's message dialog: a Yes/No question (default No without
    // a dialog) and an information message.
    bool Confirm(const QString& question) const;
    void Inform(const QString& message) const;

private:
    TasResultViewServices m_services;
    TasStatLookup m_lookup;
};
