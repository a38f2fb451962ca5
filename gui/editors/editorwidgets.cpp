/*
 * Builds the controls that rule editors share: a range's three entries, a panel of boxes and
 * entries for a choice set, a drop-down that signals before it opens, the editor header, and the
 * helper that reports a failed check. TasChoiceSetPanel creates controls in the layout's order and
 * keeps them in parallel vectors, so Show and Read match them to a set by position. Every box
 * toggle reruns applyEnabling. Object names come from EditorFields, which lets ShowCheck find a
 * check's field with findChild.
 */
#include "gui/editors/editorwidgets.h"

#include "ui/messagedialog.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit* entry(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

TasRangeEdits TasRangeEdits::Add(QGridLayout* grid, int row, int column, const QString& prefix)
{
    TasRangeEdits edits;
    edits.Minimum = entry(EditorFields::RangeEntry(prefix, TasRangeCheckResult::Minimum));
    edits.Maximum = entry(EditorFields::RangeEntry(prefix, TasRangeCheckResult::Maximum));
    edits.Step = entry(EditorFields::RangeEntry(prefix, TasRangeCheckResult::Step));
    grid->addWidget(edits.Minimum, row, column);
    grid->addWidget(edits.Maximum, row, column + 1);
    grid->addWidget(edits.Step, row, column + 2);
    return edits;
}

void TasRangeEdits::Show(const QString& minimum, const QString& maximum, const QString& step)
{
    Minimum->setText(minimum);
    Maximum->setText(maximum);
    Step->setText(step);
}

void TasRangeEdits::SetEnabled(bool enabled)
{
    Minimum->setEnabled(enabled);
    Maximum->setEnabled(enabled);
    Step->setEnabled(enabled);
}

// Row 0 holds the column headings over columns 2 to 4. Each plain choice takes one row with its
// box in column 0. Each composite choice takes one row per group: its box sits on the first of
// those rows, a group caption goes in column 1 and the entries start at column 2. Example: one
// plain choice and a composite with two groups fill rows 1 to 3, so the row stretch lands on row
// 4.
TasChoiceSetPanel::TasChoiceSetPanel(const QString& setName, const TasChoiceSet& layout, QWidget* parent)
    : QWidget(parent)
    , m_setName(setName)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Minimum")), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("Maximum")), row, 3);
    grid->addWidget(new QLabel(QStringLiteral("Step Size")), row, 4);
    ++row;
    for (const TasPlainChoice& plain : layout.Plain) {
        auto* box = new QCheckBox(plain.Caption);
        box->setObjectName(EditorFields::ChoiceBox(setName, plain.Key));
        connect(box, &QCheckBox::toggled, this, &TasChoiceSetPanel::applyEnabling);
        grid->addWidget(box, row++, 0);
        m_plain.append(box);
    }
    for (const TasCompositeChoice& choice : layout.Composite) {
        ChoiceControls controls;
        controls.Box = new QCheckBox(choice.Caption);
        controls.Box->setObjectName(EditorFields::ChoiceBox(setName, choice.Key));
        connect(controls.Box, &QCheckBox::toggled, this, &TasChoiceSetPanel::applyEnabling);
        grid->addWidget(controls.Box, row, 0);
        for (int g = 0; g < choice.Groups.size(); ++g) {
            const TasChoiceGroup& group = choice.Groups[g];
            GroupControls gc;
            // A lone range group gets no caption label; a group of any other role, or any group of
            // a multi-group choice, gets one in column 1.
            if (choice.Groups.size() > 1 || group.GroupRole != TasChoiceGroup::Role::Range)
                grid->addWidget(new QLabel(group.Caption), row, 1);
            switch (group.GroupRole) {
            case TasChoiceGroup::Role::Range:
                gc.Range = TasRangeEdits::Add(grid, row, 2, EditorFields::GroupPrefix(setName, choice.Key, g));
                break;
            case TasChoiceGroup::Role::Single:
                gc.Single = entry(EditorFields::GroupPrefix(setName, choice.Key, g));
                grid->addWidget(gc.Single, row, 2);
                break;
            case TasChoiceGroup::Role::Break:
                gc.Break = new QComboBox;
                gc.Break->setObjectName(EditorFields::BreakBox(setName, choice.Key));
                gc.Break->addItems(TasChoiceGroup::BreakNames());
                grid->addWidget(gc.Break, row, 2);
                break;
            }
            controls.Groups.append(gc);
            ++row;
        }
        // A composite with no groups still takes a row of its own, so the next choice's box does
        // not land on the same row.
        if (choice.Groups.isEmpty())
            ++row;
        m_composite.append(controls);
    }
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(row, 1);
}

// Stops at the shorter of the panel and the set, so controls beyond the set's length keep what
// they showed. setChecked emits toggled only when the state changes, hence the explicit
// applyEnabling at the end.
void TasChoiceSetPanel::Show(const TasChoiceSet& set)
{
    for (int i = 0; i < m_plain.size() && i < set.Plain.size(); ++i)
        m_plain[i]->setChecked(set.Plain[i].Checked);
    for (int i = 0; i < m_composite.size() && i < set.Composite.size(); ++i) {
        const TasCompositeChoice& choice = set.Composite[i];
        ChoiceControls& controls = m_composite[i];
        controls.Box->setChecked(choice.Checked);
        for (int g = 0; g < controls.Groups.size() && g < choice.Groups.size(); ++g) {
            const TasChoiceGroup& group = choice.Groups[g];
            GroupControls& gc = controls.Groups[g];
            // Only the controls of a group's own role exist and the others stay null; a range is
            // recognised by its Minimum entry.
            if (gc.Range.Minimum)
                gc.Range.Show(group.Minimum, group.Maximum, group.Step);
            if (gc.Single)
                gc.Single->setText(group.Minimum);
            if (gc.Break)
                gc.Break->setCurrentIndex(group.Break);
        }
    }
    applyEnabling();
}

// Writes back by the same positions into the caller's set. A Single group writes its text into
// Minimum, and the fields a role has no control for keep the set's values.
void TasChoiceSetPanel::Read(TasChoiceSet& set) const
{
    for (int i = 0; i < m_plain.size() && i < set.Plain.size(); ++i)
        set.Plain[i].Checked = m_plain[i]->isChecked();
    for (int i = 0; i < m_composite.size() && i < set.Composite.size(); ++i) {
        TasCompositeChoice& choice = set.Composite[i];
        const ChoiceControls& controls = m_composite[i];
        choice.Checked = controls.Box->isChecked();
        for (int g = 0; g < controls.Groups.size() && g < choice.Groups.size(); ++g) {
            TasChoiceGroup& group = choice.Groups[g];
            const GroupControls& gc = controls.Groups[g];
            if (gc.Range.Minimum) {
                group.Minimum = gc.Range.Minimum->text();
                group.Maximum = gc.Range.Maximum->text();
                group.Step = gc.Range.Step->text();
            }
            if (gc.Single)
                group.Minimum = gc.Single->text();
            if (gc.Break)
                group.Break = gc.Break->currentIndex();
        }
    }
}

void TasChoiceSetPanel::SetRuleOn(bool on)
{
    m_ruleOn = on;
    applyEnabling();
}

// Entries need both the rule on and their own box checked. With the rule off, a checked choice's
// entries are disabled; turning the rule on enables them again without touching any check state.
void TasChoiceSetPanel::applyEnabling()
{
    for (QCheckBox* box : m_plain)
        box->setEnabled(m_ruleOn);
    for (ChoiceControls& controls : m_composite) {
        controls.Box->setEnabled(m_ruleOn);
        const bool entries = m_ruleOn && controls.Box->isChecked();
        for (GroupControls& gc : controls.Groups) {
            if (gc.Range.Minimum)
                gc.Range.SetEnabled(entries);
            if (gc.Single)
                gc.Single->setEnabled(entries);
            if (gc.Break)
                gc.Break->setEnabled(entries);
        }
    }
}

// The signal is emitted synchronously before the base class opens the list, so a slot that changes
// the items at once is reflected in the popup.
void TasRefillingComboBox::showPopup()
{
    emit PopupRequested();
    QComboBox::showPopup();
}

// The chart name spans columns 1 and 2 of row 0, and row 1 holds caption, drop-down and marker.
// setBuddy lets the caption's mnemonic move focus to the drop-down.
TasEditorHeader::TasEditorHeader(const QString& comboName, const QString& comboCaption, QWidget* parent)
    : QWidget(parent)
{
    m_chart = new QLabel;
    m_chart->setObjectName(QStringLiteral("Label_ChartName"));
    m_combo = new TasRefillingComboBox;
    m_combo->setObjectName(comboName);
    m_combo->setMinimumWidth(220);
    m_marker = new QLabel;
    m_marker->setObjectName(QStringLiteral("Label_Marker"));
    QFont bold = m_marker->font();
    bold.setBold(true);
    m_marker->setFont(bold);
    m_caption = new QLabel(comboCaption);
    m_caption->setBuddy(m_combo);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Chart")), 0, 0);
    layout->addWidget(m_chart, 0, 1, 1, 2);
    layout->addWidget(m_caption, 1, 0);
    layout->addWidget(m_combo, 1, 1);
    layout->addWidget(m_marker, 1, 2);
    layout->setColumnStretch(2, 1);
}

void TasEditorHeader::HideChoice()
{
    m_caption->hide();
    m_combo->hide();
    m_marker->hide();
}

void TasEditorHeader::SetChart(const QString& chart)
{
    m_chart->setText(chart.trimmed());
}

// For example, SetMarker(3, "Optimize Target", true) shows "[3] Optimize Target" in green (0, 128,
// 0).
void TasEditorHeader::SetMarker(int index, const QString& text, bool good)
{
    m_marker->setText(QLatin1Char('[') + QString::number(index) + QLatin1String("] ") + text);
    QPalette palette = m_marker->palette();
    palette.setColor(QPalette::WindowText, good ? QColor(0, 128, 0) : QColor(Qt::red));
    m_marker->setPalette(palette);
}

// A passed check returns at once without a dialog. Otherwise the message is shown first, then the
// field is found by object name anywhere below root. An unknown or disabled field gets no focus,
// and only line edits and spin boxes have their text selected.
bool ShowCheck(const TasEditorCheck& check, QWidget* root, TasMessageDialog& messages)
{
    if (check.Passed)
        return true;
    messages.ShowMessageDialog(check.Message, MessageType::Information, MessageButton::Retry, MessageButton::Retry);
    QWidget* field = root->findChild<QWidget*>(check.Field);
    if (field && field->isEnabled()) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
            spin->selectAll();
    }
    return false;
}
