/*
 * Runs the "Debug Window". ShowDebugWindow shows and raises the window, and showEvent fills an
 * empty "Chart" entry from referenceChart. "Sync Chart" starts the coroutine synchronize, which
 * passes the node ID, the chart text and the current snapshot to TasNodeChartSync and shows the
 * result. m_synchronizing keeps a second run from starting while one is awaited. A QPointer lets
 * the coroutine end quietly if the window is deleted during the await.
 */
#include "gui/nodes/debugwindowform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TDebugWindowForm::TDebugWindowForm(const TasNodeChartSync& sync, std::function<const TasChartSnapshot*()> snapshot,
                                   std::function<QString()> referenceChart, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_sync(sync)
    , m_snapshot(std::move(snapshot))
    , m_referenceChart(std::move(referenceChart))
{
    setObjectName(QStringLiteral("TDebugWindowForm"));
    setWindowTitle(QStringLiteral("Debug Window"));
    // A tool window left open must not keep the program running once the
    // main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(ProgramFont::Standard());

    m_nodeId = new QLineEdit(this);
    m_nodeId->setObjectName(QStringLiteral("Edit_NodeID"));
    m_nodeId->setPlaceholderText(QStringLiteral("TRADER1_9123"));
    m_chart = new QLineEdit(this);
    m_chart->setObjectName(QStringLiteral("Edit_Chart"));
    auto* entries = new QFormLayout;
    entries->addRow(QStringLiteral("Node ID"), m_nodeId);
    entries->addRow(QStringLiteral("Chart"), m_chart);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_syncButton = new QPushButton(QStringLiteral("Sync Chart"), this);
    m_syncButton->setObjectName(QStringLiteral("Button_SyncChart"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_syncButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entries);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(380, 130);
    ScaleWindow(this);

    connect(m_syncButton, &QPushButton::clicked, this, &TDebugWindowForm::syncClicked);
}

void TDebugWindowForm::ShowDebugWindow(QWidget* owner)
{
    KeepAboveOwner(this, owner);
    // Only the first show is placed beside owner; later shows keep the position the user left.
    if (!m_placed) {
        move(PlaceDialog(owner, this));
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TDebugWindowForm::showEvent(QShowEvent* event)
{
    // A chart the user typed is not overwritten on later shows.
    if (m_chart->text().trimmed().isEmpty() && m_referenceChart)
        m_chart->setText(m_referenceChart());
    QWidget::showEvent(event);
}

void TDebugWindowForm::syncClicked()
{
    // The returned task is not kept; the coroutine runs on through its own frame.
    if (!m_synchronizing)
        synchronize();
}

QCoro::Task<> TDebugWindowForm::synchronize()
{
    const QPointer<TDebugWindowForm> self(this);
    m_synchronizing = true;
    m_syncButton->setEnabled(false);
    m_status->setText(QStringLiteral("Synchronizing the chart ..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With no snapshot function, or a null result from it, an empty default snapshot is passed
    // instead.
    const TasChartSnapshot* current = m_snapshot ? m_snapshot() : nullptr;
    // none lives in the coroutine frame, so the reference to it stays valid across the co_await.
    const TasChartSnapshot none;
    const TasChartSnapshot& snapshot = current ? *current : none;
    const TasNodeChartSync::Result result = co_await m_sync.SyncChart(m_nodeId->text(), m_chart->text(), snapshot);
    // The cursor is restored before the deleted-window check, so the override set above is undone
    // on both paths.
    QApplication::restoreOverrideCursor();
    // The window may have been deleted during the await; its members must not be touched then.
    if (!self)
        co_return;
    m_lastResult = result;
    switch (m_lastResult) {
    case TasNodeChartSync::Result::Synchronized:
        m_status->setText(QStringLiteral("The node's chart was synchronized."));
        break;
    case TasNodeChartSync::Result::Failed:
        m_status->setText(QStringLiteral("The node did not take the chart."));
        break;
    case TasNodeChartSync::Result::NodeNotResolved:
    // These two results leave the status line empty.
    case TasNodeChartSync::Result::NoSnapshot:
        m_status->clear();
        break;
    }
    // The button is enabled again only after the result is stored, so LastResult is current when
    // SyncFinished fires.
    m_synchronizing = false;
    m_syncButton->setEnabled(true);
    emit SyncFinished(m_lastResult);
}
