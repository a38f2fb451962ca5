/*
 * Records each question before answering, so questions answered by the fallback are listed too;
 * Reset restores the Escape fallback.
 */
#include "ui/scriptedmessagedialog.h"

int TasScriptedMessageDialog::ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton)
{
    m_questions.append(Question { text, type, buttons, defaultButton });
    return m_answers.isEmpty() ? m_fallback : m_answers.dequeue();
}

void TasScriptedMessageDialog::Reset()
{
    m_answers.clear();
    m_questions.clear();
    m_fallback = MessageResult::Escape;
}
