/*
 * Keeps three lists under one lock. m_visible is rebuilt from a copy of the node list at each
 * Refresh, with the hand-entered nodes of m_custom merged in. m_selected holds copies in the order
 * they were added. Lookups compare a key with Name without regard to case. putSorted keeps visible
 * and custom sorted by updating a matching entry or inserting at the case-insensitive lower bound.
 * GetRunNodes and DistinctRunNodes turn the user's choices into the nodes a run uses.
 */
#include "host/discovery/nodeselection.h"

#include "host/discovery/nodeendpoint.h"
#include "host/discovery/nodelist.h"
#include "ui/messagedialog.h"

#include <QHash>

#include <algorithm>

namespace {

// Linear scan that returns the first entry whose Name equals key without regard to case, so
// "pc_default" finds "PC_default"; gives -1 when nothing matches.
qsizetype indexOfKey(const QList<TasNetworkNodeInfo>& list, const QString& key)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (QString::compare(list[i].Name, key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QList<TasNetworkNodeInfo> withoutLocal(const QList<TasNetworkNodeInfo>& list)
{
    QList<TasNetworkNodeInfo> rows;
    for (const TasNetworkNodeInfo& node : list) {
        if (!node.Local)
            rows.append(node);
    }
    return rows;
}

} // namespace

TasNodeSelection::TasNodeSelection(const TasNodeList& nodes)
    : m_nodes(nodes)
{
}

void TasNodeSelection::putSorted(QList<TasNetworkNodeInfo>& list, const TasNetworkNodeInfo& node)
{
    // Updating a matching entry in place keeps each key at most once in the list.
    const qsizetype existing = indexOfKey(list, node.Name);
    if (existing >= 0) {
        list[existing].AssignNodeInfo(node);
        return;
    }
    // lower_bound relies on the list being sorted case-insensitively, which CopyNodeList provides
    // and every putSorted call keeps; "B_1" inserted into [A_1, C_1] lands between the two.
    const auto it
        = std::lower_bound(list.begin(), list.end(), node.Name, [](const TasNetworkNodeInfo& n, const QString& key) {
              return QString::compare(n.Name, key, Qt::CaseInsensitive) < 0;
          });
    list.insert(it, node);
}

void TasNodeSelection::Refresh()
{
    // The copy is taken before this selection's lock, so the two locks are never held together.
    const QList<TasNetworkNodeInfo> heard = m_nodes.CopyNodeList();
    std::lock_guard guard(m_lock);
    m_visible = heard;
    // Hand-entered nodes are merged last, so one of them overrides a heard node with the same key.
    // m_selected is left as it is and keeps the values copied when each node was added.
    for (const TasNetworkNodeInfo& node : std::as_const(m_custom))
        putSorted(m_visible, node);
}

bool TasNodeSelection::Add(const QString& key)
{
    std::lock_guard guard(m_lock);
    const qsizetype visible = indexOfKey(m_visible, key);
    if (visible < 0 || indexOfKey(m_selected, key) >= 0)
        return false;
    m_selected.append(m_visible[visible]);
    return true;
}

bool TasNodeSelection::Delete(const QString& key)
{
    std::lock_guard guard(m_lock);
    const qsizetype selected = indexOfKey(m_selected, key);
    if (selected < 0)
        return false;
    m_selected.removeAt(selected);
    return true;
}

bool TasNodeSelection::ClearAll(TasMessageDialog& dialog)
{
    // The dialog runs before the lock is taken, so the lists stay available while the question is
    // open.
    const int answer = dialog.ShowMessageDialog(ClearAllQuestion(), MessageType::Confirmation, MessageButton::YesNo);
    // Escape closes the question with Cancel; only a Yes empties the list.
    if (answer != MessageResult::Yes)
        return false;
    std::lock_guard guard(m_lock);
    m_selected.clear();
    return true;
}

bool TasNodeSelection::AddCustom(const QString& name, const QString& address, int port)
{
    // The name is trimmed here only to test it for blanks, because NodeKey trims it again. For
    // example, " pc1 " with port 8000 gives the key "PC1_8000".
    const QString ip = TasNodeList::TrimControls(address);
    if (TasNodeList::TrimControls(name).isEmpty() || ip.isEmpty() || port < 1 || port > 65535)
        return false;
    TasNetworkNodeInfo node;
    node.Name = TasNodeList::NodeKey(name, QString::number(port));
    node.IP = ip;
    node.Port = port;
    node.Local = false;

    std::lock_guard guard(m_lock);
    // Storing the node in m_custom lets Refresh add it back to the visible list. The selected
    // entry is updated in place, so its position in the selection order does not change.
    putSorted(m_custom, node);
    putSorted(m_visible, node);
    const qsizetype selected = indexOfKey(m_selected, node.Name);
    if (selected >= 0)
        m_selected[selected].AssignNodeInfo(node);
    else
        m_selected.append(node);
    return true;
}

QList<TasNetworkNodeInfo> TasNodeSelection::GetRunNodes() const
{
    // When disabled, the result is empty and no list is read.
    if (!m_enabled)
        return {};
    std::lock_guard guard(m_lock);
    return m_allVisible ? m_visible : m_selected;
}

QList<TasNetworkNodeInfo> TasNodeSelection::DistinctRunNodes(
    const QList<TasNetworkNodeInfo>& nodes, const QString& localName, int localPort, QStringList* repeats)
{
    QHash<QString, QString> taken; // endpoint -> the name it is used under
    // The local endpoint is reserved first, so a remote entry that points at the local node is
    // reported as a repeat of localName.
    if (!localName.isEmpty())
        taken.insert(TasNodeEndpoint(QString(), 0, localPort, true).Key(), localName);
    QList<TasNetworkNodeInfo> distinct;
    for (const TasNetworkNodeInfo& node : nodes) {
        if (node.Local)
            continue;
        // Entries whose endpoints agree after port 0 becomes localPort collapse to one. For
        // example, with localPort 5000, A at some address with port 0 is kept, and a later B at
        // the same address with port 5000 is reported as repeating A.
        const QString endpoint = TasNodeEndpoint(node.IP, node.Port, localPort).Key();
        const auto known = taken.constFind(endpoint);
        if (known == taken.constEnd()) {
            taken.insert(endpoint, node.Name);
            distinct.append(node);
            continue;
        }
        if (repeats)
            repeats->append(QStringLiteral("%1 (%2) is the node %3").arg(node.Name, endpoint, known.value()));
    }
    return distinct;
}

bool TasNodeSelection::UseLocalNode() const
{
    // When grid use is off, only the local node can run, so it always takes part.
    return !m_enabled || m_useLocal;
}

QString TasNodeSelection::FindNodeAddress(const QString& key) const
{
    std::lock_guard guard(m_lock);
    const qsizetype visible = indexOfKey(m_visible, key);
    return visible < 0 ? QString() : m_visible[visible].IP;
}

QList<TasNetworkNodeInfo> TasNodeSelection::VisibleNodes() const
{
    std::lock_guard guard(m_lock);
    return m_visible;
}

QList<TasNetworkNodeInfo> TasNodeSelection::SelectedNodes() const
{
    std::lock_guard guard(m_lock);
    return m_selected;
}

// The grid rows hide local nodes, but the stored lists keep them.
QList<TasNetworkNodeInfo> TasNodeSelection::VisibleRows() const
{
    std::lock_guard guard(m_lock);
    return withoutLocal(m_visible);
}

QList<TasNetworkNodeInfo> TasNodeSelection::SelectedRows() const
{
    std::lock_guard guard(m_lock);
    return withoutLocal(m_selected);
}
