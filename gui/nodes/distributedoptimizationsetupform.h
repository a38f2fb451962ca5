#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;
class TAddCustomNodeForm;
class TasMessageDialog;
class TasNodeSelection;
class TasNodeTableModel;

// "Grid Computing": which network nodes take part in a run and whether the
// local node does. The controls act on the node selection at once, so OK
// and Cancel both keep every change; the run reads the selection when it
// starts or resumes. Every show takes a new copy of the nodes heard.
class TDistributedOptimizationSetupForm final : public QDialog {
    Q_OBJECT

public:
    // selection and dialog must outlive the form. tcpPort gives the port a
    // node entered by hand starts with (the TCP port setting).
    TDistributedOptimizationSetupForm(TasNodeSelection& selection, TasMessageDialog& dialog,
                                      std::function<int()> tcpPort, QWidget* parent = nullptr);
    ~TDistributedOptimizationSetupForm() override;

    // Runs the dialog modally; the first show is placed beside owner.
    void ShowGridComputing(QWidget* owner);

    // The form that enters a node by hand (for its resolver, in tests).
    TAddCustomNodeForm& AddCustomForm() { return *m_addCustom; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void applyEnabling();
    void refreshList();
    void fillSelected();
    void addCurrent();
    void deleteCurrent();
    void clearAll();
    void addCustom();
    static QTableView* makeGrid(const QString& name, TasNodeTableModel* model, QWidget* parent);

    TasNodeSelection& m_selection;
    TasMessageDialog& m_dialog;
    std::function<int()> m_tcpPort;
    bool m_placed = false;

    TasNodeTableModel* m_visibleModel = nullptr;
    TasNodeTableModel* m_selectedModel = nullptr;
    TAddCustomNodeForm* m_addCustom = nullptr;
    QCheckBox* m_enable = nullptr;
    QWidget* m_body = nullptr;
    QRadioButton* m_useLocal = nullptr;
    QRadioButton* m_excludeLocal = nullptr;
    QRadioButton* m_allComputers = nullptr;
    QRadioButton* m_selectedComputers = nullptr;
    QTableView* m_visibleGrid = nullptr;
    QTableView* m_selectedGrid = nullptr;
};
