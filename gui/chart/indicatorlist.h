#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The indicators of one chart as the selector read them: every indicator's
// name by its index (an unreadable one as ErrorName(), so that positions stay
// aligned with the host's indexes), and which of them the list shows.
class TasIndicatorList final {
public:
    static QString ErrorName() { return QStringLiteral("***ERROR***"); }

    void Clear();
    // The next indicator, named; listed says whether the list shows it.
    void AppendNamed(const QString& name, bool listed);
    // The next indicator, whose name could not be read: never listed.
    void AppendUnreadable();

    // Every indicator by index.
    const QStringList& FullNames() const { return m_fullNames; }
    // The names the list shows, in index order.
    QStringList ListedNames() const;
    int ListedCount() const { return int(m_listed.size()); }
    // The index of the indicator shown in this row of the list; -1 outside.
    int IndexOfListed(int row) const;
    // The system text of the indicator shown in this row; empty outside.
    QString SystemTextOfListed(int row) const;

    // "[" + index + "] " + name: the form in which the setup names its
    // trading system and the host turns back into the index.
    static QString SystemText(int index, const QString& name);

private:
    QStringList m_fullNames;
    QList<int> m_listed;
};
