/*
 * One column of the Filter Control for vector m_index. It holds a checkbox that fixes the rule to
 * one value, a label showing the fixed value or the axis the rule is on, and a vertical slider
 * over the vector's values. Every handler fetches the vector again through
 * m_vectors->Item(m_index) and stops if it is missing. Changes are written into the vector before
 * the Redraw action is called. Axis choices from the right-click menu go to the SetX and SetY
 * actions, and the frame then emits RefreshRequested so that the form refreshes every frame.
 */
#include "gui/graphs/vectorcontrolframe.h"

#include "results/optimizationvector.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

TVectorControlFrame::TVectorControlFrame(int index, TasOptimizationVectorList* vectors, TasVectorActions actions,
                                         const QString& ruleName, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_vectors(vectors)
    , m_actions(std::move(actions))
    , m_ruleName(ruleName)
{
    setObjectName(QStringLiteral("Vector_%1").arg(index));
    setFixedWidth(FrameWidth);
    setToolTip(ruleName);
    m_enabled = new QCheckBox;
    m_enabled->setObjectName(QStringLiteral("CB_Enabled"));
    m_enabled->setToolTip(ruleName);
    m_value = new QLabel;
    m_value->setObjectName(QStringLiteral("ST_Value"));
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setFrameShape(QFrame::Panel);
    m_value->setFrameShadow(QFrame::Sunken);
    m_slider = new QSlider(Qt::Vertical);
    m_slider->setObjectName(QStringLiteral("TrackBar_Vector"));
    m_slider->setTickPosition(QSlider::TicksLeft);
    m_slider->setTickInterval(1);
    m_slider->setPageStep(1);
    m_slider->setInvertedAppearance(true);
    m_slider->setMinimumHeight(140);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(4);
    layout->addWidget(m_enabled, 0, Qt::AlignHCenter);
    layout->addWidget(m_value);
    layout->addWidget(m_slider, 1, Qt::AlignHCenter);

    // Signals are blocked, so setting the range and position does not call sliderMoved and write a
    // selection back into the vector. A vector with no values gets the range 0 to 0; a selection
    // outside the range shows as position 0.
    if (TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr) {
        const QSignalBlocker block(m_slider);
        m_slider->setRange(0, std::max(0, v->Count() - 1));
        m_slider->setValue(v->Selected() >= 0 && v->Selected() < v->Count() ? v->Selected() : 0);
    }
    connect(m_enabled, &QCheckBox::toggled, this, &TVectorControlFrame::switchToggled);
    connect(m_slider, &QSlider::valueChanged, this, &TVectorControlFrame::sliderMoved);
    connect(m_slider, &QSlider::sliderReleased, this, &TVectorControlFrame::sliderSettled);
    // Called after the connections are made; it blocks only the checkbox's signals while it sets
    // the check state.
    RefreshState();
}

void TVectorControlFrame::RefreshState()
{
    TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr;
    if (!v)
        return;
    {
        // Blocking keeps the state read from the vector from calling switchToggled, which would
        // write it back and redraw.
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(v->Enabled);
    }
    // A rule on an axis cannot be fixed, and a rule with one value or none has nothing to choose,
    // so both controls are disabled in those cases.
    if (v->XMark || v->YMark) {
        m_enabled->setEnabled(false);
        m_slider->setEnabled(false);
    } else if (v->Count() > 1) {
        m_enabled->setEnabled(true);
        m_slider->setEnabled(m_enabled->isChecked());
    } else {
        m_enabled->setEnabled(false);
        m_slider->setEnabled(false);
    }
    // The handle shows only where it can be moved.
    m_slider->setStyleSheet(m_slider->isEnabled() ? QString()
                                                  : QStringLiteral("QSlider::handle { background: transparent; border: none; }"));
    refreshValue();
}

void TVectorControlFrame::refreshValue()
{
    TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr;
    if (!v)
        return;
    QString hint = m_ruleName;
    // Checked in order: both axes, X, Y, a fixed value, else "-". For example, a fixed value
    // "12.5" shows "12." with the hint "<rule> = 12.5".
    if (v->XMark && v->YMark)
        m_value->setText(QStringLiteral("X+Y"));
    else if (v->XMark)
        m_value->setText(QStringLiteral("X"));
    else if (v->YMark)
        m_value->setText(QStringLiteral("Y"));
    else if (v->Enabled) {
        m_value->setText(v->SelectedValue().left(3));
        hint = m_ruleName + QStringLiteral(" = ") + v->SelectedValue();
    } else
        m_value->setText(QStringLiteral("-"));
    m_value->setToolTip(hint);
}

void TVectorControlFrame::switchToggled(bool on)
{
    TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr;
    if (!v)
        return;
    v->Enabled = on;
    // Selecting the slider's position fixes the rule at the value the slider already shows.
    v->Select(m_slider->value());
    RefreshState();
    if (m_actions.Redraw)
        m_actions.Redraw();
}

void TVectorControlFrame::sliderMoved(int position)
{
    TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr;
    if (!v)
        return;
    m_slider->setToolTip(v->ValueAt(position));
    // The popup appears only while the slider is on screen; the tooltip set above is kept for
    // hovering.
    if (m_slider->isVisible())
        QToolTip::showText(QCursor::pos(), v->ValueAt(position), m_slider);
    // While the handle is dragged only the hint follows.
    if (m_slider->isSliderDown())
        return;
    // Keyboard, wheel and page steps do not hold the slider down, so they apply at once; a drag
    // applies on release through sliderSettled.
    sliderSettled();
}

void TVectorControlFrame::sliderSettled()
{
    TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr;
    if (!v)
        return;
    v->Select(m_slider->value());
    refreshValue();
    if (m_actions.Redraw)
        m_actions.Redraw();
}

void TVectorControlFrame::contextMenuEvent(QContextMenuEvent* event)
{
    TasOptimizationVector* v = m_vectors ? m_vectors->Item(m_index) : nullptr;
    if (!v)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    QAction* setX = menu.addAction(QStringLiteral("Set As X Axis"));
    setX->setObjectName(QStringLiteral("SetAsXAxis"));
    // Each item is disabled for the axis the rule is already on.
    setX->setEnabled(!v->XMark);
    QAction* setY = menu.addAction(QStringLiteral("Set As Y Axis"));
    setY->setObjectName(QStringLiteral("SetAsYAxis"));
    setY->setEnabled(!v->YMark);
    // The chosen item acts once the menu is closed: its redraw may rebind
    // the filter control, which replaces this frame.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == setX) {
        if (m_actions.SetX)
            m_actions.SetX(m_index);
    } else if (chosen == setY) {
        if (m_actions.SetY)
            m_actions.SetY(m_index);
        RefreshState();
    } else {
        // Dismissing the menu changes nothing and asks for no redraw.
        return;
    }
    // The form's connection is queued, so every frame refreshes only after this handler and its
    // redraw have returned.
    emit RefreshRequested();
    if (m_actions.Redraw)
        m_actions.Redraw();
}
