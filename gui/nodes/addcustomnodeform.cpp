/*
 * Runs the "Add Custom Node" dialog. ShowAddCustom resets the entries and runs the dialog modally.
 * okClicked checks the entries through TasCustomNodeEntry and either accepts at once or starts a
 * host-name lookup, which resolved finishes. Each lookup is tagged with a number from m_lookup,
 * and the answer, the time-out and Cancel each bump the counter, so whichever of them comes second
 * is dropped. While a lookup runs, setResolving disables the entries and OK so the values cannot
 * change under it.
 */
#include "gui/nodes/addcustomnodeform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "gui/nodes/customnodeentry.h"
#include "ui/messagedialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// m_resolver starts as the system's lookup; SetResolver can replace it before OK is clicked.
TAddCustomNodeForm::TAddCustomNodeForm(TasMessageDialog& dialog, QWidget* parent)
    : QDialog(parent)
    , m_dialog(dialog)
    , m_resolver(&TAddCustomNodeForm::systemResolver)
{
    setObjectName(QStringLiteral("TAddCustomNodeForm"));
    setWindowTitle(QStringLiteral("Add Custom Node"));
    setFont(ProgramFont::Standard());

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("Edit_NodeName"));
    m_addressEdit = new QLineEdit(this);
    m_addressEdit->setObjectName(QStringLiteral("Edit_NodeAddress"));
    m_addressEdit->setPlaceholderText(QStringLiteral("192.168.1.20 or trader1.example.com"));
    m_portEdit = new QLineEdit(this);
    m_portEdit->setObjectName(QStringLiteral("Edit_NodePort"));
    auto* entries = new QFormLayout;
    entries->addRow(QStringLiteral("Name"), m_nameEdit);
    entries->addRow(QStringLiteral("Address"), m_addressEdit);
    entries->addRow(QStringLiteral("TCP Port"), m_portEdit);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BB_OK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BB_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entries);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(360, 150);
    ScaleWindow(this);

    connect(m_ok, &QPushButton::clicked, this, &TAddCustomNodeForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &TAddCustomNodeForm::reject);
}

bool TAddCustomNodeForm::ShowAddCustom(QWidget* owner, int defaultPort)
{
    m_nameEdit->clear();
    m_addressEdit->clear();
    // The default port goes in as text, so CheckEntries parses it like a typed port.
    m_portEdit->setText(QString::number(defaultPort));
    m_nameEdit->setFocus();
    // Clears a resolving state left from an earlier run, so the entries and OK start enabled.
    setResolving(false);
    move(PlaceDialog(owner, this));
    return exec() == QDialog::Accepted;
}

void TAddCustomNodeForm::reject()
{
    // Bumping the counter makes a running lookup stale, so its late answer or time-out cannot
    // accept the dialog after Cancel.
    ++m_lookup;
    setResolving(false);
    QDialog::reject();
}

void TAddCustomNodeForm::okClicked()
{
    if (m_resolving)
        return;
    const TasCustomNodeEntry::Check check
        = TasCustomNodeEntry::CheckEntries(m_nameEdit->text(), m_addressEdit->text(), m_portEdit->text());
    switch (check.Failed) {
    case TasCustomNodeEntry::Field::Name:
        return refuse(m_nameEdit, check.Message);
    case TasCustomNodeEntry::Field::Address:
        return refuse(m_addressEdit, check.Message);
    case TasCustomNodeEntry::Field::Port:
        return refuse(m_portEdit, check.Message);
    case TasCustomNodeEntry::Field::None:
        break;
    }
    m_name = m_nameEdit->text().trimmed();
    m_port = check.Port;
    if (!check.NeedsResolving()) {
        m_address = check.Address;
        accept();
        return;
    }
    // For example, the first lookup gets tag 1; its answer, time-out or Cancel moves the counter
    // to 2, so the other of answer and time-out then finds a stale tag.
    const quint64 lookup = ++m_lookup;
    const QString host = check.Address;
    setResolving(true, host);
    QPointer<TAddCustomNodeForm> self(this);
    // After ResolveTimeoutMs the timer reports an empty answer, which refuses the address; with
    // this as its context, the timer does not fire once the form is deleted.
    QTimer::singleShot(ResolveTimeoutMs, this, [this, lookup, host] { resolved(lookup, host, {}); });
    // The resolver's callback may run after the form is gone, so it reaches the form only through
    // the guarded pointer self.
    m_resolver(host, [self, lookup, host](const QList<QHostAddress>& addresses) {
        if (self)
            self->resolved(lookup, host, addresses);
    });
}

void TAddCustomNodeForm::resolved(quint64 lookup, const QString& host, const QList<QHostAddress>& addresses)
{
    if (lookup != m_lookup || !m_resolving)
        return;
    ++m_lookup;
    setResolving(false);
    // PickAddress prefers the first IPv4 address; an empty list, from a failed lookup or the
    // time-out, gives an empty string.
    const QString address = TasCustomNodeEntry::PickAddress(addresses);
    if (address.isEmpty())
        return refuse(m_addressEdit, TasCustomNodeEntry::UnresolvedMessage(host));
    m_address = address;
    accept();
}

void TAddCustomNodeForm::setResolving(bool resolving, const QString& host)
{
    m_resolving = resolving;
    m_nameEdit->setEnabled(!resolving);
    m_addressEdit->setEnabled(!resolving);
    m_portEdit->setEnabled(!resolving);
    m_ok->setEnabled(!resolving);
    m_status->setText(resolving ? QStringLiteral("Resolving %1 ...").arg(host) : QString());
}

void TAddCustomNodeForm::refuse(QLineEdit* field, const QString& message)
{
    // After the message is closed, the failing field gets the focus with its text selected, so
    // typing replaces it.
    m_dialog.ShowMessageDialog(message, MessageType::Error, MessageButton::OK);
    field->setFocus();
    field->selectAll();
}

void TAddCustomNodeForm::systemResolver(const QString& host, std::function<void(const QList<QHostAddress>&)> done)
{
    // A lookup error is passed on as an empty list, so "does not resolve" has only one form.
    QHostInfo::lookupHost(host, [done](const QHostInfo& info) {
        done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}
