#pragma once

#include "gui/graphs/vectorcontrolframe.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class TasOptimizationVectorList;

// "Filter Control": one tool window for the whole program with a column per
// rule of the 3D graph it is bound to, through which the user fixes rules to
// single values and picks the graph's axes. It refers to the graph's
// vectors; the graph binds it again after every rebuild of them and before
// it frees them.
class TOptimizationVectorControlForm final : public QWidget {
    Q_OBJECT
public:
    explicit TOptimizationVectorControlForm(QWidget* parent = nullptr);

    // owner: "" for the main window's tab, else the graph window's name.
    // ruleNames name the rules in the frames' hints.
    void Bind(const QObject* graph, const QString& owner, TasOptimizationVectorList* vectors,
              const TasVectorActions& actions, const QStringList& ruleNames);
    void Unbind();
    const QObject* BoundGraph() const { return m_graph; }

    // Every frame shows its vector's state again.
    void RefreshFrames();
    // The first showing: the window's middle on the main window's right
    // edge, at its vertical middle.
    void ShowBeside(QWidget* mainWindow);

private:
    void rebuild(const QStringList& ruleNames);

    QPointer<const QObject> m_graph;
    TasOptimizationVectorList* m_vectors = nullptr;
    TasVectorActions m_actions;
    QList<TVectorControlFrame*> m_frames;
    QList<QWidget*> m_parts;
    bool m_placed = false;
};
