#pragma once

#include "results/reportwindowkeys.h"

#include <QWidget>

class QPainter;
class QRect;
class QTableView;
class TasKeyValueList;
class TasKeyValueReader;
class TasMessageDialog;

// A report window: an extra result view in a sizeable tool window of its
// own, named by its kind and the family's counter. Its first showing sets
// the caption to the name, then applies a pending position and refreshes
// the view's choices (each a deferred request, so that the window is laid
// out first). Closing asks first unless told not to; a closed window is
// deleted. Main thread.
class TOpReportForm : public QWidget {
    Q_OBJECT
public:
    // dialog asks the closing question; may be null (the window then closes).
    TOpReportForm(const QString& name, TasMessageDialog* dialog, QWidget* parent = nullptr);

    QString WindowName() const { return m_name; }
    virtual QString TypeName() const = 0;
    // A graph window's chart: whether it has one, and drawing it into
    // target (printing).
    virtual bool HasChart() const { return false; }
    virtual void RenderChart(QPainter& /*painter*/, const QRect& /*target*/) const {}
    // A query window's result grid (printing, export); null for a graph.
    virtual QTableView* ResultGrid() const { return nullptr; }

    void SetCloseWithoutAsking(bool on) { m_closeWithoutAsking = on; }
    // Moves the window now, or at its first showing when it has not been
    // shown yet.
    void PlaceAt(const QPoint& topLeft);

    // The window keys under prefix, then the view's own.
    void LoadWindowSettings(const TasKeyValueReader& list, const QString& prefix);
    void SaveWindowSettings(TasKeyValueList& list, const QString& prefix) const;

signals:
    void Activated(TOpReportForm* form);

protected:
    // At the first showing, before the caption is set (a query window
    // opens its query here).
    virtual void FirstShowing() {}
    virtual void FirstShowRefresh() {}
    virtual void LoadViewSettings(const TasKeyValueReader& list, const QString& prefix) = 0;
    virtual void SaveViewSettings(TasKeyValueList& list, const QString& prefix) const = 0;

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_name;
    TasMessageDialog* m_dialog;
    bool m_firstShow = true;
    bool m_closeWithoutAsking = false;
    bool m_positionPending = false;
    TasReportWindowGeometry m_pending;
};
