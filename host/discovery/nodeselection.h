#pragma once

#include "host/discovery/networknodeinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

class TasMessageDialog;
class TasNodeList;

// Which network nodes take part in a run (the state behind the "Grid
// Computing" dialog): the enable flag, whether the local node takes part,
// all visible nodes or the selected ones only, the copy of the node list
// taken at the last refresh, and the nodes the user selected, in the order
// added. Keys compare without regard to case. Nothing of it is stored.
// Both lists are guarded by one lock.
class TasNodeSelection final {
public:
    static QString ClearAllQuestion() { return QStringLiteral("Clear all selected computers. Continue?"); }

    // nodes must outlive the selection.
    explicit TasNodeSelection(const TasNodeList& nodes);

    // "Enable Grid Optimization"; off at start.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // "Use In Optimization" (true, the start) or "Exclude From Optimization".
    bool UseLocal() const { return m_useLocal; }
    void SetUseLocal(bool use) { m_useLocal = use; }
    // "All Visible Nodes" (true, the start) or "Selected Nodes Only".
    bool AllVisible() const { return m_allVisible; }
    void SetAllVisible(bool all) { m_allVisible = all; }

    // Replaces the visible copy by the node list (plus the nodes entered by
    // hand).
    void Refresh();
    // Appends the visible node with this key to the selection; false when it
    // is not visible or already selected.
    bool Add(const QString& key);
    // Removes the selected node with this key; false when it is not selected.
    bool Delete(const QString& key);
    // Asks "Clear all selected computers. Continue?" (Confirmation; Yes, No)
    // and empties the selection only when the answer is Yes. Returns whether
    // it was emptied.
    bool ClearAll(TasMessageDialog& dialog);
    // A node entered by hand: key built from name and port as for an
    // announcement, not local. It is selected (or its selected entry updated)
    // and stays visible across refreshes. False when the name or address is
    // blank or the port is outside 1 to 65535.
    bool AddCustom(const QString& name, const QString& address, int port);

    // The network nodes of a run: empty when not enabled, else a copy of the
    // visible nodes or of the selected ones.
    QList<TasNetworkNodeInfo> GetRunNodes() const;
    // The nodes of a run with every node (address and port) once, whatever
    // names it is listed under: an entry that repeats an earlier one, or that
    // is the local node itself (when localName is not empty: the local node
    // takes part, at 127.0.0.1 and localPort), is left out, and a line
    // "NAME (ADDRESS:PORT) is the node OTHER" for it is appended to
    // *repeats. A port of 0 stands for localPort (the TCP port setting);
    // "localhost" is 127.0.0.1. Local entries are left out silently.
    static QList<TasNetworkNodeInfo> DistinctRunNodes(const QList<TasNetworkNodeInfo>& nodes, const QString& localName,
        int localPort, QStringList* repeats = nullptr);

    // Whether the local node takes part: when not enabled, or when "Use In
    // Optimization" is chosen.
    bool UseLocalNode() const;
    // The address of the visible node with this key; empty when none.
    QString FindNodeAddress(const QString& key) const;

    // The lists as kept, and as the grids show them (without local nodes).
    QList<TasNetworkNodeInfo> VisibleNodes() const;
    QList<TasNetworkNodeInfo> SelectedNodes() const;
    QList<TasNetworkNodeInfo> VisibleRows() const;
    QList<TasNetworkNodeInfo> SelectedRows() const;

private:
    static void putSorted(QList<TasNetworkNodeInfo>& list, const TasNetworkNodeInfo& node);

    const TasNodeList& m_nodes;
    bool m_enabled = false;
    bool m_useLocal = true;
    bool m_allVisible = true;
    mutable std::mutex m_lock;
    QList<TasNetworkNodeInfo> m_visible;
    QList<TasNetworkNodeInfo> m_selected;
    QList<TasNetworkNodeInfo> m_custom;
};
