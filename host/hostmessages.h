#pragma once

#include <QString>

// Texts about reaching a node that every front end shows the same way.
namespace HostMessages {

// The local node did not answer: names the address and port tried, where
// the port is set, and that a node must run there.
QString NotAccessible(const QString& address, int port);

} // namespace HostMessages
