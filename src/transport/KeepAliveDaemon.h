#pragma once
// Keep-alive packets at a fixed interval while signed in; the link counts as lost when no reply
// came for NETWORK_CONNECTION_TIME_OUT. Runs on the main thread.

#include "transport/SharedInstance.h"

#include "foundation/Numbers.h"
#include "foundation/Timer.h"

#include <atomic>
#include <functional>
#include <memory>

class KeepAliveDaemon {
public:
    static KeepAliveDaemon& sharedInstance();
    ~KeepAliveDaemon();

    // Intervals in milliseconds; a value beyond the int range is clamped to it.
    static void setKEEP_ALIVE_INTERVAL(qint64 ms) { keepAliveInterval_.store(Numbers::clampTo<int>(ms)); }
    static int getKEEP_ALIVE_INTERVAL() { return keepAliveInterval_.load(); }
    static void setNETWORK_CONNECTION_TIME_OUT(qint64 ms) { networkConnectionTimeOut_.store(Numbers::clampTo<int>(ms)); }
    static int getNETWORK_CONNECTION_TIME_OUT() { return networkConnectionTimeOut_.load(); }
    static void resetIntervalsForTests() {
        keepAliveInterval_.store(60000);
        networkConnectionTimeOut_.store(300000);
    }

    void start(bool immediately);
    void stop();
    void run();
    void updateGetKeepAliveResponseFromServerTimstamp();
    void setNetworkConnectionLostObserver(std::function<void()> observer) { lostObserver_ = std::move(observer); }
    bool isKeepAliveRunning() const { return running_; }
    qint64 lastGetKeepAliveResponseFromServerTimstamp() const { return lastResponse_; }

private:
    friend class SharedInstance<KeepAliveDaemon>;
    KeepAliveDaemon() = default;

    bool running_ = false;
    bool excuting_ = false;
    qint64 lastResponse_ = 0;
    std::function<void()> lostObserver_;
    std::unique_ptr<Timer> timer_;

    static inline std::atomic<int> keepAliveInterval_{60000};
    static inline std::atomic<int> networkConnectionTimeOut_{300000};
};
