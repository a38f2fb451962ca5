/*
 * Builds the one-line console progress text from TasProgressFigures. It appends ETTC only when a
 * completion figure is present, then one bracketed group per node.
 */
#include "cli/progressline.h"

namespace {

QString statusWord(TasNodeStatus status)
{
    switch (status) {
    case TasNodeStatus::Red:
        return QStringLiteral("given up");
    case TasNodeStatus::Yellow:
        return QStringLiteral("waiting");
    case TasNodeStatus::Green:
        return QStringLiteral("ok");
    // Any other status gives an empty word, which leaves a double space inside that node's group.
    default:
        return QString();
    }
}

} // namespace

QString ProgressLine(const TasProgressFigures& f)
{
    QString line = QStringLiteral("Progress  ") + f.Progress + QStringLiteral("  ") + f.Percent + QStringLiteral("  ")
        + f.Speed;
    if (!f.Completion.isEmpty())
        line += QStringLiteral("  ETTC ") + f.Completion.trimmed();
    for (const TasNodeProgressRow& node : f.Nodes) {
        line += QStringLiteral("  [") + node.Node + QLatin1Char(' ') + node.TotalCases + QLatin1Char(' ')
            + statusWord(node.Status);
        if (!node.StatusText.isEmpty())
            line += QLatin1Char(' ') + node.StatusText;
        line += QLatin1Char(' ') + node.Speed + QLatin1Char(']');
    }
    return line;
}
