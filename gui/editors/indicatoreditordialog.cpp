/*
 * Drives the indicator drop-down through the reader's asynchronous answers. Prepare resets the
 * header and state, increments the opening counter and starts readOnOpen. readOnOpen fetches the
 * trading system's index and the chart's indicators, then selects the requested indicator or posts
 * itself SelectIndicatorMessage for the system's one. The counter travels in the event's LParam,
 * so reads and requests from an earlier opening are dropped. Each BeginRead is paired with one
 * EndRead.
 */
#include "gui/editors/indicatoreditordialog.h"

#include "threads/windowmessageevent.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

TasIndicatorEditorDialog::TasIndicatorEditorDialog(const TasRuleEditorContext& context, QWidget* parent)
    : TasRuleEditorDialog(context, QStringLiteral("Combo_Indicator"), QStringLiteral("&Indicator"), parent)
{
    // Items without data select nothing. The programmatic index changes in fillCombo and
    // selectIndicator do not arrive here, since activated follows only the user's pick.
    connect(Header()->Combo(), &QComboBox::activated, this, [this](int at) {
        const QVariant index = Header()->Combo()->itemData(at);
        if (index.isValid())
            selectIndicator(index.toInt());
    });
    connect(Header()->Combo(), &TasRefillingComboBox::PopupRequested, this, [this] { refillIndicators(); });
}

void TasIndicatorEditorDialog::Prepare(std::optional<int> indicator, int row)
{
    Header()->SetChart(m_context.Chart ? m_context.Chart() : QString());
    Header()->Combo()->clear();
    Header()->Marker()->clear();
    ResetStatus();
    m_row = row;
    m_systemIndex.reset();
    m_indicator = -1;
    ClearIndicator();
    // Incrementing before the read starts gives this read its own number; a read still pending
    // from an earlier opening then sees the mismatch and discards its results.
    readOnOpen(indicator, ++m_opening);
}

int TasIndicatorEditorDialog::Open(QWidget* owner, std::optional<int> indicator, int row)
{
    Prepare(indicator, row);
    Header()->Combo()->setFocus();
    return ShowModal(owner);
}

QCoro::Task<> TasIndicatorEditorDialog::readOnOpen(std::optional<int> indicator, quint64 opening)
{
    // The QPointer shows whether the dialog was destroyed during a co_await; after each resume the
    // coroutine returns without touching members if it was.
    const QPointer<TasIndicatorEditorDialog> self(this);
    const QString chart = m_context.Chart ? m_context.Chart().trimmed() : QString();
    const QString system = m_context.System ? m_context.System().trimmed() : QString();
    BeginRead();
    const std::optional<int> systemIndex = co_await Reader().TradingSystemIndex(chart, system);
    if (!self)
        co_return;
    const TasEditorNodeReader::Names names = co_await Reader().ReadIndicators(chart);
    if (!self)
        co_return;
    // A newer opening has taken over: its own reads decide.
    if (opening != m_opening) {
        EndRead(true);
        co_return;
    }
    m_systemIndex = systemIndex;
    fillCombo(names);
    if (indicator) {
        selectIndicator(*indicator);
    } else if (systemIndex) {
        // The editor is busy until the request has selected the system.
        BeginRead();
        // The opening number goes with the request, so event() ignores it if another opening
        // starts before the event loop delivers it.
        QCoreApplication::postEvent(this, new TasWindowMessageEvent(SelectIndicatorMessage, quint32(*systemIndex),
                                                                    quint32(opening)));
    }
    // The read counts as complete only when the indicator list was complete and the system index
    // was found, or when no system is named.
    EndRead(names.Complete && (systemIndex.has_value() || system.isEmpty()));
}

QCoro::Task<> TasIndicatorEditorDialog::refillIndicators()
{
    const QPointer<TasIndicatorEditorDialog> self(this);
    const QString chart = m_context.Chart ? m_context.Chart().trimmed() : QString();
    BeginRead();
    const TasEditorNodeReader::Names names = co_await Reader().ReadIndicators(chart);
    if (!self)
        co_return;
    fillCombo(names);
    EndRead(names.Complete);
}

// Signals are blocked while the list is rebuilt. The previous selection is kept by text first,
// then by the shown indicator's index, else the first item. Example: if "RSI" was shown and is
// still listed at another position, it stays selected.
void TasIndicatorEditorDialog::fillCombo(const TasEditorNodeReader::Names& names)
{
    QComboBox* combo = Header()->Combo();
    const QString shown = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const auto& [index, name] : names.Items)
        combo->addItem(name, index);
    int at = shown.isEmpty() ? -1 : combo->findText(shown);
    if (at < 0 && m_indicator >= 0)
        at = combo->findData(m_indicator);
    combo->setCurrentIndex(at >= 0 ? at : (combo->count() > 0 ? 0 : -1));
}

// An indicator missing from the list still becomes m_indicator and is loaded; only the drop-down
// keeps its current item. The marker is green only when the indicator equals the known system
// index.
void TasIndicatorEditorDialog::selectIndicator(int indicator)
{
    QComboBox* combo = Header()->Combo();
    const int at = combo->findData(indicator);
    if (at >= 0) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(at);
    }
    m_indicator = indicator;
    const bool system = m_systemIndex && *m_systemIndex == indicator;
    Header()->SetMarker(indicator, system ? QStringLiteral("Optimize Target") : QStringLiteral("Other Indicator"),
                        system);
    LoadIndicator(indicator);
}

bool TasIndicatorEditorDialog::event(QEvent* event)
{
    if (const TasWindowMessageEvent* message = TasWindowMessageEvent::FromEvent(event)) {
        if (message->Message() == SelectIndicatorMessage) {
            // A request of an earlier opening selects nothing now.
            if (message->LParam() == quint32(m_opening))
                selectIndicator(int(message->WParam()));
            // A stale request also ends its read, matching the BeginRead made when it was posted.
            EndRead(true);
            return true;
        }
    }
    return TasRuleEditorDialog::event(event);
}

