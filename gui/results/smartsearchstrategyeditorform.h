#pragma once

#include "gui/results/resultviewservices.h"

#include <QWidget>

class QPlainTextEdit;

// The SmartSearch Strategy Editor (TSmartSearchStrategyEditorForm): a
// window beside the main window for writing the ranking statements Smart
// Search runs, kept as files of the strategy folder. Not modal.
class TSmartSearchStrategyEditorForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Caption = "SmartSearch Strategy Editor";

    TSmartSearchStrategyEditorForm(const TasResultViewServices& services, QWidget* parent = nullptr);

    // Shows the window; the first time 50 pixels right of and below the
    // main window's top-left corner. Every showing forgets the current file.
    void ShowEditor(QWidget* mainWindow);

    QString FileName() const { return m_fileName; }
    QPlainTextEdit& Memo() { return *m_memo; }

    void Open();
    void Save();
    void SaveAs();
    void LoadSql();

private:
    QString strategyFolder() const;
    void written(const QString& path);
    void updateCaption();

    const TasResultViewServices& m_services;
    QPlainTextEdit* m_memo = nullptr;
    QString m_fileName;
    bool m_placed = false;
};
