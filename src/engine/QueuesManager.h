#pragma once
// The three serial queues of one signed-in account, and the link-state value.

#include "foundation/Queue.h"

#include <QtGlobal>
#include <memory>

class QueuesManager {
public:
    QueuesManager();
    ~QueuesManager();
    QueuesManager(const QueuesManager&) = delete;
    QueuesManager& operator=(const QueuesManager&) = delete;

    // Every database read and write of the account's services.
    const std::shared_ptr<SerialQueue>& dbQueue() const { return dbQueue_; }
    // Outgoing media messages and read receipts.
    const std::shared_ptr<SerialQueue>& messageQueue() const { return messageQueue_; }
    // Offline page requests.
    const std::shared_ptr<SerialQueue>& offlineMsgQueue() const { return offlineMsgQueue_; }

    // Waits for the work queued so far on the three queues.
    void drain() const;

private:
    std::shared_ptr<SerialQueue> dbQueue_;
    std::shared_ptr<SerialQueue> messageQueue_;
    std::shared_ptr<SerialQueue> offlineMsgQueue_;
};

// The value of the account's link-state signal.
class IMNetworkContext {
public:
    static constexpr quint64 kClosed = 0;
    static constexpr quint64 kSignedIn = 1;

    explicit IMNetworkContext(quint64 state = kClosed) : state_(state) {}
    quint64 state() const { return state_; }
    bool operator==(const IMNetworkContext&) const = default;

private:
    quint64 state_;
};
