/*
 * Each service is a lambda that holds a pointer to the session and asks it on every call, so the
 * answer follows whatever project the session holds at that time. The session must therefore
 * outlive the returned services. Loading, Closing and ActivateCase stay empty here.
 */
#include "gui/results/sessionservices.h"

#include "run/optimizersession.h"

TasResultViewServices ResultViewServicesOf(TasOptimizerSession& session, TasMessageDialog& dialog)
{
    TasResultViewServices services;
    TasOptimizerSession* s = &session;
    // Results() is taken by address, so this service never yields null.
    services.Database = [s] { return &s->Project().Results(); };
    services.Dialog = &dialog;
    services.RuleAliases = [s] {
        QStringList aliases;
        // Aliases come from a setup captured on each call, while kinds come from the project's
        // stored setup.
        const TOptimizationSetupObject setup = s->CaptureSetup();
        for (const TOptimizationSetupItem& rule : setup.Items())
            aliases << rule.Alias;
        return aliases;
    };
    services.RuleKinds = [s] {
        QVector<int> kinds;
        for (const TOptimizationSetupItem& rule : s->Project().Setup().Items())
            kinds << rule.OpType;
        return kinds;
    };
    services.StringColumnWidth = [s] { return s->Project().StringColumnWidth; };
    services.SetStringColumnWidth = [s](const QString& text) { s->Project().StringColumnWidth = text; };
    services.Running = [s] { return s->Run().IsRunning(); };
    services.SqlDirectory = [s] { return s->Directories().SqlDirectory(); };
    services.StrategyDirectory = [s] { return s->Directories().StrategyDirectory(); };
    services.ExportDirectory = [s] { return s->Directories().ExportDirectory(); };
    return services;
}
