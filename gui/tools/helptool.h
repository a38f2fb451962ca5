#pragma once

#include "tools/helpindex.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QDialog;
class QListWidget;
class QTextBrowser;
class QWidget;
class TasMessageDialog;

// Context help: F1 in a window (or "Paramora Help") offers the topics that
// fit it. One topic opens at once in the help window; several are offered
// in the chooser ("Help") beside the asking window, by their titles read
// from the help folder's pages. The folder is "Help/Paramora" beside the
// program. Main thread.
class TasHelpTool final : public QObject {
    Q_OBJECT
public:
    // currentTab gives the object name of the main window's tab in front.
    TasHelpTool(QWidget* mainWindow, QString helpFolder, TasMessageDialog& messages,
                std::function<QString()> currentTab, QObject* parent = nullptr);
    ~TasHelpTool() override;

    // The help folder of a program in baseDirectory: Help/Paramora beside
    // it, else ../share/paramora/help where a package put it.
    static QString DefaultFolder(const QString& baseDirectory);

    // The topics that fit a window: the main window's list for its tab in
    // front, a window's own topic, else the overview.
    QVector<int> TopicsFor(const QWidget* window) const;
    // Help for the active window.
    void ShowHelpFor(QWidget* window);
    // Offers topics (the chooser when more than one) and opens the chosen.
    void ShowTopics(const QVector<int>& topics, QWidget* asking);
    // Opens one topic in the help window; false when it is not in the index.
    bool ShowTopic(int topic);

    const TasHelpIndex& Index();
    QDialog& Chooser() { return *m_chooser; }
    QListWidget& ChooserList() { return *m_list; }
    QWidget& Viewer() { return *m_viewer; }
    QTextBrowser& Browser() { return *m_browser; }

private:
    QWidget* m_mainWindow;
    QString m_folder;
    TasMessageDialog& m_messages;
    std::function<QString()> m_currentTab;
    TasHelpIndex m_index;
    std::unique_ptr<QDialog> m_chooser;
    QListWidget* m_list = nullptr;
    std::unique_ptr<QWidget> m_viewer;
    QTextBrowser* m_browser = nullptr;
};
