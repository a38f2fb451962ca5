#pragma once

#include "tests/e2e/processes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

namespace e2e {

// A project with its own data directory in a temporary directory, made and
// read with paramora-cli.
class CliProject {
public:
    QString Path() const { return m_dir.filePath(QStringLiteral("P.opj")); }
    // The options every command takes: the data directory.
    QStringList Common() const;

    // paramora-cli init on the chart "SYN1 MA Cross" and its system, with
    // the options given (rules, strategy ...).
    CliResult Init(const QStringList& options);

    // The arguments of paramora-cli run over the local node and the remote
    // ones (named REMOTE1, REMOTE2 ...), at CPU level 20, answering Yes,
    // with this computer called E2E and a progress line every second.
    QStringList RunArguments(
        const NodeProcess& local, const QList<const NodeProcess*>& remotes, const QStringList& extra = {}) const;

    // The rows of a read-only query, without the header (given in header
    // when asked for). Values never hold commas here.
    QVector<QStringList> Query(const QString& sql, QStringList* header = nullptr) const;
    qint64 Count(const QString& where = QString()) const;
    QString Show() const;

private:
    QTemporaryDir m_dir;
};

} // namespace e2e
