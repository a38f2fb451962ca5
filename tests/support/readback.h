#pragma once

#include "tests/support/testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace pmtest {

// An exported table as another program reads it: tests/support/readtable.py
// run with kind "csv" (Python's csv module) or "xlsx" (zipfile and XML).
// The object holds "rows" (and for xlsx "sheet" and "dimension"), or
// "error" when the file did not read.
inline QJsonObject ReadBackTable(const QString& kind, const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QDir(sourceDir()).filePath(QStringLiteral("tests/support/readtable.py")), kind, path});
    if (!python.waitForFinished(30000))
        return {{QStringLiteral("error"), QStringLiteral("python3 did not finish")}};
    const QJsonDocument json = QJsonDocument::fromJson(python.readAllStandardOutput());
    if (!json.isObject())
        return {{QStringLiteral("error"), QString::fromUtf8(python.readAllStandardError())}};
    return json.object();
}

} // namespace pmtest
