/*
 * Keeps the nodes heard on the network in a list sorted case-insensitively by NodeKey, guarded by
 * m_lock. RegisterAnnouncement parses a datagram and calls RegisterNode, which inserts a new node
 * or updates an existing one. CopyNodeList and Count read under the same lock. The local computer
 * name comes from an injected source or the system host name.
 */
#include "host/discovery/nodelist.h"

#include "host/discovery/networksettings.h"
#include "host/discovery/nodeannouncement.h"
#include "project/keyvaluereader.h"

#include <QSysInfo>

#include <algorithm>

namespace {

constexpr int ComputerNameLength = 15;

// Must order exactly as the case-insensitive match in RegisterNode, or lower_bound would miss
// existing entries and insert duplicates.
bool keyLess(const TasNetworkNodeInfo& node, const QString& key)
{
    return QString::compare(node.Name, key, Qt::CaseInsensitive) < 0;
}

} // namespace

TasNodeList::TasNodeList(const TasNetworkSettings& settings, NameSource localName)
    : m_settings(settings)
    , m_localName(localName ? std::move(localName) : NameSource(&TasNodeList::SystemComputerName))
{
}

// Strips characters up to and including space from both ends; an all-blank text becomes empty.
QString TasNodeList::TrimControls(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

QString TasNodeList::NodeKey(const QString& name, const QString& portText)
{
    // " trader1 " with "9123" gives TRADER1_9123; the port text itself is not trimmed.
    return TrimControls(name.toUpper()) + QLatin1Char('_')
        + (portText.isEmpty() ? QStringLiteral("default") : portText);
}

QString TasNodeList::SystemComputerName()
{
    // A computer is known by its short name: a host name may carry its
    // domain, which would only fill the 15 characters.
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper().left(ComputerNameLength);
}

QString TasNodeList::GetLocalComputerName() const
{
    return m_localName();
}

void TasNodeList::RegisterNode(const QString& name, const QString& address, const QString& portText)
{
    const int tcpPort = m_settings.TcpPort();
    int port = tcpPort;
    // A port text that is not an integer falls back to the TCP port, yet the key keeps the raw
    // text, so "abc" and "" stay separate nodes.
    if (!portText.isEmpty() && !KeyValue::ParseInt(portText, port))
        port = tcpPort;
    const QString key = NodeKey(name, portText);
    const QString ip = TrimControls(address);
    const QString upperName = TrimControls(name.toUpper());
    // Read before taking the lock: the name source may be slow.
    const QString localName = GetLocalComputerName();

    std::lock_guard guard(m_lock);
    const auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), key, keyLess);
    // A known node only has its address and port refreshed; its Local flag stays as first set.
    if (it != m_nodes.end() && QString::compare(it->Name, key, Qt::CaseInsensitive) == 0) {
        if (it->IP != ip)
            it->IP = ip;
        if (it->Port != port)
            it->Port = port;
        return;
    }
    TasNetworkNodeInfo node;
    node.Name = key;
    node.IP = ip;
    node.Port = port;
    // A nameless announcement is never this computer, even when the name
    // cannot be read.
    node.Local = !upperName.isEmpty() && upperName == localName && port == tcpPort;
    m_nodes.insert(it, node);
}

void TasNodeList::RegisterAnnouncement(const QByteArray& datagram)
{
    TasNodeAnnouncement announcement;
    if (TasNodeAnnouncement::Parse(datagram, announcement))
        RegisterNode(announcement.Name, announcement.Address, announcement.PortText);
}

QList<TasNetworkNodeInfo> TasNodeList::CopyNodeList() const
{
    std::lock_guard guard(m_lock);
    // Returns a copy taken under the lock, so callers can iterate it while registration continues.
    return m_nodes;
}

int TasNodeList::Count() const
{
    std::lock_guard guard(m_lock);
    return int(m_nodes.size());
}
