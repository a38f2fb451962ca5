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
    m_loaded.reset();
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
    // A value that is not a port keeps its default, is reported with its
    // line, and the file is left for the user to mend: a port guessed here
    // would send a run to nodes the user did not mean.
    QStringList problems;
    for (int i = 0; i < list.Count(); ++i) {
        const QString line = list.Line(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = line.left(equals).trimmed();
        if (equals < 0
            || (name.compare(UdpKey, Qt::CaseInsensitive) != 0 && name.compare(TcpKey, Qt::CaseInsensitive) != 0))
            continue;
        if (line.left(equals) != name || !isPortNumber(line.mid(equals + 1)))
            problems << QStringLiteral("line %1 (%2) does not hold a port from 1 to 65535").arg(i + 1).arg(line);
    }
    int udp = DefaultUdpPort;
    int tcp = DefaultTcpPort;
    if (isPortNumber(list.Get(UdpKey)))
        udp = KeyValue::ReadInt(list, UdpKey, DefaultUdpPort);
    if (isPortNumber(list.Get(TcpKey)))
        tcp = KeyValue::ReadInt(list, TcpKey, DefaultTcpPort);
    SetUdpPort(udp);
    SetTcpPort(tcp);
    m_loaded = {udp, tcp};
    if (problems.isEmpty())
        return true;
    m_fileRefused = true;
    if (error)
        *error = QStringLiteral("The network settings file %1: %2; the default is used for it and the file is left "
                                "as it is (set the ports in Option > Network)")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), problems.join(QStringLiteral("; ")));
    return false;
}

bool TasNetworkSettings::Changed() const
{
    const std::pair<int, int> read = m_loaded.value_or(std::pair(int(DefaultUdpPort), int(DefaultTcpPort)));
    return read.first != UdpPort() || read.second != TcpPort();
}

bool TasNetworkSettings::SaveNetworkSettings(const QString& configDir, QString* error)
{
    if (m_fileRefused)
        return false;
    // A file that holds these ports already is left as the user wrote it.
    if (m_loaded && m_loaded->first == UdpPort() && m_loaded->second == TcpPort()
        && QFileInfo::exists(FilePath(configDir)))
        return true;
    QDir().mkpath(configDir);
    TasKeyValueList list;
    list.SetInt(UdpKey, UdpPort());
    list.SetInt(TcpKey, TcpPort());
    if (!list.SaveToFile(FilePath(configDir), error))
        return false;
    m_loaded = {UdpPort(), TcpPort()};
    return true;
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
    // The user set the ports the refused file could not give: they are
    // saved over it, as its message promised.
    m_fileRefused = false;
    if (listener != nullptr)
        listener->SetListenPort(UdpPort());
}
