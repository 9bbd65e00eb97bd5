/*
 * Ends subscriptions by moving the held block or members out under a mutex and running them after
 * its release, so a callback may re-enter the same object without deadlock. Flag and contents
 * change under one lock: a concurrent set() or add() either gets its argument in before dispose()
 * collects the contents, or sees the flag and disposes it itself. Disposal is final, as the flag
 * is never reset.
 */
#include "foundation/Disposable.h"

#include <algorithm>

void ActionDisposable::dispose() {
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap leaves the member empty, so a second or concurrent call finds no block to run.
        action.swap(action_);
    }
    if (action)
        action();
}

namespace {
class EmptyDisposable final : public Disposable {
public:
    void dispose() override {}
};
}  // namespace

DisposablePtr emptyDisposable() { return std::make_shared<EmptyDisposable>(); }

void MetaDisposable::set(DisposablePtr disposable) {
    DisposablePtr previous;
    bool disposeNew = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (disposed_) {
            disposeNew = true;
        } else {
            previous = std::move(current_);
            current_ = disposable;
        }
    }
    // A null argument also gets here, so set(nullptr) disposes the old content and leaves the
    // holder empty but usable.
    if (previous)
        previous->dispose();
    if (disposeNew && disposable)
        disposable->dispose();
}

void MetaDisposable::dispose() {
    DisposablePtr current;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (disposed_)
            return;
        disposed_ = true;
        current = std::move(current_);
    }
    if (current)
        current->dispose();
}

bool MetaDisposable::isDisposed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return disposed_;
}

DisposableSet::~DisposableSet() { dispose(); }

void DisposableSet::add(const DisposablePtr& disposable) {
    if (!disposable)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!disposed_) {
            members_.push_back(disposable);
            return;
        }
    }
    disposable->dispose();
}

void DisposableSet::remove(const DisposablePtr& disposable) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops every entry equal to the pointer: after adding A, B, A, removing A leaves B.
    members_.erase(std::remove(members_.begin(), members_.end(), disposable), members_.end());
}

void DisposableSet::dispose() {
    std::vector<DisposablePtr> members;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (disposed_)
            return;
        disposed_ = true;
        members.swap(members_);
    }
    // Members are disposed in the order they were added.
    for (const auto& d : members)
        d->dispose();
}

bool DisposableSet::isDisposed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return disposed_;
}
