/*
 * Builds and refreshes the labelled controls of the graph frames' top panels. AddChoice and
 * AddCounter put a caption in one grid column and the control in the next. Refill and SelectText
 * move a combo box's selection by its text through TasGraphChoices::IndexOrFirst. The remaining
 * helpers make the counter texts, the failure messages and the OK dialogs the frames show.
 */
#include "gui/graphs/graphcontrols.h"

#include "ui/messagedialog.h"

#include "results/graphsettings.h"

#include <QGridLayout>
#include <QSignalBlocker>

QComboBox* GraphControls::AddChoice(QGridLayout* grid, int row, int column, const QString& name,
                                    const QString& caption, QComboBox* box)
{
    // When no box is passed, a plain QComboBox is made. A caller may pass its own subclass
    // instead, and it gets the same name, sizing and label.
    if (!box)
        box = new QComboBox;
    box->setObjectName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(10);
    auto* label = new QLabel(caption);
    label->setObjectName(name + QStringLiteral("_Label"));
    // The buddy lets the label's mnemonic move focus to the box.
    label->setBuddy(box);
    grid->addWidget(label, row, column, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(box, row, column + 1);
    return box;
}

QLabel* GraphControls::AddCounter(QGridLayout* grid, int row, int column, const QString& name, const QString& caption)
{
    // Unlike AddChoice, the caption label gets no object name; only the value label is named, so
    // it can be found and updated.
    grid->addWidget(new QLabel(caption), row, column, Qt::AlignRight | Qt::AlignVCenter);
    auto* value = new QLabel(QStringLiteral("0"));
    value->setObjectName(name);
    value->setFrameShape(QFrame::StyledPanel);
    value->setFrameShadow(QFrame::Sunken);
    value->setMinimumWidth(70);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(value, row, column + 1, Qt::AlignVCenter);
    return value;
}

void GraphControls::Refill(QComboBox* box, const QStringList& items)
{
    const QString previous = box->currentText();
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current << box->itemText(i);
    // An unchanged item list that still has a selection is left alone, so neither the selection
    // nor the box's signals are touched.
    if (current == items && box->currentIndex() >= 0)
        return;
    // The blocker keeps clear, addItems and setCurrentIndex from emitting index-change signals.
    // For example, with previous "B" and items ["A","B"], index 1 is selected; with items
    // ["A","C"], the first item is selected.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(TasGraphChoices::IndexOrFirst(items, previous));
}

void GraphControls::SelectText(QComboBox* box, const QString& text)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    box->setCurrentIndex(TasGraphChoices::IndexOrFirst(items, text));
}

QString GraphControls::CountText(qint64 count)
{
    return QString::number(count);
}

QString GraphControls::ReadFailureText(TasGraphRowWalk::Outcome outcome, const QString& valueField,
                                       const QString& error)
{
    // A missing value column gets its own message; the database's error is added on a new line
    // only when it is not empty.
    if (outcome == TasGraphRowWalk::Outcome::NoValueColumn)
        return QStringLiteral("The query has no column \"%1\": nothing was drawn.").arg(valueField);
    if (error.isEmpty())
        return QStringLiteral("The rows of the query could not be read: nothing was drawn.");
    return QStringLiteral("The rows of the query could not be read: nothing was drawn.\n%1").arg(error);
}

void GraphControls::Tell(TasMessageDialog* dialog, const QString& text, int type)
{
    // Without a dialog, the message is dropped and nothing is shown.
    if (dialog)
        dialog->ShowMessageDialog(text, type, MessageButton::OK);
}
