/*
 * Caches the member lists of groups, reading them page by page through a supplied fetch function.
 * A refresh starts at most one read per group; callers that come meanwhile wait for its result.
 * Pages are gathered in a separate table that replaces the cached list at the end, so lookups keep
 * answering from the earlier list during a read. Forgetting a group raises its generation, by
 * which a finishing read learns that its result is outdated. One mutex guards the groups and is
 * released before fetches and callbacks run.
 */
#include "engine/GroupMemberDirectory.h"

#include "foundation/Log.h"

#include <QDateTime>

std::shared_ptr<GroupMemberDirectory> GroupMemberDirectory::create(FetchPage fetch) {
    return std::shared_ptr<GroupMemberDirectory>(new GroupMemberDirectory(std::move(fetch)));
}

// Returns a copy, so the result stays valid when the list is replaced after the lock is released.
// No value can mean an unknown user or a list not loaded; isLoaded() tells them apart.
std::optional<GroupMemberDirectory::Member> GroupMemberDirectory::member(const QString& gid, const QString& uid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto g = groups_.constFind(gid);
    if (g == groups_.constEnd() || !g->loaded) return std::nullopt;
    const auto m = g->members.constFind(uid);
    if (m == g->members.constEnd()) return std::nullopt;
    return *m;
}

// Takes the first loaded group that has the user; the hash order decides which one, so its group
// nickname and role belong to an arbitrary group.
std::optional<GroupMemberDirectory::Member> GroupMemberDirectory::anyMember(const QString& uid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Group& g : groups_) {
        if (!g.loaded) continue;
        const auto m = g.members.constFind(uid);
        if (m != g.members.constEnd()) return *m;
    }
    return std::nullopt;
}

bool GroupMemberDirectory::isLoaded(const QString& gid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto g = groups_.constFind(gid);
    return g != groups_.constEnd() && g->loaded;
}

bool GroupMemberDirectory::isReading(const QString& gid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto g = groups_.constFind(gid);
    return g != groups_.constEnd() && g->reading;
}

void GroupMemberDirectory::refresh(const QString& gid, std::function<void(bool)> done) {
    const qint64 now = nowMs_ ? nowMs_() : QDateTime::currentMSecsSinceEpoch();
    quint64 generation = 0;
    bool fresh = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Group& g = groups_[gid];
        // Joins the running read; its end answers the callback.
        if (g.reading) {
            if (done) g.waiting.append(std::move(done));
            return;
        }
        // The interval counts from the start of the last read. If the clock was set back, now lies
        // before readAt and the list is read again.
        fresh = g.loaded && now >= g.readAt && now - g.readAt < kMinIntervalMs;
        if (!fresh) {
            g.reading = true;
            g.readAt = now;
            generation = g.generation;
            if (done) g.waiting.append(std::move(done));
        }
    }
    // Answered outside the lock, since the callback may call back into this class and the mutex is
    // not recursive.
    if (fresh) {
        if (done) done(true);
        return;
    }
    if (!fetch_) return finish(gid, generation, false, nullptr);
    readPage(gid, 1, generation, std::make_shared<QHash<QString, Member>>());
}

void GroupMemberDirectory::readPage(const QString& gid, int page, quint64 generation,
                                    std::shared_ptr<QHash<QString, Member>> into) {
    std::weak_ptr<GroupMemberDirectory> weak = weak_from_this();
    fetch_(gid, page, kPageSize, [weak, gid, page, generation, into](bool ok, const QList<GroupMemberEntityPtr>& list) {
        auto self = weak.lock();
        if (!self) return;
        if (!ok) return self->finish(gid, generation, false, nullptr);
        for (const GroupMemberEntityPtr& m : list) {
            if (!m || m->user_uid.isEmpty()) continue;
            // A user repeated on a later page replaces the earlier entry, so shifting pages do not
            // create duplicates.
            into->insert(m->user_uid, Member{m->user_uid, m->nickname_ingroup, m->nickname, m->role});
        }
        // A short page is the last one. The raw size counts, including skipped entries; a full
        // last page costs one more request.
        if (list.size() < kPageSize) return self->finish(gid, generation, true, into);
        if (page >= kMaxPages) {
            IMLOG(QStringLiteral("群成员超过%1页，只读取了前%1页 gId=%2").arg(kMaxPages).arg(gid));
            return self->finish(gid, generation, true, into);
        }
        self->readPage(gid, page + 1, generation, into);
    });
}

void GroupMemberDirectory::finish(const QString& gid, quint64 generation, bool ok,
                                  std::shared_ptr<QHash<QString, Member>> read) {
    QList<std::function<void(bool)>> waiting;
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Group& g = groups_[gid];
        current = g.generation == generation;
        g.reading = false;
        if (ok && read && current) {
            g.members = std::move(*read);
            g.loaded = true;
        } else if (!ok) {
            g.readAt = 0;  // a failed read may be tried again at once
        }
        // Taken out under the lock, so a callback that starts a new refresh does not mix with
        // those being answered.
        waiting.swap(g.waiting);
    }
    if (!ok) IMLOG(QStringLiteral("群成员读取失败 gId=%1").arg(gid));
    // A read begun before forget() may miss a change: its askers read again.
    if (ok && !current) {
        // The first asker starts the new read and the following ones join it.
        for (auto& w : waiting) refresh(gid, std::move(w));
        return;
    }
    for (auto& w : waiting)
        if (w) w(ok);
}

void GroupMemberDirectory::forget(const QString& gid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto g = groups_.find(gid);
    if (g == groups_.end()) return;
    // A read in progress keeps running, but its result no longer matches the generation and is not
    // stored.
    ++g->generation;
    g->loaded = false;
    g->members.clear();
    g->readAt = 0;
}

void GroupMemberDirectory::forgetAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto g = groups_.begin(); g != groups_.end(); ++g) {
        ++g->generation;
        g->loaded = false;
        g->members.clear();
        g->readAt = 0;
    }
}
