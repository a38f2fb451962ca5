/*
 * Builds a modal dialog with two port fields and, on OK, checks both and then applies them through
 * the shared settings object. The constructor only builds widgets. showEvent refills the fields
 * from the current settings each time the dialog appears. okClicked calls CheckPortEntries first
 * and ApplyPortEntries only after a pass, then accepts. ShowNetworkSetup turns exec's result into
 * whether the ports were applied.
 */
#include "gui/nodes/networksetupform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "host/discovery/networksettings.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNetworkSetupForm::TNetworkSetupForm(
    TasNetworkSettings& settings, TasNodeListener* listener, TasMessageDialog& dialog, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_listener(listener)
    , m_dialog(dialog)
{
    setObjectName(QStringLiteral("TNetworkSetupForm"));
    setWindowTitle(QStringLiteral("Network Setup"));
    setFont(ProgramFont::Standard());

    m_tcp = new QLineEdit(this);
    m_tcp->setObjectName(QStringLiteral("Edit_TCP"));
    m_udp = new QLineEdit(this);
    m_udp->setObjectName(QStringLiteral("Edit_UDP"));
    auto* ports = new QFormLayout;
    ports->addRow(QStringLiteral("TCP Port"), m_tcp);
    ports->addRow(QStringLiteral("UDP Port"), m_udp);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BB_OK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BB_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ports);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(260, 120);
    ScaleWindow(this);

    // OK goes to okClicked rather than straight to accept, so a rejected entry keeps the dialog
    // open. Cancel rejects at once without touching the settings.
    connect(m_ok, &QPushButton::clicked, this, &TNetworkSetupForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TNetworkSetupForm::ShowNetworkSetup(QWidget* owner)
{
    // Owner-relative placement is set before exec, because exec shows the window and blocks until
    // accept or reject. Only okClicked calls accept, so true means the entries were applied.
    KeepAboveOwner(this, owner);
    move(PlaceDialog(owner, this));
    return exec() == QDialog::Accepted;
}

void TNetworkSetupForm::showEvent(QShowEvent* event)
{
    // The fields are filled on every show rather than once in the constructor, so values typed and
    // then cancelled are gone the next time the dialog opens.
    m_tcp->setText(QString::number(m_settings.TcpPort()));
    m_udp->setText(QString::number(m_settings.UdpPort()));
    // With the TCP text selected, typing replaces it outright.
    m_tcp->setFocus();
    m_tcp->selectAll();
    QDialog::showEvent(event);
}

void TNetworkSetupForm::okClicked()
{
    // The arguments go UDP first, then TCP. The check reports through m_dialog and names the
    // failing field; any result other than Udp puts the focus on the TCP field.
    const TasNetworkSettings::PortCheck check
        = TasNetworkSettings::CheckPortEntries(m_udp->text(), m_tcp->text(), &m_dialog);
    if (!check.Passed()) {
        QLineEdit* failed = check.Failed == TasNetworkSettings::PortCheck::Field::Udp ? m_udp : m_tcp;
        failed->setFocus();
        failed->selectAll();
        return;
    }
    // Applying happens only after both entries passed; m_listener is passed on as it is and may be
    // null.
    m_settings.ApplyPortEntries(m_udp->text(), m_tcp->text(), m_listener);
    accept();
}
