#pragma once

#include "engine/progressdisplay.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class TasValuePanel;

// The top panel of the main window (`Panel_Top`): the progress bars and
// value panels of the run, the CPU slider with its label, and "Start" and
// "Resume".
class TasTopPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TasTopPanel(QWidget* parent = nullptr);

    QPushButton* StartButton() const { return m_start; }
    QPushButton* ResumeButton() const { return m_resume; }
    QSlider* CpuSlider() const { return m_cpu; }

    // Shows the figures of one progress update; a completion text not marked
    // shown leaves the displayed estimate as it is.
    void ShowProgress(const TasProgressFigures& figures);
    // Moves the slider without reporting a change, and shows its label.
    void ShowCpuLevel(int position);

signals:
    // The user moved the CPU slider.
    void CpuLevelChanged(int position);

private:
    QProgressBar* m_totalCases = nullptr;
    QProgressBar* m_speed = nullptr;
    TasValuePanel* m_progress = nullptr;
    TasValuePanel* m_completion = nullptr;
    TasValuePanel* m_percent = nullptr;
    TasValuePanel* m_speedValue = nullptr;
    TasValuePanel* m_lost = nullptr;
    QLabel* m_cpuLabel = nullptr;
    QSlider* m_cpu = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_resume = nullptr;
};
