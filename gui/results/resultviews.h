#pragma once

#include "gui/results/resultviewcontext.h"
#include "results/projectviewsettings.h"
#include "results/resultviewobserver.h"

#include <QObject>
#include <QPointer>
#include <QVector>

class QWidget;
class TAdvanceQueryFrame;
class TAllResultsFrame;
class TEasyQueryFrame;
class TSmartSearchStrategyEditorForm;
class TVisualOptionsFrame;
class TResultGrid;
class TasOptimizerProject;
class TasResultExport;
class TasResultView;

// The result views of the main window, kept in step with the results
// table: the "Visual" tab, "All Results", "Quick Query" and "Advance Query"
// and the query report windows (AddReportView). It hears the results database's
// notifications and passes them on in the order of the views (All Results
// first), owns the statistics lookup every grid formats with, keeps the
// views' settings in the project file, and refreshes the views showing when
// the run asks (the run controller does so at most every 2500 ms).
//
// The main window puts the frames into its tabs (they are created without
// a parent; a frame still without one is deleted with this object), calls
// RestoreViewSettings() after a project's setup is in its controls and
// RefreshViews() when the run controller asks for it. Must be destroyed
// before the project it is attached to. Main thread.
class TasResultViews final : public QObject, public TasResultViewObserver, public TasProjectViewSettings {
    Q_OBJECT
public:
    explicit TasResultViews(TasResultViewServices services, QObject* parent = nullptr);
    ~TasResultViews() override;

    // Registers with the project: its results databases notify these views
    // and its file keeps their settings.
    void AttachToProject(TasOptimizerProject* project);

    TasResultViewContext& Context() { return m_context; }
    TVisualOptionsFrame* VisualFrame() const;
    TAllResultsFrame* AllResultsFrame() const;
    TEasyQueryFrame* QuickQueryFrame() const;
    TAdvanceQueryFrame* AdvanceQueryFrame() const;
    TSmartSearchStrategyEditorForm* StrategyEditor() const;

    // Exports every result grid's table (the grids' pop-up menus and the
    // main window's "Tool" menu).
    TasResultExport& Exporter() { return *m_export; }
    // The result grid of a frame of these views (All Results, Quick Query,
    // Advance Query) and its name as a sheet; null for any other widget.
    TResultGrid* GridOf(const QWidget* frame, QString* sheetName = nullptr) const;

    // Query report windows take part like the tabs.
    void AddReportView(TasResultView* view);
    void RemoveReportView(TasResultView* view);

    // After a project's setup was put into the window's controls.
    void RestoreViewSettings();
    // During a run: the All Results grid when it shows, Quick Query and
    // Advance Query when they show and update automatically, every report
    // window that updates automatically.
    void RefreshViews();
    // Visual options changed: every view applies its layout again.
    void ApplyColumnLayoutToAll();

    void SuspendLayoutCapture() override;
    void ResumeLayoutCapture(bool created) override;
    void CloseResultQuery() override;
    void ReopenResultQuery() override;
    void ApplyColumnLayout() override;

    QStringList ViewKeyPrefixes() const override;
    void ResetViewSettings() override;
    void ReadViewSettings(const TasKeyValueReader& keys) override;
    void WriteViewSettings(TasKeyValueList& keys) const override;

private:
    QVector<TasResultView*> views() const;
    template <typename Call> void each(Call call) const;
    void lookupRebuilt();

    TasResultViewContext m_context;
    TasOptimizerProject* m_project = nullptr;
    QPointer<TVisualOptionsFrame> m_visual;
    QPointer<TAllResultsFrame> m_allResults;
    QPointer<TEasyQueryFrame> m_quickQuery;
    QPointer<TAdvanceQueryFrame> m_advanceQuery;
    QPointer<TSmartSearchStrategyEditorForm> m_strategyEditor;
    QVector<TasResultView*> m_reportViews;
    TasResultExport* m_export = nullptr;
};
