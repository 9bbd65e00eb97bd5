#pragma once
// The paging of the server-paged member and friend lists: a full list and a search-result list,
// each with its next page number (both from 1), a load-more footer state and at most one request
// in flight. The keyword goes to the server; nothing is filtered here.
//
//   - A page as long as the page size advances that list's page number; a shorter one (empty
//     included) puts its footer into no-more-data. The length counts before the excluded id is
//     dropped, so a full page with the signed-in user in it still advances.
//   - A request for a list while one for the same list is in flight sends nothing.
//   - Entries are de-duplicated by id within each list.
//   - A failure leaves the lists and page numbers as they were; the footer returns to idle, so the
//     next pull asks for the same page again. `failed` tells the screen (its toast).
//   - search(keyword) is the Return key: a non-empty keyword restarts the results at page 1 (a
//     reply of an earlier search that is still in flight is dropped); an empty one leaves search
//     mode without a request. clearSearch() is the field emptied.
//   - restart() is a pull-down: the full list from page 1, emptied when the reply arrives.
//
// Replies that arrive after the pager is gone are dropped. Main thread only.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace groups {

// The load-more footer's states (the views show 0 idle, 1 refreshing, 2 no more data).
enum class FooterState { Idle = 0, Refreshing = 1, NoMoreData = 2 };

template <class T>
class Pager {
public:
    using Items = QList<T>;
    using Done = std::function<void(bool ok, const Items& items)>;
    // One page: (page number, page size, keyword; empty for the full list) and the reply.
    using Fetch = std::function<void(int page, int pageSize, const QString& keyword, Done done)>;
    using IdOf = std::function<QString(const T&)>;

    struct List {
        Items items;
        int page = 1;  // the next page to request
        FooterState footer = FooterState::Idle;
        bool inFlight = false;
        int generation = 0;  // bumped by a restart: replies of earlier generations are dropped
    };

    Pager(int pageSize, Fetch fetch, IdOf idOf)
        : pageSize_(pageSize), fetch_(std::move(fetch)), idOf_(std::move(idOf)) {}

    // Called after every change of a list, a footer or the search mode.
    std::function<void()> changed;
    // Called when a page request failed.
    std::function<void()> failed;

    // An id dropped from every page (the signed-in user); empty keeps all.
    void setExcludedId(const QString& id) { excluded_ = id; }

    int pageSize() const { return pageSize_; }
    bool searching() const { return searching_; }
    QString keyword() const { return keyword_; }
    const Items& all() const { return full_.items; }
    const Items& results() const { return search_.items; }
    // The list on show: the results while searching, else the full list.
    const Items& shown() const { return searching_ ? search_.items : full_.items; }
    const List& fullList() const { return full_; }
    const List& searchList() const { return search_; }
    int page() const { return full_.page; }
    int searchPage() const { return search_.page; }
    FooterState footer() const { return searching_ ? search_.footer : full_.footer; }
    bool inFlight(bool search) const { return (search ? search_ : full_).inFlight; }

    // The next page of the list on show (the footer's action, a scroll to the end). False when
    // nothing was sent: one is in flight, or that list has no more data.
    bool loadMore() { return request(searching_); }
    // The next page of the full list, whatever is shown.
    bool loadMoreFull() { return request(false); }

    // The full list again from page 1; its entries are replaced when page 1 arrives.
    void restart() {
        ++full_.generation;
        full_.inFlight = false;
        full_.page = 1;
        full_.footer = FooterState::Idle;
        replaceOnArrival_ = true;
        request(false);
    }

    // The Return key with the field's text.
    void search(const QString& keyword) {
        keyword_ = keyword;
        searching_ = !keyword.isEmpty();
        if (!searching_) {
            full_.footer = full_.footer == FooterState::Refreshing ? FooterState::Idle : full_.footer;
            notify();
            return;
        }
        ++search_.generation;
        search_.inFlight = false;
        search_.items.clear();
        search_.page = 1;
        search_.footer = FooterState::Idle;
        notify();
        request(true);
    }

    // The field emptied: the full list again at once, without a request; the results go.
    void clearSearch() {
        keyword_.clear();
        searching_ = false;
        ++search_.generation;
        search_.inFlight = false;
        search_.items.clear();
        search_.page = 1;
        search_.footer = FooterState::Idle;
        notify();
    }

    // Shows typed text's search mode without a request (the field edited, Return not pressed):
    // the previous results stay.
    void setSearching(bool on) {
        if (searching_ == on) return;
        searching_ = on;
        notify();
    }

    // Entries added or removed by the screen (an invitation, a removal): the full list only.
    void appendToFull(const Items& items) {
        appendUnique(full_.items, items);
        notify();
    }
    void removeFromFull(const QStringList& ids) {
        const QSet<QString> gone(ids.begin(), ids.end());
        full_.items.removeIf([&](const T& t) { return gone.contains(idOf_(t)); });
        notify();
    }
    // Changes one entry in place in both lists (same id), e.g. a new role.
    void updateEverywhere(const QString& id, const std::function<void(T&)>& change) {
        for (List* l : {&full_, &search_})
            for (T& t : l->items)
                if (idOf_(t) == id) change(t);
        notify();
    }

private:
    bool request(bool search) {
        List& l = search ? search_ : full_;
        if (l.inFlight || l.footer == FooterState::NoMoreData || !fetch_) return false;
        l.inFlight = true;
        l.footer = FooterState::Refreshing;
        const int page = l.page;
        const int generation = l.generation;
        const QString keyword = search ? keyword_ : QString();
        notify();
        const std::weak_ptr<int> alive = alive_;
        fetch_(page, pageSize_, keyword, [this, alive, search, page, generation](bool ok, const Items& items) {
            if (!alive.lock()) return;
            arrived(search, page, generation, ok, items);
        });
        return true;
    }

    void arrived(bool search, int page, int generation, bool ok, const Items& items) {
        List& l = search ? search_ : full_;
        if (generation != l.generation) return;  // a restart or a newer search took its place
        l.inFlight = false;
        if (!ok) {
            l.footer = FooterState::Idle;
            notify();
            if (failed) failed();
            return;
        }
        if (page == 1 && (search || replaceOnArrival_)) l.items.clear();
        if (!search) replaceOnArrival_ = false;
        Items kept;
        for (const T& t : items)
            if (excluded_.isEmpty() || idOf_(t) != excluded_) kept.append(t);
        appendUnique(l.items, kept);
        if (items.size() >= pageSize_) {
            l.page = page + 1;
            l.footer = FooterState::Idle;
        } else {
            l.footer = FooterState::NoMoreData;
        }
        notify();
    }

    void appendUnique(Items& into, const Items& items) {
        QSet<QString> ids;
        for (const T& t : into) ids.insert(idOf_(t));
        for (const T& t : items) {
            const QString id = idOf_(t);
            if (ids.contains(id)) continue;
            ids.insert(id);
            into.append(t);
        }
    }

    void notify() {
        if (changed) changed();
    }

    int pageSize_;
    Fetch fetch_;
    IdOf idOf_;
    QString excluded_;
    QString keyword_;
    bool searching_ = false;
    bool replaceOnArrival_ = false;
    List full_;
    List search_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The group's members, by user id; and the friends of the invitation picker.
using MemberPager = Pager<GroupMemberEntityPtr>;
using FriendPager = Pager<RosterElementEntityPtr>;

inline QString memberIdOf(const GroupMemberEntityPtr& m) { return m ? m->user_uid : QString(); }
inline QString friendIdOf(const RosterElementEntityPtr& f) { return f ? f->user_uid : QString(); }

}  // namespace groups
