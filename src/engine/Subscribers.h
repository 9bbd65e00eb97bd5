#pragma once
// The subscribers of one engine callback: any number of handlers, each added with a disposable
// that removes it. call() runs the handlers present when it starts, in the order they were
// added, on the caller's thread, without holding the lock (a handler may add or dispose).

#include "foundation/Disposable.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

template <class... Args>
class Subscribers {
public:
    using Handler = std::function<void(Args...)>;

    DisposablePtr add(Handler handler) {
        if (!handler) return emptyDisposable();
        std::weak_ptr<State> weak = state_;
        quint64 key;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            key = state_->next++;
            state_->handlers.emplace(key, std::move(handler));
        }
        return makeDisposable([weak, key] {
            if (auto st = weak.lock()) {
                std::lock_guard<std::mutex> lock(st->mutex);
                st->handlers.erase(key);
            }
        });
    }

    template <class... A>
    void call(A&&... args) const {
        std::vector<Handler> handlers;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            handlers.reserve(state_->handlers.size());
            for (const auto& [key, h] : state_->handlers) handlers.push_back(h);
        }
        for (const Handler& h : handlers) h(args...);
    }

    bool empty() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->handlers.empty();
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->handlers.size();
    }

private:
    struct State {
        std::mutex mutex;
        quint64 next = 0;
        std::map<quint64, Handler> handlers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Subscribers filed under a key: call(key, ...) reaches only the handlers added under that key,
// in the order they were added, on the caller's thread, without holding the lock.
template <class... Args>
class KeyedSubscribers {
public:
    using Handler = std::function<void(Args...)>;

    DisposablePtr add(const QString& key, Handler handler) {
        if (!handler || key.isEmpty()) return emptyDisposable();
        std::weak_ptr<State> weak = state_;
        quint64 id;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            id = state_->next++;
            state_->handlers[key].emplace(id, std::move(handler));
        }
        return makeDisposable([weak, key, id] {
            if (auto st = weak.lock()) {
                std::lock_guard<std::mutex> lock(st->mutex);
                auto it = st->handlers.find(key);
                if (it == st->handlers.end()) return;
                it->second.erase(id);
                if (it->second.empty()) st->handlers.erase(it);
            }
        });
    }

    template <class... A>
    void call(const QString& key, A&&... args) const {
        if (key.isEmpty()) return;
        std::vector<Handler> handlers;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            auto it = state_->handlers.find(key);
            if (it == state_->handlers.end()) return;
            handlers.reserve(it->second.size());
            for (const auto& [id, h] : it->second) handlers.push_back(h);
        }
        for (const Handler& h : handlers) h(args...);
    }

    size_t size(const QString& key) const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        auto it = state_->handlers.find(key);
        return it == state_->handlers.end() ? 0 : it->second.size();
    }

private:
    struct State {
        std::mutex mutex;
        quint64 next = 0;
        std::map<QString, std::map<quint64, Handler>> handlers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
