#pragma once
// An observable list as a signal of its contents: the contents at once, then again on the main
// queue after changes, a burst of changes read once. The list may change on any thread. Held
// weakly: once the list's owner has gone, nothing more comes and ending the subscription is safe.

#include "foundation/Disposable.h"
#include "foundation/NSMutableArrayObservableEx.h"
#include "foundation/Queue.h"
#include "foundation/Signal.h"

#include <QList>
#include <atomic>
#include <memory>

template <class T>
Signal<QList<T>> contentsOf(std::weak_ptr<NSMutableArrayObservableEx<T>> weak) {
    using List = NSMutableArrayObservableEx<T>;
    return Signal<QList<T>>([weak](const typename Signal<QList<T>>::SubscriberPtr& s) -> DisposablePtr {
        const auto list = weak.lock();
        if (!list) {
            s->putNext({});
            return emptyDisposable();
        }
        auto scheduled = std::make_shared<std::atomic<bool>>(false);
        auto publish = [weak, s, scheduled] {
            scheduled->store(false);
            if (const auto l = weak.lock()) s->putNext(l->getDataList());
        };
        auto observer = List::makeObserver([publish, scheduled](int, const T&) {
            if (!scheduled->exchange(true)) Queue::main()->async(publish);
        });
        list->addObserver(observer);
        s->putNext(list->getDataList());
        return makeDisposable([weak, observer] {
            if (const auto l = weak.lock()) l->removeObserver(observer);
        });
    });
}
