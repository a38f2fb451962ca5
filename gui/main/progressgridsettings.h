#pragma once

#include "results/projectviewsettings.h"

class TasOptimizerProject;
class TasProgressGridModel;

// The Progress tab's grid as the project file keeps it: the grid block
// `ProgressGrid_` with the headings in its first row and one row per node
// (node, status text, total cases, cases per minute), so that a reopened
// project shows its nodes' progress before its run goes on. A file without
// the block leaves the grid as it was. Registers itself with the project
// and removes itself when destroyed.
class TasProgressGridSettings final : public TasProjectViewSettings {
public:
    TasProgressGridSettings(TasOptimizerProject& project, TasProgressGridModel& model);
    ~TasProgressGridSettings() override;
    TasProgressGridSettings(const TasProgressGridSettings&) = delete;
    TasProgressGridSettings& operator=(const TasProgressGridSettings&) = delete;

    QStringList ViewKeyPrefixes() const override;
    void ResetViewSettings() override;
    void ReadViewSettings(const TasKeyValueReader& keys) override;
    void WriteViewSettings(TasKeyValueList& keys) const override;

private:
    TasOptimizerProject& m_project;
    TasProgressGridModel& m_model;
};
