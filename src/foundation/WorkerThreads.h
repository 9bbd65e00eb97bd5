#pragma once
// Background threads with their own event loop that run the blocks handed to them one after
// the other, in the order handed over: LivingThread (shared resident threads, and one thread per
// instance) and PermanentThread (one thread per instance, with an explicit stop). The client's
// own background work runs on serial queues; these are kept for code that wants a thread.

#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// A thread that logs when it goes away.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;
    ~WorkerThread() override;
};

class LivingThread {
public:
    using Task = std::function<void()>;

    // Runs the block on the shared resident thread (created on first use).
    static void executeTask(Task task);
    // Runs the block on the resident thread of that name (created on first use of the name).
    // Nothing for an empty name.
    static void executeTask(Task task, const QString& identity);

    LivingThread();   // starts the instance's own thread
    ~LivingThread();  // stops it and waits for it
    LivingThread(const LivingThread&) = delete;
    LivingThread& operator=(const LivingThread&) = delete;

    void executeTaskOnThread(Task task);

private:
    std::unique_ptr<WorkerThread> thread_;
    QObject* context_ = nullptr;  // lives on thread_
};

class PermanentThread {
public:
    using Task = std::function<void()>;

    PermanentThread();  // starts the thread at once
    ~PermanentThread();
    PermanentThread(const PermanentThread&) = delete;
    PermanentThread& operator=(const PermanentThread&) = delete;

    // Hands the block to the thread without waiting; nothing after stop().
    void executeTask(Task task);
    // Ends the thread after the blocks already handed over, and waits for it.
    void stop();
    bool isStopped() const;

private:
    mutable std::mutex mutex_;
    bool stopped_ = false;
    std::unique_ptr<WorkerThread> innerThread_;
    QObject* context_ = nullptr;
};
