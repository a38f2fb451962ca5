/*
 * Builds and runs the program's message dialog. The constructor creates the icon, the message
 * label and the hidden check box once. Prepare replaces the buttons and lays everything out anew
 * on each call. ShowMessageDialog prepares, scales, places and runs the dialog modally, then
 * returns m_result. An answer button stores its result and closes the dialog; Escape and the close
 * button go through reject and give Escape; Help only emits HelpRequested.
 */
#include "gui/common/cwmessagedlgform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// Any type not listed maps to SP_CustomBase, which Prepare reads as "no icon".
QStyle::StandardPixmap iconOf(int type)
{
    switch (type) {
    case MessageType::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageType::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageType::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageType::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_CustomBase;
    }
}

// A caption such as "&Yes to All" would give the name "Button_YestoAll".
QString buttonName(int bit)
{
    QString caption = TasMessageDialog::ButtonCaption(bit);
    caption.remove(QLatin1Char('&'));
    caption.remove(QLatin1Char(' '));
    return QStringLiteral("Button_") + caption;
}

} // namespace

TCWMessageDlgForm::TCWMessageDlgForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CWMessageDlgForm"));
    setFont(ProgramFont::Standard());
    setModal(true);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("Image_Icon"));
    m_icon->setGeometry(IconLeft, IconTop, IconSize, IconSize);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Label_Message"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message is shown literally, so markup in it is not interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_doNotAskAgain = new QCheckBox(QStringLiteral("Do not ask me again"), this);
    m_doNotAskAgain->setObjectName(QStringLiteral("CB_DoNotAskAgain"));
    m_doNotAskAgain->hide();
}

QWidget* TCWMessageDlgForm::owner() const
{
    // A nested message dialog or a hidden window is passed over. Failing the default owner too,
    // the result is null and PlaceDialog centres the dialog.
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && active->isVisible() && !qobject_cast<const TCWMessageDlgForm*>(active))
        return active;
    return m_defaultOwner && m_defaultOwner->isVisible() ? m_defaultOwner.data() : nullptr;
}

void TCWMessageDlgForm::clearButtons()
{
    // The buttons are children of the dialog; deleting them also takes them off it.
    qDeleteAll(m_buttons);
    m_buttons.clear();
}

void TCWMessageDlgForm::Prepare(const QString& text, int type, int buttons, int defaultButton)
{
    clearButtons();
    // Stays Cancel until a button or reject sets another result.
    m_result = MessageResult::Cancel;
    m_defaultButton = defaultButton;

    const QString caption = TypeCaption(type);
    setWindowTitle(caption.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : caption);
    const QStyle::StandardPixmap icon = iconOf(type);
    m_icon->setGeometry(IconLeft, IconTop, IconSize, IconSize);
    if (icon == QStyle::SP_CustomBase) {
        m_icon->clear();
        m_icon->hide();
    } else {
        m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(IconSize, IconSize));
        m_icon->show();
    }

    QList<int> bits;
    // Collected from the lowest bit upward, so buttons always appear in bit order.
    for (int i = 0; i < MessageButton::Count; ++i) {
        if (buttons & (1 << i))
            bits.append(1 << i);
    }
    const int count = int(bits.size());
    // Three buttons give width 395 and a 310-wide message; five give 85*5+40 = 465 and a message
    // 380 wide.
    const int width = count < 4 ? NarrowWidth : ButtonPitch * count + WideExtra;
    const int messageWidth = count < 4 ? NarrowMessageWidth : width - ButtonPitch;

    // Messages without a type have no icon and stand centred.
    m_message->setAlignment(icon == QStyle::SP_CustomBase ? (Qt::AlignHCenter | Qt::AlignTop)
                                                          : (Qt::AlignLeft | Qt::AlignTop));
    m_message->setText(text);
    const int messageLeft = icon == QStyle::SP_CustomBase ? (width - messageWidth) / 2 : MessageLeft;
    // The designed height leaves room for a few lines; a longer message
    // pushes the buttons down rather than being cut off.
    const int designedMessageHeight = ButtonTop - MessageTop - 8;
    // The designed height is 84-20-8 = 56. A message needing 80 pixels gives a growth of 24, so
    // the buttons move to 108 and the dialog becomes 167 high.
    const int messageHeight = qMax(designedMessageHeight, m_message->heightForWidth(messageWidth));
    m_message->setGeometry(messageLeft, MessageTop, messageWidth, messageHeight);
    const int growth = messageHeight - designedMessageHeight;
    const int buttonTop = ButtonTop + growth;

    // A message with one answer takes Return as that answer, whichever
    // default the caller named.
    QList<int> answers = bits;
    answers.removeAll(MessageButton::Help);
    // Help is no answer: OK with Help still makes OK the default.
    if (answers.size() == 1)
        defaultButton = answers.first();

    // Three buttons make a row 85*2+75 = 245 wide, so in a 395-wide dialog the first button starts
    // at x 75.
    const int rowWidth = count > 0 ? ButtonPitch * (count - 1) + ButtonWidth : 0;
    int left = (width - rowWidth) / 2;
    for (int bit : bits) {
        auto* button = new QPushButton(ButtonCaption(bit), this);
        button->setObjectName(buttonName(bit));
        button->setGeometry(left, buttonTop, ButtonWidth, ButtonHeight);
        // Stops focus from moving the default, so Return answers with the button chosen below.
        button->setAutoDefault(false);
        const int result = ButtonResult(bit);
        if (bit == MessageButton::Help) {
            connect(button, &QPushButton::clicked, this, [this] { emit HelpRequested(); });
        } else {
            connect(button, &QPushButton::clicked, this, [this, result] {
                m_result = result;
                done(result);
            });
        }
        // A defaultButton that matches no shown bit leaves no button as default.
        if (bit == defaultButton)
            button->setDefault(true);
        button->show();
        m_buttons.append(button);
        left += ButtonPitch;
    }
    m_doNotAskAgain->setChecked(false);
    m_doNotAskAgain->setVisible(m_showDoNotAskAgain);
    m_doNotAskAgain->setGeometry(MessageLeft, buttonTop + ButtonHeight + 8, messageWidth, ButtonHeight);
    setFixedSize(width, (m_showDoNotAskAgain ? HeightWithCheckBox : Height) + growth);
}

int TCWMessageDlgForm::ShowMessageDialog(const QString& text, int type, int buttons, int defaultButton)
{
    if (isVisible()) {
        // Stack-local, with the same owner and check box setting, so the running dialog's layout
        // and result are left alone.
        TCWMessageDlgForm nested(parentWidget());
        nested.SetDefaultOwner(m_defaultOwner);
        nested.SetShowDoNotAskAgain(m_showDoNotAskAgain);
        return nested.ShowMessageDialog(text, type, buttons, defaultButton);
    }
    Prepare(text, type, buttons, defaultButton);
    // Scaled before placing, so PlaceDialog works with the final size.
    TasWindowSizeAdjuster::ScaleWindow(this, true);
    move(PlaceDialog(owner(), this));
    exec();
    return m_result;
}

void TCWMessageDlgForm::reject()
{
    // Escape and the window's close button both end here.
    m_result = MessageResult::Escape;
    done(MessageResult::Escape);
}

void TCWMessageDlgForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    for (QPushButton* button : m_buttons) {
        if (button->isDefault())
            button->setFocus(Qt::OtherFocusReason);
    }
}

void TCWMessageDlgForm::hideEvent(QHideEvent* event)
{
    // Cleared so that a default from this showing does not carry over to the next.
    m_defaultButton = 0;
    for (QPushButton* button : m_buttons)
        button->setDefault(false);
    QDialog::hideEvent(event);
}
