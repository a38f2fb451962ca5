#pragma once

#include "ui/messagedialog.h"

#include <QList>
#include <QQueue>
#include <QString>

// A message dialog for tests: answers from a queue, in order, and records
// every question. When the queue is empty it answers FallbackAnswer()
// (Escape, that is Cancel, unless changed).
class TasScriptedMessageDialog final : public TasMessageDialog {
public:
    struct Question {
        QString Text;
        int Type = 0;
        int Buttons = 0;
        int DefaultButton = 0;
    };

    int ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton = 0) override;

    // Queues the results of the next questions.
    void Answer(int result) { m_answers.enqueue(result); }
    void SetFallbackAnswer(int result) { m_fallback = result; }
    int FallbackAnswer() const { return m_fallback; }

    const QList<Question>& Questions() const { return m_questions; }
    int PendingAnswers() const { return int(m_answers.size()); }
    void Reset();

private:
    QQueue<int> m_answers;
    QList<Question> m_questions;
    int m_fallback = MessageResult::Escape;
};
