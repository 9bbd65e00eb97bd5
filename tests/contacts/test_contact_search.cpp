// The contact search and its lists, headless: the matching rules, the highlight pieces, the three
// uses of the search screen, the result list (search again, newest first, the count line, what a
// tap opens), the blacklist (the button's title, the reversed compact removal list, one request
// per tap, a refused removal) and the keyword result table.
#include "ContactSearchFixture.h"

#include "contacts/blacklist/BlacklistViewController.h"
#include "contacts/search/ContactMatcher.h"
#include "contacts/search/FindKeywordTable.h"
#include "contacts/search/SearchContactMoreVC.h"
#include "contacts/search/SearchContactViewController.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "support/FakeClock.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace contacts;
using testsupport::FakeContactSearchService;

namespace {

using contactsearchtest::ContactSearchTest;
using contactsearchtest::hitNames;
using contactsearchtest::pieces;
using contactsearchtest::uidsOf;

// ---- matching ----

TEST_F(ContactSearchTest, MatchingIsLiteralCaseSensitiveAndLowerCasePinyin) {
    // `found` is written the way hitNames lists the hits: u: and the uid for a friend, g: and the
    // id for a group, in list order with a space between. An empty text means no hit at all.
    struct Case {
        const char* text;
        const char* found;
    };
    // A match may start inside the key: wei is found in zhangwei. LILY finds nothing because
    // neither the name Lily nor its lower-case key lily contains it in that case.
    const Case cases[] = {
        {"zhang", "u:2001 g:g1"},        // the pinyin key of 张伟 and of 张家群
        {"ZHANG", ""},                   // upper case never matches a pinyin key
        {"zhang wei", ""},               // a space never matches a pinyin key
        {"zhangwei", "u:2001"},
        {"wei", "u:2001"},
        {"王芳", "u:2003 g:g2"},          // nickname and remark: listed once; friends before groups
        {"小王", "u:2002"},               // by the remark alone
        {"Lily", "u:2002"},
        {"lily", "u:2002"},              // the pinyin key of a Latin name is its lower case
        {"LILY", ""},
        {" ", ""},
        {"", ""},
    };
    // Each case gets a new screen, so no hit is left over from the one before. fuzzySearch is
    // called straight on the screen, with no view and no navigation stack. The row count is
    // checked beside searchArr because the rows are a second list that has to stay in step with
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SearchContactViewController screen({}, service);
        screen.fuzzySearch(QString::fromUtf8(c.text));
        EXPECT_EQ(hitNames(screen.searchArr()), QString::fromUtf8(c.found));
        EXPECT_EQ(screen.rows()->count(), screen.searchArr().size());
    }
}

TEST_F(ContactSearchTest, AFriendListedTwiceInTheRosterIsMatchedOnce) {
    // Appends the same record, so the roster holds 2001 at the first and at the last place, and
    // both places match zhang.
    service->roster.append(service->roster.first());
    EXPECT_EQ(uidsOf(matchingFriends(service->roster, QStringLiteral("zhang"))), QStringList{"2001"});
}

TEST_F(ContactSearchTest, AMissingNameNeverMatches) {
    // A null QString stands for a name that was not set. Both functions are called directly, so
    // they have to cope with the null themselves and can't rely on a caller to filter it out.
    auto none = service->addFriend("2009", QString());
    EXPECT_FALSE(friendMatches(*none, QStringLiteral("a")));
    EXPECT_EQ(pinyinKey(QString()), QString());
}

TEST_F(ContactSearchTest, TheLogGetsCountsOnly) {
    QStringList logged;
    // The sink takes every entry into a local list by reference, so it must be in place before the
    // searches and gone before the list is.
    Log::setSink([&](const QString& e) { logged << e; });
    SearchContactViewController screen({}, service);
    screen.fuzzySearch(QStringLiteral("zhang"));
    SearchContactMoreVC more({{}, 0, {}}, service);
    more.clickSubmit(QStringLiteral("wang"));
    // Taken out before the checks. The sink refers to `logged`, and an entry written after this
    // test returned would go into a list that no longer exists.
    Log::setSink(nullptr);
    const QString all = logged.join(QLatin1Char('\n'));
    // A silent log would pass the loop below without proving anything, so at least one entry is
    // required.
    EXPECT_FALSE(all.isEmpty());
    for (const char* secret : {"张伟", "zhangwei", "wangfang", "Lily", "王芳", "同事小王"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(secret))) << secret;
}

// ---- highlight ----

TEST(Highlight, EveryOccurrenceInItsExactCaseIsAPiece) {
    // `pieces` is the expected split as one text: a highlighted piece stands in square brackets,
    // the others stand as they are.
    struct Case {
        const char* text;
        const char* search;
        const char* pieces;
    };
    // Matches are taken from left to right and don't overlap: aa in aaaa gives the pieces at 0 and
    // 2, not one more at 1. An empty search text must give the whole text back unmarked, which
    // also guards against looping on a match of length zero.
    const Case cases[] = {
        {"abcabc", "bc", "a[bc]a[bc]"},
        {"aaaa", "aa", "[aa][aa]"},
        {"Hello hello", "hello", "Hello [hello]"},
        {"开会吧，明天开会", "开会", "[开会]吧，明天[开会]"},
        {"<b>x</b>", "x", "<b>[x]</b>"},  // plain text pieces, never markup
        {"abc", "", "abc"},
        {"", "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pieces(highlightSegments(QString::fromUtf8(c.text), QString::fromUtf8(c.search))),
                  QString::fromUtf8(c.pieces));
    }
}

// ---- the search screen ----

TEST_F(ContactSearchTest, TheListShowsOnlyWhileTheFieldHasText) {
    auto* screen = stack.show(new SearchContactViewController({}, service));
    EXPECT_EQ(screen->title(), QStringLiteral("查找好友/群组"));
    EXPECT_FALSE(screen->listVisible());
    // Nobody matches xyz, which keeps two states apart: the list shows because the field has text,
    // even though it has no rows. Clearing the field hides it again.
    screen->textFieldTextDidChange(QStringLiteral("xyz"));
    EXPECT_TRUE(screen->listVisible());
    EXPECT_EQ(screen->rows()->count(), 0);
    screen->textFieldTextDidChange(QString());
    EXPECT_FALSE(screen->listVisible());
}

TEST_F(ContactSearchTest, BrowseOpensTheChatOfAFriendOrAGroup) {
    testsupport::RouteRecorder<Routes::Chat, Routes::GroupChat> opened;
    auto* screen = stack.show(new SearchContactViewController({}, service));
    screen->textFieldTextDidChange(QStringLiteral("zhang"));
    // The text zhang gives two rows, the friend 2001 and then the group g1, so row 0 has to take
    // the friend's route and row 1 the group's.
    screen->selectRow(0);
    ASSERT_EQ(opened.count<Routes::Chat>(), 1u);
    EXPECT_EQ(opened.last<Routes::Chat>().ree, service->roster.at(0));  // the cache's own record
    screen->selectRow(1);
    ASSERT_EQ(opened.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(opened.last<Routes::GroupChat>().gid, QStringLiteral("g1"));
    EXPECT_EQ(opened.last<Routes::GroupChat>().gname, QStringLiteral("张家群"));
}

TEST_F(ContactSearchTest, PickerHandsTheTappedRecordOnAndCloses) {
    RosterElementEntityPtr pickedFriend;
    GroupEntityPtr pickedGroup;
    int calls = 0;
    // The use "2" makes the search a picker: a tap calls this block with the friend or the group,
    // and the other pointer is null. The counter shows that one tap makes one call.
    Routes::SearchContactArgs args{QStringLiteral("2"), [&](const RosterElementEntityPtr& r, const GroupEntityPtr& g) {
                                       ++calls;
                                       pickedFriend = r;
                                       pickedGroup = g;
                                   }};
    // One screen lies under the search, so the depth is 2 while it shows and 1 once the tap has
    // closed it.
    auto* screen = pushOver(new SearchContactViewController(args, service), 1);
    screen->textFieldTextDidChange(QStringLiteral("王芳"));
    // Friends come before groups, so row 0 is the friend 2003 and row 1 is the group g2. The block
    // must get the very record held by the service, as the pointers are compared.
    screen->selectRow(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pickedFriend, nullptr);
    EXPECT_EQ(pickedGroup, service->groups.at(1));
    EXPECT_EQ(stack.nav->depth(), 1);
}

TEST_F(ContactSearchTest, PickerWithoutABlockOnlyCloses) {
    // The empty braces leave the block unset. The tap must then skip the call and still close the
    // search: two screens below make a depth of 3, and 2 remain.
    auto* screen = pushOver(new SearchContactViewController({QStringLiteral("2"), {}}, service), 2);
    screen->textFieldTextDidChange(QStringLiteral("zhang"));
    screen->selectRow(0);
    EXPECT_EQ(stack.nav->depth(), 2);
}

TEST_F(ContactSearchTest, ForwardCancelChangesNothing) {
    // The picture to forward is no argument of the screen. It is read from the shared Singleton,
    // so it has to be set before the search is used.
    Singleton::sharedSingleton().setImgpath(QStringLiteral("http://127.0.0.1:1/p.jpg"));
    auto* screen = pushOver(new SearchContactViewController({QStringLiteral("1"), {}}, service), 3);
    screen->textFieldTextDidChange(QStringLiteral("zhang"));
    // With the use "1" a tap sends nothing yet. It opens the card and notes the target: the
    // friend's uid, and 1001_2001 as the id of the one-to-one chat with 2001.
    screen->selectRow(0);
    EXPECT_TRUE(screen->cardOpen());
    EXPECT_EQ(screen->contactid(), QStringLiteral("2001"));
    EXPECT_EQ(screen->groupid(), QStringLiteral("1001_2001"));
    // The whole list is compared, so the card may ask for this one picture and ask for it once.
    EXPECT_EQ(imagesAsked, QStringList{QStringLiteral("http://127.0.0.1:1/p.jpg")});
    screen->cancelClick();
    EXPECT_FALSE(screen->cardOpen());
    EXPECT_TRUE(service->sent.isEmpty());
    // Three screens below and the search itself make 4. The card is part of the search screen and
    // adds nothing to the depth, so cancelling must not pop anything.
    EXPECT_EQ(stack.nav->depth(), 4);
}

TEST_F(ContactSearchTest, ForwardSendsOnePictureAndReturnsThreeScreensBack) {
    Singleton& shared = Singleton::sharedSingleton();
    shared.setImgpath(QStringLiteral("http://127.0.0.1:1/p.jpg"));
    shared.setWidth(300);
    shared.setHeight(200);
    // One forward from the tap to the end: which row is tapped, how deep the stack is before it,
    // and what must have been sent and remain open after it.
    struct Case {
        const char* name;
        int row;  // of "zhang": the friend 张伟, then the group 张家群
        int below;  // the screens under the search, the root first
        int depthAfter;
        // What the service must receive. A friend is addressed by uid with chat type 0; a group
        // has "0" as `to`, its own id as `gid` and chat type 2. The sender's name differs as well:
        // 我 towards a friend, 伟哥 in the group.
        FakeContactSearchService::Sent sent;
    };
    // The search counts as one of the three screens taken off. Four below make 5, and 5 - 3 leaves
    // 2; five below leave 3. Two below would leave 0, so the depth is held at 1, the root.
    const Case cases[] = {
        {"a friend", 0, 4, 2, {"http://127.0.0.1:1/p.jpg", "2001", "1001_2001", "我", 0, 300, 200}},
        {"a group", 1, 4, 2, {"http://127.0.0.1:1/p.jpg", "0", "g1", "伟哥", 2, 300, 200}},
        {"five below", 0, 5, 3, {"http://127.0.0.1:1/p.jpg", "2001", "1001_2001", "我", 0, 300, 200}},
        // Fewer than three screens below: back to the root, never past it.
        {"two below", 0, 2, 1, {"http://127.0.0.1:1/p.jpg", "2001", "1001_2001", "我", 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service is shared by all the cases, so what an earlier one sent has to go or the
        // count of one below would fail.
        service->sent.clear();
        auto* screen = pushOver(new SearchContactViewController({QStringLiteral("1"), {}}, service), c.below);
        screen->textFieldTextDidChange(QStringLiteral("zhang"));
        screen->selectRow(c.row);
        screen->sendClick();
        // An ASSERT, because first() must not be called on an empty list. It also catches a
        // picture sent twice.
        ASSERT_EQ(service->sent.size(), 1);
        const auto& s = service->sent.first();
        EXPECT_EQ(s.url, c.sent.url);
        EXPECT_EQ(s.to, c.sent.to);
        EXPECT_EQ(s.gid, c.sent.gid);
        EXPECT_EQ(s.senderName, c.sent.senderName);
        EXPECT_EQ(s.chatType, c.sent.chatType);
        EXPECT_EQ(s.width, c.sent.width);
        EXPECT_EQ(s.height, c.sent.height);
        EXPECT_EQ(stack.nav->depth(), c.depthAfter);
        EXPECT_GE(stack.nav->depth(), 1);
    }
}

// ---- the result list ----

ChatRecordInfoPtr recordHit(const QString& target, double date, const QStringList& texts, bool group = false) {
    auto hit = std::make_shared<ChatRecordInfo>();
    hit->isGroup = group;
    hit->targetId = target;
    // A one-to-one chat has an id made of 1001 and the peer's uid, while a group's chat has the id
    // of the group: 2001 gives 1001_2001, and g1 stays g1.
    hit->gId = group ? target : QStringLiteral("1001_") + target;
    hit->date = date;
    int n = 0;
    for (const QString& t : texts) {
        auto m = std::make_shared<ChatMessage>();
        m->txt = t;
        // The number starts at 1 in each hit, so the second message of 2002 is fp-2002-2. The
        // tests below use this text to tell which message a tap opened.
        m->fp = QStringLiteral("fp-%1-%2").arg(target).arg(++n);
        hit->messages.append(m);
    }
    return hit;
}

TEST_F(ContactSearchTest, ResultListShowsTheGivenHitsWithTheSearchTextHighlighted) {
    // The arguments are the hits, the kind of the list and the search text. Kind 0 lists friends
    // and groups, kind 1 chat records. Hits handed in like this show without any search being run.
    auto* screen = stack.show(new SearchContactMoreVC(
        {{SearchContactMoreVC::transFromRee(service->roster.at(2)), SearchContactMoreVC::transFromGe(service->groups.at(1))},
         0,
         QStringLiteral("王")},
        service));
    EXPECT_EQ(screen->sectionTitle(), QStringLiteral("群组/联系人"));
    ASSERT_EQ(screen->rows()->count(), 2);
    EXPECT_EQ(pieces(screen->rows()->at(0).title), QStringLiteral("[王]芳姐"));  // the remark shows
    EXPECT_EQ(pieces(screen->rows()->at(1).title), QStringLiteral("[王]芳"));
    // A contact hit has no message to quote, so its second line must stay without pieces.
    EXPECT_TRUE(screen->rows()->at(0).content.isEmpty());
}

TEST_F(ContactSearchTest, ResultListSearchesFriendsAndGroupsAgainOnSubmit) {
    // The list starts without hits although it has a search text, so the rows checked below can
    // come only from the submit.
    auto* screen = stack.show(new SearchContactMoreVC({{}, 0, QStringLiteral("x")}, service));
    screen->clickSubmit(QStringLiteral("zhang"));
    // No reply has to be delivered here: for kind 0 the hits are in place when clickSubmit
    // returns, unlike the chat records in the next test.
    ASSERT_EQ(screen->dataList().size(), 2);
    EXPECT_FALSE(screen->dataList().at(0)->isGroup);
    EXPECT_TRUE(screen->dataList().at(1)->isGroup);
    // Matched by the pinyin: no highlight in the title.
    EXPECT_EQ(pieces(screen->rows()->at(0).title), QStringLiteral("张伟"));
    // An empty text has to clear the two hits of the last search, not leave them standing.
    screen->clickSubmit(QString());
    EXPECT_EQ(screen->rows()->count(), 0);
}

TEST_F(ContactSearchTest, ChatRecordsNewestFirstWithTheCountLineAndTheMainThreadNeverWaits) {
    auto* screen = stack.show(new SearchContactMoreVC({{}, 1, {}}, service));
    EXPECT_EQ(screen->sectionTitle(), QStringLiteral("聊天记录"));
    // For kind 1 the submit passes the text to the service and returns. The fake keeps the
    // callback in pendingSearch, and the test decides when the reply comes by calling it.
    screen->clickSubmit(QStringLiteral("开会"));
    // The search runs elsewhere: the call came back before any hit.
    EXPECT_EQ(service->searchedTexts, QStringList{"开会"});
    EXPECT_EQ(screen->rows()->count(), 0);
    ASSERT_TRUE(service->pendingSearch);
    // The dates come as 100, 300, 200, an order that is neither rising nor falling. The order
    // checked below, g1, 2002, 2001, therefore has to come from sorting by date.
    service->pendingSearch({recordHit("2001", 100, {QStringLiteral("明天开会"), QStringLiteral("开会吗"), QStringLiteral("开会")}),
                            recordHit("g1", 300, {QStringLiteral("周五开会，开会")}, true),
                            recordHit("2002", 200, {QStringLiteral("Kaihui 开会")})});
    ASSERT_EQ(screen->rows()->count(), 3);
    EXPECT_EQ(screen->dataList().at(0)->targetId, QStringLiteral("g1"));
    EXPECT_EQ(screen->dataList().at(1)->targetId, QStringLiteral("2002"));
    EXPECT_EQ(screen->dataList().at(2)->targetId, QStringLiteral("2001"));
    // A hit with one message quotes it with the matches marked; a hit with more shows their
    // number. Messages are counted, not matches: g1 has 开会 twice in one message and still shows
    // the text, while 2001 has three messages and shows 3.
    EXPECT_EQ(pieces(screen->rows()->at(0).content), QStringLiteral("周五[开会]，[开会]"));
    EXPECT_EQ(pieces(screen->rows()->at(2).content), QStringLiteral(" 3条相关的记录"));
    EXPECT_EQ(pieces(screen->rows()->at(0).title), QStringLiteral("张家群"));  // titles of records: no highlight
}

TEST_F(ContactSearchTest, AnOlderChatRecordSearchDoesNotReplaceANewerOne) {
    auto* screen = stack.show(new SearchContactMoreVC({{}, 1, {}}, service));
    screen->clickSubmit(QStringLiteral("a"));
    // Copied now, because the second submit puts its own callback into pendingSearch.
    auto first = service->pendingSearch;
    screen->clickSubmit(QStringLiteral("b"));
    service->pendingSearch({recordHit("2001", 1, {QStringLiteral("b")})});
    // The late reply to a differs from the list in everything that could show: two hits in place
    // of one, other targets and newer dates. Whether it replaced the list or was merged into it,
    // the checks below would fail.
    first({recordHit("2002", 2, {QStringLiteral("a")}), recordHit("2003", 3, {QStringLiteral("a")})});
    ASSERT_EQ(screen->dataList().size(), 1);
    EXPECT_EQ(screen->dataList().at(0)->targetId, QStringLiteral("2001"));
}

TEST_F(ContactSearchTest, ATappedHitOpensItsChatAtTheMessageOrTheListOfItsMatches) {
    testsupport::RouteRecorder<Routes::Chat, Routes::GroupChat, Routes::ChatRecordDetail> opened;
    // The dates fall from 3 to 0, so the rows keep the order written here and each tap below can
    // name its row.
    auto* screen = stack.show(new SearchContactMoreVC(
        {{recordHit("2001", 3, {QStringLiteral("开会")}), recordHit("g1", 2, {QStringLiteral("开会")}, true),
          recordHit("2002", 1, {QStringLiteral("开会"), QStringLiteral("开会了")}), recordHit("3999", 0, {QStringLiteral("开会")})},
         1,
         QStringLiteral("开会")},
        service));
    // One matching message is a clear place to open: the chat gets its fp as seletedFp.
    screen->selectRow(0);
    ASSERT_EQ(opened.count<Routes::Chat>(), 1u);
    EXPECT_EQ(opened.last<Routes::Chat>().ree, service->roster.at(0));
    EXPECT_EQ(opened.last<Routes::Chat>().seletedFp, QStringLiteral("fp-2001-1"));
    screen->selectRow(1);
    ASSERT_EQ(opened.count<Routes::GroupChat>(), 1u);
    EXPECT_EQ(opened.last<Routes::GroupChat>().gname, QStringLiteral("张家群"));
    EXPECT_EQ(opened.last<Routes::GroupChat>().seletedFp, QStringLiteral("fp-g1-1"));
    // 2002 has two matching messages, so there is no single one to jump to. The list of its
    // matches opens instead and takes the search text along.
    screen->selectRow(2);
    ASSERT_EQ(opened.count<Routes::ChatRecordDetail>(), 1u);
    EXPECT_EQ(opened.last<Routes::ChatRecordDetail>().searchText, QStringLiteral("开会"));
    // A peer who is not in the roster: a record with their id.
    screen->selectRow(3);
    // Two in all: the first came from row 0, and neither the group nor the list of matches may
    // have added one.
    ASSERT_EQ(opened.count<Routes::Chat>(), 2u);
    EXPECT_EQ(opened.last<Routes::Chat>().ree->user_uid, QStringLiteral("3999"));
}

// ---- the blacklist ----

QVariantList blacklistReply() {
    // The first uid is a number and the others are text, since a reply may hold either. The rows
    // must show both as text, which TheButtonCountsTheTicks checks with 3001.
    return {QVariantMap{{"userUid", 3001}, {"nickname", QStringLiteral("甲")}},
            QVariantMap{{"userUid", "3002"}, {"nickname", QStringLiteral("乙")}},
            QVariantMap{{"userUid", "3003"}, {"nickname", QStringLiteral("丙")}}};
}

TEST(BlacklistJson, TheRemovalListIsReversedCompactJson) {
    // The three uids cover a text, a number and a quote inside the text. In the result the last
    // comes first, 3003 is quoted like the others, and the inner quote is escaped.
    const QString text = BlacklistViewController::UIUtilsFomateJsonArrWithArray(
        {QVariantMap{{"userUid", "3001"}}, QVariantMap{{"userUid", 3003}}, QVariantMap{{"userUid", "a\"b"}}});
    EXPECT_EQ(text, QStringLiteral(R"([{"userUid":"a\"b"},{"userUid":"3003"},{"userUid":"3001"}])"));
    // Parsing the text again shows that the escaping gives valid JSON and not just the expected
    // characters.
    EXPECT_TRUE(QJsonDocument::fromJson(text.toUtf8()).isArray());
    EXPECT_EQ(BlacklistViewController::UIUtilsFomateJsonArrWithArray({}), QStringLiteral("[]"));
}

// Adds a way to start with the blacklist already loaded: three users, none of them ticked, and one
// screen underneath to return to.
class BlacklistTest : public ContactSearchTest {
protected:
    BlacklistViewController* open() {
        auto* screen = pushOver(new BlacklistViewController(service), 1);
        // Showing the screen must be enough to ask for the list, once. EXPECT and the test for a
        // callback are used because ASSERT works only in functions that return nothing.
        EXPECT_EQ(service->calls, QStringList{"fetchBlacklist"});
        if (service->pendingFetch) service->pendingFetch(blacklistReply());
        return screen;
    }
    // Found by its identifier, as the title changes with the number of ticks.
    static BarButtonItem* button(BlacklistViewController* s) { return s->navigationItem()->item("removeButton"); }
};

TEST_F(BlacklistTest, TheButtonCountsTheTicks) {
    auto* screen = open();
    EXPECT_EQ(screen->title(), QStringLiteral("通讯录黑名单"));
    ASSERT_EQ(screen->rows()->count(), 3);
    EXPECT_EQ(screen->rows()->at(0).userUid, QStringLiteral("3001"));
    EXPECT_EQ(button(screen)->text(), QStringLiteral("移除"));
    // A second tap on the same row takes its tick off. With no tick left the title has to lose its
    // number altogether instead of showing 0.
    screen->chooseClick(0);
    screen->chooseClick(2);
    EXPECT_EQ(button(screen)->text(), QStringLiteral("移除(2)"));
    EXPECT_TRUE(screen->rows()->at(2).ticked);
    screen->chooseClick(0);
    screen->chooseClick(2);
    EXPECT_EQ(button(screen)->text(), QStringLiteral("移除"));
}

TEST_F(BlacklistTest, NothingTickedSendsNothing) {
    auto* screen = open();
    button(screen)->trigger();
    EXPECT_TRUE(service->removals.isEmpty());
    // The button goes off while a request is in flight. No request went out here, so no reply
    // would ever turn it on again.
    EXPECT_TRUE(button(screen)->isEnabled());
}

TEST_F(BlacklistTest, AnEmptyListChangesNothing) {
    // open() can't be used here, since it answers the fetch with three users.
    auto* screen = pushOver(new BlacklistViewController(service), 1);
    service->pendingFetch({});
    EXPECT_EQ(screen->rows()->count(), 0);
}

TEST_F(BlacklistTest, ARefusedRemovalKeepsTheTicksAndEachTapSendsOnce) {
    auto* screen = open();
    screen->chooseClick(0);
    screen->chooseClick(2);
    button(screen)->trigger();
    button(screen)->trigger();  // in flight: the button is off
    ASSERT_EQ(service->removals.size(), 1);
    // Rows 0 and 2 are ticked. The list goes out reversed, so 3003 stands before 3001, and 3002 is
    // left out.
    EXPECT_EQ(service->removals.at(0), QStringLiteral(R"([{"userUid":"3003"},{"userUid":"3001"}])"));
    EXPECT_FALSE(button(screen)->isEnabled());
    // std::nullopt is the refusal. The screen must stay open with its ticks and turn the button
    // on, so the user can try again with one tap.
    service->pendingRemoval(std::nullopt);
    EXPECT_TRUE(button(screen)->isEnabled());
    EXPECT_EQ(window.toast()->texts(), QStringList{"移除黑名单失败"});
    EXPECT_EQ(screen->flag(), (QStringList{"1", "0", "1"}));
    EXPECT_EQ(stack.nav->depth(), 2);
    button(screen)->trigger();
    ASSERT_EQ(service->removals.size(), 2);
    // The same text again, which shows that the refusal changed neither the ticks nor the order.
    EXPECT_EQ(service->removals.at(1), service->removals.at(0));
}

TEST_F(BlacklistTest, ARemovalPutsTheUsersBackAndCloses) {
    auto* screen = open();
    screen->chooseClick(1);
    button(screen)->trigger();
    // The reply describes the removed user as a friend again. The screen has to build a roster
    // record from it and hand it to the service with the uid, the chat id and the remark intact,
    // then report success and close.
    service->pendingRemoval(QVariantList{QVariantMap{{"userUid", "3002"},
                                                     {"nickname", QStringLiteral("乙")},
                                                     {"isFriend", "1"},
                                                     {"gId", "1001_3002"},
                                                     {"buddyRemark", QStringLiteral("老乙")}}});
    ASSERT_EQ(service->putFriends.size(), 1);
    EXPECT_EQ(service->putFriends.at(0)->user_uid, QStringLiteral("3002"));
    EXPECT_EQ(service->putFriends.at(0)->gId, QStringLiteral("1001_3002"));
    EXPECT_EQ(service->putFriends.at(0)->buddyRemark, QStringLiteral("老乙"));
    EXPECT_EQ(window.toast()->texts(), QStringList{"移除黑名单成功"});
    EXPECT_EQ(stack.nav->depth(), 1);
}

TEST_F(BlacklistTest, TheUsersGoBackIntoTheRosterWhenTheReplyComesAfterTheScreenHasGone) {
    // A QPointer turns null when its object is destroyed, so the test can prove that the screen
    // has really gone.
    QPointer<BlacklistViewController> screen(open());
    screen->chooseClick(1);
    button(screen)->trigger();
    stack.nav->popToRootViewControllerAnimated(false);
    // A popped screen may still be waiting for its deferred deletion, and no event loop runs here
    // to carry it out. Sending those events by hand does it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen.isNull());
    // The reply arrives with no screen left. The callback must reach the roster without touching
    // the deleted object, and no toast may appear, as nobody is looking at the list any more.
    service->pendingRemoval(QVariantList{QVariantMap{{"userUid", "3002"}, {"isFriend", "1"}, {"gId", "1001_3002"}}});
    ASSERT_EQ(service->putFriends.size(), 1);
    EXPECT_EQ(service->putFriends.at(0)->user_uid, QStringLiteral("3002"));
    EXPECT_TRUE(window.toast()->texts().isEmpty());
}

// ---- the keyword result table ----

TEST_F(ContactSearchTest, KeywordTableShowsStatesBadgesAndTheEmptyButton) {
    // The first friend is online and has unread messages, the second has neither, so the two rows
    // show both states of each mark.
    service->roster.at(0)->liveStatus = 1;
    service->unread.insert("2001", 4);
    auto* screen = stack.show(new FindKeywordViewController({{}}, service));
    EXPECT_TRUE(screen->table()->notDataVisible());
    // The list is filled after the screen is open, so the empty button has to follow the change
    // and not just the state at the start.
    screen->table()->setFrendLists(service->roster);
    EXPECT_FALSE(screen->table()->notDataVisible());
    const auto& rows = screen->table()->rows()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.at(0).online);
    EXPECT_EQ(rows.at(0).unread, QStringLiteral("4"));
    EXPECT_TRUE(rows.at(0).unreadVisible);
    EXPECT_FALSE(rows.at(1).online);
    // A friend without an entry in `unread` gets the text 0, and the badge is hidden rather than
    // left blank.
    EXPECT_EQ(rows.at(1).unread, QStringLiteral("0"));
    EXPECT_FALSE(rows.at(1).unreadVisible);
}

TEST_F(ContactSearchTest, KeywordTableDeletesOnlyAfterTheDestructiveChoice) {
    testsupport::RouteRecorder<Routes::Chat> opened;
    auto* screen = stack.show(new FindKeywordViewController({service->roster}, service));
    screen->table()->selectRow(1);
    ASSERT_EQ(opened.count<Routes::Chat>(), 1u);
    EXPECT_EQ(opened.last<Routes::Chat>().ree->user_uid, QStringLiteral("2002"));

    // Asking to delete opens a sheet and nothing else. The cast gives null if something other than
    // an alert is on top, hence the ASSERT before it is used.
    screen->table()->doDeleteFriend(0);
    auto* sheet = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("删除“张伟”，同时删除聊天记录。"));
    EXPECT_EQ(sheet->actionTitles(), (QStringList{"取消", "确认删除好友"}));
    // Action 0 is the cancel button: the service must not have been called at all.
    sheet->tapAction(0);
    EXPECT_TRUE(service->calls.isEmpty());

    // The choice ended the first sheet, so the question is asked again and the new sheet is
    // fetched.
    screen->table()->doDeleteFriend(0);
    sheet = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_NE(sheet, nullptr);
    sheet->tapAction(1);
    EXPECT_EQ(service->calls, QStringList{"deleteFriend 2001 3"});
    // The reply false means the friend was not deleted. All three friends must still be in the
    // list, so a row may not go before the service has agreed.
    service->pendingDelete(false);
    EXPECT_EQ(window.toast()->texts(), QStringList{"删除失败"});
    EXPECT_EQ(screen->table()->frendLists().size(), 3);
}

TEST_F(ContactSearchTest, KeywordTableTapsReachTheUserOfTheMergedRow) {
    // The first friend twice: one row for it, so the rows after it sit one place earlier than in
    // the list given.
    QList<RosterElementEntityPtr> list = service->roster;
    list.insert(1, service->roster.at(0));
    testsupport::RouteRecorder<Routes::Chat> opened;
    auto* screen = stack.show(new FindKeywordViewController({list}, service));
    ASSERT_EQ(screen->table()->rows()->rows().size(), 3);
    // The list given is 2001, 2001, 2002, 2003 and the rows are 2001, 2002, 2003. A row number
    // used as a place in the given list would open 2001 from row 1 and 2002 from row 2.
    for (int row = 0; row < 3; ++row) {
        screen->table()->selectRow(row);
        EXPECT_EQ(opened.last<Routes::Chat>().ree->user_uid, screen->table()->rows()->at(row).userUid) << row;
    }
    // Row 2 is 2003, while place 2 of the given list is 2002. Mixing up the two would delete the
    // wrong friend, so the request must carry the uid that the row shows.
    screen->table()->doDeleteFriend(2);
    auto* sheet = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_NE(sheet, nullptr);
    sheet->tapAction(1);
    EXPECT_EQ(service->calls, QStringList{QStringLiteral("deleteFriend %1 3").arg(screen->table()->rows()->at(2).userUid)});
}

}  // namespace
