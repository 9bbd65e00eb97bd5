// The shared paging of the member lists: page numbers, footer states, the in-flight guard,
// de-duplication, the excluded signed-in user, failures and the Return key that restarts.
#include "groups/members/MemberPager.h"

#include <gtest/gtest.h>

#include <deque>

namespace groups {
namespace {

// Only the uid is set; tests that need a role fill it in afterwards.
GroupMemberEntityPtr member(const QString& uid) {
    auto m = std::make_shared<GroupMemberEntity>();
    m->user_uid = uid;
    return m;
}

// The ids run from `from` to `from + count - 1`, so a test controls overlap between pages through
// the ranges: members(1, 20) and members(19, 5) share 19 and 20.
QList<GroupMemberEntityPtr> members(int from, int count) {
    QList<GroupMemberEntityPtr> out;
    for (int i = from; i < from + count; ++i) out.append(member(QString::number(i)));
    return out;
}

QStringList ids(const QList<GroupMemberEntityPtr>& list) {
    QStringList out;
    for (const auto& m : list) out << m->user_uid;
    return out;
}

// A server that answers when the test says so.
struct Requests {
    struct Pending {
        int page;
        int size;
        QString keyword;
        MemberPager::Done done;
    };
    std::deque<Pending> pending;
    // The returned function captures this object by pointer, so the Requests must outlive whatever
    // may still call it.
    MemberPager::Fetch fetch() {
        return [this](int page, int size, const QString& keyword, MemberPager::Done done) {
            pending.push_back({page, size, keyword, std::move(done)});
        };
    }
    // Replies go out oldest first, so with two requests waiting the earlier one is answered. The
    // entry is moved out of the queue before its callback runs, which lets that callback queue a
    // new request without disturbing the one being answered.
    void answer(bool ok, const QList<GroupMemberEntityPtr>& items) {
        ASSERT_FALSE(pending.empty());
        Pending p = std::move(pending.front());
        pending.pop_front();
        p.done(ok, items);
    }
};

class MemberPagerTest : public ::testing::Test {
protected:
    MemberPagerTest() {
        pager.changed = [this] { ++changes; };
        pager.failed = [this] { ++failures; };
    }
    // The server must stay declared above the pager: the pager's initializer calls server.fetch(),
    // and members are built in declaration order.
    Requests server;
    MemberPager pager{20, server.fetch(), memberIdOf};
    int changes = 0;
    int failures = 0;
};

// `returned` is the length of the reply to a request for 20, and `nextPage` is the page the pager
// must stand on once that reply is in.
struct PageCase {
    const char* name;
    int returned;
    int nextPage;
    FooterState footer;
};

TEST_F(MemberPagerTest, APageAdvancesOnlyWhenFull) {
    const PageCase cases[] = {
        {"full page", 20, 2, FooterState::Idle},
        {"short page", 19, 1, FooterState::NoMoreData},
        {"empty page", 0, 1, FooterState::NoMoreData},
    };
    // Each case gets its own server and pager, so a page or footer left by one case cannot carry
    // into the next.
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Requests s;
        MemberPager p(20, s.fetch(), memberIdOf);
        ASSERT_TRUE(p.loadMore());
        ASSERT_EQ(s.pending.size(), 1u);
        EXPECT_EQ(s.pending.front().page, 1);
        EXPECT_EQ(s.pending.front().size, 20);
        EXPECT_EQ(s.pending.front().keyword, QString());
        EXPECT_EQ(p.footer(), FooterState::Refreshing);
        s.answer(true, members(1, c.returned));
        EXPECT_EQ(p.all().size(), c.returned);
        EXPECT_EQ(p.page(), c.nextPage);
        EXPECT_EQ(p.footer(), c.footer);
    }
}

// A last page that happens to hold exactly 20 members looks like any other full page, so it takes
// one more, empty reply to learn that the list has ended.
TEST_F(MemberPagerTest, AFullPageThenAnEmptyOneEndsPaging) {
    pager.loadMore();
    server.answer(true, members(1, 20));
    ASSERT_TRUE(pager.loadMore());
    EXPECT_EQ(server.pending.front().page, 2);
    server.answer(true, {});
    EXPECT_EQ(pager.footer(), FooterState::NoMoreData);
    EXPECT_FALSE(pager.loadMore()) << "no request after the last page";
    EXPECT_TRUE(server.pending.empty());
    EXPECT_EQ(pager.all().size(), 20);
}

// The failed request was for page 2, and page 2 is asked for again. The footer has to return to
// Idle, because a footer left at Refreshing or NoMoreData would tell the user that pulling is
// pointless.
TEST_F(MemberPagerTest, AFailureKeepsListAndPageAndTheNextPullAsksAgain) {
    pager.loadMore();
    server.answer(true, members(1, 20));
    pager.loadMore();
    server.answer(false, {});
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(pager.all().size(), 20);
    EXPECT_EQ(pager.page(), 2);
    EXPECT_EQ(pager.footer(), FooterState::Idle);
    ASSERT_TRUE(pager.loadMore());
    EXPECT_EQ(server.pending.front().page, 2);
}

TEST_F(MemberPagerTest, NoSecondRequestForTheSameListWhileOneIsInFlight) {
    ASSERT_TRUE(pager.loadMore());
    EXPECT_FALSE(pager.loadMore());
    // The guard belongs to the full list's request, so both ways of asking for more of that list
    // are refused.
    EXPECT_FALSE(pager.loadMoreFull());
    EXPECT_EQ(server.pending.size(), 1u);
    // A search is another list: it may run beside the full list's request.
    pager.search(QStringLiteral("张"));
    EXPECT_EQ(server.pending.size(), 2u);
    // The search is now the list on show, and its own request is still waiting, so this pull is
    // refused too. The answer below goes to the older request, the one for the full list.
    EXPECT_FALSE(pager.loadMore());
    server.answer(true, members(1, 20));
    EXPECT_EQ(pager.all().size(), 20) << "the page arrived once";
}

TEST_F(MemberPagerTest, MembersAreDeduplicatedByUserId) {
    pager.loadMore();
    server.answer(true, members(1, 20));
    pager.loadMore();
    // The server's list moved on: the second page repeats two members of the first.
    server.answer(true, members(19, 5));
    // The second page brings 19 to 23, of which 19 and 20 are known: 20 + 5 - 2 = 23.
    EXPECT_EQ(ids(pager.all()).size(), 23);
    // removeDuplicates returns how many entries it took out, so 0 means the ids were unique
    // already.
    EXPECT_EQ(ids(pager.all()).removeDuplicates(), 0);
}

TEST_F(MemberPagerTest, TheExcludedUserIsDroppedFromEveryPageButCountsForTheLength) {
    pager.setExcludedId(QStringLiteral("5"));
    pager.loadMore();
    // The page is judged by the 20 members received, not the 19 kept. Judged by the kept ones, 19
    // would be less than 20 and paging would stop after the first page.
    server.answer(true, members(1, 20));
    EXPECT_EQ(pager.all().size(), 19);
    EXPECT_EQ(pager.page(), 2) << "a full page with the signed-in user still advances";
    EXPECT_FALSE(ids(pager.all()).contains(QStringLiteral("5")));
    pager.search(QStringLiteral("5"));
    // Search replies pass through the same exclusion, so one of these two members remains.
    server.answer(true, {member(QStringLiteral("5")), member(QStringLiteral("15"))});
    EXPECT_EQ(ids(pager.results()), QStringList{QStringLiteral("15")});
}

TEST_F(MemberPagerTest, AReturnRestartsTheSearchAndDropsTheEarlierReply) {
    pager.search(QStringLiteral("a"));
    EXPECT_TRUE(pager.searching());
    ASSERT_EQ(server.pending.size(), 1u);
    EXPECT_EQ(server.pending.front().keyword, QStringLiteral("a"));
    // A new keyword is not held back by the search in flight; both requests are now waiting, and
    // only the reply to the later one may fill the results.
    pager.search(QStringLiteral("ab"));
    ASSERT_EQ(server.pending.size(), 2u);
    EXPECT_EQ(server.pending.back().page, 1);
    EXPECT_EQ(server.pending.back().keyword, QStringLiteral("ab"));
    server.answer(true, members(1, 20));  // for "a": too late
    EXPECT_TRUE(pager.results().isEmpty());
    // The late reply must not end the loading state either, since the request for "ab" is still
    // unanswered.
    EXPECT_EQ(pager.footer(), FooterState::Refreshing);
    server.answer(true, members(100, 20));
    EXPECT_EQ(ids(pager.results()).first(), QStringLiteral("100"));
    EXPECT_EQ(pager.searchPage(), 2);
    // While searching, loadMore continues the search with its own page counter and the current
    // keyword, so page 2 here is page 2 of "ab".
    ASSERT_TRUE(pager.loadMore());
    EXPECT_EQ(server.pending.front().page, 2);
    EXPECT_EQ(server.pending.front().keyword, QStringLiteral("ab"));
    // Three members make a short page: 20 + 3 = 23 results and the end of the search.
    server.answer(true, members(120, 3));
    EXPECT_EQ(pager.results().size(), 23);
    EXPECT_EQ(pager.footer(), FooterState::NoMoreData);
    // A new search starts again at page 1 with empty results.
    pager.search(QStringLiteral("c"));
    EXPECT_TRUE(pager.results().isEmpty());
    EXPECT_EQ(server.pending.front().page, 1);
    EXPECT_EQ(pager.footer(), FooterState::Refreshing);
}

TEST_F(MemberPagerTest, AnEmptyReturnOrAClearedFieldShowsTheFullListWithoutARequest) {
    pager.loadMore();
    server.answer(true, members(1, 20));
    pager.search(QStringLiteral("x"));
    // Two results are a short page, so the search ends in NoMoreData while the full list, after
    // its 20, stands at Idle. The footer checked below shows that it follows the list on show.
    server.answer(true, members(50, 2));
    // An empty keyword leaves search mode but keeps the two results, which is why
    // setSearching(true) can bring them back. clearSearch further down throws them away.
    pager.search(QString());
    EXPECT_FALSE(pager.searching());
    EXPECT_TRUE(server.pending.empty());
    EXPECT_EQ(pager.shown().size(), 20);
    EXPECT_EQ(pager.footer(), FooterState::Idle);
    pager.setSearching(true);  // typing again: the earlier results until Return
    EXPECT_EQ(pager.shown().size(), 2);
    pager.clearSearch();
    EXPECT_TRUE(server.pending.empty());
    EXPECT_EQ(pager.shown().size(), 20);
    EXPECT_TRUE(pager.results().isEmpty());
}

TEST_F(MemberPagerTest, ARestartReplacesTheFullListWhenPageOneArrives) {
    pager.loadMore();
    server.answer(true, members(1, 20));
    pager.loadMore();  // page 2 in flight
    // A restart is not blocked by the page in flight: it sends page 1 at once and makes the older
    // reply stale.
    pager.restart();
    ASSERT_EQ(server.pending.size(), 2u);
    EXPECT_EQ(server.pending.back().page, 1);
    server.answer(true, members(500, 20));  // the old page 2: dropped
    // The old members stay on show until the new first page arrives, so the list does not go blank
    // in between.
    EXPECT_EQ(pager.all().size(), 20);
    server.answer(true, members(1, 4));
    // Merging 1 to 4 into the old list would have left 20 members; 4 proves the list was replaced.
    EXPECT_EQ(pager.all().size(), 4);
    EXPECT_EQ(pager.footer(), FooterState::NoMoreData);
}

TEST_F(MemberPagerTest, ScreenChangesReachOnlyTheFullListAndRolesChangeEverywhere) {
    pager.loadMore();
    server.answer(true, members(1, 3));
    pager.search(QStringLiteral("2"));
    server.answer(true, {member(QStringLiteral("2"))});
    // Member 1 is already listed and is skipped, while 9 goes to the end.
    pager.appendToFull({member(QStringLiteral("9")), member(QStringLiteral("1"))});
    EXPECT_EQ(ids(pager.all()), (QStringList{"1", "2", "3", "9"}));
    pager.removeFromFull({QStringLiteral("2")});
    EXPECT_EQ(ids(pager.all()), (QStringList{"1", "3", "9"}));
    EXPECT_EQ(ids(pager.results()), QStringList{QStringLiteral("2")});
    // By now member 2 exists only in the search results, so the change can be seen there alone.
    pager.updateEverywhere(QStringLiteral("2"), [](GroupMemberEntityPtr& m) { m->role = QStringLiteral("1"); });
    EXPECT_EQ(pager.results().first()->role, QStringLiteral("1"));
}

TEST_F(MemberPagerTest, AReplyAfterThePagerIsGoneIsDropped) {
    Requests s;
    auto p = std::make_unique<MemberPager>(20, s.fetch(), memberIdOf);
    p->loadMore();
    // The request still holds its callback after the pager is destroyed, so the reply has to
    // notice by itself that nobody is left to receive it.
    p.reset();
    s.answer(true, members(1, 20));  // must not touch the freed pager
    SUCCEED();
}

}  // namespace
}  // namespace groups
