#pragma once

#include "results/resultviewobserver.h"

#include <QString>

class TasKeyValueList;
class TasKeyValueReader;

// A result view as the main window keeps it in step with the results: the
// table notifications, plus showing or hiding a statistic column, putting
// saved settings back into its controls, the periodic refresh of a run,
// and its settings in the project file under its prefix.
class TasResultView : public TasResultViewObserver {
public:
    // Shows or hides the column of a field (a statistic's column), if the
    // view has it.
    virtual void SetStatColumnVisible(const QString& field, bool visible) = 0;
    // After a project was loaded: its saved options go back into the
    // controls.
    virtual void RestoreViewSettings() = 0;
    // During a run: refresh when the view's auto update is on.
    virtual void AutoRefresh() = 0;
    // The statistics lookup was rebuilt: cells take new decimals and colours.
    virtual void LookupChanged() = 0;

    virtual void ResetSettings() = 0;
    virtual void ReadSettings(const TasKeyValueReader& keys) = 0;
    virtual void WriteSettings(TasKeyValueList& keys) const = 0;
};
