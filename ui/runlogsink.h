#pragma once

#include <QString>

// Shows the run log as it grows: the GUI's status bar, a headless front
// end's console. Called on the thread that logs (the main thread), outside
// the log's lock; a sink may read the log.
class TasRunLogSink {
public:
    virtual ~TasRunLogSink() = default;
    // line is the stamped text, as stored.
    virtual void LogLineAdded(const QString& line) = 0;
    virtual void LogCleared() { }
};
