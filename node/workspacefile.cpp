/*
 * Reads and writes workspace files made of "[Window]" blocks, each a Name= line, an Open= line and
 * chart-definition lines handled by TasChartDefinitionText. Parse checks every block and the chart
 * limit before adding anything, so a file that fails leaves the workspace unchanged. ToText writes
 * the charts in the order they were added, in the layout Parse reads, and AddDefaultCharts adds
 * four example charts.
 */
#include "node/workspacefile.h"

#include "node/chartdefinitiontext.h"
#include "node/pricestore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace QuorvantaNode {

namespace {

// One parsed block, held until the whole file has been checked.
struct Window {
    QString Name;
    bool Open = true;
    TasChartDefinition Definition;
};

// A one-series chart whose indicators are a moving average followed by the named system kind.
TasChartDefinition chartWith(const QString& symbol, const QString& systemKind)
{
    TasChartDefinition chart;
    TasDataSeries series;
    series.Symbol = symbol;
    chart.Series.append(series);
    TasIndicatorState average;
    TasChartDefinition::MakeIndicator(QStringLiteral("MovingAverage"), average);
    TasIndicatorState system;
    TasChartDefinition::MakeIndicator(systemKind, system);
    chart.Indicators = { average, system };
    return chart;
}

} // namespace

bool TasWorkspaceFile::Load(const QString& path, TasWorkspace& workspace, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The whole file is read at once and decoded as UTF-8; Parse's error gets the path in front.
    if (!Parse(QString::fromUtf8(file.readAll()), workspace, error)) {
        error = path + QLatin1String(": ") + error;
        return false;
    }
    return true;
}

bool TasWorkspaceFile::Parse(const QString& text, TasWorkspace& workspace, QString& error)
{
    QList<QStringList> blocks;
    // CRLF, LF and lone CR line ends are treated alike.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n];
        const QString trimmed = line.trimmed();
        // Blank and "#" lines are skipped anywhere, including inside a block; reported line
        // numbers still count them, starting at 1.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed == QLatin1String("[Window]")) {
            blocks.append(QStringList());
            continue;
        }
        if (blocks.isEmpty()) {
            error = QStringLiteral("line %1: expected \"[Window]\"").arg(n + 1);
            return false;
        }
        // The untrimmed line is kept, so the Name= and Open= checks below fail on a line with
        // leading spaces.
        blocks.last().append(line);
    }
    if (blocks.isEmpty()) {
        error = QStringLiteral("no chart window");
        return false;
    }
    QList<Window> windows;
    QSet<QString> names;
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const QStringList& block = blocks[b];
        const QString where = QStringLiteral("window %1: ").arg(b + 1);
        if (block.size() < 2 || !block[0].startsWith(QLatin1String("Name="))
            || !block[1].startsWith(QLatin1String("Open="))) {
            error = where + QStringLiteral("must begin with \"Name=\" and \"Open=\" lines");
            return false;
        }
        Window window;
        window.Name = block[0].mid(5).trimmed();
        const QString open = block[1].mid(5).trimmed();
        // Names must be unique within the file; a name already in the workspace is allowed, and
        // Add then replaces that chart's definition.
        if (window.Name.isEmpty() || names.contains(window.Name)
            || (open != QLatin1String("1") && open != QLatin1String("0"))) {
            error = where + QStringLiteral("empty or repeated name, or Open not 1 or 0");
            return false;
        }
        window.Open = open == QLatin1String("1");
        QString definitionError;
        if (!TasChartDefinitionText::FromLines(block.mid(2), workspace.Values(), window.Definition, definitionError)) {
            error = where + definitionError;
            return false;
        }
        names.insert(window.Name);
        windows.append(window);
    }
    // Existing charts and all file windows are counted together, so the Add calls below cannot
    // reach MaxCharts and never return null.
    if (workspace.Names().size() + windows.size() > TasWorkspace::MaxCharts) {
        error = QStringLiteral("more than %1 chart windows").arg(TasWorkspace::MaxCharts);
        return false;
    }
    for (const Window& window : windows)
        workspace.Add(window.Name, window.Definition, window.Open);
    return true;
}

QString TasWorkspaceFile::ToText(TasWorkspace& workspace)
{
    // The leading "#" line is skipped by Parse when the text is read back.
    QString text = QStringLiteral("# quorvanta-node workspace\n");
    for (const QString& name : workspace.Names()) {
        // The names come from the workspace itself, so Find returns a chart for each.
        const TasChartState* chart = workspace.Find(name);
        text += QStringLiteral("\n[Window]\nName=%1\nOpen=%2\n")
                    .arg(name, chart->Open ? QStringLiteral("1") : QStringLiteral("0"));
        for (const QString& line : TasChartDefinitionText::ToLines(chart->Definition))
            text += line + QLatin1Char('\n');
    }
    return text;
}

void TasWorkspaceFile::AddDefaultCharts(TasWorkspace& workspace)
{
    // Uses the symbol SpxSymbol names when the store holds it, otherwise the synthetic SYN1;
    // charts with these names are replaced if already present.
    const QString symbol
        = workspace.Store().HasSymbol(TasPriceStore::SpxSymbol()) ? TasPriceStore::SpxSymbol() : QStringLiteral("SYN1");
    workspace.Add(symbol + QLatin1String(" MA Cross"), chartWith(symbol, QStringLiteral("MACross")), true);
    workspace.Add(symbol + QLatin1String(" RSI Reversal"), chartWith(symbol, QStringLiteral("RSIReversal")), true);
    workspace.Add(
        symbol + QLatin1String(" Channel Breakout"), chartWith(symbol, QStringLiteral("ChannelBreakout")), true);
    // The fourth chart is added closed.
    workspace.Add(QStringLiteral("SYN7 MA Cross"), chartWith(QStringLiteral("SYN7"), QStringLiteral("MACross")), false);
}

} // namespace QuorvantaNode
