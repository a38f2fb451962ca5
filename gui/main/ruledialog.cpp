/*
 * Builds a modal form for one optimization rule and converts between the rule's stored values and
 * their display text. The constructor creates and lays out the widgets. It wires the class and "Op
 * By" combos to classChanged and operationChanged: the first refills the property list, and the
 * second enables only the value fields of the chosen operation. SetRule loads a rule into the
 * widgets and Rule reads them back. accept runs Check first, so OK closes the dialog only when the
 * entries pass. Values go through TasValueFormat in both directions, and increments of date and
 * time kinds are handled as integers.
 */
#include "gui/main/ruledialog.h"

#include "engine/rangecheck.h"
#include "gui/common/programfont.h"
#include "ui/messagedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int stepKind(int kind)
{
    // Increments of date and time rules are formatted and read as integers rather than as dates or
    // times; every other kind passes through unchanged.
    return kind == otDate || kind == otTime ? int(otInteger) : kind;
}

QLineEdit* lineEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QComboBox* combo(const QString& name, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    box->setMaxVisibleItems(8);
    return box;
}

bool isIndex(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Accepts only a non-negative whole number after trimming: "" and "-1" fail, " 3 " passes.
    return ok && value >= 0;
}

} // namespace

TasRuleDialog::TasRuleDialog(const TasValueFormat& format, TasMessageDialog& messages, QWidget* parent)
    : QDialog(parent)
    , m_format(format)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("RuleForm"));
    setWindowTitle(QStringLiteral("Rule"));
    setFont(ProgramFont::Standard());
    // The class combo's index is the rule's ItemType, so the order of SetupNames::ItemTypes
    // defines the codes.
    m_class = combo(QStringLiteral("CB_Class"), SetupNames::ItemTypes);
    m_itemId = lineEdit(QStringLiteral("Edit_ItemId"));
    // Starts empty; classChanged fills it at the end of the constructor.
    m_property = combo(QStringLiteral("CB_Property"), {});
    m_propertyId = lineEdit(QStringLiteral("Edit_PropertyId"));
    m_opType = combo(QStringLiteral("CB_OpType"), SetupNames::OpTypes);
    m_opBy = combo(QStringLiteral("CB_OpBy"), SetupNames::OpBys);
    m_first = lineEdit(QStringLiteral("Edit_First"));
    m_last = lineEdit(QStringLiteral("Edit_Last"));
    m_inc = lineEdit(QStringLiteral("Edit_Inc"));
    m_fixed = lineEdit(QStringLiteral("Edit_Fixed"));
    m_list = new QPlainTextEdit;
    m_list->setObjectName(QStringLiteral("Memo_List"));
    m_list->setPlaceholderText(QStringLiteral("One value per line"));
    m_list->setMinimumHeight(80);
    m_alias = lineEdit(QStringLiteral("Edit_Alias"));
    m_enable = new QCheckBox(QStringLiteral("&On"));
    m_enable->setObjectName(QStringLiteral("CB_Enable"));
    m_enable->setChecked(true);
    // Index 0 means Hybrid is set and index 1 that it is not, matching SetRule and Rule.
    m_hybrid = combo(QStringLiteral("CB_Hybrid"), {QStringLiteral("Brute Force"), QStringLiteral("Monte Carlo")});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Class"), m_class);
    form->addRow(QStringLiteral("&Id"), m_itemId);
    form->addRow(QStringLiteral("&Property"), m_property);
    form->addRow(QStringLiteral("Property I&d"), m_propertyId);
    form->addRow(QStringLiteral("Op &Type"), m_opType);
    form->addRow(QStringLiteral("Op &By"), m_opBy);
    auto* range = new QHBoxLayout;
    range->addWidget(m_first);
    range->addWidget(new QLabel(QStringLiteral("Last")));
    range->addWidget(m_last);
    range->addWidget(new QLabel(QStringLiteral("Inc")));
    range->addWidget(m_inc);
    form->addRow(QStringLiteral("&First"), range);
    form->addRow(QStringLiteral("Fi&xed"), m_fixed);
    form->addRow(QStringLiteral("&List"), m_list);
    form->addRow(QStringLiteral("&Alias"), m_alias);
    form->addRow(QStringLiteral("H&ybrid"), m_hybrid);
    form->addRow(QString(), m_enable);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BB_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BB_Cancel"));
    // accepted goes to the overridden accept, which validates before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &TasRuleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TasRuleDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_class, &QComboBox::currentIndexChanged, this, &TasRuleDialog::classChanged);
    connect(m_opBy, &QComboBox::currentIndexChanged, this, &TasRuleDialog::operationChanged);
    // The signals only fire on later changes, so both handlers run once here to match the property
    // list and the enabled fields to the combos' first indexes.
    classChanged();
    operationChanged();
    setMinimumWidth(380);
}

void TasRuleDialog::classChanged()
{
    // Keeps the chosen property when the new class also has one of that name; otherwise the first
    // property is selected.
    const QString current = m_property->currentText();
    m_property->clear();
    m_property->addItems(SetupNames::PropertiesOf(m_class->currentIndex()));
    const int keep = m_property->findText(current);
    m_property->setCurrentIndex(keep >= 0 ? keep : 0);
}

void TasRuleDialog::operationChanged()
{
    const int op = m_opBy->currentIndex();
    // Only the chosen operation's fields stay editable; the others keep their text, but Rule
    // ignores them.
    for (QLineEdit* edit : {m_first, m_last, m_inc})
        edit->setEnabled(op == obRange);
    m_list->setEnabled(op == obList);
    m_fixed->setEnabled(op == obFixed);
}

void TasRuleDialog::SetRule(const TOptimizationSetupItem& rule)
{
    // Class codes outside 0..2 are clamped. classChanged is called directly because
    // setCurrentIndex emits no signal when the index does not change, and the property list must
    // match the class before the property is looked up.
    m_class->setCurrentIndex(qBound(0, rule.ItemType, 2));
    classChanged();
    m_itemId->setText(rule.ItemId);
    // Matches the stored property name case-insensitively; an unknown name falls back to the first
    // property.
    const int property = m_property->findText(rule.Property, Qt::MatchFixedString);
    m_property->setCurrentIndex(property >= 0 ? property : 0);
    m_propertyId->setText(rule.PropertyId);
    m_opType->setCurrentIndex(qBound(0, rule.OpType, int(SetupNames::OpTypes.size()) - 1));
    m_opBy->setCurrentIndex(qBound(0, rule.OpBy, 2));
    // Values are formatted with the rule's own OpType as their kind, not with the clamped combo
    // index.
    const int kind = rule.OpType;
    m_first->setText(m_format.StorageToDisplay(rule.OpStart, kind));
    m_last->setText(m_format.StorageToDisplay(rule.OpLast, kind));
    m_inc->setText(m_format.StorageToDisplay(rule.OpInc, stepKind(kind)));
    m_fixed->setText(m_format.StorageToDisplay(rule.Fixed, kind));
    QStringList lines;
    // Each stored list entry becomes one display line.
    for (const QString& entry : rule.OpList)
        lines.append(m_format.StorageToDisplay(entry, kind));
    m_list->setPlainText(lines.join(QLatin1Char('\n')));
    m_alias->setText(rule.Alias);
    m_enable->setChecked(rule.Enable);
    m_hybrid->setCurrentIndex(rule.Hybrid ? 0 : 1);
    // Called directly because OpBy may keep its index and then emits no signal.
    operationChanged();
}

TOptimizationSetupItem TasRuleDialog::Rule() const
{
    TOptimizationSetupItem rule;
    rule.Enable = m_enable->isChecked();
    rule.ItemType = m_class->currentIndex();
    rule.ItemId = m_itemId->text().trimmed();
    rule.Alias = m_alias->text();
    rule.Property = m_property->currentText();
    rule.PropertyId = m_propertyId->text().trimmed();
    rule.OpType = m_opType->currentIndex();
    rule.OpBy = m_opBy->currentIndex();
    rule.Hybrid = m_hybrid->currentIndex() == 0;
    // Only the values of the chosen operation are converted; the other value fields keep their
    // defaults in the new item.
    const int kind = rule.OpType;
    if (rule.OpBy == obRange) {
        // Range values are trimmed before conversion, while the fixed value is converted as typed.
        rule.OpStart = m_format.DisplayToStorage(m_first->text().trimmed(), kind);
        rule.OpLast = m_format.DisplayToStorage(m_last->text().trimmed(), kind);
        rule.OpInc = m_format.DisplayToStorage(m_inc->text().trimmed(), stepKind(kind));
    } else if (rule.OpBy == obList) {
        // Empty lines are dropped, so a trailing newline adds no entry; lines with only spaces are
        // kept and converted.
        for (const QString& line : m_list->toPlainText().split(QLatin1Char('\n'))) {
            if (!line.isEmpty())
                rule.OpList.append(m_format.DisplayToStorage(line, kind));
        }
    } else {
        rule.Fixed = m_format.DisplayToStorage(m_fixed->text(), kind);
    }
    return rule;
}

bool TasRuleDialog::Check()
{
    // Each refusal shows an information message with Retry, moves focus to the field, and selects
    // a line edit's text for retyping. It returns false so a check can end with `return
    // refuse(...)`.
    auto refuse = [this](const QString& text, QWidget* focus) {
        m_messages.ShowMessageDialog(text, MessageType::Information, MessageButton::Retry);
        focus->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->selectAll();
        return false;
    };
    const int itemType = m_class->currentIndex();
    // Settings need no Id; every other class needs a non-negative whole number.
    if (itemType != itSetting && !isIndex(m_itemId->text()))
        return refuse(QStringLiteral("Id must be a whole number of at least 0"), m_itemId);
    // A property Id is required for indicators, and for settings only when the property at index 1
    // is chosen.
    const bool needsPropertyId = (itemType == itIndicator) || (itemType == itSetting && m_property->currentIndex() == 1);
    if (needsPropertyId && !isIndex(m_propertyId->text()))
        return refuse(QStringLiteral("Property Id must be a whole number of at least 0"), m_propertyId);
    const int kind = m_opType->currentIndex();
    switch (m_opBy->currentIndex()) {
    case obRange:
        // Numeric ranges are read field by field first, so the message names the text that does
        // not read. CheckRange then judges the three values together.
        if (kind == otInteger || kind == otReal) {
            for (QLineEdit* edit : {m_first, m_last, m_inc}) {
                double number = 0;
                if (!m_format.ReadNumber(edit->text().trimmed(), kind, number))
                    return refuse(QStringLiteral("%1 is not a number").arg(edit->text().trimmed()), edit);
            }
            const TasRangeCheckResult check = CheckRange(m_first->text(), m_last->text(), m_inc->text(),
                                                         kind == otInteger, 0, QStringLiteral("Range"),
                                                         m_format.Locale());
            if (!check.Passed) {
                // CheckRange's Focus picks the field to return to: Maximum goes to Last, Step to
                // Inc, and anything else to First.
                QLineEdit* focus = check.Focus == TasRangeCheckResult::Maximum ? m_last
                    : check.Focus == TasRangeCheckResult::Step                 ? m_inc
                                                                               : m_first;
                return refuse(check.Message, focus);
            }
        } else if (m_first->text().trimmed().isEmpty() || m_last->text().trimmed().isEmpty()) {
            return refuse(QStringLiteral("A range needs its first and last value"), m_first);
        }
        break;
    case obList:
        // A list of only blank lines counts as empty.
        if (m_list->toPlainText().trimmed().isEmpty()) {
            m_messages.ShowMessageDialog(QStringLiteral("A list needs at least one value"), MessageType::Information,
                                         MessageButton::Retry);
            m_list->setFocus();
            return false;
        }
        break;
    default:
        // The fixed value is checked untrimmed, so spaces alone pass here.
        if (m_fixed->text().isEmpty())
            return refuse(QStringLiteral("A fixed rule needs its value"), m_fixed);
        break;
    }
    return true;
}

void TasRuleDialog::accept()
{
    // A failed check leaves the dialog open, with focus on the field at fault.
    if (Check())
        QDialog::accept();
}
