#pragma once
// The letter-section model of a friend list: resetRosters() groups a roster into sections "A" to
// "Z" then "#" (PinYin::arrayWithPinYinFirstLetterFormat) on the calling thread and publishes the
// finished list; rostersChangedSignal() passes the published lists throttled on the model's own
// serial queue, so that a burst within 0.2 s reaches a subscriber as its latest list (the first
// list of a subscription passes at once). The sections hold the roster's own entities: a change of
// an entity's live status shows on the next reload without regrouping.
//
//   model.rostersChangedSignal().deliverOnMainQueue().start([this](const SectionList& s) { show(s); });
//
// Any thread may call resetRosters() and read the current values.

#include "contacts/tab/SectionIndex.h"
#include "foundation/Queue.h"
#include "foundation/Signal.h"
#include "foundation/Timer.h"
#include "foundation/ValuePipe.h"

#include <QStringList>
#include <memory>
#include <mutex>

class ContactViewModel {
public:
    static constexpr double kThrottleSeconds = 0.2;

    // timers: those of the throttle (the default factory when null; a fake clock in tests).
    explicit ContactViewModel(std::shared_ptr<TimerFactory> timers = nullptr);

    void resetRosters(const QList<RosterElementEntityPtr>& rosters);
    // A new throttled signal per call: every subscriber gets its own throttling.
    Signal<SectionList> rostersChangedSignal() const;

    QList<RosterElementEntityPtr> contactList() const;
    QStringList indexes() const;
    qint64 count() const;
    qint64 onlineCount() const;

    // The queue the throttle runs on (tests drain it).
    std::shared_ptr<SerialQueue> throttleQueue() const { return throttleQueue_; }
    // The sections of a roster, as resetRosters() builds them.
    static SectionList sectionsOf(const QList<RosterElementEntityPtr>& rosters);

private:
    std::shared_ptr<TimerFactory> timers_;
    std::shared_ptr<SerialQueue> throttleQueue_;
    ValuePipe<SectionList> rostersChangePipe_;
    mutable std::mutex mutex_;
    QList<RosterElementEntityPtr> contactList_;
    QStringList indexes_;
    qint64 count_ = 0;
};
