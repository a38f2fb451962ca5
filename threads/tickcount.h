#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

// Milliseconds of a monotonic clock, for time-outs and delays.
inline qint64 TasTickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A source of tick counts; tests substitute their own.
using TasTickSource = std::function<qint64()>;
