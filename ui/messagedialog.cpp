/*
 * Maps each MessageButton bit to its result and caption through one table, and each MessageType to
 * its caption. The lookups scan the table and compare whole values, so an unknown value or a set
 * of several bits gives -1 or an empty string.
 */
#include "ui/messagedialog.h"

namespace {

struct ButtonInfo {
    int bit;
    int result;
    const char* caption;
};

// Entries follow the order of the bits; an ampersand in a caption marks the keyboard shortcut
// letter, as Qt reads it.
constexpr ButtonInfo Buttons[MessageButton::Count] = {
    { MessageButton::Yes, MessageResult::Yes, "Yes" },
    { MessageButton::No, MessageResult::No, "No" },
    { MessageButton::OK, MessageResult::OK, "OK" },
    { MessageButton::Cancel, MessageResult::Cancel, "Cancel" },
    { MessageButton::Abort, MessageResult::Abort, "&Abort" },
    { MessageButton::Retry, MessageResult::Retry, "Retry" },
    { MessageButton::Ignore, MessageResult::Ignore, "Ignore" },
    { MessageButton::All, MessageResult::All, "All" },
    { MessageButton::NoToAll, MessageResult::NoToAll, "N&o to All" },
    { MessageButton::YesToAll, MessageResult::YesToAll, "Yes to &All" },
    { MessageButton::Help, MessageResult::Help, "Help" },
};

const ButtonInfo* findButton(int bit)
{
    for (const ButtonInfo& info : Buttons) {
        // A set such as YesNo (3) equals no single bit, so it finds nothing here.
        if (info.bit == bit)
            return &info;
    }
    return nullptr;
}

} // namespace

QString TasMessageDialog::TypeCaption(int type)
{
    switch (type) {
    case MessageType::Warning:
        return QStringLiteral("Warning");
    case MessageType::Error:
        return QStringLiteral("Error");
    case MessageType::Information:
        return QStringLiteral("Information");
    case MessageType::Confirmation:
        return QStringLiteral("Confirmation");
    // Any other type, such as 4, gets no caption.
    default:
        return QString();
    }
}

int TasMessageDialog::ButtonResult(int buttonBit)
{
    const ButtonInfo* info = findButton(buttonBit);
    return info ? info->result : -1;
}

QString TasMessageDialog::ButtonCaption(int buttonBit)
{
    const ButtonInfo* info = findButton(buttonBit);
    return info ? QString::fromLatin1(info->caption) : QString();
}
