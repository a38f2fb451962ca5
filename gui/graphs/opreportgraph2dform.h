/*
 * Declares the report window that holds a 2D graph; the frame it owns does the drawing and keeps
 * the settings.
 */
#pragma once

#include "gui/graphs/opreportform.h"

class TGraph2DFrame;
struct TasGraphServices;

// A 2D graph in a window of its own ("2D Graph1", ...).
class TOpReportGraph2DForm final : public TOpReportForm {
    Q_OBJECT
public:
    // The start of window names, followed by a counter, as in "2D Graph1".
    static inline const QString Prefix = QStringLiteral("2D Graph");
    // The name that TypeName returns for this kind of window.
    static inline const QString Type = QStringLiteral("2DGraph");

    TOpReportGraph2DForm(const QString& name, const TasGraphServices& services, TasMessageDialog* dialog,
                         QWidget* parent = nullptr);

    QString TypeName() const override { return Type; }
    bool HasChart() const override { return true; }
    void RenderChart(QPainter& painter, const QRect& target) const override;
    TGraph2DFrame* Frame() const { return m_frame; }

protected:
    void FirstShowRefresh() override;
    void LoadViewSettings(const TasKeyValueReader& list, const QString& prefix) override;
    void SaveViewSettings(TasKeyValueList& list, const QString& prefix) const override;

private:
    // Set in the constructor and never replaced; the window's layout owns it.
    TGraph2DFrame* m_frame;
};
