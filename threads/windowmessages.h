#pragma once

#include <QtGlobal>

// Window message numbers shared between the program's windows. They travel
// as TasWindowMessageEvent through the event queue and the scheduler, and
// every handler runs on the main thread.
namespace PmMessage {

inline constexpr quint32 HelpForActiveWindow = 2041;
inline constexpr quint32 RefinementRequest = 3040;
inline constexpr quint32 RunTick = 3041;
inline constexpr quint32 RunLogChanged = 3042;
inline constexpr quint32 SetupShown = 3043;
inline constexpr quint32 ListenerToggle = 3070;
// Report windows post these to themselves when first shown: apply the
// pending placement, then the first refresh.
inline constexpr quint32 FirstShowPlacement = 5024;
inline constexpr quint32 FirstShowRefresh = 5025;
inline constexpr quint32 QuickQueryRebuild = 11825;

// The only retry mode the program uses: a target that refuses is retried
// until it accepts, behind the other events after a second.
inline constexpr int RetryKeepTrying = 4;

} // namespace PmMessage
