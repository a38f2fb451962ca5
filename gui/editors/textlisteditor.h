#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;
class TasMessageDialog;

// "Combination Editor": a memo of text lines (symbols, time frames,
// holidays, a rule's list) with commands to import or append a symbol list
// file, sort, strip blank lines and clear. Questions and file errors go
// through the message dialog; the list is unchanged by a command that fails
// or is declined.
class TTextListEditor final : public QDialog {
    Q_OBJECT
public:
    // Asks for a file to open: (owner, title, starting folder); empty when
    // the user cancelled.
    using FileAsker = std::function<QString(QWidget* owner, const QString& title, const QString& folder)>;

    // symbolFolder gives the data directory's "SymbolList" folder.
    TTextListEditor(TasMessageDialog& messages, std::function<QString()> symbolFolder, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    // Shows the editor modally over owner with text; the edited text after
    // OK, nothing after Cancel.
    std::optional<QString> Edit(QWidget* owner, const QString& text);
    void SetFileAsker(FileAsker asker) { m_askFile = std::move(asker); }

    void ClearAll();
    void SortAsString();
    void SortAsNumber();
    void StripBlankLines();
    void ImportSymbols();
    void AppendSymbols();

private:
    bool ask(const QString& question);
    // Reads the chosen file's lines; false (after saying why) when it fails.
    bool readChosen(const QString& title, QStringList& lines);

    TasMessageDialog& m_messages;
    std::function<QString()> m_symbolFolder;
    FileAsker m_askFile;
    QPlainTextEdit* m_memo = nullptr;
};
