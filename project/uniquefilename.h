#pragma once

#include <QDateTime>
#include <QString>

// The system's temporary directory, always ending with "/".
QString TemporaryDirectory();

// A name in directory that no file or directory has yet:
// <directory>/<prefix>_<yymmdd_hhnnss>_<nn>[.<extension>], the time being
// the current local time and nn the first free counter from 01 to 98. Empty
// when all 98 are taken. Nothing is created, so the name is free only until
// someone else takes it.
QString UniqueFileName(const QString& directory, const QString& prefix, const QString& extension = QString());
// The same at a given time.
QString UniqueFileName(const QString& directory, const QString& prefix, const QString& extension,
                       const QDateTime& now);
