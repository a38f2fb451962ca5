#include "run/setupverification.h"

#include "engine/rulesequence.h"
#include "host/hostconnection.h"
#include "ui/messagedialog.h"

namespace {

// A chart window asked to open is looked for this often, for this long.
constexpr int OpenPollMs = 500;
constexpr int OpenWaitMs = 5000;

void inform(const TasVerificationServices& services, const QString& text)
{
    if (services.Dialog)
        services.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

bool cancelled(const TasVerificationServices& services)
{
    return services.Cancelled && services.Cancelled();
}

} // namespace

QCoro::Task<bool> VerifySetupBeforeStart(TOptimizationSetupObject setup, TasVerificationServices services)
{
    const QString chart = setup.Chart.trimmed();
    if (chart.isEmpty()) {
        inform(services, QStringLiteral("Chart name is blank"));
        co_return false;
    }
    std::unique_ptr<TasHostConnection> connection;
    if (services.Connector)
        connection = co_await services.Connector->Connect(QStringLiteral("127.0.0.1"), services.TcpPort);
    if (cancelled(services))
        co_return false;
    bool ready = false;
    if (connection)
        ready = co_await connection->AppReady();
    if (!ready) {
        if (!cancelled(services))
            inform(services, QStringLiteral("Quorvanta not accessible"));
        co_return false;
    }
    bool exists = false;
    const bool answered = co_await connection->ChartExists(chart, exists);
    if (cancelled(services))
        co_return false;
    if (answered && !exists) {
        const int answer = services.Dialog
            ? services.Dialog->ShowMessageDialog(QStringLiteral("Chart not opened yet. Open it now?"),
                MessageType::Confirmation, MessageButton::YesNo, MessageButton::Yes)
            : MessageResult::Yes;
        if (answer != MessageResult::Yes || cancelled(services))
            co_return false;
        co_await connection->AppOpenWindow(chart, 4);
        const quint64 start = services.TickCount();
        for (;;) {
            bool nowExists = false;
            const bool answered = co_await connection->ChartExists(chart, nowExists);
            if (answered && nowExists)
                break;
            if (cancelled(services))
                co_return false;
            if (services.TickCount() - start >= OpenWaitMs) {
                inform(services, QStringLiteral("Chart not opened"));
                co_return false;
            }
            co_await services.Wait(OpenPollMs);
        }
    }
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        if (rule.Enable && TasRuleSequence(rule, services.Format).ValueCount() <= 0) {
            inform(services, QStringLiteral("Rule %1 has zero combination.").arg(i + 1));
            co_return false;
        }
    }
    co_return true;
}
