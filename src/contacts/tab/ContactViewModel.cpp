/*
 * Groups a roster into letter sections and offers the result both as a locked snapshot and as a
 * throttled stream. resetRosters() groups first, stores roster, count and letters under one mutex,
 * then sends the sections through the pipe. The getters take the same mutex and return copies.
 */
#include "contacts/tab/ContactViewModel.h"

#include "contacts/pinyin/PinYin.h"

ContactViewModel::ContactViewModel(std::shared_ptr<TimerFactory> timers)
    : timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()),
      throttleQueue_(SerialQueue::create(QStringLiteral("com.im.contacts.throttle"))) {}

SectionList ContactViewModel::sectionsOf(const QList<RosterElementEntityPtr>& rosters) {
    SectionList sections;
    const auto grouped = PinYin::arrayWithPinYinFirstLetterFormat(rosters);
    sections.reserve(grouped.size());
    for (const auto& entry : grouped) sections.append(SectionIndex(entry.firstLetter, entry.content));
    return sections;
}

void ContactViewModel::resetRosters(const QList<RosterElementEntityPtr>& rosters) {
    const SectionList sections = sectionsOf(rosters);
    QStringList letters;
    for (const SectionIndex& s : sections) letters << s.indexTitle();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        contactList_ = rosters;
        count_ = rosters.size();
        indexes_ = letters;
    }
    // Sent after the lock is released, because a receiver running inside this call that asked for
    // count() or contactList() would lock the non-recursive mutex twice.
    rostersChangePipe_.putNext(sections);
}

Signal<SectionList> ContactViewModel::rostersChangedSignal() const {
    return rostersChangePipe_.signal().throttleToLastOn(throttleQueue_, kThrottleSeconds, timers_);
}

QList<RosterElementEntityPtr> ContactViewModel::contactList() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return contactList_;
}

QStringList ContactViewModel::indexes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return indexes_;
}

qint64 ContactViewModel::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

qint64 ContactViewModel::onlineCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    qint64 n = 0;
    // Counted anew on each call, since the entities are shared and their status can change without
    // resetRosters(). Null entries are skipped here, though count() includes them.
    for (const auto& r : contactList_)
        if (r && r->isOnline()) ++n;
    return n;
}
