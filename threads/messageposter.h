#pragma once

#include <QObject>

// Hands one window message to its target's thread. The event queue calls it
// from its own thread while it holds the TasTargetGuard lock, so the target
// is alive for the call; an implementation must not block, must not take the
// guard itself, and must not throw.
class TasMessagePoster {
public:
    enum class Outcome {
        Delivered,
        // The target cannot take it now; the queue retries.
        Refused,
        // The target can never take it; the queue drops it.
        TargetGone,
    };

    virtual ~TasMessagePoster() = default;
    virtual Outcome Post(QObject* target, quint32 message, quint32 wParam, quint32 lParam) = 0;
};

// Posts a TasWindowMessageEvent with QCoreApplication::postEvent; Qt's queue
// never refuses.
class TasQtMessagePoster final : public TasMessagePoster {
public:
    Outcome Post(QObject* target, quint32 message, quint32 wParam, quint32 lParam) override;
};
