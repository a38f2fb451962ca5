#pragma once

#include <QString>

// One Quorvanta node as heard on the network. Copies are independent.
class TasNetworkNodeInfo {
public:
    // Node key: the announced computer name in upper case, "_" and the
    // announced port text, or "_default" without one (TRADER1_9123).
    QString Name;
    // The announced address, trimmed.
    QString IP;
    // TCP port of the node's host command protocol.
    int Port = 0;
    // This computer's own Quorvanta.
    bool Local = false;

    void AssignNodeInfo(const TasNetworkNodeInfo& source);

    friend bool operator==(const TasNetworkNodeInfo&, const TasNetworkNodeInfo&) = default;
};
