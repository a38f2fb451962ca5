#pragma once

#include <QString>

// The CPU level slider: how often the run tick fires. Positions run from 0
// to CpuLevelMaximum; positions outside are taken as the nearest end, as the
// slider would.
namespace CpuLevel {

constexpr int Maximum = 20;
constexpr int Default = Maximum / 2;

// (1000 / maximum) * (maximum - position + 1) ms: 50 at 20, 550 at 10, 1050
// at 0.
int RunTickPeriodMs(int position);

// The slider's label: 100 / (maximum + 1) * position, truncated, and "%":
// "0%" at 0, "47%" at 10, "95%" at 20.
QString LabelText(int position);

int Clamp(int position);

} // namespace CpuLevel
