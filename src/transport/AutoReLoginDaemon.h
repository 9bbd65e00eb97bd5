#pragma once
// Sends the sign-in packet again while the transport is not signed in: first after the interval,
// then after twice the previous wait, up to a maximum, until a sign-in succeeds
// (resetBackoff). Runs on the main thread.

#include "transport/SharedInstance.h"

#include "foundation/Timer.h"

#include <atomic>
#include <memory>

class AutoReLoginDaemon {
public:
    static constexpr int kMaxIntervalMs = 60000;

    static AutoReLoginDaemon& sharedInstance();
    ~AutoReLoginDaemon();

    static void setAUTO_RE_LOGIN_INTERVAL(int ms) { autoReLoginInterval_.store(ms); }
    static int getAUTO_RE_LOGIN_INTERVAL() { return autoReLoginInterval_.load(); }

    // With immediately, the first attempt is sent at once unless attempts since the last
    // successful sign-in were already sent (a repeated refusal then waits its turn).
    void start(bool immediately);
    void stop();
    void run();
    bool isAutoReLoginRunning() const { return running_; }
    // A sign-in succeeded: the next failure starts again from the interval.
    void resetBackoff() { attempts_ = 0; }
    int attemptsSinceSignIn() const { return attempts_; }
    // The wait after the given number of attempts.
    static int delayAfterAttempts(int attempts);

private:
    friend class SharedInstance<AutoReLoginDaemon>;
    AutoReLoginDaemon() = default;
    void schedule();

    bool running_ = false;
    bool excuting_ = false;
    int attempts_ = 0;
    std::unique_ptr<Timer> timer_;

    static inline std::atomic<int> autoReLoginInterval_{5000};
};
