/*
 * Prints one table row per rule of a project opened read-only, with the rule's value count, then
 * the number of combinations those rules make. Each count comes from a TasRuleSequence built with
 * the session's value format. Only enabled rules enter the product, and a product past the qint64
 * range is reported as such instead of wrapping.
 */
#include "cli/clicommands.h"
#include "cli/commandcontext.h"
#include "cli/tableprinter.h"
#include "engine/rulesequence.h"

#include <limits>

namespace CliCommands {

int AnalyzeCommand(const QStringList& arguments)
{
    TasCommandContext command;
    command.Parser.addPositionalArgument(QStringLiteral("PROJECT.opj"), QStringLiteral("The project."));
    // The project must already exist, so a mistyped path ends with exit code Usage before any
    // session is made.
    if (const int code = command.Parse(arguments, QStringLiteral("Counts the values of every rule and the combinations."),
                                       true);
        code != Continue)
        return code;
    if (const int code = command.OpenForReading(); code != Continue)
        return code;
    const TOptimizationSetupObject& setup = command.Session->Project().Setup();
    QVector<QStringList> rows;
    qint64 total = 1;
    bool overflow = false;
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        const qint64 count = TasRuleSequence(rule, command.Session->Format()).ValueCount();
        rows.append({QString::number(i + 1), rule.Signature(), rule.Alias,
                     rule.Enable ? QStringLiteral("Y") : QStringLiteral("N"), QString::number(count)});
        if (!rule.Enable)
            continue;
        // A rule with no values counts as 1 so that it cannot zero the product: enabled counts 10,
        // 0 and 5 give 50.
        const qint64 factor = qMax<qint64>(1, count);
        // Compares total with the qint64 maximum divided by factor, so the multiplication never
        // wraps; once overflow is set it stays set and total stops growing.
        if (total > std::numeric_limits<qint64>::max() / factor)
            overflow = true;
        else
            total *= factor;
    }
    TablePrinter::PrintAligned(Out(),
                               {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Alias"),
                                QStringLiteral("On"), QStringLiteral("Values")},
                               rows);
    Out() << "Total combinations: "
          << (overflow ? QStringLiteral("more than 9223372036854775807") : QString::number(total)) << Qt::endl;
    return Ok;
}

} // namespace CliCommands
