/*
 * Implements TasResultsAccess over in-memory rows so the engine tests need no database. Store adds
 * a case, FindCase looks one up by its joined values, and VisitRankedRows walks rows in order of a
 * replaceable score. Clearing Open makes both lookups fail. RankingQueries collects each SQL text
 * handed in, so a test can check what was asked.
 */
#pragma once

#include "engine/resultsaccess.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <functional>

// The results table in memory: rows in insertion order with IDs 1, 2, ...;
// the ranking query orders them by a score, highest first.
class FakeResults final : public TasResultsAccess {
public:
    std::function<double(const QStringList&)> Score = [](const QStringList& values) {
        double sum = 0;
        for (const QString& v : values)
            sum += v.toDouble();
        return sum;
    };
    bool Open = true;
    QStringList RankingQueries;

    qint64 Store(const QStringList& values)
    {
        // Values are joined with the 0x1F control character, so {"a,b"} and {"a", "b"} get
        // different keys unless a value holds that character.
        const QString key = values.join(QChar(0x1F));
        // A case already stored is not added again and gets -1.
        if (m_ids.contains(key))
            return -1;
        // IDs are the row position plus one, so the highest ID equals the row count.
        const qint64 id = m_rows.size() + 1;
        m_ids.insert(key, id);
        m_rows.append(values);
        return id;
    }
    int RowCount() const { return int(m_rows.size()); }
    const QVector<QStringList>& Rows() const { return m_rows; }

    bool FindCase(const QStringList& values, bool& found, qint64& id) override
    {
        // Fails when closed or for an empty case, leaving found and id untouched.
        if (!Open || values.isEmpty())
            return false;
        const auto it = m_ids.constFind(values.join(QChar(0x1F)));
        found = it != m_ids.constEnd();
        id = found ? it.value() : 0;
        return true;
    }

    bool VisitRankedRows(const QString& sql, int ruleCount, const RowVisitor& visit) override
    {
        // Recorded even when closed, so failed queries are seen too.
        RankingQueries.append(sql);
        if (!Open)
            return false;
        QVector<qint64> order;
        for (qint64 i = 0; i < m_rows.size(); ++i)
            order.append(i);
        // stable_sort keeps insertion order among equal scores; the score is recomputed on each
        // comparison.
        std::stable_sort(order.begin(), order.end(),
                         [&](qint64 a, qint64 b) { return Score(m_rows[a]) > Score(m_rows[b]); });
        for (qint64 i : order)
            if (!visit(i + 1, m_rows[i].mid(0, ruleCount)))
                break;
        return true;
    }

    // -1 when nothing is stored, else the row count, which is also the last ID.
    qint64 LastResultId() override { return m_rows.isEmpty() ? -1 : m_rows.size(); }

private:
    QVector<QStringList> m_rows;
    QHash<QString, qint64> m_ids;
};
