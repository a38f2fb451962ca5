#pragma once

#include "gui/editors/ruleeditordialog.h"

#include <QCoroTask>

#include <optional>

// What the indicator parameter editor and the system settings editor share:
// the drop-down "Indicator" with the chart's indicators as the local node
// names them, the index of the Setup tab's trading system, the marker
// "[i] Optimize Target" (green) or "[i] Other Indicator" (red), and the
// indicator whose rules the editor shows, forgotten at each opening.
//
// Opened with no indicator, the editor looks up the trading system's index
// and posts itself the request (message 5024 carrying the index) that
// selects that indicator and loads it.
class TasIndicatorEditorDialog : public TasRuleEditorDialog {
    Q_OBJECT
public:
    static constexpr quint32 SelectIndicatorMessage = 5024;

    TasIndicatorEditorDialog(const TasRuleEditorContext& context, QWidget* parent = nullptr);

    // The indicator whose rules the editor shows; -1 when none.
    int Indicator() const { return m_indicator; }
    std::optional<int> TradingSystemIndex() const { return m_systemIndex; }

    // Loads indicator i (none: the trading system once it is known) without
    // showing the editor; the node's answers come while the event loop runs.
    void Prepare(std::optional<int> indicator, int row);
    // Prepare, then shows the editor modally over owner.
    int Open(QWidget* owner, std::optional<int> indicator, int row);

protected:
    // Shows indicator i's rules; the marker is set already.
    virtual void LoadIndicator(int indicator) = 0;
    // Shows no indicator's rules: what an earlier opening showed (and the
    // user may have cancelled) must not be taken for this one's.
    virtual void ClearIndicator() = 0;
    int OpenedRow() const { return m_row; }
    bool event(QEvent* event) override;

private:
    void selectIndicator(int indicator);
    QCoro::Task<> readOnOpen(std::optional<int> indicator, quint64 opening);
    QCoro::Task<> refillIndicators();
    void fillCombo(const TasEditorNodeReader::Names& names);

    int m_indicator = -1;
    int m_row = -1;
    std::optional<int> m_systemIndex;
    quint64 m_opening = 0;
};
