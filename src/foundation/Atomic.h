#pragma once
// A value guarded by a (non-recursive) lock, and a bag: items kept in insertion order and
// removed by the integer key handed out when they were added.

#include <mutex>
#include <utility>
#include <vector>

template <class T>
class Atomic {
public:
    Atomic() = default;
    explicit Atomic(T value) : value_(std::move(value)) {}

    // Runs f on the value under the lock and returns its result.
    template <class F>
    auto with(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(value_);
    }
    // Replaces the value, returning the previous one.
    T swap(T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(value_, value);
        return value;
    }
    T get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

template <class T>
class Bag {
public:
    using Key = long long;

    Key add(T item) {
        const Key key = nextKey_++;
        items_.emplace_back(key, std::move(item));
        return key;
    }
    void remove(Key key) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->first == key) {
                items_.erase(it);
                return;
            }
        }
    }
    std::vector<T> copyItems() const {
        std::vector<T> out;
        out.reserve(items_.size());
        for (const auto& [key, item] : items_)
            out.push_back(item);
        return out;
    }
    bool isEmpty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }

private:
    Key nextKey_ = 0;
    std::vector<std::pair<Key, T>> items_;
};
