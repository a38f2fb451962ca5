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

// The graph report windows: "Graph > New > 2D Graph / 3D Graph" makes one,
// the "Graph" menu lists them, and the project keeps them (GraphsCount and
// Graphs_<i>_ with each window's type, place and graph settings). Windows
// read from a project are made hidden and shown by ShowLoaded() once the
// project's setup is in the main window. Closing or changing the project
// closes them all without asking. Main thread.
class TasReportWindows final : public QObject, public TasProjectViewSettings {
    Q_OBJECT
public:
    TasReportWindows(TasGraphServices services, TOptimizationVectorControlForm* filter, QWidget* mainWindow,
                     TasMessageDialog* dialog);
    ~TasReportWindows() override;

    void AttachToProject(TasOptimizerProject* project);

    // Makes a window of a registered kind ("2DGraph", "3DGraph"), named by
    // the family's counter; null for a type that is not registered.
    TOpReportForm* Create(const QString& type);
    // "Graph > New": placed beside the main window and shown.
    TOpReportForm* OpenNew(const QString& type);
    QList<TOpReportForm*> GraphWindows() const;
    TOpReportForm* FindByName(const QString& name) const;
    // The window activated last; null once it is closed.
    TOpReportForm* Current() const { return m_current; }
    // Shows every window from the last made to the first.
    void ShowLoaded();
    void CloseAll();

    // The "Graph" menu: its items after separator are the open windows.
    void ListInMenu(QMenu* menu, QAction* separator);

    QStringList ViewKeyPrefixes() const override;
    void ResetViewSettings() override;
    void ReadViewSettings(const TasKeyValueReader& keys) override;
    void WriteViewSettings(TasKeyValueList& keys) const override;

private:
    using Factory = std::function<TOpReportForm*(const QString& name)>;
    struct Kind {
        QString Prefix;
        Factory Make;
    };

    TasGraphServices m_services;
    QPointer<TOptimizationVectorControlForm> m_filter;
    QPointer<QWidget> m_mainWindow;
    TasMessageDialog* m_dialog;
    TasOptimizerProject* m_project = nullptr;
    QHash<QString, Kind> m_kinds;
    TasReportNameCounter m_names;
    QList<QPointer<TOpReportForm>> m_windows;
    QPointer<TOpReportForm> m_current;
};
