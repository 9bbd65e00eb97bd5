#pragma once
// Value streams on the signals library:
//  - ValuePipe<T>: a hot stream; putNext() hands a value to every current subscriber.
//  - ValuePromise<T>: a settable current value; subscribers get the value they find (when
//    there is one) and every later change.
//  - PipePack<In, Out>: input pipe -> throttle on a queue -> run handler (a signal per input)
//    -> output pipe or promise; a run still waiting for its value is cancelled by the next.
// None of them ever completes or fails. All may be used from any thread; locks are held only to
// change or copy the subscribers and the value, never while callbacks run.

#include "foundation/Atomic.h"
#include "foundation/Signal.h"

#include <QVariant>
#include <concepts>
#include <memory>
#include <mutex>
#include <optional>

namespace valuepipe_detail {

// "No value" for the kinds of values that have one (a null pointer, an invalid QVariant, an
// empty optional); other types always hold a value.
template <class T>
bool isAbsent(const T&) {
    return false;
}
template <class U>
bool isAbsent(const std::shared_ptr<U>& v) {
    return !v;
}
inline bool isAbsent(const QVariant& v) { return !v.isValid(); }
template <class U>
bool isAbsent(const std::optional<U>& v) {
    return !v.has_value();
}

// Equality as the promise understands it: the same object is equal; no value against a value
// is a change; otherwise the values' own equality (pointed-to values for shared pointers).
template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}
template <class U>
bool sameValue(const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) {
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if constexpr (std::equality_comparable<U>)
        return *a == *b;
    else
        return false;
}

}  // namespace valuepipe_detail

template <class T>
class ValuePipe {
public:
    ValuePipe() : state_(std::make_shared<State>()) {}
    ValuePipe(const ValuePipe&) = delete;
    ValuePipe& operator=(const ValuePipe&) = delete;

    // The stream; it holds the pipe weakly (subscribing after the pipe is gone gives nothing).
    Signal<T> signal() const {
        std::weak_ptr<State> weak = state_;
        return Signal<T>([weak](const typename Signal<T>::SubscriberPtr& s) -> DisposablePtr {
            auto st = weak.lock();
            if (!st)
                return emptyDisposable();
            const auto key = st->subscribers.with(
                [&](Bag<Callback>& bag) { return bag.add([s](const T& v) { s->putNext(v); }); });
            return makeDisposable([weak, key] {
                if (auto st = weak.lock())
                    st->subscribers.with([&](Bag<Callback>& bag) { bag.remove(key); });
            });
        });
    }

    // Hands the value to every subscriber on the caller's thread, in subscription order.
    void putNext(const T& value) const {
        const auto callbacks = state_->subscribers.with([](Bag<Callback>& bag) { return bag.copyItems(); });
        for (const auto& cb : callbacks)
            cb(value);
    }

    size_t subscriberCount() const {
        return state_->subscribers.with([](Bag<Callback>& bag) { return bag.size(); });
    }

private:
    using Callback = std::function<void(const T&)>;
    struct State {
        Atomic<Bag<Callback>> subscribers;
    };
    std::shared_ptr<State> state_;
};

template <class T>
class ValuePromise {
public:
    explicit ValuePromise(bool ignoreRepeated = false) : state_(std::make_shared<State>()) {
        state_->ignoreRepeated = ignoreRepeated;
    }
    ValuePromise(T value, bool ignoreRepeated) : ValuePromise(ignoreRepeated) {
        state_->value = std::move(value);
    }
    ValuePromise(const ValuePromise&) = delete;
    ValuePromise& operator=(const ValuePromise&) = delete;

    // Stores the value and hands it to every subscriber, unless ignoreRepeated is on and the
    // value equals the current one.
    void set(const T& value) const {
        std::vector<Callback> callbacks;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            const bool currentAbsent = !state_->value.has_value() || valuepipe_detail::isAbsent(*state_->value);
            const bool newAbsent = valuepipe_detail::isAbsent(value);
            bool changed;
            if (currentAbsent || newAbsent)
                changed = currentAbsent != newAbsent;
            else
                changed = !valuepipe_detail::sameValue(*state_->value, value);
            if (!state_->ignoreRepeated || changed) {
                state_->value = value;
                callbacks = state_->subscribers.copyItems();
            }
        }
        for (const auto& cb : callbacks)
            cb(value);
    }

    // The stream: the current value at once (when there is one), then every change. It holds
    // the promise weakly.
    Signal<T> get() const {
        std::weak_ptr<State> weak = state_;
        return Signal<T>([weak](const typename Signal<T>::SubscriberPtr& s) -> DisposablePtr {
            auto st = weak.lock();
            if (!st)
                return emptyDisposable();
            std::optional<T> current;
            typename Bag<Callback>::Key key;
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                current = st->value;
                key = st->subscribers.add([s](const T& v) { s->putNext(v); });
            }
            if (current && !valuepipe_detail::isAbsent(*current))
                s->putNext(*current);
            return makeDisposable([weak, key] {
                if (auto st = weak.lock()) {
                    std::lock_guard<std::mutex> lock(st->mutex);
                    st->subscribers.remove(key);
                }
            });
        });
    }

    // Plain accessors; setValue() stores without delivering.
    std::optional<T> value() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->value;
    }
    void setValue(const T& value) const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->value = value;
    }
    bool ignoreRepeated() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->ignoreRepeated;
    }
    void setIgnoreRepeated(bool ignore) const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->ignoreRepeated = ignore;
    }

private:
    using Callback = std::function<void(const T&)>;
    struct State {
        std::mutex mutex;
        std::optional<T> value;
        bool ignoreRepeated = false;
        Bag<Callback> subscribers;
    };
    std::shared_ptr<State> state_;
};

template <class In, class Out>
class PipePack {
public:
    using RunHandle = std::function<Signal<Out>(const In&)>;

    // throttleSeconds: the quiet time of the input throttle (throttleToLastOn on the queue).
    // In promise mode the output is a promise holding defaultValue that ignores repeated
    // values; otherwise a pipe (defaultValue unused).
    PipePack(double throttleSeconds, std::shared_ptr<Queue> queue, bool isPromise,
             Out defaultValue = Out{}, std::shared_ptr<TimerFactory> timers = nullptr)
        : core_(std::make_shared<Core>()) {
        core_->isPromise = isPromise;
        if (isPromise)
            core_->outputPromise = std::make_unique<ValuePromise<Out>>(std::move(defaultValue), true);
        else
            core_->outputPipe = std::make_unique<ValuePipe<Out>>();
        std::weak_ptr<Core> weak = core_;
        inputDisposable_ = inputPipe_.signal()
                               .throttleToLastOn(std::move(queue), throttleSeconds, std::move(timers))
                               .start([weak](const In& v) {
                                   if (auto core = weak.lock())
                                       core->run(v);
                               });
    }
    ~PipePack() {
        inputDisposable_->dispose();
        core_->runDisposable.dispose();
    }
    PipePack(const PipePack&) = delete;
    PipePack& operator=(const PipePack&) = delete;

    void registerRunHandle(RunHandle handle) {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->handle = std::move(handle);
    }
    void nextInput(const In& value) { inputPipe_.putNext(value); }
    Signal<Out> outSignal() const {
        return core_->isPromise ? core_->outputPromise->get() : core_->outputPipe->signal();
    }
    // One run with the value (normally started by the throttle).
    void runNextEvent(const In& value) { core_->run(value); }
    bool isPromise() const { return core_->isPromise; }

private:
    struct Core : std::enable_shared_from_this<Core> {
        std::mutex mutex;
        bool isPromise = false;
        RunHandle handle;
        std::unique_ptr<ValuePipe<Out>> outputPipe;
        std::unique_ptr<ValuePromise<Out>> outputPromise;
        MetaDisposable runDisposable;

        void run(const In& value) {
            RunHandle h;
            {
                std::lock_guard<std::mutex> lock(mutex);
                h = handle;
            }
            if (!h)
                return;
            Signal<Out> signal = h(value);
            std::weak_ptr<Core> weak = this->weak_from_this();
            runDisposable.set(signal.start([weak](const Out& out) {
                auto core = weak.lock();
                if (!core)
                    return;
                if (core->outputPromise)
                    core->outputPromise->set(out);
                else
                    core->outputPipe->putNext(out);
            }));
        }
    };

    std::shared_ptr<Core> core_;
    ValuePipe<In> inputPipe_;
    DisposablePtr inputDisposable_;
};
