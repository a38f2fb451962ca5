#pragma once

#include <QString>
#include <QVector>

#include <functional>

// What the results database needs to know of the optimization setup.
struct TasResultsSetup {
    // A setup is loaded (a project is open).
    bool Loaded = false;
    // The value kind (TasOpType) of every rule, in rule order.
    QVector<int> RuleKinds;
    // Walk-forward testing is on (mode "Last" or "From").
    bool WalkForward = false;
    // "Keep Current Statistics Definitions" (CB_KeepCurrentStats).
    bool KeepCurrentStats = false;
};

// How the results database reaches the user and the run log. Every member
// may be left empty.
struct TasResultsCallbacks {
    // A Yes/No question; returns whether the answer was Yes. Without it the
    // question takes its default answer.
    std::function<bool(const QString& question)> Confirm;
    // A message to the user (the program's message dialog).
    std::function<void(const QString& message)> ShowMessage;
    // A line for the run log.
    std::function<void(const QString& line)> Log;
    // The statistics visibility table was filled or lost rows: the owner
    // rebuilds its statistics lookup.
    std::function<void()> StatisticsChanged;
    // A column's index is being made (TasResultsDatabase, when a query
    // first needs it): what is made, and how far, in thousandths. Called
    // with 0 before, every few hundred milliseconds meanwhile, and with 1000
    // when done. Must not touch the database.
    std::function<void(const QString& text, int permille)> IndexProgress;
};
