#pragma once

#include "editors/compositechoice.h"
#include "editors/editorcheck.h"

#include <QComboBox>
#include <QString>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class TasMessageDialog;

// A range's three entries "Minimum", "Maximum", "Step Size" in one row of a
// grid, named prefix + "_Min", "_Max", "_Step".
struct TasRangeEdits {
    QLineEdit* Minimum = nullptr;
    QLineEdit* Maximum = nullptr;
    QLineEdit* Step = nullptr;

    // Adds the entries at columns column.. column + 2 of row.
    static TasRangeEdits Add(QGridLayout* grid, int row, int column, const QString& prefix);
    void Show(const QString& minimum, const QString& maximum, const QString& step);
    void SetEnabled(bool enabled);
};

// The check boxes and entries of a choice set (plain choices, then each
// composite choice with its groups' entries and break drop-downs), named as
// EditorFields says. Shows a set, reads it back and applies the enabling
// rules: the boxes only while the set's rule is on, a choice's entries only
// while its own box is checked too.
class TasChoiceSetPanel final : public QWidget {
    Q_OBJECT
public:
    TasChoiceSetPanel(const QString& setName, const TasChoiceSet& layout, QWidget* parent = nullptr);

    void Show(const TasChoiceSet& set);
    void Read(TasChoiceSet& set) const;
    void SetRuleOn(bool on);

private:
    struct GroupControls {
        TasRangeEdits Range;
        QLineEdit* Single = nullptr;
        QComboBox* Break = nullptr;
    };
    struct ChoiceControls {
        QCheckBox* Box = nullptr;
        QVector<GroupControls> Groups;
    };

    void applyEnabling();

    QString m_setName;
    bool m_ruleOn = false;
    QVector<QCheckBox*> m_plain;
    QVector<ChoiceControls> m_composite;
};

// A drop-down that says when it is about to open, so that its list can be
// read anew.
class TasRefillingComboBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void PopupRequested();
};

// The top of a rule editor: the chart's name, the drop-down of the chart's
// data series or indicators, and the marker "[k] ..." in green or red.
class TasEditorHeader final : public QWidget {
    Q_OBJECT
public:
    // comboName and comboCaption: "Combo_Data", "Data".
    TasEditorHeader(const QString& comboName, const QString& comboCaption, QWidget* parent = nullptr);

    void SetChart(const QString& chart);
    // "[" + index + "] " + text, green when good, red otherwise.
    void SetMarker(int index, const QString& text, bool good);
    // Hides the drop-down with its caption and the marker (an editor of the
    // chart as a whole has nothing to choose).
    void HideChoice();
    TasRefillingComboBox* Combo() const { return m_combo; }
    QLabel* Marker() const { return m_marker; }

private:
    QLabel* m_chart = nullptr;
    QLabel* m_caption = nullptr;
    TasRefillingComboBox* m_combo = nullptr;
    QLabel* m_marker = nullptr;
};

// Shows a failed check's message (Information, a single "Retry") and puts
// the focus on the control it names, its text selected, when that control
// is enabled. Returns check.Passed.
bool ShowCheck(const TasEditorCheck& check, QWidget* root, TasMessageDialog& messages);
