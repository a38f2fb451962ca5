/*
 * Decides whether the chart selector may open. It trims the typed chart and system, then checks
 * over one local connection that the node answers. If the chart is missing, it asks the user
 * whether to open it and polls until the chart appears or the time limit passes. Result starts as
 * Stop, and only the paths that set Select let the selector go on.
 */
#include "gui/chart/chartpreparation.h"

#include "host/discovery/networksettings.h"
#include "host/hostmessages.h"
#include "ui/messagedialog.h"

namespace {

// The window kind passed to AppOpenWindow when the user chooses to open the chart.
constexpr int ChartWindow = 4;

} // namespace

TasChartPreparation::TasChartPreparation(const TasLocalNodeAccess& access)
    : m_access(access)
{
}

namespace {

// Without a dialog the text is dropped, and the caller still learns from Result that it should
// stop.
void inform(const TasLocalNodeAccess& access, const QString& text)
{
    if (access.Dialog)
        access.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

} // namespace

QCoro::Task<TasChartPreparation::Result> TasChartPreparation::Prepare(QString chart, QString system) const
{
    // Copied before the first co_await, because the member may be gone once the coroutine resumes.
    const TasLocalNodeAccess access = m_access;
    Result result;
    result.Chart = chart.trimmed();
    result.System = system.trimmed();
    // An empty chart goes to Select with both fields empty and opens no connection.
    if (result.Chart.isEmpty()) {
        result.System.clear();
        result.Next = Outcome::Select;
        co_return result;
    }
    std::unique_ptr<TasHostConnection> connection;
    // Without a port setting, the default TCP port is used.
    const int port = access.TcpPort ? access.TcpPort() : TasNetworkSettings::DefaultTcpPort;
    if (access.Connector)
        connection = co_await access.Connector->Connect(QStringLiteral("127.0.0.1"), port);
    bool ready = false;
    if (connection)
        ready = co_await connection->AppReady();
    // No connector, a failed connect and a false APPREADY all end here with Stop.
    if (!ready) {
        inform(access, HostMessages::NotAccessible(QStringLiteral("127.0.0.1"), port));
        co_return result;
    }
    bool exists = false;
    const bool asked = co_await connection->ChartExists(result.Chart, exists);
    // A failed query still goes on to Select: only a definite "not there" leads to the question.
    if (!asked || exists) {
        result.Next = Outcome::Select;
        co_return result;
    }

    // Without a dialog the answer counts as No, so the chart is left unopened and selection goes
    // on.
    const int answer = access.Dialog
        ? access.Dialog->ShowMessageDialog(
              QStringLiteral("Chart not opened yet. YES to open. NO to ignore. CANCEL to abort."),
              MessageType::Confirmation, MessageButton::YesNoCancel, MessageButton::Yes)
        : MessageResult::No;
    if (answer == MessageResult::No) {
        result.Next = Outcome::Select;
        co_return result;
    }
    // Cancel, or any answer other than Yes and No, stops.
    if (answer != MessageResult::Yes)
        co_return result;

    co_await connection->AppOpenWindow(result.Chart, ChartWindow);
    // The first check runs at once. With 500 and 5000 the checks come at about 0, 500, and so on
    // up to 5000 ms, roughly eleven in all; the break comes only after a check made at or past the
    // limit.
    const quint64 start = access.TickCount();
    for (;;) {
        bool opened = false;
        const bool polled = co_await connection->ChartExists(result.Chart, opened);
        if (polled && opened) {
            result.Next = Outcome::Select;
            co_return result;
        }
        if (access.TickCount() - start >= quint64(OpenLimitMs))
            break;
        co_await access.Wait(OpenPollMs);
    }
    inform(access, QStringLiteral("Chart not opened"));
    co_return result;
}
