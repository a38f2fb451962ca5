#pragma once

#include "gui/graphs/graphservices.h"
#include "results/graphsettings.h"

#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class TasKeyValueList;
class TasKeyValueReader;
class TasRefreshingComboBox;
class TasResultsDatabase;

// What the 2D and 3D graphs share: the program's services, the settings
// read from a project until the lists are filled, the "Query" list (rebuilt
// just before it opens), the "Repeated" list that a scatter has no use for,
// the counters, the view a drawing reads, and refreshing the lists at every
// showing. Each graph makes these controls and says what its settings are
// now. Main thread.
class TGraphFrame : public QWidget {
    Q_OBJECT
public:
    // Rebuilds the lists (keeping the choices by text) and applies settings
    // loaded since the last showing.
    virtual void RefreshChoices() = 0;

    // Settings read now are applied at the next refresh of the lists (at
    // once when the graph shows).
    void LoadSettings(const TasKeyValueReader& list, const QString& prefix);
    void SaveSettings(TasKeyValueList& list, const QString& prefix) const;

protected:
    // tag names the controls: "2DPlot" gives "CB_2DPlot_Query" and so on.
    TGraphFrame(TasGraphServices services, bool threeD, const QString& tag, QWidget* parent);

    // The controls both graphs have, named by the tag: "Query" at the
    // grid's first cell; the "Repeated" list of axis at column; the "Style"
    // group of buttons (the first checked; a change of style sets what
    // "Repeated" allows); "Total", "Current" and "Plot Set".
    void addQueryChoice(QGridLayout* grid);
    void addRepeatChoice(QGridLayout* grid, int column, const QString& axis);
    QGroupBox* styleGroup(const QList<QRadioButton*>& buttons);
    QGridLayout* counters();
    QString controlName(const QString& kind, const QString& role) const;

    // The settings as the controls hold them now.
    virtual TasGraphSettings current() const = 0;

    void showEvent(QShowEvent* event) override;
    // "Repeated" is for lines and surfaces only.
    void styleChanged();
    void refreshQueries();
    // The view the "Query" list names and the database to read it from;
    // false when there is nothing to draw (a view without rows says so).
    bool viewToDraw(TasResultsDatabase*& database, TasGraphServices::View& view) const;
    // "Total" and "Current" while view is drawn.
    void showViewCounts(const TasGraphServices::View& view);

    TasGraphServices m_services;
    TasGraphSettings m_saved;
    bool m_threeD;
    QString m_tag;
    TasRefreshingComboBox* m_query = nullptr;
    QComboBox* m_repeat = nullptr;
    QLabel* m_repeatLabel = nullptr;
    QRadioButton* m_scatter = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_currentSet = nullptr;
    QLabel* m_plotSet = nullptr;
};
