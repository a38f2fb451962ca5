/*
 * Builds the "Filter Control" tool window as a row of TVectorControlFrame columns, one per vector
 * of the bound list, each followed by a 3-pixel sunken bevel. Bind stores the graph, its vectors
 * and its actions, then rebuilds. Unbind clears them, then rebuilds with no columns. Frames ask
 * for a refresh through a queued connection, so RefreshFrames runs after the asking frame's slot
 * has returned, and by then it reaches the frames of any rebind made in the meantime.
 */
#include "gui/graphs/optimizationvectorcontrolform.h"

#include "results/optimizationvector.h"

#include <QFrame>

TOptimizationVectorControlForm::TOptimizationVectorControlForm(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("OptimizationVectorControlForm"));
    setWindowTitle(QStringLiteral("Filter Control"));
    // With no vectors bound, rebuild gives the empty window: one frame wide and 200 pixels high.
    rebuild({});
}

void TOptimizationVectorControlForm::Bind(const QObject* graph, const QString& owner, TasOptimizationVectorList* vectors,
                                          const TasVectorActions& actions, const QStringList& ruleNames)
{
    m_graph = graph;
    m_vectors = vectors;
    m_actions = actions;
    // rebuild must come after m_vectors and m_actions are stored, because each new frame is given
    // them.
    rebuild(ruleNames);
    setWindowTitle(owner.isEmpty() ? QStringLiteral("Filter Control (Default 3D)")
                                   : QStringLiteral("Filter Control (%1)").arg(owner));
}

void TOptimizationVectorControlForm::Unbind()
{
    m_graph = nullptr;
    m_vectors = nullptr;
    m_actions = {};
    rebuild({});
    setWindowTitle(QStringLiteral("Filter Control"));
}

void TOptimizationVectorControlForm::rebuild(const QStringList& ruleNames)
{
    // A rebind usually comes from a redraw one of these frames asked for
    // (its switch, slider or menu), so that frame's slot is still running:
    // the old parts go when control is back in the event loop.
    for (QWidget* part : std::as_const(m_parts)) {
        part->hide();
        part->setEnabled(false);
        part->deleteLater();
    }
    m_parts.clear();
    m_frames.clear();
    const int border = 1;
    int left = 0;
    int height = 0;
    // An unbound form has a null list and so gets no columns.
    const int count = m_vectors ? m_vectors->Count() : 0;
    for (int i = 0; i < count; ++i) {
        auto* frame = new TVectorControlFrame(i, m_vectors, m_actions, ruleNames.value(i), this);
        frame->move(left, 0);
        frame->resize(TVectorControlFrame::FrameWidth, frame->sizeHint().height());
        height = std::max(height, frame->height());
        // Queued, so the request from a frame's menu is handled only after that frame's handler,
        // and the redraw it calls, have finished; m_frames then holds the frames of the latest
        // rebuild.
        connect(frame, &TVectorControlFrame::RefreshRequested, this, &TOptimizationVectorControlForm::RefreshFrames,
                Qt::QueuedConnection);
        frame->show();
        m_frames.append(frame);
        m_parts.append(frame);
        left += TVectorControlFrame::FrameWidth;
        auto* bevel = new QFrame(this);
        bevel->setObjectName(QStringLiteral("Bevel_%1").arg(i));
        bevel->setFrameShape(QFrame::VLine);
        bevel->setFrameShadow(QFrame::Sunken);
        // The bevel takes the tallest height so far; the loop after this one sets every part to
        // the final height.
        bevel->setGeometry(left, 0, 3, height);
        bevel->show();
        m_parts.append(bevel);
        left += 3;
    }
    if (count == 0) {
        setFixedSize(2 * border + TVectorControlFrame::FrameWidth, 200);
        return;
    }
    // Frames and bevels get one common height, so that the columns line up.
    for (QWidget* part : std::as_const(m_parts))
        part->resize(part->width(), height);
    // For example, with three vectors left is 3 × FrameWidth + 9, and the window is that plus 2
    // pixels wide.
    setFixedSize(2 * border + left, height);
}

void TOptimizationVectorControlForm::RefreshFrames()
{
    for (TVectorControlFrame* frame : std::as_const(m_frames))
        frame->RefreshState();
}

void TOptimizationVectorControlForm::ShowBeside(QWidget* mainWindow)
{
    // Placed only once, so a window the user has moved stays where it is. For example, with the
    // main window's right edge at 1000 and a width of 300, the window's left edge goes to 850.
    if (!m_placed && mainWindow) {
        const QRect main = mainWindow->frameGeometry();
        move(main.right() - width() / 2, main.center().y() - height() / 2);
        m_placed = true;
    }
    show();
    raise();
}
