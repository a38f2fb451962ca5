#pragma once

#include "run/optimizerproject.h"

#include <QString>

// What opening a project file would meet, found before the project that is
// open now is closed: another optimizer holding the project, a project file
// that does not read whole and sane, a results database that is damaged.
// Nothing is changed and nobody is asked. A first-format project passes:
// its conversion is asked for when it is opened.
class TasProjectOpenCheck final {
public:
    // Opened when the open may go ahead; otherwise the result the open would
    // give, with *error naming the file and the problem as the open does.
    // currentFile: the project open now (its own lock is no refusal).
    static TasOptimizerProject::OpenResult Check(
        const QString& path, const QString& currentFile, QString* error = nullptr,
        TasOptimizerProject::DamagedResults damaged = TasOptimizerProject::DamagedResults::Refuse);
};
