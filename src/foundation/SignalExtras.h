#pragma once
// Extras in the style of the value pipes: Promise (a settable signal source that replays its
// latest value), Tuple and its fixed arities, QueueLocalObject (an object confined to one
// queue), CounterBag and OptionalBox. DisposableDict lives in Disposable.h.

#include "foundation/Atomic.h"
#include "foundation/Signal.h"
#include "foundation/ValuePipe.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <set>

// Promise ----------------------------------------------------------------------------------------

template <class T>
class Promise {
public:
    Promise() : state_(std::make_shared<State>()) {}
    explicit Promise(T value) : Promise() { state_->value = std::move(value); }
    // The signal is started by the first subscription.
    static std::unique_ptr<Promise> withInitializeOnFirstAccess(Signal<T> signal) {
        auto p = std::make_unique<Promise>();
        p->state_->initializeOnFirstAccess = std::move(signal);
        return p;
    }
    ~Promise() {
        std::function<void()> onDeinit;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            onDeinit = std::move(state_->onDeinit);
        }
        if (onDeinit)
            onDeinit();
        state_->disposable.dispose();
    }
    Promise(const Promise&) = delete;
    Promise& operator=(const Promise&) = delete;

    void setOnDeinit(std::function<void()> block) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->onDeinit = std::move(block);
    }

    // Clears the value and follows the signal instead of the previous one.
    void set(const Signal<T>& signal) { setOn(state_, signal); }

    Signal<T> get() const { return getIgnoreNilValue(true); }

    Signal<T> getIgnoreNilValue(bool ignoreNil) const {
        std::weak_ptr<State> weak = state_;
        return Signal<T>([weak, ignoreNil](const typename Signal<T>::SubscriberPtr& s) -> DisposablePtr {
            auto st = weak.lock();
            if (!st)
                return emptyDisposable();
            std::optional<Signal<T>> first;
            std::optional<T> current;
            typename Bag<Callback>::Key key;
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                first.swap(st->initializeOnFirstAccess);
                current = st->value;
                key = st->subscribers.add([s](const T& v) { s->putNext(v); });
            }
            if (current && !(ignoreNil && valuepipe_detail::isAbsent(*current)))
                s->putNext(*current);
            if (first)
                setOn(st, *first);
            return makeDisposable([weak, key] {
                if (auto st = weak.lock()) {
                    std::lock_guard<std::mutex> lock(st->mutex);
                    st->subscribers.remove(key);
                }
            });
        });
    }

private:
    using Callback = std::function<void(const T&)>;
    struct State {
        std::mutex mutex;
        std::optional<Signal<T>> initializeOnFirstAccess;
        std::optional<T> value;
        Bag<Callback> subscribers;
        std::function<void()> onDeinit;
        MetaDisposable disposable;
    };

    static void setOn(const std::shared_ptr<State>& st, const Signal<T>& signal) {
        {
            std::lock_guard<std::mutex> lock(st->mutex);
            st->value.reset();
        }
        std::weak_ptr<State> weak = st;
        st->disposable.set(signal.start([weak](const T& v) {
            auto st = weak.lock();
            if (!st)
                return;
            std::vector<Callback> callbacks;
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                st->value = v;
                callbacks = st->subscribers.copyItems();
            }
            for (const auto& cb : callbacks)
                cb(v);
        }));
    }

    std::shared_ptr<State> state_;
};

// Tuple --------------------------------------------------------------------------------------------

// An immutable list of values. A missing value is held as the TupleNil placeholder (an invalid
// QVariant); a null object is a QVariant holding nullptr.
class Tuple {
public:
    Tuple() = default;
    explicit Tuple(QVariantList backing) : backing_(std::move(backing)) {}
    virtual ~Tuple() = default;

    static QVariant tupleNil() { return QVariant(); }
    static QVariant nullObject() { return QVariant::fromValue(nullptr); }
    static bool isNullObject(const QVariant& v);

    static Tuple tupleWithObjectsFromArray(const QVariantList& list, bool convertNullsToNils = false);
    static Tuple tupleWithObjects(const QVariantList& objects) { return Tuple(objects); }

    int count() const { return int(backing_.size()); }
    // The object; nothing for TupleNil and for an index at or past the count.
    QVariant objectAtIndex(int index) const;
    QVariant operator[](int index) const { return objectAtIndex(index); }
    QVariant first() const { return objectAtIndex(0); }
    QVariant second() const { return objectAtIndex(1); }
    QVariant third() const { return objectAtIndex(2); }
    QVariant fourth() const { return objectAtIndex(3); }
    QVariant fifth() const { return objectAtIndex(4); }
    QVariant last() const { return objectAtIndex(count() - 1); }
    // The values with TupleNil turned into the null object.
    QVariantList allObjects() const;
    // A new tuple with the value (or TupleNil) appended.
    Tuple tupleByAddingObject(const QVariant& object) const;
    const QVariantList& backingArray() const { return backing_; }
    QString description() const;

    bool operator==(const Tuple& other) const { return backing_ == other.backing_; }

protected:
    QVariantList backing_;
};

// Tuples of a fixed arity; a missing argument becomes TupleNil.
template <int N>
class FixedTuple : public Tuple {
public:
    FixedTuple() : Tuple(QVariantList(N)) {}
    template <class... Args>
    static FixedTuple pack(const Args&... args) {
        static_assert(sizeof...(Args) <= N, "too many values for this tuple");
        FixedTuple t;
        int i = 0;
        ((t.backing_[i++] = QVariant::fromValue(args)), ...);
        return t;
    }
};
using OneTuple = FixedTuple<1>;
using TwoTuple = FixedTuple<2>;
using ThreeTuple = FixedTuple<3>;
using FourTuple = FixedTuple<4>;
using FiveTuple = FixedTuple<5>;

// QueueLocalObject -------------------------------------------------------------------------------

// An object created, used and destroyed only on its queue.
template <class T>
class QueueLocalObject {
public:
    QueueLocalObject(std::shared_ptr<Queue> queue, std::function<std::unique_ptr<T>()> generate)
        : queue_(std::move(queue)), holder_(std::make_shared<Holder>()) {
        queue_->async([holder = holder_, generate = std::move(generate)] {
            if (auto value = generate())
                holder->value = std::move(value);
        });
    }
    ~QueueLocalObject() {
        // The object goes away on its own queue.
        queue_->async([holder = std::move(holder_)]() mutable { holder.reset(); });
    }
    QueueLocalObject(const QueueLocalObject&) = delete;
    QueueLocalObject& operator=(const QueueLocalObject&) = delete;

    void with(std::function<void(T&)> block) {
        queue_->async([holder = holder_, block = std::move(block)] {
            if (holder->value)
                block(*holder->value);
        });
    }

    template <class R>
    std::optional<R> syncWith(const std::function<R(T&)>& block) {
        std::optional<R> result;
        queue_->sync([&] {
            if (holder_->value)
                result = block(*holder_->value);
        });
        return result;
    }

    // A signal that runs on the queue: subscribing calls the block with the object.
    template <class V>
    Signal<V> signalWith(std::function<DisposablePtr(T&, const typename Signal<V>::SubscriberPtr&)> block) {
        std::weak_ptr<Holder> weak = holder_;
        return Signal<V>([weak, block](const typename Signal<V>::SubscriberPtr& s) -> DisposablePtr {
                   auto holder = weak.lock();
                   if (!holder || !holder->value)
                       return std::make_shared<MetaDisposable>();
                   return block(*holder->value, s);
               })
            .runOn(queue_);
    }

private:
    struct Holder {
        std::unique_ptr<T> value;
    };
    std::shared_ptr<Queue> queue_;
    std::shared_ptr<Holder> holder_;
};

// CounterBag -------------------------------------------------------------------------------------

// Counter keys from 1 up, never reused. Not guarded: use from one thread.
class CounterBag {
public:
    qint64 add() {
        const qint64 key = nextIndex_++;
        items_.insert(key);
        return key;
    }
    void removeAtIndex(qint64 key) { items_.erase(key); }
    bool isEmpty() const { return items_.empty(); }

private:
    qint64 nextIndex_ = 1;
    std::set<qint64> items_;
};

// OptionalBox ------------------------------------------------------------------------------------

template <class T>
class OptionalBox {
public:
    static OptionalBox some(std::optional<T> value) { return OptionalBox(std::move(value)); }
    const std::optional<T>& value() const { return value_; }
    bool operator==(const OptionalBox& other) const {
        if (!value_ || !other.value_)
            return !value_ && !other.value_;
        return valuepipe_detail::sameValue(*value_, *other.value_);
    }

private:
    explicit OptionalBox(std::optional<T> value) : value_(std::move(value)) {}
    std::optional<T> value_;
};
