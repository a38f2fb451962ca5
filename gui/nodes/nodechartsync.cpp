#include "gui/nodes/nodechartsync.h"

#include "host/discovery/nodeselection.h"
#include "ui/messagedialog.h"

#include <algorithm>

TasNodeChartSync::TasNodeChartSync(
    const TasNodeSelection& selection, const TasLocalNodeAccess& access, std::function<QString()> localName)
    : m_selection(selection)
    , m_access(access)
    , m_localName(std::move(localName))
{
}

QCoro::Task<TasNodeChartSync::Result> TasNodeChartSync::SyncChart(
    QString nodeKey, QString chart, const TasChartSnapshot& snapshot) const
{
    const QString key = nodeKey.trimmed();
    const QList<TasNetworkNodeInfo> visible = m_selection.VisibleNodes();
    const auto node = std::find_if(visible.cbegin(), visible.cend(), [&key](const TasNetworkNodeInfo& n) {
        return QString::compare(n.Name, key, Qt::CaseInsensitive) == 0;
    });
    TasLocalNodeAccess access = m_access;
    if (node == visible.cend()) {
        // An empty address is what the operation tells as "IP not resolved".
        const TasSnapshotOperations operations(access);
        co_await operations.SyncNodeChart(QString(), QString(), chart, snapshot);
        co_return Result::NodeNotResolved;
    }
    // Without a snapshot the node's chart would be overwritten with an empty
    // definition.
    if (!snapshot.Exists) {
        if (access.Dialog)
            access.Dialog->ShowMessageDialog(
                QStringLiteral("No snapshot available"), MessageType::Information, MessageButton::OK);
        co_return Result::NoSnapshot;
    }
    // A node that announced its own port listens there, not on the TCP port
    // setting (which every node that announced none was given).
    const int port = node->Port;
    access.TcpPort = [port] { return port; };
    const QString localName = m_localName ? m_localName() : QString();
    const TasSnapshotOperations operations(access);
    const bool synchronized = co_await operations.SyncNodeChart(node->IP, localName, chart, snapshot);
    co_return synchronized ? Result::Synchronized : Result::Failed;
}
