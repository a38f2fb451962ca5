/*
 * Provides the frame the rule editors share: a header, a body layout for each editor's controls, a
 * status line and OK, Cancel and Help. OK goes through accept to the subclass's Commit and closes
 * only on success. ShowModal fixes the tab order, size and placement before exec. BeginRead and
 * EndRead count reads from the node, so the status line reports a failure only when the last read
 * has ended, and ResetStatus clears that report for a new opening.
 */
#include "gui/editors/ruleeditordialog.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "host/discovery/networksettings.h"
#include "host/hostmessages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TasRuleEditorDialog::TasRuleEditorDialog(const TasRuleEditorContext& context, const QString& comboName,
                                         const QString& comboCaption, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_reader(context.Node)
{
    setFont(ProgramFont::Standard());
    m_header = new TasEditorHeader(comboName, comboCaption);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_status->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    m_buttons = buttons;
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("Button_Help"));
    // accept is virtual, so this connection reaches the override below, and OK always passes
    // through Commit.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_body = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    // Stretch 1 gives the editor's body all extra height.
    layout->addLayout(m_body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

void TasRuleEditorDialog::accept()
{
    if (Commit())
        QDialog::accept();
}

void TasRuleEditorDialog::putButtonsLastInTabOrder()
{
    // The buttons are made before the editor's own entries, so Tab would
    // reach OK, Cancel and Help first; they go last, where the eye finds them.
    QWidget* last = nullptr;
    QWidget* w = this;
    // Goes once round the focus chain from the dialog and keeps the last tabbable widget outside
    // the button box. The step cap ends the walk if the chain never returns to the dialog.
    for (int step = 0; step < 10000; ++step) {
        w = w->nextInFocusChain();
        if (w == this)
            break;
        if (w != m_buttons && !m_buttons->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    }
    // OK, Cancel and Help are chained after that widget in this order. With no such widget, OK
    // simply starts the chain.
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Help}) {
        QWidget* button = m_buttons->button(which);
        if (last)
            setTabOrder(last, button);
        last = button;
    }
}

int TasRuleEditorDialog::ShowModal(QWidget* owner)
{
    putButtonsLastInTabOrder();
    TasWindowSizeAdjuster::ScaleWindow(this, true);
    // After scaling, the window is grown to at least its size hint, so it is never smaller than
    // its contents need.
    resize(size().expandedTo(sizeHint()));
    move(PlaceDialog(owner, this));
    // exec returns QDialog's result: 1 (Accepted) after OK, 0 after Cancel.
    return exec();
}

QVector<TOptimizationSetupItem> TasRuleEditorDialog::GridRules() const
{
    return m_context.Rules ? m_context.Rules() : QVector<TOptimizationSetupItem>();
}

bool TasRuleEditorDialog::Passes(const TasEditorCheck& check)
{
    // Without a message dialog, every check counts as failed, so nothing is committed.
    return m_context.Messages && ShowCheck(check, this, *m_context.Messages);
}

void TasRuleEditorDialog::PutRules(const QVector<TOptimizationSetupItem>& rules) const
{
    if (!m_context.PutRule)
        return;
    // Rules are put in order; by PutRule's rule, a later rule for the same target overwrites an
    // earlier one.
    for (const TOptimizationSetupItem& rule : rules)
        m_context.PutRule(rule);
}

void TasRuleEditorDialog::ResetStatus()
{
    m_failed = false;
    m_status->clear();
}

void TasRuleEditorDialog::BeginRead()
{
    // A counter rather than a flag, because reads can overlap (a popup request while another read
    // runs).
    ++m_reads;
    m_status->setText(QStringLiteral("Reading from Quorvanta ..."));
}

void TasRuleEditorDialog::EndRead(bool complete)
{
    // qMax keeps an unmatched EndRead from driving the count negative. m_failed stays set until
    // ResetStatus. Trace: two reads, the first incomplete: after it, the count is 1 and "Reading"
    // still shows; after the second, the count is 0 and the failure message appears.
    m_reads = qMax(0, m_reads - 1);
    m_failed = m_failed || !complete;
    if (m_reads == 0) {
        // The message names the node's TCP port, or the default port when the context gives none.
        const int port = m_context.Node.TcpPort ? m_context.Node.TcpPort() : TasNetworkSettings::DefaultTcpPort;
        m_status->setText(m_failed ? HostMessages::NotAccessible(QStringLiteral("127.0.0.1"), port) : QString());
    }
}
