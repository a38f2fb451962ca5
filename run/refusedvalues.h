#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The rule values that nodes of a run refused (they answered "FAILED" to the
// value). A value that every node still in the run has refused, or a rule
// whose refused values lost cases again and again, is what the run cannot
// compute: it stops there instead of losing case after case and giving up
// nodes that do answer. Nodes are told apart by any pointer that stays the
// same for a node while its state lives.
class TasRefusedValues final {
public:
    // Cases lost in a row for refused values of one rule (no case stored or
    // lost for another reason between them) that stop the run.
    static constexpr int LostInARow = 3;

    // Notes that node refused value of rule (0-based). True when every node
    // of working has now refused that value and it was refused at least
    // twice (a node alone gets a second try).
    bool NoteRefusal(int rule, const QString& value, const void* node, const QList<const void*>& working);
    // Notes a case that was lost, for a refused value of rule (-1: for
    // another reason). True when that makes LostInARow of them for the rule.
    bool NoteLost(int rule);
    // Notes a case whose row was stored: the losses before it are no row.
    void NoteStored();
    // A new run, or fresh node states after a resume.
    void Clear();

private:
    struct Refusal {
        QSet<const void*> Nodes;
        int Count = 0;
    };
    QHash<QString, Refusal> m_refused; // rule + value -> who refused it
    int m_lostRule = -1;
    int m_lostInARow = 0;
};
