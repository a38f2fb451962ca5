#pragma once

#include "ui/messagedialog.h"

#include <QTextStream>

// The message dialog of the headless front end: prints every question and
// message with the answer given. Answers come from --yes / --no; without
// them a question is asked on the terminal, or, when there is none, takes
// its default button.
class TasConsoleMessageDialog final : public TasMessageDialog {
public:
    enum class Policy { Ask, Yes, No };

    explicit TasConsoleMessageDialog(Policy policy);

    int ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton = 0) override;

    // The answer a policy gives to a set of buttons.
    static int AnswerFor(Policy policy, int buttons, int defaultButton);

private:
    int askTerminal(int buttons, int defaultButton);

    Policy m_policy;
    QTextStream m_out;
};
