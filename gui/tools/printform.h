#pragma once

#include <QDialog>

class QLabel;
class QRadioButton;

// "Print": what to print (the active report window, the main window or the
// desktop) and how (laid out, or as a picture of the screen). Without a
// report window only the main window or the desktop can be printed; the
// desktop is always printed as a picture.
class TPrintForm final : public QDialog {
    Q_OBJECT
public:
    enum class Item { ActiveWindow, MainWindow, Desktop };
    enum class Format { PrettyPrint, ScreenShot };

    explicit TPrintForm(QWidget* parent = nullptr);

    // Describes the window "Active Window" stands for; empty type: none.
    void SetActiveWindow(const QString& type, const QString& name);
    Item ChosenItem() const;
    Format ChosenFormat() const;

signals:
    void PageSetupClicked();
    void PrinterSetupClicked();
    void HelpClicked();

private:
    void update();

    QLabel* m_type = nullptr;
    QLabel* m_name = nullptr;
    QRadioButton* m_active = nullptr;
    QRadioButton* m_main = nullptr;
    QRadioButton* m_desktop = nullptr;
    QRadioButton* m_pretty = nullptr;
    QRadioButton* m_screenShot = nullptr;
    bool m_hasActive = false;
};
