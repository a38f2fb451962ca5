#pragma once

#include "gui/graphs/graphservices.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "results/projectviewsettings.h"

#include <QObject>
#include <QPointer>

class QWidget;
class TGraph2DFrame;
class TGraph3DFrame;
class TOptimizationVectorControlForm;
class TasOptimizerProject;

// The graphs of the main window: the "2D Graph" and "3D Graph" tabs and the
// filter control shared by every 3D graph. Keeps their settings in the
// project file (Def2DGraph_, Def3DGraph_) and binds the filter control to
// the 3D tab again when the main window is activated while that tab shows.
// The main window puts the frames into its tabs; a frame still without a
// parent is deleted with this object. Must be destroyed before the project
// it is attached to. Main thread.
class TasGraphViews final : public QObject, public TasProjectViewSettings {
    Q_OBJECT
public:
    TasGraphViews(TasGraphServices services, QWidget* mainWindow);
    ~TasGraphViews() override;

    void AttachToProject(TasOptimizerProject* project);

    TGraph2DFrame* Graph2DFrame() const { return m_graph2D; }
    TGraph3DFrame* Graph3DFrame() const { return m_graph3D; }
    TOptimizationVectorControlForm* FilterControl() const { return m_filter; }
    const TasGraphServices& Services() const { return m_services; }

    QStringList ViewKeyPrefixes() const override;
    void ResetViewSettings() override;
    void ReadViewSettings(const TasKeyValueReader& keys) override;
    void WriteViewSettings(TasKeyValueList& keys) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TasGraphServices m_services;
    QPointer<QWidget> m_mainWindow;
    TasOptimizerProject* m_project = nullptr;
    QPointer<TOptimizationVectorControlForm> m_filter;
    QPointer<TGraph2DFrame> m_graph2D;
    QPointer<TGraph3DFrame> m_graph3D;
};
