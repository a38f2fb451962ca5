/*
 * Runs one session of the host line protocol against a shared workspace. HandleLine counts each
 * request and applies any planned fault, such as dropping the connection, a garbage reply or a
 * failure. It then handles OPEN and CLOSE itself, checks the argument count, and hands the rest to
 * Dispatch, which routes each command to a Chart* or App* method. The chart methods read and
 * change the chart states and computations of the workspace. Snapshots of statistics are kept per
 * chart name, and an accepted APPSYNCWINDOW switches the handler into a stream mode that swallows
 * lines up to the end marker.
 */
#include "node/commandhandler.h"

#include "node/chartdefinitiontext.h"
#include "node/indicatorcatalog.h"
#include "node/nodelog.h"
#include "node/statisticscalculator.h"
#include "node/valuetext.h"

#include <QRegularExpression>

namespace QuorvantaNode {

namespace P = QuorvantaProtocol;

namespace {

using Reply = QList<QByteArray>;

// One-line reply carrying the protocol's failure word; chart and app commands send it for a
// missing chart, a bad argument or a state that has no answer.
Reply failed()
{
    return { QByteArray(P::Failed) };
}

Reply ok()
{
    return { QByteArrayLiteral("OK") };
}

// Daily bars have no time of day, so a session window or a time-driven chart
// cannot be computed. A chart definition may carry them (they change
// nothing), but a case that changes them would get the statistics of one it
// did not ask for.
bool timeOfDayChanged(const TasChartSettings& before, const TasChartSettings& after)
{
    return before.TimeDriven != after.TimeDriven || before.FromTime != after.FromTime
        || before.ToTime != after.ToTime;
}

Reply text(const QString& value)
{
    return { value.toUtf8() };
}

// A plain decimal integer, as the optimizer sends them: digits with an
// optional minus sign, nothing around them.
bool readInt(const QString& text, int& value)
{
    // Eleven characters is the longest int in decimal, "-2147483648", so anything longer can only
    // overflow and is refused before it is scanned.
    if (text.isEmpty() || text.size() > 11)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits pass, because isDigit alone also accepts other scripts' digits. A
        // minus sign is allowed only in front and only with something after it, so "-" alone fails
        // while "-5" passes.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == QLatin1Char('-') && text.size() > 1))
            return false;
    }
    // toInt still catches overflow within eleven characters, such as "99999999999", and value is
    // left untouched on any failure.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

bool chartKind(const QString& text)
{
    int kind = 0;
    // Window commands name a window kind; only the chart window kind is served, so every other
    // number, or text that is not a plain integer, makes the caller fail.
    return readInt(text, kind) && kind == P::ChartWindowKind;
}

struct CommandShape {
    const char* Word;
    int Arguments;
};

// Every command with the number of arguments it takes.
constexpr CommandShape commandShapes[] = {
    { "OPEN", 0 },
    { "CLOSE", 0 },
    { "CHARTBUSY", 1 },
    { "CHARTEXISTS", 1 },
    { "CHARTINDICATORPARAMS", 2 },
    { "CHARTINDICATORPARAMNAMES", 2 },
    { "CHARTINDICATORPARAMTYPES", 2 },
    { "CHARTINDICATORPARAMDEFAULTS", 3 },
    { "CHARTSETVALUE", 4 },
    { "CHARTGETVALUE", 3 },
    { "CHARTINDICATORNAMETOINDEX", 2 },
    { "CHARTSNAPSHOTSYSTEMRESULT", 2 },
    { "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE", 4 },
    { "CHARTTICKREPLAY", 4 },
    { "CHARTGETALLSTATS", 2 },
    { "CHARTSTARTPROCESSING", 1 },
    { "CHARTSTOPPROCESSING", 1 },
    { "CHARTCOMPLETERECALC", 1 },
    { "CHARTCOMPLETERELOAD", 1 },
    { "CHARTSYNCINDICATOR", 1 },
    { "CHARTINDICATORCOUNT", 1 },
    { "CHARTINDICATORNAME", 2 },
    { "APPREADY", 0 },
    { "APPOPENWINDOW", 2 },
    { "APPBLOCKWINDOW", 2 },
    { "APPBLOCKWINDOWMESSAGE", 5 },
    { "APPWINDOWBLOCKED", 2 },
    { "APPUNBLOCKWINDOW", 2 },
    { "APPGETWINDOW", 2 },
    { "APPSYNCWINDOW", 3 },
    { "APPOPENCREATEWINDOW", 3 },
    { "APPGETWINDOWLIST", 1 },
};

// -1 for an unknown command.
int argumentCount(const QByteArray& command)
{
    // Linear search over the table above; HandleLine compares the result with the argument count,
    // so an unknown command (-1) can never match.
    for (const CommandShape& shape : commandShapes)
        if (command == shape.Word)
            return shape.Arguments;
    return -1;
}

} // namespace

// The fault plan is held by value, so each handler works on its own copy; the workspace is held by
// reference and shared.
TasCommandHandler::TasCommandHandler(TasWorkspace& workspace, const TasFaultPlan& faults)
    : m_workspace(workspace)
    , m_faults(faults)
{
}

TasHandlerOutput TasCommandHandler::HandleLine(const QByteArray& line)
{
    TasHandlerOutput out;
    // While a definition is streaming, every line belongs to it: it is not counted as a request,
    // gets no reply and is not checked against faults.
    if (m_streaming) {
        ReadStreamLine(line);
        return out;
    }
    ++m_requests;
    // With DropAfter 3, the fourth request closes the session without a reply, provided TakeDrop
    // grants the drop.
    if (m_faults.DropAfter > 0 && m_requests == m_faults.DropAfter + 1 && m_faults.TakeDrop()) {
        out.Close = true;
        return out;
    }
    QByteArray command;
    QStringList args;
    if (!P::ParseRequestLine(line, command, args)) {
        out.Lines = failed();
        return out;
    }
    // A planned fault for this command replaces its handling, even for OPEN and CLOSE. Garbage and
    // Fail send one line; any other action leaves Lines empty, so nothing is sent.
    if (const std::optional<TasFaultAction> fault = m_faults.Take(command)) {
        if (*fault == TasFaultAction::Garbage)
            out.Lines = { TasFaultPlan::GarbageReply() };
        else if (*fault == TasFaultAction::Fail)
            out.Lines = failed();
        return out;
    }
    if (command == "CLOSE" && args.isEmpty()) {
        m_open = false;
        out.Close = true;
        return out;
    }
    if (command == "OPEN" && args.isEmpty()) {
        // A refused OPEN leaves the session closed, so every later command except OPEN and CLOSE
        // fails.
        m_open = !m_faults.RefuseOpen;
        out.Lines = { m_open ? QByteArray(P::Regular) : QByteArrayLiteral("REFUSED") };
        return out;
    }
    // This single check guards every handler that Dispatch reaches, which is why they index a[0]
    // to a[4] without checking the list size.
    if (!m_open || argumentCount(command) != args.size()) {
        out.Lines = failed();
        return out;
    }
    out.Lines = Dispatch(command, args);
    return out;
}

TasCommandHandler::Reply TasCommandHandler::Dispatch(const QByteArray& c, const Args& a)
{
    if (c == "APPREADY")
        return ok();
    if (c == "CHARTBUSY")
        return ChartBusy(a);
    if (c == "CHARTEXISTS")
        return ChartExists(a);
    // Covers all four parameter commands, CHARTINDICATORPARAMS, ...NAMES, ...TYPES and
    // ...DEFAULTS; ChartIndicatorParamList tells them apart.
    if (c.startsWith("CHARTINDICATORPARAM"))
        return ChartIndicatorParamList(c, a);
    if (c == "CHARTSETVALUE")
        return ChartSetValue(a);
    if (c == "CHARTGETVALUE")
        return ChartGetValue(a);
    if (c == "CHARTINDICATORNAMETOINDEX")
        return ChartIndicatorNameToIndex(a);
    if (c == "CHARTSNAPSHOTSYSTEMRESULT")
        return ChartSnapshot(a, false);
    if (c == "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE")
        return ChartSnapshot(a, true);
    if (c == "CHARTGETALLSTATS")
        return ChartGetAllStats(a);
    if (c == "CHARTCOMPLETERECALC" || c == "CHARTCOMPLETERELOAD" || c == "CHARTTICKREPLAY")
        return ChartCompute(c, a);
    if (c == "CHARTSTARTPROCESSING" || c == "CHARTSTOPPROCESSING" || c == "CHARTSYNCINDICATOR")
        return ChartProcessing(c, a);
    if (c == "CHARTINDICATORCOUNT")
        return ChartIndicatorCount(a);
    if (c == "CHARTINDICATORNAME")
        return ChartIndicatorName(a);
    if (c == "APPOPENWINDOW")
        return AppOpenWindow(a);
    if (c == "APPBLOCKWINDOW" || c == "APPUNBLOCKWINDOW" || c == "APPWINDOWBLOCKED" || c == "APPBLOCKWINDOWMESSAGE")
        return AppBlock(c, a);
    if (c == "APPGETWINDOW")
        return AppGetWindow(a);
    if (c == "APPSYNCWINDOW")
        return AppSyncWindow(a);
    if (c == "APPOPENCREATEWINDOW")
        return AppOpenCreateWindow(a);
    if (c == "APPGETWINDOWLIST")
        return AppGetWindowList(a);
    return failed();
}

TasChartState* TasCommandHandler::OpenChart(const QString& name)
{
    return m_workspace.FindOpen(name);
}

bool TasCommandHandler::SystemRun(
    TasChartState& chart, int index, std::shared_ptr<const TasChartComputation>& computation, const TasSystemRun*& run)
{
    // While the chart computes, or holds values it has not computed, its
    // last results describe other values than the ones it shows.
    if (!chart.Definition.IsSystem(index) || chart.Busy())
        return false;
    // The computation is handed back with the run so that callers can keep it and compare it with
    // the one a snapshot was taken from.
    computation = m_workspace.Latest(chart);
    if (!computation || !computation->Error.isEmpty())
        return false;
    run = computation->System(index);
    return run != nullptr;
}

TasCommandHandler::Reply TasCommandHandler::ChartBusy(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart)
        return failed();
    // The BusyForever fault makes every open chart report the busy answer, whatever its real
    // state.
    if (m_faults.BusyForever || chart->Busy())
        return { QByteArray(P::Ready) };
    return { QByteArrayLiteral("IDLE") };
}

TasCommandHandler::Reply TasCommandHandler::ChartExists(const Args& a)
{
    return { OpenChart(a[0]) ? QByteArray(P::Ready) : QByteArrayLiteral("NOTFOUND") };
}

TasCommandHandler::Reply TasCommandHandler::ChartIndicatorParamList(const QByteArray& command, const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    int index = -1;
    if (!chart || !readInt(a[1], index) || index < 0 || index >= chart->Definition.Indicators.size())
        return failed();
    const TasIndicatorState& indicator = chart->Definition.Indicators[index];
    const TasIndicatorKind* kind = TasIndicatorCatalog::Find(indicator.Kind);
    if (!kind)
        return failed();
    // DEFAULTS takes a parameter index in a[2] and lists the values offered for that parameter;
    // the other three commands give one entry per parameter definition.
    const QVector<TasParameterDefinition> definitions = kind->Parameters();
    QList<QStringList> entries;
    if (command == "CHARTINDICATORPARAMDEFAULTS") {
        int parameter = -1;
        if (!readInt(a[2], parameter) || parameter < 0 || parameter >= definitions.size())
            return failed();
        for (const QString& offered : definitions[parameter].Offered)
            entries.append(QStringList { offered });
    } else {
        for (qsizetype j = 0; j < definitions.size(); ++j) {
            // The current values come from the indicator state; a parameter without a stored value
            // gives an empty entry, so the list always has as many entries as the kind has
            // parameters.
            if (command == "CHARTINDICATORPARAMS")
                entries.append(QStringList { indicator.Values.value(j) });
            else if (command == "CHARTINDICATORPARAMNAMES")
                entries.append(QStringList { definitions[j].Name });
            else if (command == "CHARTINDICATORPARAMTYPES")
                entries.append(QStringList { definitions[j].Kind });
            else
                return failed();
        }
    }
    return { P::EncodeParamLists(entries) };
}

TasCommandHandler::Reply TasCommandHandler::ChartSetValue(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    int index = 0;
    if (!chart || !readInt(a[2], index))
        return failed();
    // The definition is copied first so that every refusal below can restore it, and so that a set
    // that changes nothing returns OK without a recomputation.
    const TasChartDefinition before = chart->Definition;
    if (!m_workspace.Values().Set(chart->Definition, a[1], index, a[3]))
        return failed();
    if (chart->Definition == before)
        return ok();
    if (timeOfDayChanged(before.Settings, chart->Definition.Settings)) {
        chart->Definition = before;
        return failed();
    }
    // A superposition too fine for the prices would fail every computation
    // of the chart; refused here, the optimizer names the value instead of
    // losing its cases.
    const bool superposed = !chart->Definition.Series.isEmpty()
        && chart->Definition.Series.first().SuperPosition != before.Series.value(0).SuperPosition
        && chart->Definition.Series.first().SuperPosition != QLatin1String("None");
    QString error;
    if (superposed && !m_workspace.CanBuildBars(chart->Definition, error)) {
        TasNodeLog::Write(QStringLiteral("chart \"%1\": %2").arg(chart->Name, error));
        chart->Definition = before;
        return failed();
    }
    // A live chart recomputes on a change; a stopped one waits for
    // processing to resume and is busy meanwhile.
    if (chart->Processing) {
        // ResumeComputed marks the computation as already started, so the next
        // CHARTCOMPLETERECALC, CHARTCOMPLETERELOAD or CHARTTICKREPLAY answers OK without starting
        // another.
        m_workspace.StartComputation(*chart);
        chart->ResumeComputed = true;
    } else {
        // A stopped chart only records the change; CHARTSTARTPROCESSING sees ValuesChanged and
        // starts the computation then.
        chart->ValuesChanged = true;
        chart->ResumeComputed = false;
    }
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::ChartGetValue(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    int index = 0;
    if (!chart || !readInt(a[2], index))
        return failed();
    const QString& name = a[1];
    const bool first = name.compare(QLatin1String("SystemFirstDate"), Qt::CaseInsensitive) == 0;
    const bool last = name.compare(QLatin1String("SystemLastDate"), Qt::CaseInsensitive) == 0;
    // These two names are answered from the latest system run, not from the definition. They fail
    // while no finished run exists or when the run holds no valid date.
    if (first || last) {
        std::shared_ptr<const TasChartComputation> computation;
        const TasSystemRun* run = nullptr;
        if (!SystemRun(*chart, index, computation, run))
            return failed();
        const QDate date = first ? run->FirstDate : run->LastDate;
        if (!date.isValid())
            return failed();
        return text(TasValueText::FormatDate(date));
    }
    QString value;
    if (!TasChartValues::Get(chart->Definition, name, index, value))
        return failed();
    return text(value);
}

TasCommandHandler::Reply TasCommandHandler::ChartIndicatorNameToIndex(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart)
        return failed();
    const QVector<TasIndicatorState>& indicators = chart->Definition.Indicators;
    // Accepts the shown form "[index] name", for example "[2] RSI", which gives index 2 and name
    // "RSI". The space is optional and at most six digits fit, so toInt cannot overflow. Text
    // without brackets is taken whole as the name.
    static const QRegularExpression shown(QStringLiteral("^\\[(\\d{1,6})\\] ?(.*)$"));
    const QRegularExpressionMatch match = shown.match(a[1]);
    QString name = a[1];
    if (match.hasMatch()) {
        const int index = match.captured(1).toInt();
        name = match.captured(2);
        // The index in brackets is trusted only when that indicator carries the same name;
        // otherwise the search below returns the first indicator with the name.
        if (index < indicators.size() && indicators[index].Name == name)
            return text(QString::number(index));
    }
    // The system text of another copy of the chart may carry another index.
    for (qsizetype i = 0; i < indicators.size(); ++i)
        if (indicators[i].Name == name)
            return text(QString::number(i));
    return failed();
}

TasCommandHandler::Reply TasCommandHandler::ChartSnapshot(const Args& a, bool byDateRange)
{
    TasChartState* chart = OpenChart(a[0]);
    int index = -1;
    if (!chart || !readInt(a[1], index))
        return failed();
    QDate first;
    QDate last;
    // Dates are parsed only for the date-range form; the plain form has only two arguments.
    if (byDateRange && (!TasValueText::ParseDate(a[2], first) || !TasValueText::ParseDate(a[3], last)))
        return failed();
    std::shared_ptr<const TasChartComputation> computation;
    const TasSystemRun* run = nullptr;
    if (!SystemRun(*chart, index, computation, run))
        return failed();
    Snapshot snapshot;
    snapshot.System = index;
    snapshot.Computation = computation;
    snapshot.Stats = byDateRange ? TasStatisticsCalculator::Compute(run->Result, first, last)
                                 : TasStatisticsCalculator::Compute(run->Result);
    // One snapshot per chart name; a new snapshot replaces the previous one, even for another
    // system index.
    m_snapshots.insert(chart->Name, snapshot);
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::ChartGetAllStats(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    int index = -1;
    if (!chart || !readInt(a[1], index))
        return failed();
    std::shared_ptr<const TasChartComputation> computation;
    const TasSystemRun* run = nullptr;
    if (!SystemRun(*chart, index, computation, run))
        return failed();
    // Warnings are logged on every call, with or without a snapshot.
    for (const QString& warning : run->Warnings)
        TasNodeLog::Warning(chart->Name + QStringLiteral(": ") + warning);
    // A snapshot holds until the chart computes again; after that the
    // statistics are those of the new computation over its whole period.
    const auto it = m_snapshots.constFind(chart->Name);
    // The stored statistics are used only for the same system index and the very same computation
    // object; after a recomputation the latest computation differs and full-period statistics are
    // computed afresh.
    if (it != m_snapshots.constEnd() && it->System == index && it->Computation == computation)
        return { P::EncodeStatistics(it->Stats, run->Warnings) };
    return { P::EncodeStatistics(TasStatisticsCalculator::Compute(run->Result), run->Warnings) };
}

TasCommandHandler::Reply TasCommandHandler::ChartCompute(const QByteArray& command, const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart)
        return failed();
    if (command == "CHARTTICKREPLAY") {
        int mode = -1;
        int days = -1;
        QDate from;
        const bool dateOk = TasValueText::ParseDate(a[3], from);
        // Tick replay only checks its arguments: mode 0 to 2, days not negative, and a valid date
        // in a[3] only for mode 2. After that it computes like a recalculation.
        if (!readInt(a[1], mode) || mode < 0 || mode > 2 || !readInt(a[2], days) || days < 0 || (mode == 2 && !dateOk))
            return failed();
    }
    // Consumes the computation already started by CHARTSETVALUE or CHARTSTARTPROCESSING. For
    // example, setting a value on a processing chart and then sending CHARTCOMPLETERECALC starts
    // one computation, not two.
    if (chart->ResumeComputed) {
        chart->ResumeComputed = false;
        return ok();
    }
    m_workspace.StartComputation(*chart);
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::ChartProcessing(const QByteArray& command, const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart)
        return failed();
    if (command == "CHARTSTARTPROCESSING") {
        chart->Processing = true;
        // Values changed while stopped are computed on resume; ResumeComputed keeps the first
        // compute command that follows from starting a second computation.
        if (chart->ValuesChanged) {
            m_workspace.StartComputation(*chart);
            chart->ResumeComputed = true;
        }
    } else if (command == "CHARTSTOPPROCESSING")
        chart->Processing = false;
    else
        ++chart->IndicatorSyncs;
    TasNodeLog::Write(QStringLiteral("chart \"%1\": processing %2, indicator syncs %3")
                          .arg(chart->Name, chart->Processing ? QStringLiteral("on") : QStringLiteral("off"))
                          .arg(chart->IndicatorSyncs));
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::ChartIndicatorCount(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart)
        return failed();
    return text(QString::number(chart->Definition.Indicators.size()));
}

TasCommandHandler::Reply TasCommandHandler::ChartIndicatorName(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    int index = -1;
    if (!chart || !readInt(a[1], index) || index < 0 || index >= chart->Definition.Indicators.size())
        return failed();
    return text(chart->Definition.Indicators[index].Name);
}

TasCommandHandler::Reply TasCommandHandler::AppOpenWindow(const Args& a)
{
    // Find, unlike OpenChart, also returns charts that are not open, which is what lets this
    // command open them. A computation starts only when the chart goes from closed to open.
    TasChartState* chart = m_workspace.Find(a[0]);
    if (!chart || !chartKind(a[1]))
        return failed();
    if (!chart->Open) {
        chart->Open = true;
        m_workspace.StartComputation(*chart);
    }
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::AppBlock(const QByteArray& command, const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart || !chartKind(a[1]))
        return failed();
    TasBlockState& block = chart->Block;
    if (command == "APPWINDOWBLOCKED")
        return { block.Blocked ? QByteArrayLiteral("1") : QByteArrayLiteral("0") };
    if (command == "APPBLOCKWINDOW") {
        block.Blocked = true;
    } else if (command == "APPUNBLOCKWINDOW") {
        block.Blocked = false;
    } else {
        // APPBLOCKWINDOWMESSAGE only sets the three texts and leaves the blocked flag as it was.
        block.Title = a[2];
        block.Status = a[3];
        block.Action = a[4];
    }
    TasNodeLog::Write(QStringLiteral("chart \"%1\": %2 [%3 | %4 | %5]")
                          .arg(chart->Name, block.Blocked ? QStringLiteral("blocked") : QStringLiteral("unblocked"),
                              block.Title, block.Status, block.Action));
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::AppGetWindow(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    if (!chart || !chartKind(a[1]))
        return failed();
    Reply reply = ok();
    // The reply is OK, then one line per line of the definition text, then the end marker.
    for (const QString& line : TasChartDefinitionText::ToLines(chart->Definition))
        reply.append(line.toUtf8());
    reply.append(QByteArray(P::EndMarker));
    return reply;
}

TasCommandHandler::Reply TasCommandHandler::AppSyncWindow(const Args& a)
{
    TasChartState* chart = OpenChart(a[0]);
    const QString local = a[2].trimmed().toUpper();
    // The third argument must be Y or N, ignoring case and surrounding spaces, or the stream does
    // not start.
    if (!chart || !chartKind(a[1]) || (local != QLatin1String("Y") && local != QLatin1String("N")))
        return failed();
    // From here on HandleLine passes every line to ReadStreamLine until the end marker. The
    // counters are reset so that an earlier stream's overflow does not carry over.
    m_streaming = true;
    m_streamChart = chart->Name;
    m_streamLines.clear();
    m_streamBytes = 0;
    m_streamOverflow = false;
    return ok();
}

void TasCommandHandler::ReadStreamLine(const QByteArray& line)
{
    if (line != P::EndMarker) {
        // Bytes are counted for every line, without line ends, even after overflow. For example,
        // with 20000 lines already kept, the next line sets the overflow flag. Once set, the flag
        // stays set until the next APPSYNCWINDOW.
        m_streamBytes += line.size();
        if (m_streamLines.size() >= MaxStreamLines || m_streamBytes > MaxStreamBytes)
            m_streamOverflow = true; // keep reading to the end marker, keep nothing
        else
            m_streamLines.append(QString::fromUtf8(line));
        return;
    }
    m_streaming = false;
    const QStringList lines = std::exchange(m_streamLines, QStringList());
    // The chart is looked up again by name; if no open chart has that name any more, the received
    // lines are dropped.
    TasChartState* chart = m_workspace.FindOpen(m_streamChart);
    if (!chart)
        return;
    if (m_streamOverflow) {
        TasNodeLog::Write(QStringLiteral("chart \"%1\": definition refused: more than %2 lines or %3 bytes")
                              .arg(chart->Name)
                              .arg(MaxStreamLines)
                              .arg(MaxStreamBytes));
        return;
    }
    TasChartDefinition definition;
    QString error;
    // On a parse error the chart keeps its old definition; only a fully parsed definition replaces
    // it and starts a computation.
    if (!TasChartDefinitionText::FromLines(lines, m_workspace.Values(), definition, error)) {
        TasNodeLog::Write(QStringLiteral("chart \"%1\": definition refused: %2").arg(chart->Name, error));
        return;
    }
    chart->Definition = definition;
    m_workspace.StartComputation(*chart);
    TasNodeLog::Write(QStringLiteral("chart \"%1\": definition synchronised").arg(chart->Name));
}

TasCommandHandler::Reply TasCommandHandler::AppOpenCreateWindow(const Args& a)
{
    const QString& prefix = a[0];
    const QString& name = a[1];
    if (name.trimmed().isEmpty() || !chartKind(a[2]))
        return failed();
    // An existing chart of that name, open or not, is opened rather than created again.
    if (TasChartState* chart = m_workspace.Find(name)) {
        if (!chart->Open) {
            chart->Open = true;
            m_workspace.StartComputation(*chart);
        }
        return ok();
    }
    TasChartDefinition definition;
    // With prefix "Opt_" and name "Opt_Main", the new chart copies the definition of the chart
    // named "Main", if one exists. Otherwise it starts from an empty definition.
    if (!prefix.isEmpty() && name.startsWith(prefix))
        if (TasChartState* source = m_workspace.Find(name.mid(prefix.size())))
            definition = source->Definition;
    TasChartState* chart = m_workspace.Add(name, definition, true);
    if (!chart)
        return failed();
    // An empty definition has no series to compute, so only a copy starts a computation.
    if (!definition.Series.isEmpty())
        m_workspace.StartComputation(*chart);
    TasNodeLog::Write(
        QStringLiteral("chart \"%1\": created%2")
            .arg(name, definition.Series.isEmpty() ? QStringLiteral(" empty") : QStringLiteral(" as a copy")));
    return ok();
}

TasCommandHandler::Reply TasCommandHandler::AppGetWindowList(const Args& a)
{
    if (!chartKind(a[0]))
        return failed();
    Reply reply = ok();
    // Lists the names the workspace reports as open, followed by the end marker.
    for (const QString& name : m_workspace.OpenNames())
        reply.append(name.toUtf8());
    reply.append(QByteArray(P::EndMarker));
    return reply;
}

} // namespace QuorvantaNode
