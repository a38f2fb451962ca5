#pragma once

#include <QByteArray>

namespace QuorvantaNode {

// Misbehaviour on request, for testing the optimizer against a faulty node.
// Everything is off by default.
struct TasFaultPlan {
    bool RefuseOpen = false; // answer OPEN with "REFUSED"
    int DropAfter = 0; // drop the connection instead of answering request N + 1 (0: never)
    QByteArray SilentCommand; // never answer this command word
    QByteArray GarbageCommand; // answer this command word with a line that is no valid reply
    bool BusyForever = false; // CHARTBUSY always answers "READY"

    static QByteArray GarbageReply() { return QByteArrayLiteral("~~GARBAGE~~"); }
};

} // namespace QuorvantaNode
