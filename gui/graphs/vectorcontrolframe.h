#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QSlider;
class TasOptimizationVectorList;

// The actions a graph offers its filter control.
struct TasVectorActions {
    std::function<void()> Redraw;
    std::function<void(int rule)> SetX;
    std::function<void(int rule)> SetY;
};

// One rule's column of the filter control: the filter switch, the value box
// and a vertical slider over the rule's values; its pop-up menu sets the
// rule as the graph's X or Y axis. The rule's name is its hint.
class TVectorControlFrame final : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameWidth = 45;

    TVectorControlFrame(int index, TasOptimizationVectorList* vectors, TasVectorActions actions,
                        const QString& ruleName, QWidget* parent = nullptr);

    // Shows the vector's state (marks, switch, selection).
    void RefreshState();

signals:
    // Every frame should show its vector's state again.
    void RefreshRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void switchToggled(bool on);
    void sliderMoved(int position);
    void sliderSettled();
    void refreshValue();

    int m_index;
    TasOptimizationVectorList* m_vectors;
    TasVectorActions m_actions;
    QString m_ruleName;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_value = nullptr;
    QSlider* m_slider = nullptr;
};
