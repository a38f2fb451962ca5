#include "gui/chart/chartpreparation.h"

#include "host/discovery/networksettings.h"
#include "ui/messagedialog.h"

namespace {

constexpr int ChartWindow = 4;

} // namespace

TasChartPreparation::TasChartPreparation(const TasLocalNodeAccess& access)
    : m_access(access)
{
}

void TasChartPreparation::inform(const QString& text) const
{
    if (m_access.Dialog)
        m_access.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

TasChartPreparation::Outcome TasChartPreparation::Prepare(QString& chart, QString& system) const
{
    chart = chart.trimmed();
    system = system.trimmed();
    if (chart.isEmpty()) {
        system.clear();
        return Outcome::Select;
    }
    const int port = m_access.TcpPort ? m_access.TcpPort() : TasNetworkSettings::DefaultTcpPort;
    std::unique_ptr<TasHostConnection> connection
        = m_access.Connector ? QCoro::waitFor(m_access.Connector->Connect(QStringLiteral("127.0.0.1"), port)) : nullptr;
    if (!connection || !QCoro::waitFor(connection->AppReady())) {
        inform(QStringLiteral("Quorvanta not accessible"));
        return Outcome::Stop;
    }
    bool exists = false;
    if (!QCoro::waitFor(connection->ChartExists(chart, exists)) || exists)
        return Outcome::Select;

    const int answer = m_access.Dialog
        ? m_access.Dialog->ShowMessageDialog(
              QStringLiteral("Chart not opened yet. YES to open. NO to ignore. CANCEL to abort."),
              MessageType::Confirmation, MessageButton::YesNoCancel, MessageButton::Yes)
        : MessageResult::No;
    if (answer == MessageResult::No)
        return Outcome::Select;
    if (answer != MessageResult::Yes)
        return Outcome::Stop;

    QCoro::waitFor(connection->AppOpenWindow(chart, ChartWindow));
    const quint64 start = m_access.TickCount();
    for (;;) {
        bool opened = false;
        if (QCoro::waitFor(connection->ChartExists(chart, opened)) && opened)
            return Outcome::Select;
        if (m_access.TickCount() - start >= quint64(OpenLimitMs))
            break;
        QCoro::waitFor(m_access.Wait(OpenPollMs));
    }
    inform(QStringLiteral("Chart not opened"));
    return Outcome::Stop;
}
