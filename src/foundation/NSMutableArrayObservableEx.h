#pragma once
// An ordered list whose changes are announced to observers as (event, object):
// 0 added, 1 removed, 2 replaced (or changed in place, announced by the owner).
//
// Observers are identified by their shared pointer: registering the same pointer twice calls
// it twice per event, and one removeObserver drops every registration of it.
// Used from one thread at a time; observers run synchronously on the thread of the change.

#include "foundation/Log.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

template <class T>
class NSMutableArrayObservableEx {
public:
    enum Event { Added = 0, Removed = 1, Replaced = 2 };
    using Callback = std::function<void(int event, const T& object)>;
    using Observer = std::shared_ptr<Callback>;

    static Observer makeObserver(Callback cb) { return std::make_shared<Callback>(std::move(cb)); }

    void add(const T& obj, bool needNotify = true) {
        {
            std::lock_guard<std::recursive_mutex> l(mutex_);
            data_.append(obj);
        }
        if (needNotify) notifyObservers(Added, obj);
    }

    // Inserts at the index (0 to the count).
    void insert(qsizetype index, const T& obj, bool needNotify = true) {
        {
            std::lock_guard<std::recursive_mutex> l(mutex_);
            if (index < 0 || index > data_.size()) return;
            data_.insert(index, obj);
        }
        if (needNotify) notifyObservers(Added, obj);
    }

    void set(qsizetype index, const T& obj, bool needNotify = true) {
        {
            std::lock_guard<std::recursive_mutex> l(mutex_);
            if (index < 0 || index >= data_.size()) return;
            data_[index] = obj;
        }
        if (needNotify) notifyObservers(Replaced, obj);
    }

    // The removed object, or T{} (nothing) for an index outside the list.
    T remove(qsizetype index, bool needNotify) {
        T removed{};
        {
            std::lock_guard<std::recursive_mutex> l(mutex_);
            if (index < 0 || index >= data_.size()) {
                IMLOG(QStringLiteral("[NSMutableArrayObservable] 无效的index=%1").arg(index));
                return T{};
            }
            removed = data_.takeAt(index);
        }
        if (needNotify) notifyObservers(Removed, removed);
        return removed;
    }

    T get(qsizetype index) const {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        if (index < 0 || index >= data_.size()) return T{};
        return data_.at(index);
    }

    qsizetype indexOf(const T& obj) const {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        return data_.indexOf(obj);
    }

    qsizetype count() const {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        return data_.size();
    }

    // A copy: later changes on either side do not affect the other.
    QList<T> getDataList() const {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        QList<T> copy = data_;
        copy.detach();
        return copy;
    }

    // Empties the list, then adds each element in order (one event 0 each when asked).
    // An absent list (nullptr) keeps the contents.
    void putDataList(const QList<T>* list, bool needNotify) {
        if (!list) {
            IMLOG(QStringLiteral("[NSMutableArrayObservable] 参数newDatas的数组是nil!!!"));
            return;
        }
        const QList<T> copy = *list;
        {
            std::lock_guard<std::recursive_mutex> l(mutex_);
            data_.clear();
        }
        for (const T& e : copy) add(e, needNotify);
    }
    void putDataList(const QList<T>& list, bool needNotify) { putDataList(&list, needNotify); }

    // Removes every object equal to one in the list; announces nothing.
    void removeMessages(const QList<T>& objects) {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        for (const T& o : objects) data_.removeAll(o);
    }

    void clear() {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        data_.clear();
    }

    void addObserver(const Observer& observer) {
        if (!observer) return;
        std::lock_guard<std::recursive_mutex> l(mutex_);
        observers_.append(observer);
    }

    void removeObserver(const Observer& observer) {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        observers_.removeAll(observer);
    }

    void removeAllObservers() {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        observers_.clear();
    }

    // Calls every observer in registration order. Observers may change the list or the
    // observer set; this call works on a snapshot of the observers.
    void notifyObservers(int event, const T& object) {
        QList<Observer> snapshot;
        {
            std::lock_guard<std::recursive_mutex> l(mutex_);
            snapshot = observers_;
        }
        for (const Observer& o : snapshot)
            if (o && *o) (*o)(event, object);
    }

private:
    mutable std::recursive_mutex mutex_;
    QList<T> data_;
    QList<Observer> observers_;
};
