#pragma once
// Disposables: handles that end a subscription or release a resource when disposed. Every
// dispose() is idempotent and thread-safe.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Disposable {
public:
    virtual ~Disposable() = default;
    virtual void dispose() = 0;
};
using DisposablePtr = std::shared_ptr<Disposable>;

// Runs its block once, at the first dispose().
class ActionDisposable final : public Disposable {
public:
    explicit ActionDisposable(std::function<void()> action) : action_(std::move(action)) {}
    void dispose() override;

private:
    std::mutex mutex_;
    std::function<void()> action_;
};

inline DisposablePtr makeDisposable(std::function<void()> action) {
    return std::make_shared<ActionDisposable>(std::move(action));
}
// A disposable that does nothing.
DisposablePtr emptyDisposable();

// A replaceable disposable: setting a new content disposes the one it held; once this is
// disposed, every content set afterwards is disposed at once.
class MetaDisposable final : public Disposable {
public:
    void set(DisposablePtr disposable);
    void dispose() override;
    bool isDisposed() const;

private:
    mutable std::mutex mutex_;
    bool disposed_ = false;
    DisposablePtr current_;
};

// A set of disposables disposed together. A screen keeps its subscriptions in one; the set
// disposes what it holds when it is disposed or destroyed. Adding to a disposed set disposes
// the new member at once.
class DisposableSet final : public Disposable {
public:
    DisposableSet() = default;
    ~DisposableSet() override;
    DisposableSet(const DisposableSet&) = delete;
    DisposableSet& operator=(const DisposableSet&) = delete;

    void add(const DisposablePtr& disposable);
    // Takes the member out without disposing it.
    void remove(const DisposablePtr& disposable);
    void dispose() override;
    bool isDisposed() const;

private:
    mutable std::mutex mutex_;
    bool disposed_ = false;
    std::vector<DisposablePtr> members_;
};

// Disposables by key: setting one under a key disposes the one it replaces; dispose() disposes
// all, and anything set afterwards is disposed at once.
template <class Key>
class DisposableDict final : public Disposable {
public:
    ~DisposableDict() override = default;  // going away empties without disposing

    void set(const DisposablePtr& disposable, const Key& key) {
        DisposablePtr taken;
        bool disposeGiven = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (disposed_) {
                disposeGiven = true;
            } else {
                auto it = disposables_.find(key);
                if (it != disposables_.end()) {
                    if (disposable) {
                        taken = it->second;
                        it->second = disposable;
                    }
                } else if (disposable) {
                    disposables_.emplace(key, disposable);
                }
            }
        }
        if (disposeGiven && disposable)
            disposable->dispose();
        if (taken)
            taken->dispose();
    }

    void dispose() override {
        std::map<Key, DisposablePtr> all;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (disposed_)
                return;
            disposed_ = true;
            all.swap(disposables_);
        }
        for (auto& [key, d] : all)
            if (d)
                d->dispose();
    }

private:
    std::mutex mutex_;
    bool disposed_ = false;
    std::map<Key, DisposablePtr> disposables_;
};
