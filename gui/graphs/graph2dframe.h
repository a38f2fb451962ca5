#pragma once

#include "gui/graphs/graphframe.h"
#include "results/graph2ddata.h"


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
class TGraph2DFrame final : public TGraphFrame {
    Q_OBJECT
public:
    explicit TGraph2DFrame(TasGraphServices services, QWidget* parent = nullptr);

    void RefreshChoices() override;
    void DrawGraph();
    void ResetSettings();

    TasGraphPlot* Chart() const { return m_chart; }
    // Draws the chart into target (printing).
    void Render(QPainter& painter, const QRect& target) const;

protected:
    TasGraphSettings current() const override;

private:
    int styleCode() const;
    void setStyleCode(int code);
    QString describe(QPointF at) const;
    const TasGraph2DPoint* pointAt(QPointF at) const;

    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QRadioButton* m_line = nullptr;
    QRadioButton* m_combined = nullptr;
    QPushButton* m_update = nullptr;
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
