#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TasMessageDialog;

// A plain editor of one rule: its target (class, id, property, property
// id), its kind and its values as a range, a list or one fixed value, with
// its alias, the "On" switch and the Hybrid choice. It serves "Add" and
// "Edit ..." of the Rules tab wherever no dedicated rule editor is
// installed. OK checks the entries first and tells the user what is wrong.
class TasRuleDialog final : public QDialog {
    Q_OBJECT
public:
    TasRuleDialog(const TasValueFormat& format, TasMessageDialog& messages, QWidget* parent = nullptr);

    // Shows rule (values in storage form) for editing.
    void SetRule(const TOptimizationSetupItem& rule);
    // The edited rule, values in storage form.
    TOptimizationSetupItem Rule() const;

    // Whether the entries make a usable rule; shows the first problem.
    bool Check();

    void accept() override;

private:
    void classChanged();
    void operationChanged();

    TasValueFormat m_format;
    TasMessageDialog& m_messages;
    QComboBox* m_class = nullptr;
    QLineEdit* m_itemId = nullptr;
    QComboBox* m_property = nullptr;
    QLineEdit* m_propertyId = nullptr;
    QComboBox* m_opType = nullptr;
    QComboBox* m_opBy = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_inc = nullptr;
    QLineEdit* m_fixed = nullptr;
    QPlainTextEdit* m_list = nullptr;
    QLineEdit* m_alias = nullptr;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_hybrid = nullptr;
};
