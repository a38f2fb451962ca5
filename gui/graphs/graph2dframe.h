#pragma once

#include "gui/graphs/graphservices.h"
#include "results/graph2ddata.h"
#include "results/graphsettings.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QRadioButton;
class QPushButton;
class TasGraphPlot;
class TasKeyValueList;
class TasKeyValueReader;
class TasRefreshingComboBox;

// The 2D graph: one statistic (Y) over the values of one rule (X) of the
// rows of a result view, as a line, a scatter or both. Sits on the main
// window's "2D Graph" tab and in every 2D graph window. Draws only on
// "Update"; hovering a point tells its values, a double-click activates its
// case.
class TGraph2DFrame final : public QWidget {
    Q_OBJECT
public:
    explicit TGraph2DFrame(TasGraphServices services, QWidget* parent = nullptr);

    // Rebuilds the lists (keeping the choices by text) and applies settings
    // loaded since the last showing.
    void RefreshChoices();
    void DrawGraph();

    void LoadSettings(const TasKeyValueReader& list, const QString& prefix);
    void SaveSettings(TasKeyValueList& list, const QString& prefix) const;
    void ResetSettings();

    TasGraphPlot* Chart() const { return m_chart; }
    // Draws the chart into target (printing).
    void Render(QPainter& painter, const QRect& target) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int styleCode() const;
    void setStyleCode(int code);
    void styleChanged();
    void refreshQueries();
    TasGraphSettings current() const;
    QString describe(QPointF at) const;
    const TasGraph2DPoint* pointAt(QPointF at) const;

    TasGraphServices m_services;
    TasGraphSettings m_saved{false};
    TasRefreshingComboBox* m_query = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_repeat = nullptr;
    QLabel* m_repeatLabel = nullptr;
    QRadioButton* m_line = nullptr;
    QRadioButton* m_scatter = nullptr;
    QRadioButton* m_combined = nullptr;
    QPushButton* m_update = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_currentSet = nullptr;
    QLabel* m_plotSet = nullptr;
    TasGraphPlot* m_chart = nullptr;

    // What was drawn, for the tooltips and activation.
    QVector<TasGraph2DPoint> m_linePoints;
    QVector<TasGraph2DPoint> m_scatterPoints;
    QStringList m_categories;
    bool m_dateTime = false;
    int m_xKind = otInteger;
    QString m_xName;
    QString m_yName;
};
