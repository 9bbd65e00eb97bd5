// The user screens against the local server with two users, each with a stack of their own:
// demo1 finds a seeded stranger and sends a request with a greeting and a remark; the stranger
// accepts with a remark of their own; both friend lists put the other under the letter of the
// remark; demo1 changes the remark and a roster refresh keeps it; a rejection leaves no
// friendship; a deletion clears both lists; an unknown account shows "此用户不存在".
#include "contacts/ContactsScreens.h"

#include "contacts/tab/ContactViewModel.h"
#include "contacts/user/FindPalController.h"
#include "contacts/user/PalProcessController.h"
#include "contacts/user/PalReqSendController.h"
#include "contacts/user/PersonalinfoViewController.h"
#include "contacts/user/UserEditRemarkViewController.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "server/ClientConfig.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ContactsRoutes.h"
#include "storage/SecretStore.h"
#include "support/DevUser.h"
#include "support/FakeClock.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_user_live {

using namespace contacts;

namespace {

using testsupport::DevUser;

// The demo seed is required, since the test signs in as demo1, zhouxun and wuyu and expects their
// nicknames.
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// One signed-in user with a window, a stack and the user screens' service over their REST client.
struct Side {
    std::unique_ptr<DevUser> user;
    std::shared_ptr<PalService> service;
    std::unique_ptr<UIWindow> window;
    testsupport::ScreenStack stack;

    // The user is signed in first because the rest is built on it: the service gets a raw pointer
    // to it as its context. The members are destroyed in reverse order, so the service goes before
    // the user.
    explicit Side(const QString& account) : user(DevUser::signIn(server(), account)) {
        window = std::make_unique<UIWindow>();
        stack.window = window.get();
        PalService::Parts parts;
        parts.context = user.get();
        const QString uid = user->uid();
        // Captures copies of the uid and the account, so the service can call it without reaching
        // back into this object.
        parts.me = [uid, account] {
            RosterElementEntity me;
            me.user_uid = uid;
            me.chatid = account;
            return me;
        };
        service = PalService::over(std::move(parts));
        stack.services.set<PalService>(service);
        // A placeholder takes the place of the contacts tab as the root, so a depth of 1 later
        // means that a flow has returned to it.
        stack.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
    }
    // The screens are dropped before the window and the service they work with.
    ~Side() { stack.nav.reset(); }
    BaseViewController* top() const { return stack.nav->topViewController(); }
    QStringList toasts() const { return window->toast()->texts(); }
    // The user's friends as the server lists them.
    QList<RosterElementEntityPtr> friends() {
        QList<RosterElementEntityPtr> out;
        // Asks the server on each call and not the service's roster, so a change that was made
        // only locally would not show here. Entries that cannot be turned into a roster element
        // are skipped.
        for (const QVariant& f : user->post(QStringLiteral("api/auth/getFriendsList"), {}).data.toList())
            if (auto r = rosterFromReply(f)) out << r;
        return out;
    }
    // The letter the friends tab files the user under, empty when the user is no friend.
    QString letterOf(const QString& uid) {
        // Files the server's list with the friends tab's own sectioning, so the letter checked is
        // the one that tab would show.
        for (const SectionIndex& s : ContactViewModel::sectionsOf(friends()))
            for (const RosterElementEntityPtr& r : s.rosters())
                if (r->user_uid == uid) return s.indexTitle();
        return QString();
    }
    RosterElementEntityPtr friendOf(const QString& uid) {
        for (const RosterElementEntityPtr& r : friends())
            if (r->user_uid == uid) return r;
        return nullptr;
    }
};

class UserScreensLive : public ::testing::Test {
protected:
    UserScreensLive() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        // The client configuration comes from the test server and is installed here, before the
        // test body signs anyone in. The secrets are kept in memory, away from the machine's real
        // store.
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        // A failed EXPECT does not stop the constructor, so the optional is checked again before
        // it is read.
        if (loaded.config) ClientConfig::install(*loaded.config);
    }
    ~UserScreensLive() override {
        // The store and the languages are shared by the whole process and are put back for the
        // tests that follow.
        SecretStore::setShared(nullptr);
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        MLXLanguageManager::resetSystemLanguage();
    }
    // Brings two accounts back to having no tie, whatever earlier use of the server left behind:
    // each unblocks the other, the friendship is deleted, and each refuses a request the other may
    // have pending. The replies are not checked, since often there is nothing to undo.
    static void strangers(Side& a, Side& b) {
        for (Side* s : {&a, &b}) {
            Side& o = s == &a ? b : a;
            s->user->post("api/friend/removeBlacklist",
                          {{"blackMembers", QStringLiteral(R"([{"userUid":"%1"}])").arg(o.user->uid())}});
        }
        a.user->post("api/friend/deleteFriend", {{"friendUid", b.user->uid()}, {"type", "3"}});
        a.user->post("api/friend/refuseAddFriend", {{"friendUid", b.user->uid()}});
        b.user->post("api/friend/refuseAddFriend", {{"friendUid", a.user->uid()}});
    }
    // The pending request from `from` that `to` sees, null when there is none.
    static RosterElementEntityPtr requestFrom(Side& to, Side& from) {
        // Looks through the requests waiting for `to` for one whose sender is `from`; those of
        // other users are passed over.
        for (const QVariant& r : to.user->post("api/message/getOfflineFriend", {}).data.toList())
            if (r.toMap().value("userUid").toString() == from.user->uid()) return rosterFromReply(r);
        return nullptr;
    }

    // Lets the screens open one another as in the application: the finder leads to the information
    // screen, and that one to the request screen.
    testsupport::InstalledRoutes<Routes::FriendInfo, Routes::FriendReqSend> routes{contacts::install};
};

TEST_F(UserScreensLive, FindRequestAcceptRemarkRejectDelete) {
    Side demo1(QStringLiteral("demo1"));
    Side zhou(QStringLiteral("zhouxun"));
    Side wu(QStringLiteral("wuyu"));
    // Has to come before the first search: a friendship left over would give the information
    // screen its chat footer in place of the add footer.
    strangers(demo1, zhou);
    strangers(demo1, wu);

    // demo1 finds the stranger and sends a greeting with a remark.
    {
        auto* finder = new FindPalController(demo1.service);
        demo1.stack.nav->pushViewController(finder, false);
        // The spaces around the account are deliberate; the search has to find the user all the
        // same.
        finder->setInput(QStringLiteral(" zhouxun "));
        finder->clickSubmit();
        // canCommit() turns true once the search has ended, whether it found someone or not. The
        // screen on top is therefore checked separately.
        ASSERT_TRUE(testsupport::waitUntil([&] { return finder->canCommit(); }));
        auto* info = qobject_cast<PersonalinfoViewController*>(demo1.top());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->nickname(), QStringLiteral("周迅"));
        EXPECT_EQ(info->footer(), PersonalinfoViewController::kAddFooter);
        info->addlClick();
        auto* send = qobject_cast<PalReqSendController*>(demo1.top());
        ASSERT_TRUE(send);
        send->editGreeting(QStringLiteral("你好，我是演示一"), false);
        send->editRemark(QStringLiteral("阿迅"));
        send->doSendRequest();
        // After a successful send the request screen closes itself, which brings back the same
        // information screen and not a new one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return demo1.top() == info; }));
        EXPECT_TRUE(demo1.toasts().contains(QStringLiteral("请求已发送")));
    }

    // The stranger accepts, naming demo1.
    {
        const RosterElementEntityPtr request = requestFrom(zhou, demo1);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->beDesc, QStringLiteral("你好，我是演示一"));
        auto* process = new PalProcessController({request}, zhou.service);
        zhou.stack.nav->pushViewController(process, false);
        // Agreeing does not accept yet: it opens the remark editor, and saving there completes the
        // acceptance.
        process->clickAgree();
        auto* editor = qobject_cast<UserEditRemarkViewController*>(zhou.top());
        ASSERT_TRUE(editor);
        editor->editRemark(QStringLiteral("演示一号"), false);
        editor->doSave();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !editor->busy(); }));
        EXPECT_TRUE(zhou.toasts().contains(QStringLiteral("已同意")));
        // The new friend must also be in the service's local roster, without a refresh asked for
        // here.
        ASSERT_TRUE(zhou.service->rosterById(demo1.user->uid()));
        EXPECT_EQ(zhou.service->rosterById(demo1.user->uid())->isFriend, QStringLiteral("1"));
    }
    // Each side is filed under the remark the other gave: 阿迅 gives A, where the nickname 周迅 would
    // give Z. The remark zhou chose for demo1, 演示一号, gives Y and does not affect demo1's own list.
    EXPECT_EQ(demo1.letterOf(zhou.user->uid()), QStringLiteral("A"));  // 阿迅
    EXPECT_EQ(zhou.letterOf(demo1.user->uid()), QStringLiteral("Y"));  // 演示一号
    EXPECT_FALSE(requestFrom(zhou, demo1));

    // demo1 changes the remark from the information screen; a roster refresh keeps it.
    {
        // Starts again from a bare root, so the screens of the first search no longer count
        // towards the depth checked after the deletion.
        demo1.stack.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        QueryFriendInfoAsync lookup(demo1.service);
        // Tells "no answer yet" from "answered, not found". The callback writes to it by
        // reference, so the wait below must end before this block is left.
        std::optional<bool> found;
        lookup.doIt(false, QString(), zhou.user->uid(), demo1.stack.nav.get(), true, QStringLiteral("uid"), false,
                    [&](bool f) { found = f; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return found.has_value(); }));
        ASSERT_TRUE(*found);
        auto* info = qobject_cast<PersonalinfoViewController*>(demo1.top());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->remarkDetail(), QStringLiteral("阿迅"));
        EXPECT_EQ(info->footer(), PersonalinfoViewController::kChatFooter);
        info->selectRemark();
        auto* editor = qobject_cast<UserEditRemarkViewController*>(demo1.top());
        ASSERT_TRUE(editor);
        // The editor opens with the present remark, so saving without a change would not wipe it.
        EXPECT_EQ(editor->remark(), QStringLiteral("阿迅"));
        editor->editRemark(QStringLiteral("小周"), false);
        editor->doSave();
        ASSERT_TRUE(testsupport::waitUntil([&] { return demo1.top() == info; }));
        EXPECT_EQ(info->remarkDetail(), QStringLiteral("小周"));
        demo1.service->refreshRoster();
        // The refresh is asynchronous, so the roster is polled until it holds the friend with the
        // new remark. The lookup may give null, hence the check before the fields are read.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            auto f = demo1.service->rosterById(zhou.user->uid());
            return f && f->buddyRemark == QStringLiteral("小周") && f->isFriend == QStringLiteral("1");
        }));
        // 小周 starts with X, so the friend has moved from section A; the letter is worked out from
        // the server's list, which shows that the remark was stored there.
        EXPECT_EQ(demo1.letterOf(zhou.user->uid()), QStringLiteral("X"));

        // A deletion clears both lists.
        info->delClick();
        // delClick() just brings up the question; this answer starts the deletion. When it
        // succeeds the screen closes and the root remains.
        info->confirmSheet();
        ASSERT_TRUE(testsupport::waitUntil([&] { return demo1.stack.nav->depth() == 1; }));
        EXPECT_TRUE(demo1.toasts().contains(QStringLiteral("删除好友成功")));
        EXPECT_FALSE(demo1.service->isUserInRoster(zhou.user->uid()));
    }
    EXPECT_EQ(demo1.letterOf(zhou.user->uid()), QString());
    // demo1 alone deleted, yet the friendship is gone from the other list too.
    EXPECT_EQ(zhou.letterOf(demo1.user->uid()), QString());

    // A rejection leaves no friendship.
    ASSERT_TRUE(wu.user->post("api/friend/addFriend", {{"friendUid", demo1.user->uid()}, {"desc", "吴宇"}}).ok);
    {
        // wu's request was posted straight to the server, as just demo1's handling of it is under
        // test. A request nobody received would make the rejection below meaningless, so it must
        // be there.
        const RosterElementEntityPtr request = requestFrom(demo1, wu);
        ASSERT_TRUE(request);
        auto* process = new PalProcessController({request}, demo1.service);
        demo1.stack.nav->pushViewController(process, false);
        process->clickReject();
        // Unlike agreeing, rejecting asks for no remark: the processing screen closes by itself
        // and leaves the root.
        ASSERT_TRUE(testsupport::waitUntil([&] { return demo1.stack.nav->depth() == 1; }));
        EXPECT_TRUE(demo1.toasts().contains(QStringLiteral("已拒绝吴宇的好友请求.")));
    }
    // The request must be gone as well, or it would turn up again the next time the list is
    // loaded.
    EXPECT_FALSE(requestFrom(demo1, wu));
    EXPECT_EQ(demo1.letterOf(wu.user->uid()), QString());
    EXPECT_EQ(wu.letterOf(demo1.user->uid()), QString());

    // An account nobody has.
    {
        auto* finder = new FindPalController(demo1.service);
        demo1.stack.nav->pushViewController(finder, false);
        // Goes in by the search button and the keyboard's return key, where the first search used
        // clickSubmit().
        finder->clickSearchBtn();
        finder->setInput(QStringLiteral("no-such-user-42"));
        finder->textFieldShouldReturn();
        // The same signal as for a hit, so the wait ends for an unknown account too; notFound()
        // then tells the two apart.
        ASSERT_TRUE(testsupport::waitUntil([&] { return finder->canCommit(); }));
        EXPECT_TRUE(finder->notFound());
        // Nothing was pushed: the finder stays on top, ready for another try.
        EXPECT_EQ(demo1.top(), finder);
    }
}

}  // namespace

}  // namespace test_user_live
