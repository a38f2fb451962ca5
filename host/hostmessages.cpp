/*
 * Builds the single message every front end shows when the local node cannot be reached.
 */
#include "host/hostmessages.h"

namespace HostMessages {

QString NotAccessible(const QString& address, int port)
{
    return QStringLiteral("Quorvanta not accessible at %1, TCP port %2. A Quorvanta node must run there; the port "
                          "is set in Option > Network.")
        .arg(address)
        .arg(port);
}

} // namespace HostMessages
