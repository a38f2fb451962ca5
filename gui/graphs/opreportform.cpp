/*
 * Gives report windows their shared behaviour: deferred placement, geometry kept in settings,
 * first-show work and the closing question. Before the first showing, a position from PlaceAt or
 * from loaded settings waits in m_pending. showEvent then posts a placement request and a refresh
 * request, and event handles both after the window is shown.
 */
#include "gui/graphs/opreportform.h"

#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "ui/messagedialog.h"

#include <QCloseEvent>
#include <QCoreApplication>

TOpReportForm::TOpReportForm(const QString& name, TasMessageDialog* dialog, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_name(name)
    , m_dialog(dialog)
{
    // An accepted close deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(name);
    // A width or height of zero means no size is pending, and placement keeps the current one.
    m_pending.Width = 0;
    m_pending.Height = 0;
}

void TOpReportForm::PlaceAt(const QPoint& topLeft)
{
    if (m_firstShow) {
        m_pending.Left = topLeft.x();
        m_pending.Top = topLeft.y();
        m_positionPending = true;
        return;
    }
    move(topLeft);
}

void TOpReportForm::LoadWindowSettings(const TasKeyValueReader& list, const QString& prefix)
{
    m_pending.Load(list, prefix);
    m_positionPending = true;
    LoadViewSettings(list, prefix);
}

void TOpReportForm::SaveWindowSettings(TasKeyValueList& list, const QString& prefix) const
{
    TasReportWindowGeometry g;
    // A window not yet shown has no real geometry, so the pending geometry is saved instead.
    if (m_firstShow && m_positionPending) {
        g = m_pending;
    } else {
        g.Left = x();
        g.Top = y();
        g.Width = width();
        g.Height = height();
    }
    g.Save(list, prefix);
    SaveViewSettings(list, prefix);
}

void TOpReportForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    FirstShowing();
    setWindowTitle(m_name);
    if (m_positionPending)
        QCoreApplication::postEvent(this, new TasWindowMessageEvent(PmMessage::FirstShowPlacement, 0, 0));
    QCoreApplication::postEvent(this, new TasWindowMessageEvent(PmMessage::FirstShowRefresh, 0, 0));
}

bool TOpReportForm::event(QEvent* event)
{
    if (const TasWindowMessageEvent* message = TasWindowMessageEvent::FromEvent(event)) {
        if (message->Message() == PmMessage::FirstShowPlacement && m_positionPending) {
            m_positionPending = false;
            move(m_pending.Left, m_pending.Top);
            // Each dimension is applied only when it is positive. Example: width 500 and height 0
            // resize the window to 500 wide at its current height.
            if (m_pending.Width > 0 && m_pending.Height > 0)
                resize(m_pending.Width, m_pending.Height);
            else if (m_pending.Width > 0)
                resize(m_pending.Width, height());
            else if (m_pending.Height > 0)
                resize(width(), m_pending.Height);
        } else if (message->Message() == PmMessage::FirstShowRefresh) {
            FirstShowRefresh();
        }
        // Every window message is consumed here, including ones this form does not act on.
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        emit Activated(this);
    return QWidget::event(event);
}

void TOpReportForm::closeEvent(QCloseEvent* event)
{
    // Any answer but Yes keeps the window open.
    if (!m_closeWithoutAsking && m_dialog
        && m_dialog->ShowMessageDialog(QStringLiteral("You will lose all the settings within this window. Continue?"),
                                       MessageType::Confirmation, MessageButton::YesNo)
               != MessageResult::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}
