#pragma once
// The execution model: the main queue (the thread of the Qt application) and serial queues
// with one worker thread each. Work handed to a queue runs one block at a time, in the order
// it was handed over.

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Queue {
public:
    using Block = std::function<void()>;
    virtual ~Queue() = default;

    // Queues the block and returns at once.
    virtual void async(Block block) = 0;
    // Runs the block and waits for it; runs it inline when already on this queue.
    virtual void sync(const Block& block) = 0;
    // True when the calling code runs on this queue.
    virtual bool isCurrent() const = 0;
    virtual QString name() const = 0;

    // Runs the block at once when already on this queue, else queues it.
    void dispatch(Block block) {
        if (isCurrent())
            block();
        else
            async(std::move(block));
    }

    // The queue of the main thread (the QCoreApplication's thread).
    static std::shared_ptr<Queue> main();
};

// Posts to the main thread with a queued invocation on the application object. Blocks handed
// over before the application object exists, or after it is gone, are dropped with a log line.
class MainQueue final : public Queue {
public:
    void async(Block block) override;
    void sync(const Block& block) override;
    bool isCurrent() const override;
    QString name() const override { return QStringLiteral("main"); }
};

// One worker thread that runs the blocks handed to it in order. Destroying the queue runs the
// blocks still waiting, then ends the thread.
class SerialQueue final : public Queue {
public:
    explicit SerialQueue(const QString& name);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Block block) override;
    void sync(const Block& block) override;
    bool isCurrent() const override;
    QString name() const override { return name_; }

    static std::shared_ptr<SerialQueue> create(const QString& name) {
        return std::make_shared<SerialQueue>(name);
    }

    struct State {
        QString name;
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Block> blocks;
        bool stopping = false;
    };

private:
    static void run(const std::shared_ptr<State>& state);

    const QString name_;
    // Shared with the worker thread, so that a queue released from one of its own blocks can
    // let its thread finish on its own.
    std::shared_ptr<State> state_;
    std::thread thread_;
};
