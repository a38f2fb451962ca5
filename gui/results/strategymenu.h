#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;

// The Smart Search strategy button of the Setup tab (BB_SmartSearch_Strategy)
// with its pop-up menu (PM_SmartSearch_Strategy): every time the menu opens
// it lists the files of the strategy folder in name order above the
// separator, then "Edit ...". Choosing a file makes it the strategy the
// button shows; the setup takes its name from StrategyName(), which is the
// file's name as it is ("&" included). A tool button shows the menu
// itself; another button opens it at the mouse.
class TasStrategyMenu final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* DefaultStrategy = "Maximize Profit";

    // folder gives the strategy folder (made when missing as the menu opens).
    TasStrategyMenu(QAbstractButton* button, std::function<QString()> folder, QObject* parent = nullptr);

    QMenu* Menu() const { return m_menu; }
    // The strategy's name as the setup keeps it (a file name, or empty).
    QString StrategyName() const { return m_name; }
    // Shows a setup's strategy (possibly empty) on the button.
    void SetStrategyName(const QString& name);
    // Lists the folder's files above the separator.
    void Rebuild();

signals:
    void StrategyChosen(const QString& name);
    void EditRequested();

private:
    QAbstractButton* m_button;
    std::function<QString()> m_folder;
    QMenu* m_menu;
    QAction* m_separator;
    QString m_name;
};
