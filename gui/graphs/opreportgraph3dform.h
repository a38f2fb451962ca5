/*
 * Declares the report window that holds a 3D graph. It is built the same way as the 2D one, with
 * its own name prefix, type name and frame.
 */
#pragma once

#include "gui/graphs/opreportform.h"

class TGraph3DFrame;
struct TasGraphServices;

// A 3D graph in a window of its own ("3D Graph1", ...).
class TOpReportGraph3DForm final : public TOpReportForm {
    Q_OBJECT
public:
    // The start of window names, as in "3D Graph1".
    static inline const QString Prefix = QStringLiteral("3D Graph");
    // The name that TypeName returns for this kind of window.
    static inline const QString Type = QStringLiteral("3DGraph");

    TOpReportGraph3DForm(const QString& name, const TasGraphServices& services, TasMessageDialog* dialog,
                         QWidget* parent = nullptr);

    QString TypeName() const override { return Type; }
    bool HasChart() const override { return true; }
    void RenderChart(QPainter& painter, const QRect& target) const override;
    TGraph3DFrame* Frame() const { return m_frame; }

protected:
    void FirstShowRefresh() override;
    void LoadViewSettings(const TasKeyValueReader& list, const QString& prefix) override;
    void SaveViewSettings(TasKeyValueList& list, const QString& prefix) const override;

private:
    // Set in the constructor; the window's layout owns it.
    TGraph3DFrame* m_frame;
};
