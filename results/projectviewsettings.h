#pragma once

#include <QStringList>

class TasKeyValueList;
class TasKeyValueReader;

// A view whose settings travel with the project file, in its window block,
// under key prefixes the view owns ("AllResultsTable_", "DefEasyQuery_",
// ...). The project asks it to reset when a project is closed, to read its
// keys when a project file is read, and to write them when one is saved;
// keys under its prefixes that it does not write are dropped. Main thread.
class TasProjectViewSettings {
public:
    virtual ~TasProjectViewSettings() = default;

    virtual QStringList ViewKeyPrefixes() const = 0;
    // Back to the settings of a new project.
    virtual void ResetViewSettings() = 0;
    virtual void ReadViewSettings(const TasKeyValueReader& keys) = 0;
    virtual void WriteViewSettings(TasKeyValueList& keys) const = 0;
};
