#ifndef MONOTONICCLOCK_H
#define MONOTONICCLOCK_H

#include <QtGlobal>
#include <chrono>

// Nanoseconds of the monotonic clock, which all processes share: a child's times compare with its parent's.
inline qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#endif // MONOTONICCLOCK_H
