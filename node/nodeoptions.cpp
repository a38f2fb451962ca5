/*
 * Turns the program's argument list into a TasNodeOptions value. Parse registers every option with
 * QCommandLineParser, then fills a fresh copy that starts from the struct's own defaults. It
 * checks ranges, addresses and fault specs with the two local helpers and the fault-plan parsers.
 * The first problem sets a one-line error and stops, leaving the caller's options untouched.
 * HelpText holds the usage text that main prints for --help.
 */
#include "node/nodeoptions.h"

#include <QCommandLineParser>

#include <utility>

namespace QuorvantaNode {

namespace {

// An option that is not given succeeds and leaves value at its default. A given one must be a
// whole number in range: "--workers 300" gives "--workers needs a whole number from 0 to 256, not
// \"300\"", and "1.5" or an empty value fails the same way.
bool readNumber(
    const QCommandLineParser& parser, const QString& name, int minimum, int maximum, int& value, QString& error)
{
    // Checked first, so an unset option never reaches the conversion and never clears a default.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    if (!ok || v < minimum || v > maximum) {
        error = QStringLiteral("--%1 needs a whole number from %2 to %3, not \"%4\"")
                    .arg(name)
                    .arg(minimum)
                    .arg(maximum)
                    .arg(parser.value(name));
        return false;
    }
    value = v;
    return true;
}

// "localhost" is accepted in any case and means the IPv4 loopback; anything else must parse as a
// numeric address. address is written only on success, and option names the flag in the message.
bool readAddress(const QString& text, const QString& option, QHostAddress& address, QString& error)
{
    QHostAddress a;
    if (text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        a = QHostAddress(QHostAddress::LocalHost);
    else if (!a.setAddress(text)) {
        error = QStringLiteral("--%1 needs an IP address, not \"%2\"").arg(option, text);
        return false;
    }
    address = a;
    return true;
}

} // namespace

bool TasNodeOptions::Parse(const QStringList& arguments, TasNodeOptions& options, QString& error)
{
    QCommandLineParser parser;
    // Single-dash words are read as long options, so "-port 9123" works like "--port 9123" and
    // "-h" reaches the "h" option added below.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Giving the option a value name makes it take a value; the name itself is never shown,
    // because the usage text is written by hand in HelpText.
    auto valued = [&](const char* name) {
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    };
    auto flag = [&](const char* name) { parser.addOption(QCommandLineOption(QLatin1String(name))); };
    // Every option that takes a value; a name missing here would make parse report it as unknown.
    for (const char* name : { "port", "listen", "max-connections", "data", "workspace", "case-delay-ms", "workers",
             "announce-every", "announce-to", "announce-address", "announce-count", "name", "fault-drop-after",
             "fault-silent", "fault-garbage", "fault-fail" })
        valued(name);
    // Options without a value, read below only through isSet.
    for (const char* name : { "help", "verbose", "print-workspace", "fault-refuse-open", "fault-busy-forever" })
        flag(name);
    // A short alias for help, read together with "help" when setting Help.
    parser.addOption(QCommandLineOption(QStringList { QStringLiteral("h") }));

    // parse, unlike process, returns false instead of exiting on an unknown option or a missing
    // value; main then reports the parser's text with exit code 2.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // The node takes no positional arguments; the first stray one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return false;
    }
    TasNodeOptions o;
    // Help is only recorded here; main acts on it after a successful Parse, so a bad option is
    // still an error even with --help present.
    o.Help = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("h"));
    o.Verbose = parser.isSet(QStringLiteral("verbose"));
    o.PrintWorkspace = parser.isSet(QStringLiteral("print-workspace"));
    // Ports are read through ints because readNumber works on int; they start from the struct's
    // defaults, so an unset option keeps them.
    int port = o.Port;
    int announcePort = o.AnnouncePort;
    // The chain stops at the first option that fails, and only that one sets error. announce-every
    // 0 is allowed: main starts the announcer only when it is above 0.
    if (!readNumber(parser, QStringLiteral("port"), 0, 65535, port, error)
        || !readNumber(parser, QStringLiteral("max-connections"), 1, 10000, o.MaxConnections, error)
        || !readNumber(parser, QStringLiteral("case-delay-ms"), 0, 3600000, o.CaseDelayMs, error)
        || !readNumber(parser, QStringLiteral("workers"), 0, 256, o.Workers, error)
        || !readNumber(parser, QStringLiteral("announce-every"), 0, 86400, o.AnnounceEvery, error)
        || !readNumber(parser, QStringLiteral("announce-count"), 0, 100000000, o.AnnounceCount, error))
        return false;
    // The narrowing cast keeps the value because the range was checked up to 65535.
    o.Port = quint16(port);
    if (parser.isSet(QStringLiteral("listen"))
        && !readAddress(parser.value(QStringLiteral("listen")), QStringLiteral("listen"), o.Listen, error))
        return false;
    if (parser.isSet(QStringLiteral("announce-to"))) {
        const QString target = parser.value(QStringLiteral("announce-to"));
        const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
        // colon > 0 requires a non-empty address: ":9234" or text with no colon fails.
        bool ok = colon > 0;
        if (ok)
            announcePort = target.mid(colon + 1).toInt(&ok);
        // An empty or non-numeric port ("host:" or "host:x") leaves ok false; a port of 0 is
        // refused here, unlike --port.
        if (!ok || announcePort < 1 || announcePort > 65535) {
            error = QStringLiteral("--announce-to needs ADDRESS:PORT, not \"%1\"").arg(target);
            return false;
        }
        // The address is checked after the port, and "localhost" is accepted like anywhere else.
        if (!readAddress(target.left(colon), QStringLiteral("announce-to"), o.AnnounceTo, error))
            return false;
        // AnnouncePort changes only when the whole ADDRESS:PORT text reads.
        o.AnnouncePort = quint16(announcePort);
    }
    // The address is parsed only to check it; the parsed value is dropped.
    if (parser.isSet(QStringLiteral("announce-address"))) {
        QHostAddress check;
        if (!readAddress(
                parser.value(QStringLiteral("announce-address")), QStringLiteral("announce-address"), check, error))
            return false;
        // The option's text is kept as given, and main announces it unchanged.
        o.AnnounceAddress = parser.value(QStringLiteral("announce-address"));
    }
    // Unset, value gives an empty name, which main replaces by the host name.
    o.Name = parser.value(QStringLiteral("name"));
    // isSet separates "--name ''" from no option at all, since both give an empty value; a space
    // is refused anywhere in the name.
    if (o.Name.contains(QLatin1Char(' ')) || (parser.isSet(QStringLiteral("name")) && o.Name.isEmpty())) {
        error = QStringLiteral("--name must be one word");
        return false;
    }
    // The same isSet test refuses an explicitly empty --data while an absent one leaves DataDir
    // empty for the default search in main.
    o.DataDir = parser.value(QStringLiteral("data"));
    if (parser.isSet(QStringLiteral("data")) && o.DataDir.isEmpty()) {
        error = QStringLiteral("--data needs a directory");
        return false;
    }
    // An absent --workspace leaves the file name empty, and main then adds the built-in charts.
    o.WorkspaceFile = parser.value(QStringLiteral("workspace"));
    if (parser.isSet(QStringLiteral("workspace")) && o.WorkspaceFile.isEmpty()) {
        error = QStringLiteral("--workspace needs a file");
        return false;
    }
    // These flags can only be switched on; absent, they keep the defaults of the plan.
    o.Faults.RefuseOpen = parser.isSet(QStringLiteral("fault-refuse-open"));
    o.Faults.BusyForever = parser.isSet(QStringLiteral("fault-busy-forever"));
    // ParseDrop writes its own message, naming the option, on failure.
    if (parser.isSet(QStringLiteral("fault-drop-after"))
        && !o.Faults.ParseDrop(parser.value(QStringLiteral("fault-drop-after")), error))
        return false;
    // The order of this table fixes the order of Rules: every silent rule before every garbage
    // rule, garbage before fail. Since Take acts on the first rule that hits, silent wins over
    // garbage and garbage over fail when several hit one request.
    const std::pair<const char*, TasFaultAction> ruleOptions[] = { { "fault-silent", TasFaultAction::Silent },
        { "fault-garbage", TasFaultAction::Garbage }, { "fault-fail", TasFaultAction::Fail } };
    for (const auto& [name, action] : ruleOptions) {
        // values gives every occurrence of a repeated option in command-line order, and each one
        // becomes its own rule.
        for (const QString& text : parser.values(QLatin1String(name))) {
            TasFaultRule rule;
            if (!TasFaultRule::Parse(text, action, rule, error)) {
                // Puts the option name before the rule's message, for example "--fault-fail \"1X\"
                // needs a command word first".
                error = QStringLiteral("--%1 %2").arg(QLatin1String(name), error);
                return false;
            }
            o.Faults.Rules.append(rule);
        }
    }
    // The caller's options are replaced only here, after every option has read.
    options = o;
    return true;
}

QString TasNodeOptions::HelpText()
{
    // A raw string, so the text is kept exactly as written with its line breaks; main prints it to
    // stdout and exits 0. Its options, defaults and ranges must be kept in step with Parse by
    // hand, since nothing ties them together; "-h" is accepted but not listed.
    return QStringLiteral(R"(Usage: quorvanta-node [options]

A headless Quorvanta node: it holds chart windows, computes trading systems on
daily price data and answers the host command protocol on TCP, one session per
connection ("OPEN" is answered "REGULAR"; commands before OPEN, unknown and
malformed commands get "FAILED"; "CLOSE" ends the session without a reply).
The systems' trading rules and every statistic's definition, with a worked
example to check by hand: docs/quorvanta-node.md in the source tree.

Network
  --port N                TCP port (default 9123; 0 picks a free one, printed at start)
  --listen ADDR           address to bind (default 127.0.0.1; 0.0.0.0 for the LAN)
  --max-connections N     sessions at once (default 16); further connections are closed
  --verbose               log every request, reply and chart event to stderr
Request lines may hold up to 1,048,576 bytes; a longer one is answered "FAILED"
and the connection dropped. A chart definition sent with APPSYNCWINDOW may hold
20000 lines and 8 MiB; a larger one is read to its end marker and refused.

Data
  --data DIR              price files (default: <program dir>/../data, then
                          <program dir>/../../data, when one exists)
  A symbol is the file <DIR>/<symbol>.csv, the name compared without regard to
  case; "SPX" is <DIR>/sp500-2000.csv (daily S&P 500, 2000-01-03 to 2020-04-17;
  scripts/fetch-data.sh DIR installs it). Files: a header naming date, open,
  high, low, close and volume (adjclose and other columns ignored), then one line
  per day with an ISO date (yyyy-mm-dd). "SYN<seed>" (e.g. SYN1, SYN42) is a
  synthetic random walk, identical on every machine, on every weekday from
  2000-01-03 to 2020-12-31.

Workspace
  --workspace FILE        load the chart windows of FILE instead of the built-in ones
  --print-workspace       print the workspace in the file format and exit
  Built-in: "SPX MA Cross", "SPX RSI Reversal", "SPX Channel Breakout" (or
  "SYN1 ..." when the S&P 500 file is absent), each with "Moving Average" at
  index 0 and its system at index 1: system texts "[1] MA Cross",
  "[1] RSI Reversal", "[1] Channel Breakout"; plus "SYN7 MA Cross", known but
  not open (APPOPENWINDOW opens it). A workspace file holds windows, each
  "[Window]", "Name=<name>", "Open=1|0" and then the chart definition as
  APPGETWINDOW sends it ("QuorvantaChart=1" and name=value lines).

Charts
  Only window kind 4 (charts) exists. Chart commands work on open charts.
  Value names (CHARTGETVALUE / CHARTSETVALUE, index in brackets):
    IndicatorParam<i> [param], IndicatorSystem<i> [0 InitCap, 1 IRate, 2 Comm,
    3 OrderSize, 4 FillMech, 5 SingleEntry, 6 CloseEOD], Symbol / BarType /
    SuperPos [series], DataCount, DataName [series], DaysToLoad (0 = all),
    CalendarDate (1: DaysToLoad counts calendar days back from LastDate),
    LastDate, PredefinedTimeFrame ("Default", "Regular Session", "No Mondays",
    "No Fridays"), CustomizedTimeFrame [0 time/bar driven, 1 from time, 2 to
    time, 3 holidays "date;date;...", 4..10 Sunday..Saturday on 1 / off 0],
    SystemStartDate / SystemEndDate [system] (trading period; empty clears),
    SystemFirstDate / SystemLastDate [system] (read: "@D"yyyymmdd of the last
    computation), IndicatorIsSystem [indicator].
  Values: numbers with "." (or "," when there is no "."), "@2.5"; dates
  "@D20070315", "@M20070315093000", "20070315", "2007-03-15", "15 Mar 2007";
  times "@T093000", "09:30[:15]"; composites "**FLATRATE,1,1,@10". A value that
  cannot be honoured gets "FAILED" and changes nothing. Values are read back in
  a form that can be sent again unchanged.
  Bar types: "**BarTypeDaily,1,0,n", "**BarTypeWeekly,1,0,n",
  "**BarTypeMonthly,1,0,n" (n days, weeks, months to a bar); tick, second,
  minute and hour bars are refused (there is no intraday data). So is a change
  of the time of day (from/to time, time/bar driven): a chart definition may
  carry one, which changes nothing on daily bars.
  Superpositions: "None", "**MoBar,3,1,range,1,tick,0,break",
  "**PriceRange,2,1,range,0,break", "**VolRange,2,0,volume,0,break",
  "**PctRange,2,1,percent,0,break", "**TickRange,2,0,ticks,0,break",
  "**TLB,2,0,lines,0,break", "**Kagi,2,1,turn,0,break",
  "**Renko,2,1,brick,0,break",
  "**PointFigure,4,1,box,0,reversal,0,break,1,minbox" (sizes above 0, minbox
  0 or more, break 1 = on day change, 0 = off). The first data series' bars
  are rebuilt from the path open, low, high, close (open, high, low, close on
  a down bar) walked in straight lines with the volume spread along it; a
  large move makes several bars. Range bars end at high - low =
  range (percent of the bar's open; ticks of 0.01), momentum bars at range
  from their open on tick multiples, volume bars at the volume, Renko after a
  brick (two to reverse), Kagi at a turn of the turn amount, three line break
  on closes beyond the last line or, reversing, the last n lines, point and
  figure at each new column. Break on: no bar spans two source bars. The
  unfinished last bar is kept. A superposition that would make more than 6400
  bars from one source bar or 2000000 in all is refused (and fails the
  computation should the chart come to that later). "**LastChosenSuperPos,..." is refused
  (nothing was chosen before). On other series the value is kept unused.
  Bars: days switched off, holidays and predefined-frame days are dropped, then
  the days after LastDate, then all but the last DaysToLoad; then resampled,
  then superposed. Statistics of superposition bars annualise by their count
  over the calendar days they span.
  The systems trade the first data series; indicators warm up on all bars, and
  trade only within SystemStartDate..SystemEndDate.

Systems (parameters: kind, default)
  MA Cross          FastLength Integer 10, SlowLength Integer 30, BandPercent
                    Real 0, Sides String Both|LongOnly|ShortOnly. Long while
                    SMA(fast) > SMA(slow)*(1+band%), short while below *(1-band%).
  RSI Reversal      Length Integer 14, Oversold Real 30, Overbought Real 70.
                    Long when the RSI climbs back over Oversold, out above
                    Overbought; short when it falls back under Overbought, out
                    below Oversold.
  Channel Breakout  EntryLength Integer 20, ExitLength Integer 10,
                    BreakoutPercent Real 0. Long when the close breaks above the
                    highest high of the EntryLength bars before, out below the
                    lowest low of the ExitLength bars before; short mirrored.
  Moving Average    Length Integer 20, Price String Close|Open|High|Low (plain
                    indicator, not a system).
  Settings (defaults): InitCap 100000, IRate 0 (percent a year on idle cash:
  equity less the entry value of open positions, per calendar day), Comm NONE,
  OrderSize 10 (units per order), FillMech EXACT, SingleEntry 1, CloseEOD 0.
  Orders from a bar's close fill on the next bar: EXACT its open; AVERAGE
  (O+H+L+C)/4; WORST the high for buys, the low for sells; **LIMITEDWORST n the
  open moved n tenths of the way to that worst price; **BIDWORST n that for
  sells only (buys EXACT); **ASKWORST n for buys only (sells EXACT). Exits fill
  before entries; an opposite entry reverses. SingleEntry 0 adds a position per
  entry signal (at most 100 per side). CloseEOD 1 closes every position at the
  close of each day's last bar. Commission per fill: NONE; "**FLATRATE,1,1,@r"
  r; "**PERUNIT,2,1,@b,1,@u" b + u x units. Positions open at the end stay open, marked at the
  last close.
  CHARTCOMPLETERECALC, CHARTCOMPLETERELOAD and CHARTTICKREPLAY compute the chart
  on a worker thread (CHARTBUSY answers "READY" meanwhile, "IDLE" after). There
  is no tick data: tick replay recomputes on the bars.
  Values set after CHARTSTOPPROCESSING keep the chart busy, and its results
  refused, until CHARTSTARTPROCESSING computes them (a recalculation asked for
  right after is the same one); a value set on a running chart computes at
  once. CHARTSYNCINDICATOR is counted.
  --case-delay-ms N       add N ms to every computation (stands in for heavy charts)
  --workers N             computation threads (default: one per processor)

Statistics (CHARTGETALLSTATS: combined, long, short; type 0 currency,
1 count, 2 percent, 3 ratio, 4 number)
  NetProfit, ClosedNetProfit, OpenPositionProfit, GrossProfit, GrossLoss,
  TotalTrades, WinningTrades, LosingTrades, EvenTrades, PercentProfitable,
  AvgTrade, AvgWinningTrade, AvgLosingTrade, RatioAvgWinAvgLoss,
  LargestWinningTrade, LargestLosingTrade, MaxConsecutiveWinners,
  MaxConsecutiveLosers, ProfitFactor, MaxDrawdown (>= 0), MaxDrawdownPercent,
  RecoveryFactor, SharpeRatio (annualised), ReturnOnInitialCapital,
  TotalCommission, InterestEarned, EndingEquity, PercentInMarket,
  AvgBarsInTrade, MaxContractsHeld.
  Ratios without a denominator (no losing trade, no drawdown) are 1000 when the
  numerator is positive, else 0. CHARTSNAPSHOTSYSTEMRESULT fixes the next
  CHARTGETALLSTATS of this connection to the last computation's whole period;
  CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE to the trades that exited within the
  dates and the account over the bars within them (NetProfit: the change of
  closed plus open profit across the range). A new computation ends the snapshot.
  A case that can never trade (MA Cross FastLength = SlowLength, a length
  that leaves no bar to fill on) adds WARNING_COUNT and WARNING_<i> (why) to
  the reply, and one "warning:" line per reason to the log.

Windows
  APPGETWINDOW sends the chart's definition; APPSYNCWINDOW takes one (a
  malformed one leaves the chart unchanged) and recomputes. APPOPENCREATEWINDOW
  PREFIX NAME 4 opens NAME, or creates it as a copy of the chart named NAME
  without PREFIX, or else empty. Block state and messages are kept per chart.

Announcements (UDP datagram "NAME ADDRESS PORT")
  --announce-every S      seconds between announcements (default 0: off)
  --announce-to ADDR:PORT target (default 127.0.0.1:9234)
  --announce-address A    address announced (default: the listen address)
  --announce-count N      stop after N datagrams (default 0: no limit)
  --name NAME             node name (default: the host name, upper case, 15 characters)
  On a LAN, listen on all addresses and announce to the broadcast address:
    quorvanta-node --listen 0.0.0.0 --announce-every 10 \
      --announce-to 192.168.1.255:9234 --announce-address 192.168.1.20

Fault injection (for tests; all off by default)
  --fault-refuse-open     answer OPEN with "REFUSED"
  --fault-drop-after N    drop a connection instead of answering its request N+1;
                          N:once drops only the first connection that gets there
  --fault-silent CMD      never answer command CMD (the session goes on)
  --fault-garbage CMD     answer command CMD with a line that is no valid reply
  --fault-fail CMD        answer command CMD with "FAILED" and do nothing
  --fault-busy-forever    CHARTBUSY always answers "READY"
  CMD is a command word (OPEN, CHARTSETVALUE, ...) that the fault hits every
  time, or CMD:once (only the first one), CMD:after=N (every one after the
  first N) or CMD:once:after=N (only request N+1). Requests are counted over
  the node's life, across connections. The three options may be repeated;
  where several hit one request, silent wins over garbage, garbage over fail.

Exit status: 0 after a normal end, 2 for bad options, a missing --data
directory or --workspace file, a malformed workspace, 1 when the port cannot
be bound.
)");
}

} // namespace QuorvantaNode
