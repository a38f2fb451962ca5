#include "run/setupverification.h"

#include "engine/resultsaccess.h"
#include "engine/rulesequence.h"
#include "engine/smartsearch.h"
#include "results/sqlscanner.h"
#include "engine/setupcheck.h"
#include "host/hostconnection.h"
#include "host/hostmessages.h"
#include "ui/messagedialog.h"

#include <QDir>

namespace {

// A chart window asked to open is looked for this often, for this long.
constexpr int OpenPollMs = 500;
constexpr int OpenWaitMs = 5000;

// Without a dialog the message is dropped, but the caller still gets false, so headless callers
// only see the result.
void inform(const TasVerificationServices& services, const QString& text)
{
    if (services.Dialog)
        services.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

// An unset Cancelled function counts as not cancelled.
bool cancelled(const TasVerificationServices& services)
{
    return services.Cancelled && services.Cancelled();
}

} // namespace

// Only a Smart Search setup with a non-blank strategy name is examined; any other setup passes at
// once. ReadRanking fills error when the file cannot be read. The scanner then requires the first
// token to be the word Select with nothing after the statement, so a file starting with Update is
// refused. CheckQuery on the results table decides last.
bool CheckSmartStrategy(const TOptimizationSetupObject& setup, const QString& folder, TasRunResults* results,
                        QString* error)
{
    if (setup.Strategy != stSmartSearch || setup.SmartStrategy.trimmed().isEmpty())
        return true;
    QString text;
    if (!TasSmartSearch::ReadRanking(folder, setup.SmartStrategy, text, error))
        return false;
    // The path joins the trimmed name onto the folder and serves only the refusal message.
    const QString path = QDir(folder).filePath(setup.SmartStrategy.trimmed());
    // Fills error only when a pointer was given and always yields false, so every refusal reads as
    // one return.
    auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The Smart Search strategy file %1 is not a ranking query: %2").arg(path, why);
        return false;
    };
    // A ranking reads the results and nothing else: one Select statement.
    const TasSqlScanner scanner(text);
    if (scanner.Count() == 0 || !scanner.IsWord(0, u"Select") || scanner.HasTextAfterStatement())
        return refuse(QStringLiteral("it must hold one Select statement over OpResult"));
    // When results is null this check is skipped and the file is judged by its shape alone.
    if (QString problem; results && !results->CheckQuery(text, &problem))
        return refuse(problem);
    return true;
}

// The setup and services are taken by value, so the coroutine frame keeps its own copies across
// every suspension.
QCoro::Task<bool> VerifySetupBeforeStart(TOptimizationSetupObject setup, TasVerificationServices services)
{
    // Values that cannot make a sound run are refused before the node or
    // the user is asked anything.
    if (const QString problem = TasSetupCheck::Problem(setup, services.Format); !problem.isEmpty()) {
        inform(services, problem);
        co_return false;
    }
    const QString chart = setup.Chart.trimmed();
    if (chart.isEmpty()) {
        inform(services, QStringLiteral("Chart name is blank"));
        co_return false;
    }
    // A strategy problem is shown as an error, while the other refusals are shown as information.
    if (QString problem; !CheckSmartStrategy(setup, services.StrategyDirectory, services.Results, &problem)) {
        if (services.Dialog)
            services.Dialog->ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
        co_return false;
    }
    // With no connector, connection stays null, ready stays false, and the node is reported as not
    // accessible.
    std::unique_ptr<TasHostConnection> connection;
    if (services.Connector)
        connection = co_await services.Connector->Connect(QStringLiteral("127.0.0.1"), services.TcpPort);
    if (cancelled(services))
        co_return false;
    bool ready = false;
    if (connection)
        ready = co_await connection->AppReady();
    if (!ready) {
        // A failure caused by an interrupt is not reported.
        if (!cancelled(services))
            inform(services, HostMessages::NotAccessible(QStringLiteral("127.0.0.1"), services.TcpPort));
        co_return false;
    }
    bool exists = false;
    // Only a definite "does not exist" answer leads to the offer. With no answer, the flow goes on
    // as if the chart were open.
    const bool answered = co_await connection->ChartExists(chart, exists);
    if (cancelled(services))
        co_return false;
    if (answered && !exists) {
        // Without a dialog the offer counts as accepted, so the chart is opened without asking.
        const int answer = services.Dialog
            ? services.Dialog->ShowMessageDialog(QStringLiteral("Chart not opened yet. Open it now?"),
                MessageType::Confirmation, MessageButton::YesNo, MessageButton::Yes)
            : MessageResult::Yes;
        if (answer != MessageResult::Yes || cancelled(services))
            co_return false;
        // The outcome of the open request is not checked; the polling loop decides whether the
        // chart appeared.
        co_await connection->AppOpenWindow(chart, 4);
        const quint64 start = services.TickCount();
        for (;;) {
            bool nowExists = false;
            const bool answered = co_await connection->ChartExists(chart, nowExists);
            if (answered && nowExists)
                break;
            if (cancelled(services))
                co_return false;
            // Counting only the 500 ms pauses, the node is asked about eleven times, near 0, 500,
            // …, 5000 ms, before the run is refused.
            if (services.TickCount() - start >= OpenWaitMs) {
                inform(services, QStringLiteral("Chart not opened"));
                co_return false;
            }
            co_await services.Wait(OpenPollMs);
        }
    }
    // A trading system the chart does not have would lose every case at its
    // statistics: the name is checked while the user is still there.
    int system = -1;
    // Only the found flag matters here; the index written to system is not used further.
    const bool systemFound = co_await connection->ChartIndicatorNameToIndex(chart, setup.System, system);
    if (cancelled(services))
        co_return false;
    if (!systemFound) {
        // The last status separates a node that never replied from one that answered that the
        // system is absent.
        const TasCommandStatus status = connection->LastStatus();
        if (status == TasCommandStatus::NoReply || status == TasCommandStatus::NotSent)
            inform(services, HostMessages::NotAccessible(QStringLiteral("127.0.0.1"), services.TcpPort));
        else
            inform(services,
                QStringLiteral("The chart \"%1\" has no trading system \"%2\".").arg(chart, setup.System.trimmed()));
        co_return false;
    }
    // Disabled rules are skipped even when they would give no value. The message counts rules from
    // 1, so Item(0) is reported as Rule 1.
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        if (rule.Enable && TasRuleSequence(rule, services.Format).ValueCount() <= 0) {
            inform(services, QStringLiteral("Rule %1 has zero combination.").arg(i + 1));
            co_return false;
        }
    }
    co_return true;
}
