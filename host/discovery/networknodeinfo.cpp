/*
 * Copies all four fields from the source, one by one.
 */
#include "host/discovery/networknodeinfo.h"

void TasNetworkNodeInfo::AssignNodeInfo(const TasNetworkNodeInfo& source)
{
    Name = source.Name;
    IP = source.IP;
    Port = source.Port;
    Local = source.Local;
}
