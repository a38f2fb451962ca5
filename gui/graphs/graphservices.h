#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TOptimizationGlobalStateObject;
class TasMessageDialog;
class TasResultsAccess;
class TasResultsDatabase;

// What the graphs need of the program around them. Every member may be left
// empty; the graphs then do without (no database: nothing is drawn).
struct TasGraphServices {
    // A result view a graph can read: its statement and number of rows.
    struct View {
        bool Found = false;
        QString Sql;
        qint64 Rows = 0;
    };

    std::function<TasResultsDatabase*()> Database;
    TasMessageDialog* Dialog = nullptr;
    TasValueFormat Format{QLocale::system()};
    // "All Results", "Quick Query", "Advance Query", then the open query
    // windows' names.
    std::function<QStringList()> QueryNames;
    std::function<View(const QString& name)> ResolveView;
    // Rules of the setup: alias (may be empty) and value kind, in rule order.
    std::function<QStringList()> RuleAliases;
    std::function<QVector<int>()> RuleKinds;
    // The statistic columns currently visible.
    std::function<QStringList()> VisibleColumns;
    // Shows the recorded case with this ID on the reference chart.
    std::function<void(const QString& idText)> ActivateCase;

    // Refinement: whether a run is active, the setup, the run state whose
    // pending list takes the cases, the results table that knows stored
    // cases, and the request to the main window.
    std::function<bool()> Running;
    std::function<TOptimizationSetupObject()> Setup;
    std::function<TOptimizationGlobalStateObject*()> RunState;
    std::function<TasResultsAccess*()> Results;
    std::function<void()> RequestRefinement;
};
