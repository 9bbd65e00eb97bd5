#pragma once
// The subscribers of one engine callback: any number of handlers, each added with a disposable
// that removes it. call() runs the handlers present when it starts, in the order they were
// added, on the caller's thread, without holding the lock (a handler may add or dispose).

#include "foundation/Disposable.h"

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
