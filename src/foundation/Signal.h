/*
 * Carries values from a generator to callbacks, and disposal back the other way. start() wraps the
 * callbacks in a Subscriber, runs the generator on it and then gives it the generator's
 * disposable, so a generator may emit, or even end, before that disposable exists. An operator
 * copies its source into a new generator, which starts the source with callbacks that feed the
 * downstream Subscriber. The first error, completion or disposal wins and later events are
 * dropped. The two throttling operators keep per-subscription state under a mutex and release it
 * before calling the subscriber.
 */
#pragma once
// A small reactive signals library: a Signal<T> describes how to produce values for a
// subscriber; start() subscribes and returns a disposable that ends the subscription. Every
// subscription runs the signal's generator anew. Errors and completion end a subscription.
//
// The operators deliverOn()/deliverOnMainQueue(), runOn(), throttleToLastOn() and throttle()
// pass events on queues (the main queue or a SerialQueue) and use timers on the main loop
// through TimerFactory, so that tests can drive them with a fake clock.

#include "foundation/Disposable.h"
#include "foundation/Queue.h"
#include "foundation/Timer.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

struct SignalError {
    QString message;
    int code = 0;
    bool operator==(const SignalError&) const = default;
};

// The receiving end of one subscription. mutex_ guards the flag, the handlers and the upstream;
// the put methods call a handler only after releasing it, because the handler may emit to or
// dispose this same subscription and a std::mutex cannot be locked twice by one thread.
template <class T>
class Subscriber {
public:
    using Next = std::function<void(const T&)>;
    using Error = std::function<void(const SignalError&)>;
    using Completed = std::function<void()>;

    Subscriber(Next next, Error error, Completed completed)
        : next_(std::move(next)), error_(std::move(error)), completed_(std::move(completed)) {}

    void putNext(const T& value) {
        Next next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (terminated_)
                return;
            // Copied, not moved, as more values may follow; the copy also keeps its captures alive
            // if the subscription ends while it runs.
            next = next_;
        }
        if (next)
            next(value);
    }

    void putError(const SignalError& error) {
        Error handler;
        DisposablePtr upstream;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (terminated_)
                return;
            // Set before the handler runs, so an event sent from inside the handler is dropped.
            // Clearing the other handlers releases what they captured, which may include a
            // downstream subscriber.
            terminated_ = true;
            handler = std::move(error_);
            next_ = nullptr;
            completed_ = nullptr;
            upstream = std::move(upstream_);
        }
        if (handler)
            handler(error);
        // Empty when the generator sent the error before returning its disposable;
        // assignUpstream() then does the disposal.
        if (upstream)
            upstream->dispose();
    }

    void putCompletion() {
        Completed handler;
        DisposablePtr upstream;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (terminated_)
                return;
            // Shares the flag with putError(), so a subscriber hears of an error or a completion,
            // never both.
            terminated_ = true;
            handler = std::move(completed_);
            next_ = nullptr;
            error_ = nullptr;
            upstream = std::move(upstream_);
        }
        if (handler)
            handler();
        if (upstream)
            upstream->dispose();
    }

    // Ends the subscription without telling the subscriber (it was disposed).
    void markTerminated() {
        std::lock_guard<std::mutex> lock(mutex_);
        terminated_ = true;
        next_ = nullptr;
        error_ = nullptr;
        completed_ = nullptr;
        // Let go without dispose(): the disposable made by start() holds its own reference and
        // disposes it right after this call.
        upstream_ = nullptr;
    }

    bool isTerminated() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return terminated_;
    }

    // The generator's disposable, disposed when the subscription ends by error or completion.
    void assignUpstream(const DisposablePtr& upstream) {
        if (!upstream)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!terminated_) {
                upstream_ = upstream;
                return;
            }
        }
        // Reached when the subscription ended while its generator was still running. The generator
        // of single(), for example, completes before it returns its disposable.
        upstream->dispose();
    }

private:
    mutable std::mutex mutex_;
    bool terminated_ = false;
    Next next_;
    Error error_;
    Completed completed_;
    DisposablePtr upstream_;
};

template <class T>
class Signal {
public:
    using SubscriberPtr = std::shared_ptr<Subscriber<T>>;
    using Generator = std::function<DisposablePtr(const SubscriberPtr&)>;

    // Emits nothing and never ends.
    Signal() : generator_([](const SubscriberPtr&) { return emptyDisposable(); }) {}
    explicit Signal(Generator generator) : generator_(std::move(generator)) {}

    DisposablePtr start(typename Subscriber<T>::Next next,
                        typename Subscriber<T>::Error error = {},
                        typename Subscriber<T>::Completed completed = {}) const {
        auto subscriber = std::make_shared<Subscriber<T>>(std::move(next), std::move(error),
                                                          std::move(completed));
        // The generator may emit right here, so a callback cannot count on the caller already
        // holding the disposable.
        DisposablePtr upstream = generator_ ? generator_(subscriber) : DisposablePtr();
        subscriber->assignUpstream(upstream);
        return makeDisposable([subscriber, upstream] {
            // Marked first, so events raised while the upstream is being disposed do not reach the
            // callbacks. Disposing after a completion calls dispose() on the same upstream again,
            // so a generator's disposable must tolerate a second call.
            subscriber->markTerminated();
            if (upstream)
                upstream->dispose();
        });
    }

    // Subscribes the subscriber itself (for operators that forward every event).
    DisposablePtr startWith(const SubscriberPtr& subscriber) const {
        return start([subscriber](const T& v) { subscriber->putNext(v); },
                     [subscriber](const SignalError& e) { subscriber->putError(e); },
                     [subscriber] { subscriber->putCompletion(); });
    }

    // Factories ------------------------------------------------------------------------------
    static Signal single(T value) {
        return Signal([value](const SubscriberPtr& s) {
            s->putNext(value);
            s->putCompletion();
            return emptyDisposable();
        });
    }
    static Signal complete() {
        return Signal([](const SubscriberPtr& s) {
            s->putCompletion();
            return emptyDisposable();
        });
    }
    static Signal fail(SignalError error) {
        return Signal([error](const SubscriberPtr& s) {
            s->putError(error);
            return emptyDisposable();
        });
    }
    static Signal never() { return Signal(); }

    // Operators ------------------------------------------------------------------------------

    template <class F, class U = std::decay_t<std::invoke_result_t<F, const T&>>>
    Signal<U> map(F f) const {
        // The source is copied because operators are often chained on temporaries that are gone by
        // the time someone subscribes. f runs anew for each subscription, so its side effects
        // repeat with every subscriber.
        Signal source = *this;
        return Signal<U>([source, f](const std::shared_ptr<Subscriber<U>>& s) {
            return source.start([s, f](const T& v) { s->putNext(f(v)); },
                                [s](const SignalError& e) { s->putError(e); },
                                [s] { s->putCompletion(); });
        });
    }

    // Every event handed to the queue's dispatch (at once when already on it), in order.
    Signal deliverOn(std::shared_ptr<Queue> queue) const {
        Signal source = *this;
        return Signal([source, queue](const SubscriberPtr& s) {
            // Each block owns a copy of the value, since the reference is only good during the
            // call and the block may run later. An event still queued when the subscriber ends is
            // dropped by its terminated check.
            return source.start(
                [s, queue](const T& v) { queue->dispatch([s, v] { s->putNext(v); }); },
                [s, queue](const SignalError& e) { queue->dispatch([s, e] { s->putError(e); }); },
                [s, queue] { queue->dispatch([s] { s->putCompletion(); }); });
        });
    }

    Signal deliverOnMainQueue() const { return deliverOn(Queue::main()); }

    // Subscribes to the receiver on the queue; events pass through unchanged.
    Signal runOn(std::shared_ptr<Queue> queue) const {
        Signal source = *this;
        return Signal([source, queue](const SubscriberPtr& s) -> DisposablePtr {
            // Already on the queue, the source is started inline, so its first values can arrive
            // before start() returns.
            if (queue->isCurrent())
                return source.startWith(s);
            auto meta = std::make_shared<MetaDisposable>();
            // Covers the time before the queued block runs: once the flag is set, the block
            // returns without starting the source.
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            meta->set(makeDisposable([cancelled] { cancelled->store(true); }));
            queue->async([source, s, meta, cancelled] {
                if (cancelled->load())
                    return;
                meta->set(source.startWith(s));
            });
            return meta;
        });
    }

    // Debounce on the queue: the first value of a subscription passes at once (and is also the
    // pending value); afterwards each burst of values closer together than the delay yields its
    // last value once the source has been quiet for the delay.
    Signal throttleToLastOn(std::shared_ptr<Queue> queue, double delaySeconds,
                            std::shared_ptr<TimerFactory> timers = nullptr) const {
        if (!timers)
            timers = TimerFactory::defaultFactory();
        Signal source = *this;
        // With a delay of 0.5, values 1, 2 and 3 at 0, 100 and 200 ms give 1 at once and 3 at
        // about 700 ms. A lone 1 is sent twice, at 0 and at about 500 ms, because passing it at
        // once leaves it pending.
        return Signal([source, queue, delaySeconds, timers](const SubscriberPtr& s) -> DisposablePtr {
            // One per subscription. A value with committed false is still to be sent; last means
            // the source has completed, so the next fire also ends the subscription.
            struct State {
                std::mutex mutex;
                bool hasEntry = false;
                std::optional<T> value;
                bool committed = true;
                bool last = false;
                bool first = true;
                bool disposed = false;
                std::unique_ptr<Timer> timer;
            };
            auto state = std::make_shared<State>();
            std::weak_ptr<State> weakState = state;

            // Runs on the queue: passes an uncommitted pending value, then completion if last.
            // The timer holds the subscriber weakly: the subscription, not the timer, keeps it.
            std::weak_ptr<Subscriber<T>> weakSub = s;
            auto fire = [weakSub, weakState] {
                auto st = weakState.lock();
                auto s = weakSub.lock();
                if (!st || !s)
                    return;
                std::optional<T> toSend;
                bool complete = false;
                {
                    std::lock_guard<std::mutex> lock(st->mutex);
                    if (st->disposed || !st->hasEntry)
                        return;
                    if (!st->committed) {
                        st->committed = true;
                        toSend = st->value;
                    }
                    complete = st->last;
                }
                // Sent with the lock released, because a subscriber that disposes from its handler
                // takes the same mutex. The completion below is then dropped by the terminated
                // subscriber.
                if (toSend)
                    s->putNext(*toSend);
                if (complete)
                    s->putCompletion();
            };
            state->timer = timers->createTimer([queue, fire] { queue->dispatch(fire); });
            // Rounded to whole milliseconds: 0.25 becomes 250, and 0.0004 becomes 0.
            const auto delay = std::chrono::milliseconds(qRound64(delaySeconds * 1000.0));

            // deliverOn() puts these handlers on the same queue as fire, so they take turns with
            // it. The mutex is there for disposal, which can come from another thread.
            DisposablePtr upstream = source.deliverOn(queue).start(
                [s, weakState, delay](const T& v) {
                    auto st = weakState.lock();
                    if (!st)
                        return;
                    bool passNow = false;
                    {
                        std::lock_guard<std::mutex> lock(st->mutex);
                        if (st->disposed)
                            return;
                        passNow = st->first;
                        st->first = false;
                        st->hasEntry = true;
                        st->value = v;
                        st->committed = false;
                        st->last = false;
                    }
                    if (passNow)
                        s->putNext(v);
                    // Restarting on every value makes the delay count from the latest one.
                    st->timer->stop();
                    st->timer->start(delay, false);
                },
                [s, weakState](const SignalError& e) {
                    auto st = weakState.lock();
                    if (!st)
                        return;
                    // An error is not delayed, and a value still pending is lost.
                    st->timer->stop();
                    s->putError(e);
                },
                [s, weakState, delay, fire] {
                    auto st = weakState.lock();
                    if (!st)
                        return;
                    st->timer->stop();
                    bool wait;
                    {
                        std::lock_guard<std::mutex> lock(st->mutex);
                        // A source that completes without a value gets an empty, committed entry;
                        // without it fire would return early and the completion would never be
                        // sent.
                        if (!st->hasEntry) {
                            st->hasEntry = true;
                            st->committed = true;
                        }
                        st->last = true;
                        // With a value pending, fire sends it and completes at once. With nothing
                        // pending, the completion waits one delay: for a delay of 500 ms and a
                        // source completing at 900 ms, it arrives at about 1400 ms.
                        wait = st->committed;
                    }
                    if (wait)
                        st->timer->start(delay, false);
                    else
                        fire();
                });

            // Holds the lasting strong reference to the state; the handlers and the timer callback
            // hold weak ones and do nothing once it is gone. The disposed flag also stops a fire
            // that is already queued.
            return makeDisposable([state, upstream] {
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->disposed = true;
                }
                state->timer->stop();
                upstream->dispose();
            });
        });
    }

    // The first value passes at once; afterwards at most one value per period, the latest.
    Signal throttle(double periodSeconds, std::shared_ptr<Queue> queue,
                    std::shared_ptr<TimerFactory> timers = nullptr) const {
        if (!timers)
            timers = TimerFactory::defaultFactory();
        Signal source = *this;
        // With a period of 1 second, values a, b and c at 0, 300 and 600 ms give a at once and c
        // about a second after it, b having been overwritten in waiting. The started flag is never
        // reset, so a value after a long silence waits for a tick too.
        return Signal([source, queue, periodSeconds, timers](const SubscriberPtr& s) -> DisposablePtr {
            struct State {
                std::mutex mutex;
                std::optional<T> waiting;
                bool started = false;
                bool disposed = false;
                std::unique_ptr<Timer> timer;
            };
            auto state = std::make_shared<State>();
            std::weak_ptr<State> weakState = state;
            std::weak_ptr<Subscriber<T>> weakSub = s;
            auto tick = [weakSub, weakState] {
                auto st = weakState.lock();
                auto s = weakSub.lock();
                if (!st || !s)
                    return;
                std::optional<T> value;
                {
                    std::lock_guard<std::mutex> lock(st->mutex);
                    if (st->disposed)
                        return;
                    // The swap empties waiting, so a tick with no new value since the last one
                    // sends nothing.
                    value.swap(st->waiting);
                }
                if (value)
                    s->putNext(*value);
            };
            state->timer = timers->createTimer([queue, tick] { queue->dispatch(tick); });
            const auto period = std::chrono::milliseconds(qRound64(periodSeconds * 1000.0));

            DisposablePtr upstream = source.deliverOn(queue).start(
                [s, weakState, period](const T& v) {
                    auto st = weakState.lock();
                    if (!st)
                        return;
                    bool passNow = false;
                    {
                        std::lock_guard<std::mutex> lock(st->mutex);
                        if (st->disposed)
                            return;
                        if (!st->started) {
                            st->started = true;
                            passNow = true;
                        } else {
                            st->waiting = v;
                        }
                    }
                    if (passNow) {
                        s->putNext(v);
                        // Started once, by the first value; later values leave the timer alone,
                        // unlike in throttleToLastOn().
                        st->timer->start(period, true);
                    }
                },
                [s, weakState](const SignalError& e) {
                    auto st = weakState.lock();
                    if (!st)
                        return;
                    st->timer->stop();
                    s->putError(e);
                },
                [s, weakState] {
                    auto st = weakState.lock();
                    if (!st)
                        return;
                    st->timer->stop();
                    std::optional<T> value;
                    {
                        std::lock_guard<std::mutex> lock(st->mutex);
                        value.swap(st->waiting);
                    }
                    // Completion does not wait for a tick. The waiting value goes first, because a
                    // value put after the completion would be dropped.
                    if (value)
                        s->putNext(*value);
                    s->putCompletion();
                });

            return makeDisposable([state, upstream] {
                {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->disposed = true;
                }
                state->timer->stop();
                upstream->dispose();
            });
        });
    }

private:
    Generator generator_;
};
