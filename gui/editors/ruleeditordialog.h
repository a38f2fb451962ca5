#pragma once

#include "editors/editornodereader.h"
#include "gui/editors/editorwidgets.h"
#include "gui/editors/ruleeditorcontext.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

// What the four rule editors share: the header with the chart, the drop-down
// and the marker, a status line for the node's answers, OK, Cancel and Help,
// and showing themselves modally over the Rules tab. OK calls Commit(); only
// a commit that passes closes the editor, so nothing half-entered reaches
// the rules grid, and Cancel changes nothing.
class TasRuleEditorDialog : public QDialog {
    Q_OBJECT
public:
    TasRuleEditorDialog(const TasRuleEditorContext& context, const QString& comboName, const QString& comboCaption,
                        QWidget* parent = nullptr);

    TasEditorHeader* Header() const { return m_header; }
    QLabel* Status() const { return m_status; }
    // Whether a read from the node is still going on.
    bool IsReading() const { return m_reads > 0; }

    void accept() override;

protected:
    // Checks the entries (saying what is wrong, focus on the field) and puts
    // the rules into the grid; false keeps the editor open.
    virtual bool Commit() = 0;
    // Shows the editor modally, placed beside the owner; result 1 after OK.
    int ShowModal(QWidget* owner);

    // The rules grid's rules as they are now.
    QVector<TOptimizationSetupItem> GridRules() const;
    // Shows a failed check's message with the focus on its field; whether
    // the check passed.
    bool Passes(const TasEditorCheck& check);
    // Puts each rule into the rules grid.
    void PutRules(const QVector<TOptimizationSetupItem>& rules) const;

    QVBoxLayout* Body() const { return m_body; }
    TasEditorNodeReader& Reader() { return m_reader; }
    void BeginRead();
    // complete: whether the node answered everything asked. A read that
    // failed is reported until the editor is opened again.
    void EndRead(bool complete);
    // A new opening: earlier failures are forgotten.
    void ResetStatus();

    TasRuleEditorContext m_context;

private:
    void putButtonsLastInTabOrder();

    TasEditorNodeReader m_reader;
    TasEditorHeader* m_header = nullptr;
    QLabel* m_status = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QVBoxLayout* m_body = nullptr;
    int m_reads = 0;
    bool m_failed = false;
};
