/*
 * Tests the layout and answering of the message dialog form. Prepare lays out the dialog without
 * showing it, so sizes, captions and icons are checked right after it. ShowMessageDialog blocks in
 * a modal loop, so answer schedules a polling timer before calling it, and that timer acts on the
 * dialog once it is visible. Tables of cases run through one dialog with SCOPED_TRACE naming the
 * failing case.
 */
#include "gui/common/cwmessagedlgform.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QList<QPushButton*> buttonsInOrder(const TCWMessageDlgForm& dialog)
{
    // findChildren gives no screen order, so the buttons are sorted by x to match the row from
    // left to right.
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

// Runs action on the modal dialog once it shows (polling for at most 5 s),
// while ShowMessageDialog blocks.
int answer(TCWMessageDlgForm& dialog, const QString& text, int type, int buttons, int defaultButton,
           const std::function<void(TCWMessageDlgForm&)>& action)
{
    // The poll function holds its own shared_ptr, so it stays alive across the rescheduled timers
    // until one of them runs the action.
    auto polls = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&dialog, action, polls, poll] {
        if (dialog.isVisible()) {
            action(dialog);
            return;
        }
        // 500 polls of 10 ms cap the wait at 5 s; then done(-1) ends the modal loop with -1, so
        // the case fails on its result instead of hanging.
        if (++*polls < 500)
            QTimer::singleShot(10, &dialog, *poll);
        else
            dialog.done(-1);
    };
    // A zero delay runs the first poll only once ShowMessageDialog has entered its loop.
    QTimer::singleShot(0, &dialog, *poll);
    return dialog.ShowMessageDialog(text, type, buttons, defaultButton);
}

struct SizeCase {
    const char* name;
    int buttons;
    QStringList captions;
    // Expected dialog width; messageWidth is the label's width, 85 less in every case: 395 to 310,
    // 380 to 295, 465 to 380.
    int width;
    int messageWidth;
};

TEST(MessageDialog, WidthFollowsTheNumberOfButtons)
{
    const SizeCase cases[] = {
        {"one button", MessageButton::OK, {"OK"}, 395, 310},
        {"three buttons", MessageButton::YesNoCancel, {"Yes", "No", "Cancel"}, 395, 310},
        {"four buttons", MessageButton::YesNoCancel | MessageButton::Retry, {"Yes", "No", "Cancel", "Retry"}, 380, 295},
        {"five buttons", MessageButton::Yes | MessageButton::No | MessageButton::OK | MessageButton::Cancel
             | MessageButton::Abort,
         {"Yes", "No", "OK", "Cancel", "&Abort"}, 465, 380},
    };
    TCWMessageDlgForm dialog;
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.Prepare("Delete rule permanently?", MessageType::Confirmation, c.buttons);
        EXPECT_EQ(dialog.width(), c.width);
        EXPECT_EQ(dialog.height(), TCWMessageDlgForm::Height);
        const QLabel* message = dialog.findChild<QLabel*>("Label_Message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->width(), c.messageWidth);
        EXPECT_EQ(message->pos(), QPoint(64, 20));

        const QList<QPushButton*> buttons = buttonsInOrder(dialog);
        ASSERT_EQ(buttons.size(), c.captions.size());
        // Each gap adds 85 and the last button 75. Five buttons give 85*4+75 = 415, so the first x
        // is (465-415)/2 = 25; three give 245 and (395-245)/2 = 75.
        const int rowWidth = 85 * (int(buttons.size()) - 1) + 75;
        EXPECT_EQ(buttons.first()->x(), (c.width - rowWidth) / 2) << "the row is centred";
        for (int i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->text(), c.captions[i]);
            EXPECT_EQ(buttons[i]->size(), QSize(75, 25));
            EXPECT_EQ(buttons[i]->y(), 84);
            if (i > 0) {
                EXPECT_EQ(buttons[i]->x() - buttons[i - 1]->x(), 85);
            }
        }
    }
    // Prepared again after the loop for a screenshot, shown only for as long as saving it takes.
    dialog.Prepare("Five", MessageType::Warning,
                   MessageButton::Yes | MessageButton::No | MessageButton::OK | MessageButton::Cancel
                       | MessageButton::Abort);
    dialog.show();
    pmtest::saveScreenshot(&dialog, "message_dialog_five_buttons");
    dialog.hide();
}

TEST(MessageDialog, CheckBoxMakesItTallerAndALongMessageIsNotCutOff)
{
    TCWMessageDlgForm dialog;
    dialog.SetShowDoNotAskAgain(true);
    dialog.Prepare("Replace current chart snapshot?", MessageType::Confirmation, MessageButton::YesNo);
    EXPECT_EQ(dialog.height(), TCWMessageDlgForm::HeightWithCheckBox);
    const QCheckBox* box = dialog.findChild<QCheckBox*>("CB_DoNotAskAgain");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_FALSE(box->isChecked());

    // The box is turned off before the long text, so any growth in height comes from the text
    // alone.
    dialog.SetShowDoNotAskAgain(false);
    const QString longText = QString("The project file could not be read. ").repeated(12);
    dialog.Prepare(longText, MessageType::Error, MessageButton::OK);
    const QLabel* message = dialog.findChild<QLabel*>("Label_Message");
    const QPushButton* ok = dialog.findChild<QPushButton*>("Button_OK");
    ASSERT_TRUE(message && ok);
    EXPECT_GT(dialog.height(), TCWMessageDlgForm::Height);
    // At least 40 pixels tall at its own width, the label has wrapped onto several lines.
    EXPECT_GE(message->heightForWidth(message->width()), 40);
    EXPECT_LE(message->geometry().bottom(), ok->y()) << "the buttons stand below the whole message";
    EXPECT_LE(ok->geometry().bottom(), dialog.height());
}

TEST(MessageDialog, CaptionAndIconByType)
{
    struct Case {
        const char* name;
        int type;
        QString caption;
        bool icon;
    };
    const Case cases[] = {
        {"warning", MessageType::Warning, "Warning", true},
        {"error", MessageType::Error, "Error", true},
        {"information", MessageType::Information, "Information", true},
        {"confirmation", MessageType::Confirmation, "Confirmation", true},
        {"untyped", 9, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), false},
    };
    TCWMessageDlgForm dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.Prepare("Text", c.type, MessageButton::OK);
        EXPECT_EQ(dialog.windowTitle(), c.caption);
        const QLabel* icon = dialog.findChild<QLabel*>("Image_Icon");
        EXPECT_EQ(!icon->isHidden(), c.icon);
        const QLabel* message = dialog.findChild<QLabel*>("Label_Message");
        // The message is centred exactly when no icon stands beside it.
        EXPECT_EQ(bool(message->alignment() & Qt::AlignHCenter), !c.icon);
    }
}

TEST(MessageDialog, EscapeGivesCancelWhateverButtonsShow)
{
    struct Case {
        const char* name;
        int buttons;
    };
    // Escape gives Cancel even where no Cancel button is shown, as with OKOnly and YesNo.
    const Case cases[] = {
        {"yes and cancel", MessageButton::YesCancel},
        {"only OK", MessageButton::OKOnly},
        {"yes and no", MessageButton::YesNo},
    };
    TCWMessageDlgForm dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = answer(dialog, "Continue?", MessageType::Confirmation, c.buttons, 0,
                                  [](TCWMessageDlgForm& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        EXPECT_EQ(result, MessageResult::Cancel);
    }
}

TEST(MessageDialog, ButtonsReturnTheirResultsAndHelpKeepsItOpen)
{
    struct Case {
        const char* name;
        int buttons;
        const char* press;
        int result;
    };
    const Case cases[] = {
        {"yes", MessageButton::YesNoCancel, "Button_Yes", MessageResult::Yes},
        {"no", MessageButton::YesNoCancel, "Button_No", MessageResult::No},
        {"cancel", MessageButton::YesNoCancel, "Button_Cancel", MessageResult::Cancel},
        {"ok", MessageButton::OKOnly, "Button_OK", MessageResult::OK},
        {"retry", MessageButton::Retry, "Button_Retry", MessageResult::Retry},
        {"no to all", MessageButton::NoToAll | MessageButton::YesToAll, "Button_NotoAll", MessageResult::NoToAll},
    };
    TCWMessageDlgForm dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = answer(dialog, "Question", MessageType::Confirmation, c.buttons, 0, [&](TCWMessageDlgForm& d) {
            QPushButton* button = d.findChild<QPushButton*>(c.press);
            ASSERT_NE(button, nullptr);
            button->click();
        });
        EXPECT_EQ(result, c.result);
    }

    int helps = 0;
    QObject::connect(&dialog, &TCWMessageDlgForm::HelpRequested, &dialog, [&] { ++helps; });
    // Help emits HelpRequested without ending the dialog, so OK has to be pressed after it.
    const int result = answer(dialog, "Help?", MessageType::Information, MessageButton::OK | MessageButton::Help, 0,
                              [](TCWMessageDlgForm& d) {
                                  d.findChild<QPushButton*>("Button_Help")->click();
                                  EXPECT_TRUE(d.isVisible());
                                  d.findChild<QPushButton*>("Button_OK")->click();
                              });
    EXPECT_EQ(result, MessageResult::OK);
    EXPECT_EQ(helps, 1);
}

TEST(MessageDialog, DefaultButtonHasTheFocusAndEnterPressesIt)
{
    TCWMessageDlgForm dialog;
    bool focused = false;
    const int result = answer(dialog, "Delete all rules permanently?", MessageType::Confirmation, MessageButton::YesNo,
                              MessageButton::No, [&](TCWMessageDlgForm& d) {
                                  focused = d.focusWidget() == d.findChild<QPushButton*>("Button_No");
                                  QTest::keyClick(&d, Qt::Key_Return);
                              });
    EXPECT_TRUE(focused);
    EXPECT_EQ(result, MessageResult::No);

    // The choice does not outlive the question.
    dialog.Prepare("Next", MessageType::Confirmation, MessageButton::YesNo);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
}

TEST(MessageDialog, ReturnPressesTheOnlyAnswerWhateverDefaultWasNamed)
{
    const struct {
        const char* name;
        int buttons;
        int defaultButton;
        int result;
    } rows[] = {
        {"OK without a default", MessageButton::OK, 0, MessageResult::OK},
        {"Retry without a default", MessageButton::Retry, 0, MessageResult::Retry},
        {"OK with a default it does not show", MessageButton::OK, MessageButton::Cancel, MessageResult::OK},
        {"OK beside Help", MessageButton::OK | MessageButton::Help, MessageButton::Help, MessageResult::OK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new dialog for each row, so no default is left over from the row before.
        TCWMessageDlgForm dialog;
        const int result = answer(dialog, "Margins must be valid values", MessageType::Warning, row.buttons,
                                  row.defaultButton, [](TCWMessageDlgForm& d) { QTest::keyClick(&d, Qt::Key_Return); });
        EXPECT_EQ(result, row.result);
    }
}

TEST(MessageDialog, QuestionAskedWhileOneShowsGetsItsOwnDialog)
{
    TCWMessageDlgForm dialog;
    int inner = -1;
    const int outer = answer(dialog, "Outer", MessageType::Confirmation, MessageButton::YesNo, 0,
                             [&](TCWMessageDlgForm& d) {
                                 // The inner dialog is answered by the next poll of the modal widget.
                                 QTimer::singleShot(50, &d, [] {
                                     if (auto* nested = qobject_cast<TCWMessageDlgForm*>(QApplication::activeModalWidget()))
                                         nested->findChild<QPushButton*>("Button_OK")->click();
                                 });
                                 // The inner question runs its own modal loop inside the action;
                                 // the timer started just before is what ends it.
                                 inner = d.ShowMessageDialog("Inner", MessageType::Information, MessageButton::OK);
                                 // Yes is pressed only after the inner loop has returned OK,
                                 // ending the outer question.
                                 d.findChild<QPushButton*>("Button_Yes")->click();
                             });
    EXPECT_EQ(inner, MessageResult::OK);
    EXPECT_EQ(outer, MessageResult::Yes);
}

} // namespace
