#pragma once
// Sends the sign-in packet again at a fixed interval while the transport is not signed in.
// Runs on the main thread.

#include "transport/SharedInstance.h"

#include "foundation/Timer.h"

#include <atomic>
#include <memory>

class AutoReLoginDaemon {
public:
    static AutoReLoginDaemon& sharedInstance();
    ~AutoReLoginDaemon();

    static void setAUTO_RE_LOGIN_INTERVAL(int ms) { autoReLoginInterval_.store(ms); }
    static int getAUTO_RE_LOGIN_INTERVAL() { return autoReLoginInterval_.load(); }

    void start(bool immediately);
    void stop();
    void run();
    bool isAutoReLoginRunning() const { return running_; }

private:
    friend class SharedInstance<AutoReLoginDaemon>;
    AutoReLoginDaemon() = default;

    bool running_ = false;
    bool excuting_ = false;
    std::unique_ptr<Timer> timer_;

    static inline std::atomic<int> autoReLoginInterval_{5000};
};
