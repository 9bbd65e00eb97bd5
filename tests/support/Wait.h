#pragma once
// Runs the Qt event loop until the condition holds or the time limit passes. For results that
// arrive through the event loop (queued invocations, loopback sockets); never for waiting out
// a fixed amount of time.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace testsupport {

// The time limit only guards against a hang, and is generous for slow and loaded machines.
// Between checks the thread blocks until an event arrives or a short wake-up timer fires (for
// conditions set by other threads), so it never spins.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 10)), &loop, &QEventLoop::quit);
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs every event already posted to the main thread.
inline void drainMainQueue() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace testsupport
