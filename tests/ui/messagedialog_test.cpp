/*
 * Checks the message dialog's fixed tables, which are button bits with their result codes and
 * captions, the combined button masks and the type captions, and checks the scripted dialog that
 * tests use in place of a real one. The scripted dialog answers from a queue, then from a
 * fallback, and records each question asked.
 */
#include "ui/messagedialog.h"
#include "ui/scriptedmessagedialog.h"

#include <gtest/gtest.h>

TEST(MessageDialog, EachButtonBitHasItsResultAndCaption)
{
    const struct {
        int bit;
        int result;
        const char* caption;
    } cases[] = {
        { MessageButton::Yes, 6, "Yes" },
        { MessageButton::No, 7, "No" },
        { MessageButton::OK, 1, "OK" },
        { MessageButton::Cancel, 2, "Cancel" },
        { MessageButton::Abort, 3, "&Abort" },
        { MessageButton::Retry, 4, "Retry" },
        { MessageButton::Ignore, 5, "Ignore" },
        { MessageButton::All, 8, "All" },
        { MessageButton::NoToAll, 9, "N&o to All" },
        { MessageButton::YesToAll, 10, "Yes to &All" },
        { MessageButton::Help, 0, "Help" },
    };
    // Bits are consecutive powers of two, starting at 1 for Yes, in the order buttons are shown.
    int bit = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(c.bit, bit) << c.caption; // the order of the bits is the order shown
        EXPECT_EQ(TasMessageDialog::ButtonResult(c.bit), c.result) << c.caption;
        EXPECT_EQ(TasMessageDialog::ButtonCaption(c.bit), QString::fromLatin1(c.caption));
        bit <<= 1;
    }
    // A mask with more than one bit has no single result, so it gives -1.
    EXPECT_EQ(TasMessageDialog::ButtonResult(MessageButton::YesNo), -1);
    EXPECT_EQ(MessageButton::YesNo, 3);
    EXPECT_EQ(MessageButton::OKOnly, 4);
    // Masks are sums of bits: YesCancel is 1 plus 8 and YesNoCancel is 1 plus 2 plus 8.
    EXPECT_EQ(MessageButton::YesCancel, 9);
    EXPECT_EQ(MessageButton::YesNoCancel, 11);
    EXPECT_EQ(MessageResult::Escape, 2);
}

TEST(MessageDialog, TypeCaptions)
{
    EXPECT_EQ(TasMessageDialog::TypeCaption(MessageType::Warning), QStringLiteral("Warning"));
    EXPECT_EQ(TasMessageDialog::TypeCaption(MessageType::Error), QStringLiteral("Error"));
    EXPECT_EQ(TasMessageDialog::TypeCaption(MessageType::Information), QStringLiteral("Information"));
    EXPECT_EQ(TasMessageDialog::TypeCaption(MessageType::Confirmation), QStringLiteral("Confirmation"));
    // A type number past the known ones has no caption.
    EXPECT_EQ(TasMessageDialog::TypeCaption(4), QString());
}

TEST(ScriptedMessageDialog, AnswersInOrderThenTheFallbackAndRecordsTheQuestions)
{
    TasScriptedMessageDialog dialog;
    dialog.Answer(MessageResult::No);
    dialog.Answer(MessageResult::Yes);
    TasMessageDialog& asked = dialog;
    // The queued answers come back in order, No as 7 then Yes as 6, whatever buttons were offered.
    EXPECT_EQ(asked.ShowMessageDialog(QStringLiteral("q1"), MessageType::Confirmation, MessageButton::YesNo), 7);
    EXPECT_EQ(asked.ShowMessageDialog(
                  QStringLiteral("q2"), MessageType::Information, MessageButton::YesNoCancel, MessageButton::Cancel),
        6);
    // With the queue empty and no fallback set, the answer is 2, the same as Cancel and Escape.
    EXPECT_EQ(asked.ShowMessageDialog(QStringLiteral("q3"), MessageType::Error, MessageButton::OK), 2);
    dialog.SetFallbackAnswer(MessageResult::OK);
    EXPECT_EQ(asked.ShowMessageDialog(QStringLiteral("q4"), MessageType::Error, MessageButton::OK), 1);

    ASSERT_EQ(dialog.Questions().size(), 4);
    EXPECT_EQ(dialog.Questions()[1].Text, QStringLiteral("q2"));
    EXPECT_EQ(dialog.Questions()[1].Type, MessageType::Information);
    EXPECT_EQ(dialog.Questions()[1].Buttons, 11);
    // The default button is recorded as its bit: Cancel is 8.
    EXPECT_EQ(dialog.Questions()[1].DefaultButton, 8);
}
