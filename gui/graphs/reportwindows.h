#pragma once

#include "gui/graphs/graphservices.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "results/projectviewsettings.h"
#include "results/reportwindowkeys.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TOpReportForm;
class TOptimizationVectorControlForm;
class TasMessageDialog;
class TasOptimizerProject;
class TasResultViews;

// One family of report windows, graphs or queries: the kinds registered
// for it (type name -> window), the windows in creation order, the counter
// that names them ("2D Graph1", "3D Graph2"; "QuickQuery1",
// "AdvanceQuery2"), the menu that lists them and their keys in the project
// (countKey "GraphsCount" and itemPrefix "Graphs_": window i under
// "Graphs_<i>_" with its type, place and view settings). Windows read from
// a project are made hidden and shown by ShowLoaded() once the project's
// setup is in the main window. Closing or changing the project closes them
// all without asking. Main thread.
class TasReportWindows : public QObject, public TasProjectViewSettings {
    Q_OBJECT
public:
    using Factory = std::function<TOpReportForm*(const QString& name)>;

    // mainWindow: new windows are placed beside it; may be null.
    TasReportWindows(QString countKey, QString itemPrefix, QWidget* mainWindow);
    ~TasReportWindows() override;

    // A kind of window: its type name in the project and the prefix of its
    // windows' names.
    void Register(const QString& type, const QString& namePrefix, Factory make);
    bool IsRegistered(const QString& type) const { return m_kinds.contains(type); }

    void AttachToProject(TasOptimizerProject* project);

    // Makes a window of a registered kind, named by the family's counter;
    // null for a type that is not registered.
    TOpReportForm* Create(const QString& type);
    // "New": placed beside the main window and shown.
    TOpReportForm* OpenNew(const QString& type);
    QList<TOpReportForm*> Windows() const;
    QStringList Names() const;
    TOpReportForm* FindByName(const QString& name) const;
    // The window of this family activated last; null once it is closed.
    TOpReportForm* Current() const { return m_current; }
    // Shows every window from the last made to the first.
    void ShowLoaded();
    // Frees every window from the last made to the first, without asking.
    void CloseAll();

    // The family's menu ("Graph", "Query"): its items after separator are
    // the open windows; choosing one shows it.
    void ListInMenu(QMenu* menu, QAction* separator);

    QStringList ViewKeyPrefixes() const override;
    void ResetViewSettings() override;
    void ReadViewSettings(const TasKeyValueReader& keys) override;
    void WriteViewSettings(TasKeyValueList& keys) const override;

signals:
    // A window of this family became the active window.
    void WindowActivated(TOpReportForm* form);

protected:
    QPointer<QWidget> MainWindow() const { return m_mainWindow; }

private:
    struct Kind {
        QString Prefix;
        Factory Make;
    };

    QString m_countKey;
    QString m_itemPrefix;
    QPointer<QWidget> m_mainWindow;
    TasOptimizerProject* m_project = nullptr;
    QHash<QString, Kind> m_kinds;
    TasReportNameCounter m_names;
    QList<QPointer<TOpReportForm>> m_windows;
    QPointer<TOpReportForm> m_current;
};

// The graph windows: "Graph > New > 2D Graph / 3D Graph", kinds "2DGraph"
// and "3DGraph", kept under GraphsCount and Graphs_<i>_.
class TasGraphWindows final : public TasReportWindows {
    Q_OBJECT
public:
    TasGraphWindows(TasGraphServices services, TOptimizationVectorControlForm* filter, QWidget* mainWindow,
                    TasMessageDialog* dialog);
    ~TasGraphWindows() override;

private:
    TasGraphServices m_services;
    QPointer<TOptimizationVectorControlForm> m_filter;
    TasMessageDialog* m_dialog;
};

// The query windows: "Query > New > Quick Query / Advanced Query", kinds
// "QuickQuery" and "AdvanceQuery", kept under QueriesCount and
// Queries_<i>_. Each works on the results of views and takes part in them
// like the main window's query tabs.
class TasQueryWindows final : public TasReportWindows {
    Q_OBJECT
public:
    // views must outlive this object.
    TasQueryWindows(TasResultViews& views, QWidget* mainWindow, TasMessageDialog* dialog);
    ~TasQueryWindows() override;

private:
    TasResultViews& m_views;
    TasMessageDialog* m_dialog;
};
