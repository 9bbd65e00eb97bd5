/*
 * Runs blocks one after another, either on the application's main thread through the Qt event loop
 * or on a worker thread owned by a serial queue. The worker and the queue object share a
 * reference-counted state, which lets the thread outlive the object. A synchronous call from the
 * queue's own thread runs the block in place, since waiting for itself would never end.
 */
#include "foundation/Queue.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <pthread.h>

namespace {
// An exception leaving the worker's thread function would terminate the process, so it is logged
// here and the next block still runs.
void runGuarded(const Queue::Block& block, const QString& queueName) {
    try {
        block();
    } catch (const std::exception& e) {
        IMLOG(QStringLiteral("block on queue %1 threw: %2").arg(queueName, QString::fromUtf8(e.what())));
    } catch (...) {
        IMLOG(QStringLiteral("block on queue %1 threw").arg(queueName));
    }
}
}  // namespace

std::shared_ptr<Queue> Queue::main() {
    static const std::shared_ptr<Queue> instance = std::make_shared<MainQueue>();
    return instance;
}

// MainQueue ------------------------------------------------------------------------------------

void MainQueue::async(Block block) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        IMLOG(QStringLiteral("no application object: block for the main queue dropped"));
        return;
    }
    QMetaObject::invokeMethod(app, [b = std::move(block)] { runGuarded(b, QStringLiteral("main")); },
                              Qt::QueuedConnection);
}

void MainQueue::sync(const Block& block) {
    // Run in place, a block's exception reaches the caller, unlike in the posted case, where it is
    // logged.
    if (isCurrent()) {
        block();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        IMLOG(QStringLiteral("no application object: block for the main queue dropped"));
        return;
    }
    // Capturing by reference works because this call blocks until the main event loop has run the
    // block; that loop must be running.
    QMetaObject::invokeMethod(app, [&block] { runGuarded(block, QStringLiteral("main")); },
                              Qt::BlockingQueuedConnection);
}

bool MainQueue::isCurrent() const {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// SerialQueue ----------------------------------------------------------------------------------

namespace {
// Set by run() for the worker's lifetime; isCurrent compares it with the queue's own state.
thread_local const SerialQueue::State* tlsCurrentQueue = nullptr;
}

SerialQueue::SerialQueue(const QString& name) : name_(name), state_(std::make_shared<State>()) {
    state_->name = name;
    // The thread captures the shared state and not this, so it can go on after the queue is
    // destroyed.
    thread_ = std::thread([state = state_] { run(state); });
    // The kernel keeps at most 15 characters of a thread name; keep the distinctive end.
    const QByteArray shortName = name_.toUtf8().right(15);
    pthread_setname_np(thread_.native_handle(), shortName.constData());
}

SerialQueue::~SerialQueue() {
    {
        // The flag is set under the lock so that the worker cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    // A thread cannot join itself. In the other case the join waits until the blocks already
    // queued have run.
    if (isCurrent())
        thread_.detach();  // released from one of our own blocks: the thread ends by itself
    else
        thread_.join();
}

void SerialQueue::async(Block block) {
    if (!block)
        return;
    // The block may release the last owner of this queue as soon as it is queued: touch only
    // the shared state from here on, and wake the worker while holding its lock.
    const std::shared_ptr<State> state = state_;
    std::lock_guard<std::mutex> lock(state->mutex);
    state->blocks.push_back(std::move(block));
    state->wake.notify_one();
}

void SerialQueue::sync(const Block& block) {
    if (!block)
        return;
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    async([&] {
        runGuarded(block, name_);
        // Notifying under the lock keeps the waiting caller from returning, and so destroying
        // doneCv on its stack, before notify_one is finished.
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneCv.notify_one();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    // The predicate covers a block that finished before the wait began, as well as spurious
    // wake-ups.
    doneCv.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const { return tlsCurrentQueue == state_.get(); }

void SerialQueue::run(const std::shared_ptr<State>& state) {
    tlsCurrentQueue = state.get();
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->blocks.empty(); });
            // Tests the blocks and not the flag, so with three blocks queued at shutdown all three
            // still run before the thread ends.
            if (state->blocks.empty())
                break;  // stopping and drained
            block = std::move(state->blocks.front());
            state->blocks.pop_front();
        }
        // Runs after the lock is released, so a block may queue more work here without deadlock.
        runGuarded(block, state->name);
    }
    tlsCurrentQueue = nullptr;
}
