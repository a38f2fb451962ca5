#pragma once

#include <QString>

// What a results database file holds, found without changing it: it is
// opened read-only, its schema is read and the last ID of OpResult looked
// up. Rows deep inside a file damaged elsewhere are not read, so such damage
// shows only when they are.
class TasResultsFileCheck final {
public:
    enum class State {
        Missing,     // no such file
        NoTable,     // an empty file or a database without any table: nothing to lose
        Valid,       // a database with a usable table OpResult
        Damaged,     // not a database, or its tables are not a results table
        Unavailable, // it cannot be read now (locked by another program, no permission)
    };

    // Problem() tells what is wrong for Damaged and Unavailable. A lock held
    // elsewhere is waited for busyTimeoutMs.
    static TasResultsFileCheck Check(const QString& path, int busyTimeoutMs = 2000);

    State Result() const { return m_state; }
    QString Problem() const { return m_problem; }

private:
    static TasResultsFileCheck read(const QString& path, int busyTimeoutMs);
    TasResultsFileCheck(State state, const QString& problem = QString())
        : m_state(state)
        , m_problem(problem)
    {
    }

    State m_state;
    QString m_problem;
};
