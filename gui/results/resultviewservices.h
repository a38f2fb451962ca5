#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;
class TasMessageDialog;
class TasResultsDatabase;

// File choosers of the result views. Each returns the chosen path, or the
// empty text when the user cancelled. Empty members use the standard Qt
// dialogs; tests script them.
struct TasFileDialogs {
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& preset)> Open;
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& preset)> Save;

    QString OpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& preset = {}) const;
    // filter: the standard dialog's file types ("Text Files (*.txt)").
    QString SaveFile(QWidget* parent, const QString& title, const QString& folder, const QString& preset = {},
                     const QString& filter = {}) const;
};

// What the result views need of the program around them. Every member may
// be left empty; the views then do without (no database: empty grids; no
// dialog: questions take their default answer).
struct TasResultViewServices {
    // The current results database (it changes with the project); null
    // when there is none.
    std::function<TasResultsDatabase*()> Database;
    TasMessageDialog* Dialog = nullptr;
    // The rules of the setup: alias (may be empty) and value kind of rule k
    // at index k - 1.
    std::function<QStringList()> RuleAliases;
    std::function<QVector<int>()> RuleKinds;
    // "String Col Width" as stored with the project.
    std::function<QString()> StringColumnWidth;
    std::function<void(const QString&)> SetStringColumnWidth;
    // The window is being filled from a project: edits store nothing.
    std::function<bool()> Loading;
    // The main window is closing: layouts are not applied.
    std::function<bool()> Closing;
    // A run is in progress (Restructure is refused).
    std::function<bool()> Running;
    // Applies the rule values of the result row with this ID (the text of
    // its ID field; empty when the row has none) to the reference chart.
    std::function<void(const QString& idText)> ActivateCase;
    // The "Optimizer SQL" and "Optimizer Strategy" folders (created when
    // asked for).
    std::function<QString()> SqlDirectory;
    std::function<QString()> StrategyDirectory;
    // The "Export" folder (created when asked for).
    std::function<QString()> ExportDirectory;
    TasFileDialogs FileDialogs;
};
