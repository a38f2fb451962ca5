#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pmtest {

// Directory of the built executables (build/bin), as CTest passes it; falls
// back to the directory of the running test.
QString binDir();

// Path of an executable in binDir().
QString binPath(const QString& name);

// Root of the source tree.
QString sourceDir();

// A TCP port on 127.0.0.1 that was free a moment ago.
quint16 freeTcpPort();
// A UDP port on 127.0.0.1 that was free a moment ago.
quint16 freeUdpPort();

// The bytes of a file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);
// Replaces a file's content; false when it cannot be written.
bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace pmtest
