#pragma once

#include "results/graphrowwalk.h"

#include <QComboBox>
#include <QLabel>

class TasMessageDialog;

#include <functional>

class QGridLayout;
class QWidget;

// A drop-down list that rebuilds its items just before it opens.
class TasRefreshingComboBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;

protected:
    void showPopup() override
    {
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }
};

// What the graph frames share in building their top panels.
namespace GraphControls {

QComboBox* AddChoice(QGridLayout* grid, int row, int column, const QString& name, const QString& caption,
                     QComboBox* box = nullptr);
// A counter: its caption, then the value label named name.
QLabel* AddCounter(QGridLayout* grid, int row, int column, const QString& name, const QString& caption);
// Fills box with items, keeping the selected text when it is still there
// (else the first item).
void Refill(QComboBox* box, const QStringList& items);
// Selects the item text, or the first item when text is not there.
void SelectText(QComboBox* box, const QString& text);
// A number as the counters show it.
QString CountText(qint64 count);
// A message with an OK button through the graph's dialog (none without one).
void Tell(TasMessageDialog* dialog, const QString& text, int type);
// Why a graph drew nothing: its value column is not in the view, or the
// view's rows could not be read (error: the database's reason).
QString ReadFailureText(TasGraphRowWalk::Outcome outcome, const QString& valueField, const QString& error);

} // namespace GraphControls
