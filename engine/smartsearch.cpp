/*
 * Drives the Smart Search strategy over the case source's shared context. NextCase hands out Monte
 * Carlo cases until the generator has produced SmartSearchIteration of them, then sets
 * SmartSearchState to 1; from then each call runs one search iteration. An iteration ranks
 * recorded results with RankingText, queues neighbours of results newer than SmartSearchLastID
 * into the global pending list, advances the state and returns the first queued case.
 */
#include "engine/smartsearch.h"

#include "engine/casesource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TasSmartSearch::TasSmartSearch(TasCaseSource& source)
    : m_source(source)
{
}

void TasSmartSearch::log(const QString& line) const
{
    if (m_source.Context().Log)
        m_source.Context().Log(line);
}

TOptimizationStateArray TasSmartSearch::NextCase()
{
    const TasCaseSourceContext& context = m_source.Context();
    TOptimizationStateObject& generator = *context.Generator;
    const qint64 perIteration = context.Global->SmartSearchIteration;
    if (generator.SmartSearchState >= 1)
        return searchIteration(generator.SmartSearchState);
    if (generator.GeneratedCombinations == 0)
        log(QStringLiteral("Smart Search - initial cases to consider = ") + QString::number(perIteration));
    TOptimizationStateArray values = m_source.MonteCarlo();
    // Checked after drawing, so the case that reaches the count is still random and the next call
    // starts iteration 1.
    if (generator.GeneratedCombinations >= perIteration)
        generator.SmartSearchState = 1;
    return values;
}

bool TasSmartSearch::ReadRanking(const QString& folder, const QString& name, QString& text, QString* error)
{
    const QString plain = name.trimmed();
    // A blank name after trimming means the built-in ranking, and the folder is not touched.
    if (plain.isEmpty()) {
        text = DefaultRanking();
        return true;
    }
    auto refuse = [error](const QString& problem) {
        if (error)
            *error = problem;
        return false;
    };
    // Only a plain file name inside the strategy folder: a name from a
    // project file must not reach other files.
    if (plain.contains(QLatin1Char('/')) || plain.contains(QLatin1Char('\\')) || plain == QLatin1String(".")
        || plain == QLatin1String("..") || folder.isEmpty())
        return refuse(QStringLiteral("The Smart Search strategy \"%1\" is not a file of the strategy folder %2")
                          .arg(plain, folder));
    const QString path = QDir(folder).filePath(plain);
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("The Smart Search strategy file %1 does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("The Smart Search strategy file %1 cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is refused too, so partial text is never used; the
    // bytes are decoded as UTF-8.
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("The Smart Search strategy file %1 cannot be read: %2").arg(path, file.errorString()));
    text = QString::fromUtf8(bytes);
    return true;
}

QString TasSmartSearch::RankingText() const
{
    const TasCaseSourceContext& context = m_source.Context();
    QString text;
    QString error;
    if (ReadRanking(context.StrategyDirectory, context.Setup->SmartStrategy, text, &error))
        return text;
    // A failure never stops the search: the reason is logged and the default ranking by closed net
    // profit is used.
    log(error + QStringLiteral("; the default ranking is used"));
    return DefaultRanking();
}

TOptimizationStateArray TasSmartSearch::Neighbour(const TOptimizationStateArray& picked)
{
    const TasCaseSourceContext& context = m_source.Context();
    const qint64 radius = qMax(0, context.Setup->SmartNeighbour);
    TOptimizationStateArray values = picked;
    // Rules past the case's length are left out; a disabled rule, or a value not found in its
    // sequence, keeps its picked value.
    for (int i = 0; i < context.Setup->ItemCount() && i < values.size(); ++i) {
        if (!context.Setup->Item(i)->Enable)
            continue;
        const TasRuleSequence& rule = context.Sequences->Rule(i);
        const qint64 position = rule.IndexOf(values[i]);
        if (position < 0)
            continue;
        const qint64 count = rule.ValueCount();
        // The bound is 2 * radius + 1, capped to the quint32 maximum; with 10 values, position 1,
        // radius 3 and d = 0, target is -2 % 10 = -2, wrapped to 8.
        const qint64 d = context.Random->Draw(quint32(qMin<qint64>(2 * radius + 1, 0xFFFFFFFF)));
        qint64 target = (position + d - radius) % count;
        if (target < 0)
            target += count;
        values[i] = rule.ValueAt(target);
    }
    return values;
}

TOptimizationStateArray TasSmartSearch::searchIteration(int iteration)
{
    const TasCaseSourceContext& context = m_source.Context();
    TOptimizationGlobalStateObject& global = *context.Global;
    TOptimizationStateObject& generator = *context.Generator;
    TOptimizationStateArray empty;
    for (int i = 0; i < context.Setup->ItemCount(); ++i)
        empty.append(QString());

    // SmartDepth counts iterations: with depth 2, iterations 1 and 2 run and the call for 3 ends
    // the search.
    if (context.Setup->SmartDepth < iteration) {
        global.LastIterationComplete = true;
        return empty;
    }
    const qint64 perIteration = global.SmartSearchIteration;
    const int picks = qMax(0, context.Setup->SmartPicks);
    const int ruleCount = context.Setup->ItemCount();
    qint64 made = 0;
    if (context.Results) {
        context.Results->VisitRankedRows(RankingText(), ruleCount, [&](qint64 id, const QStringList& rule) {
            // Rows without an id, or already used by an earlier iteration, are skipped and the
            // visit goes on.
            if (id < 0 || id <= global.SmartSearchLastID)
                return true;
            // Each row adds picks neighbours and the visit stops once made reaches perIteration,
            // so the last row may overshoot: with perIteration 10 and picks 3, four rows give 12
            // cases.
            for (int p = 0; p < picks; ++p) {
                global.AppendPending(Neighbour(rule));
                ++made;
            }
            return made < perIteration;
        });
    }
    generator.SmartSearchState = iteration + 1;
    // With no Results, picks of 0 or no new ranked rows, nothing is queued and the search ends
    // early.
    if (made == 0) {
        log(QStringLiteral("Smart Search - no new cases to consider, early completion"));
        global.LastIterationComplete = true;
        return empty;
    }
    log(QStringLiteral("Smart Search - iteration ") + QString::number(iteration + 1) + QStringLiteral(", cases to consider = ")
        + QString::number(made));
    const qint64 lastId = context.Results ? context.Results->LastResultId() : -1;
    // Results recorded so far count as used, so the next iteration picks only among newer ones.
    if (lastId >= 0)
        global.SmartSearchLastID = lastId;
    TOptimizationStateArray values = global.TakeFirstPending();
    for (int i = 0; i < generator.ItemCount(); ++i) {
        TOptimizationStateItem* item = generator.Item(i);
        item->LastValue = values.value(i);
        item->FirstUse = false;
    }
    return values;
}
