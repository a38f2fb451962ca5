#include "run/setupverification.h"

#include "engine/rulesequence.h"
#include "host/hostconnection.h"
#include "ui/messagedialog.h"

namespace {

void inform(const TasVerificationServices& services, const QString& text)
{
    if (services.Dialog)
        services.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

} // namespace

bool VerifySetupBeforeStart(const TOptimizationSetupObject& setup, const TasVerificationServices& services)
{
    const QString chart = setup.Chart.trimmed();
    if (chart.isEmpty()) {
        inform(services, QStringLiteral("Chart name is blank"));
        return false;
    }
    std::unique_ptr<TasHostConnection> connection;
    if (services.Connector)
        connection = services.Connector->Connect(QStringLiteral("127.0.0.1"), services.TcpPort);
    if (!connection || !connection->AppReady()) {
        inform(services, QStringLiteral("Quorvanta not accessible"));
        return false;
    }
    bool exists = false;
    const bool answered = connection->ChartExists(chart, exists);
    if (answered && !exists) {
        const int answer = services.Dialog ? services.Dialog->ShowMessageDialog(
                               QStringLiteral("Chart not opened yet. Open it now?"), MessageType::Confirmation,
                               MessageButton::YesNo, MessageButton::Yes)
                                           : MessageResult::Yes;
        if (answer != MessageResult::Yes)
            return false;
        connection->AppOpenWindow(chart, 4);
        const quint64 start = services.TickCount();
        for (;;) {
            bool nowExists = false;
            if (connection->ChartExists(chart, nowExists) && nowExists)
                break;
            if (services.TickCount() - start >= 5000) {
                inform(services, QStringLiteral("Chart not opened"));
                return false;
            }
            services.Wait(500);
        }
    }
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        if (rule.Enable && TasRuleSequence(rule, services.Format).ValueCount() <= 0) {
            inform(services, QStringLiteral("Rule %1 has zero combination.").arg(i + 1));
            return false;
        }
    }
    return true;
}
