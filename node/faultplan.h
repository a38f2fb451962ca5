#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace QuorvantaNode {

// What a faulty node does with a request instead of answering it.
enum class TasFaultAction {
    Silent, // no reply at all; the session goes on
    Garbage, // a line that is no valid reply
    Fail, // "FAILED"
};

// One injected fault: an action on one command word. It hits every such
// request, or only the one after the first After (Once), or every one after
// the first After.
struct TasFaultRule {
    TasFaultAction Action = TasFaultAction::Silent;
    QByteArray Command; // upper case
    int After = 0; // requests answered normally before the fault hits
    bool Once = false; // the fault hits one request, then never again

    // Whether the n-th request of the command (counted from 1) is hit.
    bool Hits(int n) const { return n > After && (!Once || n == After + 1); }

    // Reads "COMMAND" (every time), "COMMAND:once", "COMMAND:after=N" or
    // "COMMAND:once:after=N"; "always" may stand for the default. Returns
    // false and sets a one-line error for anything else.
    static bool Parse(const QString& text, TasFaultAction action, TasFaultRule& rule, QString& error);
};

// Misbehaviour on request, for testing the optimizer against a faulty node.
// Everything is off by default.
//
// Requests are counted over the node's whole life, across its connections:
// copies of a plan share their counts, and the server hands one plan to all
// its sessions, so a fault "once" hits one request of the node process, not
// one per connection. Not thread-safe: sessions run on one thread.
class TasFaultPlan {
public:
    bool RefuseOpen = false; // answer OPEN with "REFUSED"
    int DropAfter = 0; // drop a connection instead of answering its request N + 1 (0: never)
    bool DropOnce = false; // drop only the first connection that gets that far
    bool BusyForever = false; // CHARTBUSY always answers "READY"
    QList<TasFaultRule> Rules; // the first rule that hits a request acts

    // Counts one request of command and returns the fault that hits it,
    // if any.
    std::optional<TasFaultAction> Take(const QByteArray& command);
    // Called when a connection has answered DropAfter requests and gets
    // another: whether to drop it.
    bool TakeDrop();

    // Reads "N" or "N:once" into DropAfter and DropOnce.
    bool ParseDrop(const QString& text, QString& error);

    static QByteArray GarbageReply() { return QByteArrayLiteral("~~GARBAGE~~"); }

private:
    struct Tally {
        QHash<QByteArray, int> Requests;
        int Drops = 0;
    };
    std::shared_ptr<Tally> m_tally = std::make_shared<Tally>();
};

} // namespace QuorvantaNode
