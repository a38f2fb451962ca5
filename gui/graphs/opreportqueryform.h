#pragma once

#include "gui/graphs/opreportform.h"

#include <QPointer>

class TAdvanceQueryFrame;
class TEasyQueryFrame;
class TResultGrid;
class TasResultView;
class TasResultViews;

// A query in a window of its own: the same frame as the main window's
// "Quick Query" or "Advance Query" tab, working on the same results. It
// takes part in the result views like the tabs do (the table's
// notifications, column visibility, a run's periodic refresh) from its
// creation until it is freed. Its first showing opens its query, puts
// settings read from a project into the frame and lays out its columns
// before the caption is set. Main thread.
class TOpReportQueryForm : public TOpReportForm {
    Q_OBJECT
public:
    ~TOpReportQueryForm() override;

    QTableView* ResultGrid() const override;
    virtual TResultGrid& Grid() const = 0;

protected:
    // views must outlive the window, or be gone before it (the window then
    // stops taking part).
    TOpReportQueryForm(const QString& name, TasResultViews& views, TasMessageDialog* dialog, QWidget* parent);
    // Called by each kind once its frame exists.
    void Join(QWidget* frame, TasResultView* view);

    void FirstShowing() override;
    // Settings read from a project go into the frame's controls at the
    // first showing, once its grid has the table's columns.
    void RestoreAtFirstShowing() { m_restorePending = true; }

private:
    QPointer<TasResultViews> m_views;
    TasResultView* m_view = nullptr;
    bool m_restorePending = false;
};

// A Quick Query in a window of its own ("QuickQuery1", ...).
class TOpReportQueryEasyForm final : public TOpReportQueryForm {
    Q_OBJECT
public:
    static inline const QString Prefix = QStringLiteral("QuickQuery");
    static inline const QString Type = QStringLiteral("QuickQuery");

    TOpReportQueryEasyForm(const QString& name, TasResultViews& views, TasMessageDialog* dialog,
                           QWidget* parent = nullptr);

    QString TypeName() const override { return Type; }
    TResultGrid& Grid() const override;
    TEasyQueryFrame* Frame() const { return m_frame; }

protected:
    void FirstShowRefresh() override;
    void LoadViewSettings(const TasKeyValueReader& list, const QString& prefix) override;
    void SaveViewSettings(TasKeyValueList& list, const QString& prefix) const override;

private:
    TEasyQueryFrame* m_frame;
};

// An Advance Query in a window of its own ("AdvanceQuery1", ...). Its
// "Quick Query" button takes the statement of the main window's tab.
class TOpReportQueryAdvanceForm final : public TOpReportQueryForm {
    Q_OBJECT
public:
    static inline const QString Prefix = QStringLiteral("AdvanceQuery");
    static inline const QString Type = QStringLiteral("AdvanceQuery");

    TOpReportQueryAdvanceForm(const QString& name, TasResultViews& views, TasMessageDialog* dialog,
                              QWidget* parent = nullptr);

    QString TypeName() const override { return Type; }
    TResultGrid& Grid() const override;
    TAdvanceQueryFrame* Frame() const { return m_frame; }

protected:
    void FirstShowRefresh() override;
    void LoadViewSettings(const TasKeyValueReader& list, const QString& prefix) override;
    void SaveViewSettings(TasKeyValueList& list, const QString& prefix) const override;

private:
    TAdvanceQueryFrame* m_frame;
};
