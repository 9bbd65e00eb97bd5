/*
 * Runs blocks on threads that each have an event loop. startLoopThread() pairs a thread with a
 * QObject living on it, and post() queues blocks to that object, so the loop runs them in posting
 * order. The static LivingThread functions share residents that are created under one mutex and
 * kept, while instances of both classes own their thread and end it by queuing a quit behind the
 * earlier blocks.
 */
#include "foundation/WorkerThreads.h"

#include "foundation/Log.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

namespace {

// Starts an event-loop thread and returns it with an object living on it, through which
// blocks are queued to it.
std::pair<std::unique_ptr<WorkerThread>, QObject*> startLoopThread(const QString& name) {
    auto thread = std::make_unique<WorkerThread>();
    thread->setObjectName(name);
    auto* context = new QObject;
    context->moveToThread(thread.get());
    thread->start();
    return {std::move(thread), context};
}

void post(QObject* context, std::function<void()> task) {
    // Queued even when the caller is already on that thread, so a block posted from inside another
    // runs after it, not nested in it.
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

struct Resident {
    std::unique_ptr<WorkerThread> thread;
    QObject* context = nullptr;
};

std::mutex residentMutex;
// Held by plain pointers, so static destruction does not reach the threads; destroying a QThread
// that is still running aborts the process.
Resident* sharedResident = nullptr;          // lives until the process ends
QHash<QString, Resident*>* namedResidents = nullptr;

}  // namespace

WorkerThread::~WorkerThread() { IMLOG(QStringLiteral("WorkerThread dealloc")); }

void LivingThread::executeTask(Task task) {
    if (!task)
        return;
    QObject* context;
    {
        std::lock_guard<std::mutex> lock(residentMutex);
        if (!sharedResident) {
            auto [thread, ctx] = startLoopThread(QStringLiteral("LivingThread"));
            sharedResident = new Resident{std::move(thread), ctx};
        }
        context = sharedResident->context;
    }
    post(context, std::move(task));
}

void LivingThread::executeTask(Task task, const QString& identity) {
    if (!task || identity.isEmpty())
        return;
    QObject* context;
    {
        std::lock_guard<std::mutex> lock(residentMutex);
        if (!namedResidents)
            namedResidents = new QHash<QString, Resident*>;
        // A new name inserts a null entry, and the reference lets the code below fill it in place.
        // It is valid only until the hash changes, hence its use under the lock.
        Resident*& r = (*namedResidents)[identity];
        if (!r) {
            auto [thread, ctx] = startLoopThread(identity);
            r = new Resident{std::move(thread), ctx};
        }
        context = r->context;
    }
    post(context, std::move(task));
}

LivingThread::LivingThread() {
    auto [thread, ctx] = startLoopThread(QStringLiteral("LivingThread.instance"));
    thread_ = std::move(thread);
    context_ = ctx;
}

LivingThread::~LivingThread() {
    // Quit from the thread itself, after the blocks already handed over.
    WorkerThread* raw = thread_.get();
    post(context_, [raw] { raw->quit(); });
    // A thread cannot wait for itself, so the instance must not be destroyed from one of its own
    // blocks.
    thread_->wait();
    delete context_;  // its thread has ended
}

void LivingThread::executeTaskOnThread(Task task) {
    if (task && thread_)
        post(context_, std::move(task));
}

PermanentThread::PermanentThread() {
    auto [thread, ctx] = startLoopThread(QStringLiteral("PermanentThread"));
    innerThread_ = std::move(thread);
    context_ = ctx;
}

PermanentThread::~PermanentThread() {
    IMLOG(QStringLiteral("PermanentThread dealloc"));
    stop();
}

void PermanentThread::executeTask(Task task) {
    // Held across the post as well, so stop() cannot queue the quit or delete context_ between the
    // check and the post.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!task || !innerThread_ || stopped_)
        return;
    post(context_, std::move(task));
}

void PermanentThread::stop() {
    std::unique_ptr<WorkerThread> thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!innerThread_)
            return;
        stopped_ = true;
        // Taking the thread out under the lock makes a later stop(), including the destructor's,
        // return at once.
        thread = std::move(innerThread_);
    }
    // Quit from the thread itself, after what was handed over before.
    WorkerThread* raw = thread.get();
    post(context_, [raw] { raw->quit(); });
    // Waits without the mutex, because a block still running may call executeTask() or isStopped()
    // and would otherwise block for good.
    thread->wait();
    delete context_;  // its thread has ended
    context_ = nullptr;
}

bool PermanentThread::isStopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}
