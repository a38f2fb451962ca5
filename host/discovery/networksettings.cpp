#include "host/discovery/networksettings.h"

#include "host/discovery/nodelistener.h"
#include "project/keyvaluelist.h"
#include "ui/messagedialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString UdpKey = QStringLiteral("UDP_PORT");
const QString TcpKey = QStringLiteral("TCP_PORT");

// A port above 65535 cannot be listened on or connected to; refused here,
// it would only show later as a silent listener or unreachable nodes.
bool isPortNumber(const QString& text)
{
    int value = 0;
    return KeyValue::ParseInt(text, value) && value > 0 && value <= 65535;
}

int integerOr(const QString& text, int fallback)
{
    int value = fallback;
    return KeyValue::ParseInt(text, value) ? value : fallback;
}

} // namespace

QString TasNetworkSettings::FilePath(const QString& configDir)
{
    return QDir(configDir).filePath(FileName());
}

bool TasNetworkSettings::LoadNetworkSettings(const QString& configDir, QString* error)
{
    SetUdpPort(DefaultUdpPort);
    SetTcpPort(DefaultTcpPort);
    m_fileRefused = false;
    const QString path = FilePath(configDir);
    if (!QFileInfo::exists(path))
        return true;
    TasKeyValueList list;
    QString problem;
    if (!list.LoadFromFile(path, &problem, TasKeyValueList::FileCheck::WellFormed)) {
        m_fileRefused = true;
        if (error)
            *error = QStringLiteral("The network settings file %1 does not read: %2; the default ports are used "
                                    "and the file is left as it is")
                         .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), problem);
        return false;
    }
    if (list.Count() == 0)
        return true;
    SetUdpPort(KeyValue::ReadInt(list, UdpKey, DefaultUdpPort));
    SetTcpPort(KeyValue::ReadInt(list, TcpKey, DefaultTcpPort));
    return true;
}

bool TasNetworkSettings::SaveNetworkSettings(const QString& configDir) const
{
    if (m_fileRefused)
        return false;
    QDir().mkpath(configDir);
    TasKeyValueList list;
    list.SetInt(UdpKey, UdpPort());
    list.SetInt(TcpKey, TcpPort());
    return list.SaveToFile(FilePath(configDir));
}

TasNetworkSettings::PortCheck TasNetworkSettings::CheckPortEntries(
    const QString& udpText, const QString& tcpText, TasMessageDialog* dialog)
{
    PortCheck check;
    if (!isPortNumber(udpText)) {
        check.Failed = PortCheck::Field::Udp;
        check.Message = QStringLiteral("UDP Port setting incorrect");
    } else if (!isPortNumber(tcpText)) {
        check.Failed = PortCheck::Field::Tcp;
        check.Message = QStringLiteral("TCP Port setting incorrect");
    }
    if (!check.Passed() && dialog != nullptr)
        dialog->ShowMessageDialog(check.Message, MessageType::Error, MessageButton::Retry);
    return check;
}

void TasNetworkSettings::ApplyPortEntries(const QString& udpText, const QString& tcpText, TasNodeListener* listener)
{
    SetUdpPort(integerOr(udpText, DefaultUdpPort));
    SetTcpPort(integerOr(tcpText, DefaultTcpPort));
    if (listener != nullptr)
        listener->SetListenPort(UdpPort());
}
