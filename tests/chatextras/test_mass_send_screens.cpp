// Mass sending headless, against the recording engine, server request and contacts' search:
//  - the choosers: the friend page is the contacts' picker, the group page a snapshot with
//    select-all and a name or pinyin search; the count on "下一步", "请选择收信人", and what the
//    composer receives;
//  - the composer: friends only go through the engine (no server request), any group makes one
//    server request with the exact joins; the check order; every friend's result counted and the
//    progress indicator always ending; a failed request keeps the text; the 200-character cut.
#include "MassSendFixture.h"

#include "support/RouteRecorder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace test_mass_send_screens {
namespace {

using namespace masssendtest;
using chatextras::AllSendViewController;
using chatextras::FriendSendGroupMsgController;
using chatextras::QunSelectViewController;

// Plain ids in list order, so one comparison checks both which groups are there and their
// sequence, and a failure prints readable names instead of pointers.
QStringList idsOf(const QList<GroupEntityPtr>& groups) {
    QStringList out;
    for (const GroupEntityPtr& g : groups) out << g->g_id;
    return out;
}
QStringList uidsOf(const QList<RosterElementEntityPtr>& friends) {
    QStringList out;
    for (const RosterElementEntityPtr& f : friends) out << f->user_uid;
    return out;
}

// Three friends in the fake contacts' search and three groups in the fake engine. The member
// groups keeps the very entities handed to the engine, so a test can read isSel on them after the
// page has worked, or rename one and see whether the page follows.
class MassSend : public MassSendTest {
protected:
    MassSend() {
        search->addFriend(QStringLiteral("2002"), QStringLiteral("王芳"));
        search->addFriend(QStringLiteral("2003"), QStringLiteral("Lily"), QStringLiteral("同事小王"));
        search->addFriend(QStringLiteral("2004"), QStringLiteral("张伟"));
        groups = {group("g1", "项目群"), group("g2", "读书会"), group("g3", "Weekend hikers")};
        engine->groups.set(groups);
    }
    // isSel starts out true on purpose: the check that loading the group page clears old choices
    // would pass by itself if the groups began unchosen.
    static GroupEntityPtr group(const char* gid, const char* name) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = QString::fromUtf8(gid);
        g->g_name = QString::fromUtf8(name);
        g->isSel = true;  // chosen by an earlier picker
        return g;
    }
    // The opener goes under the chooser first, and settle lets the chooser finish its loading
    // before a test touches rows or titles.
    AllSendViewController* openChooser() {
        showOpener();
        auto* chooser = open<AllSendViewController, Routes::AllSend>({});
        settle(chooser);
        return chooser;
    }
    // The chooser hands out its friend page under a more general type; the cast gives null if the
    // page is not the contacts' picker.
    contacts::ContactMsgController* friendsOf(AllSendViewController* chooser) {
        return qobject_cast<contacts::ContactMsgController*>(chooser->friendPage());
    }
    // The group page is created on the first showVc(1) and groupPage() is null until then, so
    // tests reach it through this helper. Draining the main queue runs what loading has posted
    // before rows are read.
    QunSelectViewController* groupsOf(AllSendViewController* chooser) {
        chooser->showVc(1);
        testsupport::drainMainQueue();
        return chooser->groupPage();
    }
    // A placeholder stands in for the chooser, so with the composer on top the stack holds four
    // controllers: root, opener, placeholder, composer. The later checks rely on this: size 4
    // means the composer stayed, size 1 means it went back to the root.
    FriendSendGroupMsgController* openComposer(const QList<RosterElementEntityPtr>& friends,
                                               const QList<GroupEntityPtr>& chosen) {
        showOpener();
        stack.nav->pushViewController(new PlaceholderViewController(QStringLiteral("AllSend")), false);
        return open<FriendSendGroupMsgController, Routes::FriendSendGroupMsg>({friends, chosen});
    }
    QList<GroupEntityPtr> groups;
};

// ---- the choosers ----

TEST_F(MassSend, TheCountOnNextAndWhatTheComposerReceives) {
    testsupport::RouteRecorder<Routes::FriendSendGroupMsg> composer;
    AllSendViewController* chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title(), QStringLiteral("选择收信人"));
    EXPECT_EQ(chooser->nextTitle(), QStringLiteral("下一步"));
    EXPECT_EQ(chooser->groupPage(), nullptr) << "the group page loads when first shown";
    // With nothing chosen, the button answers with a toast and no composer route is opened, hence
    // the count of 0 below.
    chooser->nextAction();
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("请选择收信人")});
    EXPECT_EQ(composer.count<Routes::FriendSendGroupMsg>(), 0u);

    // Only groups: the friend page never touched.
    QunSelectViewController* page = groupsOf(chooser);
    ASSERT_TRUE(page);
    // Row 2 is g3, the third group of the fixture. The title gains a count as soon as one
    // recipient is chosen: "下一步" becomes "下一步 (1)".
    page->selectMainRow(2);
    EXPECT_EQ(chooser->nextTitle(), QStringLiteral("下一步 (1)"));
    chooser->nextAction();
    ASSERT_EQ(composer.count<Routes::FriendSendGroupMsg>(), 1u);
    EXPECT_TRUE(composer.last<Routes::FriendSendGroupMsg>().selectArr.isEmpty());
    EXPECT_EQ(idsOf(composer.last<Routes::FriendSendGroupMsg>().groupselectArr), QStringList{"g3"});

    // Two friends and one group.
    stack.nav->popToViewController(chooser, false);
    // The group chosen before going to the composer must survive the return, so two more friends
    // bring the total to 1 + 2 = 3.
    friendsOf(chooser)->selectMainRow(2);
    friendsOf(chooser)->selectMainRow(0);
    EXPECT_EQ(chooser->nextTitle(), QStringLiteral("下一步 (3)"));
    chooser->nextAction();
    ASSERT_EQ(composer.count<Routes::FriendSendGroupMsg>(), 2u);
    // Just the number of friends is compared here, because which person stands in rows 2 and 0 is
    // up to the contacts' picker.
    EXPECT_EQ(uidsOf(composer.last<Routes::FriendSendGroupMsg>().selectArr).size(), 2);
    EXPECT_EQ(idsOf(composer.last<Routes::FriendSendGroupMsg>().groupselectArr), QStringList{"g3"});
}

TEST_F(MassSend, TheGroupPageChoosesBySelectAllAndSearch) {
    AllSendViewController* chooser = openChooser();
    QunSelectViewController* page = groupsOf(chooser);
    ASSERT_TRUE(page);
    for (const GroupEntityPtr& g : groups) EXPECT_FALSE(g->isSel) << "loading clears the choice";
    EXPECT_EQ(page->mainRows()->count(), 3);

    // One user action and the full state expected after it. The steps share one page, so each
    // starts from the state the previous one left, and inserting or moving a step changes what the
    // later ones must expect.
    struct Step {
        const char* action;  // "row N", "search TEXT", "all"
        // The choice over the whole page, including groups that the current search hides.
        QStringList chosen;
        // True when every group now listed is chosen: the search results while searching,
        // otherwise the whole snapshot. An empty result list counts as true, as the "Xiang" step
        // shows.
        bool selectAll;
        QStringList results;  // while searching
    };
    // Select-all touches the listed groups and leaves the rest alone. With g1 chosen and 读 finding
    // g2, "all" adds g2 and keeps g1. In the last step g1 and g3 are chosen and the search lists
    // g3, so select-all is already true and "all" takes g3 out, leaving g1.
    const Step steps[] = {
        {"row 0", {"g1"}, false, {}},
        {"search xiang", {"g1"}, true, {"g1"}},           // the lower-case pinyin key of 项目群
        {"search Xiang", {"g1"}, true, {}},               // other capitals do not match it
        {"search 读", {"g1"}, false, {"g2"}},
        {"all", {"g1", "g2"}, true, {"g2"}},
        {"search ", {"g1", "g2"}, false, {}},             // cleared: two of three chosen
        {"all", {"g1", "g2", "g3"}, true, {}},
        {"row 1", {"g1", "g3"}, false, {}},
        {"search e", {"g1", "g3"}, true, {"g3"}},         // "Weekend hikers", chosen
        {"row s0", {"g1"}, false, {"g3"}},
        {"row s0", {"g1", "g3"}, true, {"g3"}},
        {"all", {"g1"}, false, {"g3"}},
    };
    QList<QStringList> reported;
    for (const Step& s : steps) {
        const QString action = QString::fromUtf8(s.action);
        SCOPED_TRACE(s.action);
        // The order of these tests matters. "row s0" has to be caught before the plain row case,
        // where mid(4) would give "s0", toInt() would turn that into 0, and main row 0 would be
        // toggled without an error. "search " with nothing behind it passes an empty text, which
        // ends the search.
        if (action == QLatin1String("all"))
            page->selectFriend();
        else if (action.startsWith(QLatin1String("search ")))
            page->textDidChange(action.mid(7));
        else if (action.startsWith(QLatin1String("row s")))
            page->selectSearchRow(action.mid(5).toInt());
        else
            page->selectMainRow(action.mid(4).toInt());
        EXPECT_EQ(idsOf(page->selectArr()), s.chosen);
        EXPECT_EQ(page->selectAll(), s.selectAll);
        // Results are compared during a search alone; for the other steps the table leaves that
        // list empty.
        if (page->isSearch()) {
            EXPECT_EQ(idsOf(page->searchArr()), s.results);
        }
        // The choice is kept twice, in selectArr and in isSel on the shared entities. Going over
        // the unchosen groups as well catches a flag that stays set after a group is taken out.
        for (const GroupEntityPtr& g : groups) EXPECT_EQ(g->isSel, s.chosen.contains(g->g_id)) << g->g_id.toStdString();
    }
    // The rows show the choice.
    page->textDidChange(QString());
    // The last step left g1 alone chosen. Ending the search must keep that choice, so row 0 is
    // marked, row 1 is not, and the button counts 1.
    EXPECT_TRUE(page->mainRows()->at(0).selected);
    EXPECT_FALSE(page->mainRows()->at(1).selected);
    EXPECT_EQ(chooser->nextTitle(), QStringLiteral("下一步 (1)"));
}

TEST_F(MassSend, TheGroupPageKeepsItsSnapshotAndAUserWithoutGroupsSeesDeselectAll) {
    AllSendViewController* chooser = openChooser();
    QunSelectViewController* page = groupsOf(chooser);
    ASSERT_TRUE(page);
    // The entity is renamed in place while the page is open. The next engine list keeps g1, drops
    // g2 and g3 and adds g9: the page must still have its three rows, yet show g1 under its new
    // name.
    groups.first()->g_name = QStringLiteral("项目群（新）");
    engine->groups.set({groups.first(), group("g9", "新群")});
    testsupport::drainMainQueue();
    ASSERT_EQ(page->mainRows()->count(), 3) << "groups added or removed later neither appear nor go";
    EXPECT_EQ(page->mainRows()->at(0).name, QStringLiteral("项目群（新）"));

    engine->groups.set({});
    AllSendViewController* second = openChooser();
    QunSelectViewController* empty = groupsOf(second);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->mainRows()->count(), 0);
    // The flag is read after a search has been entered and cleared, with no groups in either list.
    // Zero chosen equals zero listed, so it comes out true.
    empty->textDidChange(QStringLiteral("x"));
    empty->textDidChange(QString());
    EXPECT_TRUE(empty->selectAll()) << "zero of zero groups are chosen";
}

// ---- the composer ----

TEST_F(MassSend, TheComposerShowsCountsAndRecipients) {
    // The two numbers are lengths of prefixes: mid(0, 2) of the roster is 王芳 and Lily.
    struct Case {
        int friends;
        int groupCount;
        const char* recipients;
        const char* prompt;
    };
    // A kind without recipients loses its brackets altogether instead of showing "[]", while the
    // prompt still names it with 0. Friend 2003 appears as Lily, not under the second name given
    // to addFriend.
    const Case cases[] = {
        {2, 0, "[王芳,Lily]", "你将发消息给2位朋友 0群组"},
        {0, 1, "[项目群]", "你将发消息给0位朋友 1群组"},
        {3, 2, "[王芳,Lily,张伟],[项目群,读书会]", "你将发消息给3位朋友 2群组"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipients);
        FriendSendGroupMsgController* screen = openComposer(search->roster.mid(0, c.friends), groups.mid(0, c.groupCount));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), QStringLiteral("群发消息"));
        EXPECT_EQ(screen->recipientsText(), QString::fromUtf8(c.recipients));
        EXPECT_EQ(screen->promptText(), QString::fromUtf8(c.prompt));
        EXPECT_EQ(screen->counterText(), QStringLiteral("0/200"));
    }
}

TEST_F(MassSend, FriendsOnlyGoThroughTheEngineAndEveryResultCounts) {
    FriendSendGroupMsgController* screen = openComposer(search->roster.mid(0, 2), {});
    ASSERT_TRUE(screen);
    // Spaces and a line break count as no message: the blank check looks at the trimmed text, and
    // the engine must not be called.
    screen->setText(QStringLiteral(" \n "));
    screen->sendMsgAction222();
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("请输入消息")});
    EXPECT_TRUE(engine->log->ops().isEmpty());

    // One send fails: a warning names how many, and the button works again.
    screen->setText(QStringLiteral("  周五聚餐  "));
    screen->sendMsgAction222();
    EXPECT_TRUE(screen->sending());
    EXPECT_EQ(server->transfers.size(), 0) << "no server request for friends only";
    EXPECT_EQ(server->reachabilityReads, 0) << "nor a reachability check";
    const QVariantList args = engine->argsOf(QStringLiteral("sendPlainText"));
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run if a
    // send is missing.
    ASSERT_EQ(args.size(), 2);
    // (to, sender name, text untrimmed, the one-to-one conversation, chat type 0)
    EXPECT_EQ(args[0].toList(), (QVariantList{"2002", QString(), "  周五聚餐  ", "1001_2002", 0}));
    EXPECT_EQ(args[1].toList().value(0), QStringLiteral("2003"));
    // A non-zero code is a failure. Of the two sends one has now reported, so the screen must go
    // on sending; the result takes effect only once the main queue has been drained.
    engine->reportFromWorker(2);
    testsupport::drainMainQueue();
    EXPECT_TRUE(screen->sending()) << "the other friend has not reported";
    // The second result is a success and completes the count, two of two. The earlier failure must
    // still be remembered: the warning says 1 message failed.
    engine->report(0);
    testsupport::drainMainQueue();
    EXPECT_FALSE(screen->sending());
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("1条消息发送失败")));
    EXPECT_FALSE(window.toast()->kinds().contains(Toast::Loading)) << "the progress indicator ended";
    EXPECT_EQ(stack.nav->viewControllers().size(), 4) << "the screen stays";

    // Both go out: "发送完成" and back to the root.
    engine->log->clear();
    // setText is not called again, so this also shows that the text outlived the failed round; a
    // cleared text would stop at the blank check.
    screen->sendMsgAction222();
    // One result comes in directly and one through reportFromWorker, so counting must work for
    // both ways. Two successes end in "发送完成" and a return to the root.
    engine->report(0);
    engine->reportFromWorker(0);
    testsupport::drainMainQueue();
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("发送完成")));
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

TEST_F(MassSend, AnyGroupMakesOneServerRequestAfterTheChecksInOrder) {
    FriendSendGroupMsgController* screen = openComposer(search->roster, groups.mid(0, 2));
    ASSERT_TRUE(screen);
    // Unreachable: the network warning first, also for an empty text.
    server->reachable = false;
    // The text is still empty here, so two checks could object. Seeing the network warning alone
    // proves that reachability is tested before the text.
    screen->sendMsgAction222();
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("无法连接到服务器，请检查您的网络配置.")});
    server->reachable = true;
    screen->sendMsgAction222();
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("请输入消息"));
    EXPECT_TRUE(server->transfers.isEmpty());

    screen->setText(QStringLiteral("  明天 10 点开会  "));
    screen->sendMsgAction222();
    ASSERT_EQ(server->transfers.size(), 1);
    // The request carries the trimmed text, whereas the sends through the engine pass the text as
    // typed, outer blanks included.
    EXPECT_EQ(server->transfers[0].text, QStringLiteral("明天 10 点开会"));
    EXPECT_EQ(server->transfers[0].gids, (QStringList{"g1", "g2"}));
    EXPECT_EQ(server->transfers[0].userUids, (QStringList{"2002", "2003", "2004"}));
    EXPECT_TRUE(engine->log->ops().isEmpty()) << "no engine send beside the request";
    // A second tap while the request is unanswered must be ignored, or the recipients would get
    // the message twice.
    screen->sendMsgAction222();
    EXPECT_EQ(server->transfers.size(), 1) << "no second request while one runs";

    // Refused: the error, the text kept, the button working again.
    server->answer(false);
    EXPECT_FALSE(screen->sending());
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("保存失败，请稍后再试！"));
    // Trimming applies to the request alone; the field keeps the blanks the user typed.
    EXPECT_EQ(screen->text(), QStringLiteral("  明天 10 点开会  "));
    EXPECT_EQ(stack.nav->viewControllers().size(), 4);

    // Dropping the refused request leaves the retry as the only one on record when answer(true)
    // follows.
    server->transfers.clear();
    screen->sendMsgAction222();
    server->answer(true);
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("发送完成")));
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

TEST_F(MassSend, TheProgressIndicatorEndsWhenTheScreenWentFirst) {
    FriendSendGroupMsgController* screen = openComposer({}, groups.mid(0, 1));
    screen->setText(QStringLiteral("hi"));
    screen->sendMsgAction222();
    EXPECT_TRUE(window.toast()->kinds().contains(Toast::Loading));
    // The screen leaves the stack while its request is still open, and the queue is drained so
    // that work posted by the pop is done before the answer comes.
    stack.nav->popToRootViewControllerAnimated(false);
    testsupport::drainMainQueue();
    // The indicator belongs to the window, not to the screen, so the reply has to end it even with
    // the composer gone; otherwise it would stay above the root screen. The screen pointer is not
    // used after the pop.
    server->answer(true);
    EXPECT_FALSE(window.toast()->kinds().contains(Toast::Loading));
}

TEST_F(MassSend, TheMessageKeepsToTwoHundredWholeCharacters) {
    const QString emoji = QStringLiteral("😀");  // two UTF-16 units
    struct Case {
        QString typed;
        int kept;  // characters
    };
    // Limits count characters, not UTF-16 units. The third case has 199 letters and two emoji, 201
    // characters in 203 units: the cut keeps 199 letters and one emoji, which is 200 characters in
    // 201 units. Cutting at 200 units would have split the first emoji.
    const Case cases[] = {
        {QString(200, QLatin1Char('a')), 200},
        {QString(201, QLatin1Char('a')), 200},
        {QString(199, QLatin1Char('a')) + emoji + emoji, 200},
        {emoji.repeated(250), 200},
        {QStringLiteral("中").repeated(300), 200},
    };
    for (const Case& c : cases) {
        const QString kept = FriendSendGroupMsgController::cutToCharacters(c.typed, 200);
        EXPECT_EQ(FriendSendGroupMsgController::characterCount(kept), c.kept);
        // The cut may only drop characters from the end, so what is kept must be a prefix of what
        // was typed.
        EXPECT_TRUE(c.typed.startsWith(kept));
        EXPECT_FALSE(kept.back().isHighSurrogate()) << "a pair is never split";
    }
    FriendSendGroupMsgController* screen = openComposer({}, groups.mid(0, 1));
    // 201 emoji are 402 units. Cutting during composition would disturb the input method's text,
    // so the limit waits for the call with false, which leaves 200 emoji; the counter then shows
    // 200, not 400.
    screen->setText(emoji.repeated(201), true);  // an input method still composing: no cut yet
    EXPECT_EQ(screen->text().size(), 402);
    screen->setText(emoji.repeated(201), false);
    EXPECT_EQ(screen->text(), emoji.repeated(200));
    EXPECT_EQ(screen->counterText(), QStringLiteral("200/200"));
}

// No fixture is needed, as messageJson is called without a service object and works from its four
// arguments.
TEST(MassSendMessage, TheServersMessageIsATextOfTheSignedInUser) {
    const QString json = chatextras::MassSendService::messageJson(QStringLiteral("1001"), QStringLiteral("我"),
                                                                  QStringLiteral("1700000000000"), QStringLiteral("你好"));
    const QJsonObject m = QJsonDocument::fromJson(json.toUtf8()).object();
    // The JSON types matter as well as the values. toInteger() gives 0 for a string, and
    // toString() gives an empty text for a number, so msgType has to be a number while tid and
    // route have to be strings.
    EXPECT_EQ(m.value(QStringLiteral("msgType")).toInteger(), 5);
    EXPECT_EQ(m.value(QStringLiteral("fid")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(m.value(QStringLiteral("txt")).toString(), QStringLiteral("你好"));
    EXPECT_EQ(m.value(QStringLiteral("name")).toString(), QStringLiteral("我"));
    EXPECT_EQ(m.value(QStringLiteral("avatar")).toString(), QStringLiteral("1700000000000"));
    EXPECT_EQ(m.value(QStringLiteral("tid")).toString(), QStringLiteral("0"));
    EXPECT_EQ(m.value(QStringLiteral("route")).toString(), QStringLiteral("2"));
    // Only its presence is checked, since no argument passed above determines the value.
    EXPECT_FALSE(m.value(QStringLiteral("fp")).toString().isEmpty());
    // The key itself must be absent; an empty "seq" would fail this check too.
    EXPECT_FALSE(m.contains(QStringLiteral("seq")));
}

}  // namespace
}  // namespace test_mass_send_screens
