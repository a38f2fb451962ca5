#pragma once

#include <QString>

// Message types: the caption and icon the dialog shows. Any other value
// shows no icon and the program's file name as the caption.
namespace MessageType {
inline constexpr int Warning = 0;
inline constexpr int Error = 1;
inline constexpr int Information = 2;
inline constexpr int Confirmation = 3;
} // namespace MessageType

// Buttons as bits, shown in the order of the bits.
namespace MessageButton {
inline constexpr int Yes = 1 << 0;
inline constexpr int No = 1 << 1;
inline constexpr int OK = 1 << 2;
inline constexpr int Cancel = 1 << 3;
inline constexpr int Abort = 1 << 4;
inline constexpr int Retry = 1 << 5;
inline constexpr int Ignore = 1 << 6;
inline constexpr int All = 1 << 7;
inline constexpr int NoToAll = 1 << 8;
inline constexpr int YesToAll = 1 << 9;
inline constexpr int Help = 1 << 10;
inline constexpr int Count = 11;

// The sets the program uses.
inline constexpr int YesNo = Yes | No;
inline constexpr int OKOnly = OK;
inline constexpr int YesCancel = Yes | Cancel;
inline constexpr int YesNoCancel = Yes | No | Cancel;
} // namespace MessageButton

// What ShowMessageDialog returns: the pressed button's result. Escape gives
// Cancel whatever buttons are shown; Help does not close the dialog.
namespace MessageResult {
inline constexpr int Help = 0;
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int All = 8;
inline constexpr int NoToAll = 9;
inline constexpr int YesToAll = 10;
inline constexpr int Escape = Cancel;
} // namespace MessageResult

// The program's message dialog: every question and every error reaches the
// user through it. The GUI shows a modal window; a headless front end asks
// on the console; tests script the answers (TasScriptedMessageDialog).
class TasMessageDialog {
public:
    virtual ~TasMessageDialog() = default;

    // Shows text and returns the result of the button pressed. buttons is a
    // set of MessageButton bits; defaultButton is one bit (0 = none) that
    // gets the focus.
    virtual int ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton = 0) = 0;

    // "Warning", "Error", "Information", "Confirmation"; empty for any other
    // type (the caller uses the program's name).
    static QString TypeCaption(int type);
    // The result of one button bit; -1 for anything else.
    static int ButtonResult(int buttonBit);
    // The caption of one button bit ("Yes", "N&o to All", ...); empty for
    // anything else.
    static QString ButtonCaption(int buttonBit);
};
