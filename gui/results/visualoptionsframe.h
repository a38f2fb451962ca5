#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;
class TasResultViewContext;
class TasStatVisibilityModel;

// The "Visual" tab: which columns of each statistic the result grids show
// (B combined, L long, S short), with how many decimals and in which
// colours, the width of text columns, and Restructure, which removes the
// columns of the statistics marked "Delete" from the results table.
class TVisualOptionsFrame final : public QWidget {
    Q_OBJECT
public:
    explicit TVisualOptionsFrame(TasResultViewContext& context, QWidget* parent = nullptr);

    // The visibility table changed behind the grid (a table was created, a
    // project loaded): show it again and rebuild the lookup.
    void Reload();
    // Puts the project's "String Col Width" into its edit.
    void RestoreViewSettings();

    TasStatVisibilityModel& Model() { return *m_model; }

signals:
    // B, L or S of a statistic was clicked: show or hide that column.
    void StatColumnVisibilityChanged(const QString& field, bool visible);
    // The lookup was rebuilt with new visibility, decimals or colours, or
    // the text column width changed: the grids apply their layout again.
    void LayoutChanged();
    // The lookup was rebuilt: cells take new decimals and colours.
    void LookupRebuilt();
    // What Restructure did, in a line for the status bar (a refusal or an
    // error has been shown as a message already and says nothing here).
    void Restructured(const QString& summary);

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleAll(std::initializer_list<int> columns);
    void placeToggleButtons();
    // The grid is as wide as its columns (its scroll bar beside them), the
    // rest of the row left empty.
    void fitGridWidth();
    void stringWidthEdited();
    void restructure();

    TasResultViewContext& m_context;
    TasStatVisibilityModel* m_model = nullptr;
    QLineEdit* m_stringWidth = nullptr;
    QTableView* m_grid = nullptr;
    QWidget* m_toggleStrip = nullptr;
    QPushButton* m_toggleAll = nullptr;
    QPushButton* m_toggleCombined = nullptr;
    QPushButton* m_toggleLong = nullptr;
    QPushButton* m_toggleShort = nullptr;
    QPushButton* m_restructure = nullptr;
};
