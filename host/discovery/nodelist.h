#pragma once

#include "host/discovery/networknodeinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>

class TasNetworkSettings;

// Every node heard since start-up, sorted by key without regard to case.
// Nodes are never removed; a key that announces itself again updates its
// address and port. Thread-safe: registering and copying take the list's
// lock for the whole operation, so a copy never holds a half-updated node.
class TasNodeList final {
public:
    using NameSource = std::function<QString()>;

    // settings must outlive the list. localName empty: SystemComputerName.
    explicit TasNodeList(const TasNetworkSettings& settings, NameSource localName = {});

    // Inserts or updates the node announced as name, address and port text
    // (see TasNodeAnnouncement). An announcement without a usable port gets
    // the TCP port setting. A new node is Local when its name is this
    // computer's and its port the TCP port setting; an update keeps Local.
    void RegisterNode(const QString& name, const QString& address, const QString& portText);
    // Parses one datagram and registers it; an empty datagram is ignored.
    void RegisterAnnouncement(const QByteArray& datagram);

    // A copy of the list, in key order, owned by the caller.
    QList<TasNetworkNodeInfo> CopyNodeList() const;
    int Count() const;

    // This computer's name (upper case, at most 15 characters); empty when
    // it cannot be read.
    QString GetLocalComputerName() const;
    // The host name, upper case, cut to 15 characters; empty on failure.
    static QString SystemComputerName();

    // The key of an announcement: name in upper case without surrounding
    // blanks and control characters, "_", then the port text as received,
    // or "default" when it is empty.
    static QString NodeKey(const QString& name, const QString& portText);
    // Text without leading and trailing blanks and control characters.
    static QString TrimControls(const QString& text);

private:
    const TasNetworkSettings& m_settings;
    NameSource m_localName;
    mutable std::mutex m_lock;
    QList<TasNetworkNodeInfo> m_nodes;
};
