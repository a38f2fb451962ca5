#pragma once

#include <QString>

#include <functional>

class TasKeyValueList;
class TasKeyValueReader;

// Report windows are named by their kind's prefix and a counter shared by
// every window of their family (graphs or queries), counted from 1 over
// the program's run and never reset: "2D Graph1", "3D Graph2",
// "QuickQuery1".
class TasReportNameCounter final {
public:
    QString Next(const QString& prefix) { return prefix + QString::number(++m_count); }
    int Count() const { return m_count; }

private:
    int m_count = 0;
};

// A report window's place as the project keeps it: WindowLeft, WindowTop,
// WindowWidth, WindowHeight under its prefix; missing values read as 0 (a
// width or height of 0 keeps the designed size).
struct TasReportWindowGeometry {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    void Save(TasKeyValueList& list, const QString& prefix) const;
    void Load(const TasKeyValueReader& list, const QString& prefix);
};

// The list of a family's windows in the project: the count under countKey
// ("GraphsCount"), then window i under the prefix itemPrefix + i + "_"
// ("Graphs_0_"), its kind's type name first under <prefix>Type.
namespace TasReportWindowKeys {

// save(i, prefix) writes window i's keys after its type.
void Write(TasKeyValueList& list, const QString& countKey, const QString& itemPrefix, const QStringList& types,
           const std::function<void(int index, const QString& prefix)>& save);
// open(type, prefix) for every stored window in order, unknown types
// included (the caller skips what it cannot make). A count beyond what the
// list can hold is cut to it.
void Read(const TasKeyValueReader& list, const QString& countKey, const QString& itemPrefix,
          const std::function<void(const QString& type, const QString& prefix)>& open);

} // namespace TasReportWindowKeys
