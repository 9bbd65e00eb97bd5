// A headless account against the local server: sign-in, the fetches after it, incoming messages
// and system messages, and sign-out. Timers and the network clock are fake; the links, the
// server and its replies are real.
#include "EngineFixture.h"

#include "engine/ConversationManager.h"
#include "engine/DialogViewModel.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/SessionsManager.h"
#include "foundation/UserDefaults.h"
#include "storage/Dialog.h"
#include "storage/LoginUserArchive.h"
#include "transport/LocalUDPSocketProvider.h"

#include <QJsonDocument>

using namespace enginetest;

namespace {

// Records the named notifications posted while it lives.
struct Posted {
    // Kept in posting order, with repeats. find() hands out the first match, so a test that cares
    // about a later notice or about the order has to walk this list itself.
    QList<std::tuple<QString, QVariant, QVariantMap>> items;
    // The receiver of the connection. It is declared after items and so destroyed before them,
    // which ends the connection while the list that the lambda appends to still exists.
    QObject context;
    // The lambda captures this, so the object must stay where it was built; the QObject member
    // keeps the struct from being copied. Notices posted before construction are missed, which is
    // why tests create it ahead of the step they observe.
    Posted() {
        QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &context,
                         [this](const QString& n, const QVariant& o, const QVariantMap& i) { items.append({n, o, i}); });
    }
    // Returns a copy of the earliest notice with that name, or nothing if there was none yet. That
    // makes it usable as a waiting condition: has_value() turns true once the notice has been
    // posted.
    std::optional<std::tuple<QString, QVariant, QVariantMap>> find(const QString& name) const {
        for (const auto& i : items)
            if (std::get<0>(i) == name) return i;
        return std::nullopt;
    }
};

// A second user of the server with its own REST client.
struct OtherUser {
    // Shared with the helper, which is built from it later. Its BASE_URL is set first, so that
    // requests go to the local test server.
    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    IMLoginUserPtr user = std::make_shared<IMLoginUser>();
    // The lambda reads user through this on each call, so an id and token filled in after
    // construction are what the manager gets. It also ties the manager to this address:
    // registerUser returns a unique_ptr, and the one OtherUser built on the stack stays in its
    // test.
    HttpServiceManager manager{[this] { return user; }};
    NullToasts toasts;
    // Built by hand once BASE_URL is set, and null until then. It is given pointers to toasts and
    // manager, and being declared after both it is destroyed before them.
    std::unique_ptr<QX_HttpRestHelper> helper;
    QString uid;
    QString token;
};

}  // namespace

// Adds second users and hand-made chat texts to the engine fixture. The tests bring packets to
// demo1 in two ways: a RawImClient sends through the server and meets its checks, while push()
// delivers a packet as if the server itself had issued it. Most "is ignored" checks follow the
// same pattern: send the unwanted packets, send a normal text, wait until that text is stored, and
// then look at what must not have changed.
class AccountIntegrationTest : public EngineTest {
protected:
    // Registers an account-name user and opens a session for it.
    std::unique_ptr<OtherUser> registerUser(const QString& name, const QString& nickname) {
        // Registration runs without a session; the id and token come from the session opened
        // afterwards. Names must differ within one server's lifetime if the server refuses a name
        // that is taken, so pick a new one for a new user in the same test.
        auto other = std::make_unique<OtherUser>();
        other->ip->BASE_URL = server->httpBase();
        other->helper = std::make_unique<QX_HttpRestHelper>(&other->toasts, other->ip, &other->manager);
        bool done = false;
        other->helper->QX_RegisterCheckToServer(
            {{"mobile", name}, {"password", "pw-123456"}, {"nickname", nickname}}, [&](IMLoginUserPtr) { done = true; });
        // EXPECT, not ASSERT: a fatal assertion returns without a value and so compiles only in
        // functions returning void. After a timeout the function goes on, and the session request
        // below runs into the same problem.
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
        const Session s = session(name);
        other->uid = s.uid;
        other->token = s.token;
        // Writes into the object that the manager's lambda returns, so requests made through
        // helper from here on can carry this user's id and token.
        other->user->userUid = s.uid.toLongLong();
        other->user->accessToken = s.token;
        return other;
    }

    // A chat text from a peer link to demo1.
    // The one-to-one conversation with the user: the roster's id for a friend, else the user's id.
    QString chatOf(const QString& uid) const {
        // Needs the roster, so the answer depends on when it is asked: before sign-in, or once the
        // friendship has ended, it falls back to the user's id. Tests that remove the friend
        // therefore save the id first.
        const auto f = account ? account->contactMgr()->rosterById(uid) : nullptr;
        return f && !f->gId.isEmpty() ? f->gId : uid;
    }
    // Returns the fingerprint, the key by which waitStored and storedMessage find the text. With
    // the clock at 1000, sender 7 and the first text of the test it is "1000-7-iOS1". msgType 5 is
    // a plain text; another value sends a different operation in the same envelope.
    QString sendText(RawImClient& from, const QString& fid, const QString& txt, quint64 msgType = 5) {
        const QString fp = QStringLiteral("%1-%2-iOS%3").arg(clock->nowMs()).arg(fid).arg(++sent);
        // The cast is needed because QJsonValue has no constructor for quint64 and the conversion
        // would be ambiguous. The name "x" is a deliberate mismatch: a test can tell whether a
        // stored name came from the packet or from elsewhere.
        from.send({{"route", "2"}, {"type", 0}, {"msgType", qint64(msgType)}, {"fid", fid}, {"tid", demo1.uid},
                   {"gId", chatOf(fid)}, {"txt", txt}, {"fp", fp}, {"time", clock->nowMs()}, {"name", "x"}});
        return fp;
    }
    // Numbers the fingerprints, so that two texts differ even when the fake clock has not moved
    // between them. The group texts of the open-conversation test draw from the same counter.
    int sent = 0;
};

// Covers one whole life of an account. The friend request is made before sign-in and no notice is
// pushed for it, so finding it in the list later shows that the account obtains pending requests
// by itself after signing in.
TEST_F(AccountIntegrationTest, SignsInFetchesEverythingAndSignsOutLeavingNothing) {
    // A pending friend request for demo1 before it signs in.
    auto stranger = registerUser("strangera", "Stranger A");
    bool requested = false;
    stranger->helper->addFriendCheckToServer({{"friendUid", demo1.uid}, {"desc", "hi"}},
                                             [&](const std::optional<QVariant>&) { requested = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return requested; }));

    // Taken after the stranger's REST client has been used, so threads it may have started belong
    // to the baseline and are not blamed on the account at the end.
    const int threadsBefore = threadCount();
    signIn();
    // Link states are 1 for signed in and 0 for closed. The first state recorded must already be
    // 1, so no "closed" may be reported ahead of the sign-in.
    EXPECT_EQ(linkStates->value(0), 1u);
    EXPECT_EQ(account->contactMgr()->rosterById(demo2.uid)->nickname, "Demo Two");
    EXPECT_EQ(account->qunProvider()->getGroupsListData().get(0)->g_name, "Demo group");
    // Waited for, unlike the roster and group checks above, because the requests may arrive after
    // signIn() has returned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->addFriendsReqs().contains(stranger->uid); }));
    EXPECT_EQ(account->sessionsMgr()->friendRequestEntry().num, 1);
    EXPECT_EQ(account->sessionsMgr()->friendRequestEntry().summary, "Stranger A");
    // The fetched roster and groups are in the tables too.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The cache being filled does not mean the table is: the row is polled until demo2, the
        // single friend, has been written.
        return onDb([](MyDataBase& db) { return db.friendsListTable()->fetchFriendList().size(); }) == 1;
    }));
    EXPECT_EQ(onDb([](MyDataBase& db) { return db.groupsListTable()->fetchGroupList().size(); }), 1);
    EXPECT_TRUE(Account::unarchive().has_value());
    EXPECT_TRUE(account->timersRunning());

    // Set by hand so that its removal can be seen. Without this line the check after sign-out that
    // the key is gone would pass even if sign-out cleared nothing.
    UserDefaults::setValue("OTHERLOGINSTATUS", true);
    bool logouted = false;
    keep.push_back(account->logouted().start([&](bool v) { logouted = v; }));
    account->logoutnext();
    // Checked without waiting: logoutnext() has to emit the signal, clear the archive and the
    // token, and stop the timers before it returns.
    EXPECT_TRUE(logouted);
    EXPECT_FALSE(Account::unarchive().has_value());
    EXPECT_FALSE(SecretStore::shared()->get(SecretStore::accessTokenKey).has_value());
    EXPECT_FALSE(UserDefaults::contains("OTHERLOGINSTATUS"));
    EXPECT_FALSE(account->timersRunning());
    EXPECT_EQ(account->conversationManager(), nullptr);
    EXPECT_FALSE(ClientCoreSDK::sharedInstance().chatBaseEvent());
    // The counters are compared over 180 fake seconds. Timers left running at 20 and 60 seconds
    // would add 9 offline queries and 3 lost-message queries in that time, so a leak cannot hide
    // between two ticks.
    const int offline = account->offlineQueryCount(), lost = account->lostQueryCount();
    clock->advanceSeconds(180);
    EXPECT_EQ(account->offlineQueryCount(), offline);
    EXPECT_EQ(account->lostQueryCount(), lost);

    // The current-account slot and the fixture's pointer are the two owners the test knows of.
    // Once both are dropped the weak pointer must be expired; the subscription in keep is still
    // alive at this point, so it must not own the account either.
    std::weak_ptr<Account> weak = account;
    Account::setCurrent(nullptr);
    account.reset();
    EXPECT_TRUE(weak.expired()) << "something still holds the account";
    // Polled because threads may need a moment to end. The comparison is "at most", as a thread
    // counted in the baseline may have ended meanwhile.
    EXPECT_TRUE(testsupport::waitUntil([&] { return threadCount() <= threadsBefore; }))
        << threadCount() << " threads, " << threadsBefore << " before";
}

// With an offline query every 20 seconds and a lost-message query every 60, the counts go like
// this: at 20 s offline is 1; at 60 s, after the ticks at 40 and 60, offline is 3 and lost is 2,
// including the one made at creation.
TEST_F(AccountIntegrationTest, EngineTimersQueryEvery20And60Seconds) {
    signIn();
    EXPECT_EQ(account->lostQueryCount(), 1);  // once at creation
    // If this call did add a second set of timers, the offline count at 20 seconds would be 2
    // instead of 1.
    account->addTimer();                      // a second call adds no timers
    clock->advanceSeconds(20);
    EXPECT_EQ(account->offlineQueryCount(), 1);
    clock->advanceSeconds(40);
    EXPECT_EQ(account->offlineQueryCount(), 3);
    EXPECT_EQ(account->lostQueryCount(), 2);

    // A server-line change while signed in sends no second sign-in.
    int signIns = 0;
    QObject::connect(&LocalUDPSocketProvider::sharedInstance(), &LocalUDPSocketProvider::frameWritten,
                     [&](const QByteArray& bytes, bool) {
                         // Route "0" marks a sign-in frame. The counter is connected after
                         // signIn(), so the regular sign-in is not included and the expected value
                         // is zero.
                         if (QJsonDocument::fromJson(bytes).object().value("route").toString() == "0") ++signIns;
                     });
    account->changeIMSeverReLogin();
    // Moves the clock by exactly the delay after which the change takes effect. Dividing by 1000.0
    // keeps the fraction: 1500 ms becomes 1.5 s, where integer division would stop at 1 s, too
    // early to prove anything.
    clock->advanceSeconds(Account::kServerChangeDelayMs / 1000.0);
    EXPECT_EQ(signIns, 0);
}

// Goes through the kinds of sender in turn: a friend, a group member, a user the server refuses, a
// stranger whose text arrives anyway, and an id the server cannot resolve. The last two differ in
// where the stored name comes from.
TEST_F(AccountIntegrationTest, TextsFromAFriendAndFromStrangersAreStored) {
    signIn();
    const QString chat = chatOf(demo2.uid);
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
    const QString fromFriend = sendText(peer, demo2.uid, "hello from a friend");
    ASSERT_TRUE(waitStored(fromFriend));
    EXPECT_EQ(storedMessage(fromFriend)->txt, "hello from a friend");
    // The message and its conversation row are awaited separately, since a stored message does not
    // yet mean an updated row. The row is keyed by conversation id and chat type, 0 for one-to-one
    // and 2 for a group, and num is its unread count.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto row = onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(chat, 0); });
        return row && row->num == 1 && row->msg == "hello from a friend";
    }));

    // A group text is listed under the group's name.
    const QString gid = demoGroup();
    peer.send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"gId", gid}, {"txt", "hello group"}, {"fp", "g-1"},
               {"time", clock->nowMs()}});
    ASSERT_TRUE(waitStored("g-1"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto row = onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(gid, 2); });
        return row && row->name == "Demo group" && row->num == 1;
    }));

    // A user who is not a friend writes through the server: refused there (msgType 90 back to
    // them), nothing reaches demo1.
    auto stranger = registerUser("strangerb", "Stranger B");
    RawImClient strangerLink;
    ASSERT_TRUE(strangerLink.open(server->imAddress()));
    ASSERT_EQ(strangerLink.signIn(stranger->uid, stranger->token), 200);
    const QString refused = sendText(strangerLink, stranger->uid, "not relayed");
    // The refusal names the refused text in sourceFp. Matching on it makes sure the answer belongs
    // to this text and not to some other frame on the link.
    ASSERT_TRUE(strangerLink.waitFor([&](const QJsonObject& p) {
        return p.value("msgType").toInteger() == 90 && p.value("sourceFp").toString() == refused;
    }));
    // One that reaches the device all the same (the friendship ended meanwhile) is stored under
    // the name the server gives for its sender.
    const QString fromStranger = QStringLiteral("%1-%2-iOS1").arg(clock->nowMs()).arg(stranger->uid);
    push(demo1.uid, {{"msgType", 5}, {"type", 0}, {"fid", stranger->uid}, {"tid", demo1.uid},
                     {"gId", chatOf(stranger->uid)}, {"txt", "hello from a stranger"}, {"fp", fromStranger}, {"name", "x"}});
    ASSERT_TRUE(waitStored(fromStranger));
    // The packet said "x", so this name can only have come from looking the sender up.
    EXPECT_EQ(storedMessage(fromStranger)->name, "Stranger B");
    // Looked at after a later packet to demo1 has been stored, so that a wrongly relayed text
    // would have had time to show up.
    EXPECT_EQ(storedMessage(refused), nullptr);

    // A sender the server does not know: the receipt went out, so it is kept under its id.
    push(demo1.uid, {{"msgType", 5}, {"type", 0}, {"fid", "987654321"}, {"tid", demo1.uid}, {"gId", "987654321"},
                     {"txt", "who am I"}, {"fp", "1-987654321-iOS1"}});
    ASSERT_TRUE(waitStored("1-987654321-iOS1"));
    // The lookup yields no name here, and the sender's id takes its place. The text must not be
    // dropped or held back for want of a name.
    EXPECT_EQ(storedMessage("1-987654321-iOS1")->name, "987654321");
}

// msgType 1 reports a contact online and 2 reports it offline. The state is checked in three
// places that have to agree: the change signal, the cached roster entry and the friends table.
TEST_F(AccountIntegrationTest, ContactOnlineAndOfflineUpdateTheRoster) {
    signIn();
    QList<QList<QStringList>> changes;
    keep.push_back(account->contactMgr()->contactOnlineStatusChanged().start(
        [&](const QList<QStringList>& items) { changes.append(items); }));
    push(demo1.uid, {{"msgType", 1}, {"uid", demo2.uid}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !changes.isEmpty(); }));
    // One inner list per contact: nickname, "1" for online, user id. The comparison is exact, so
    // another contact in the same change would fail it.
    EXPECT_EQ(changes.last(), (QList<QStringList>{{"Demo Two", "1", demo2.uid}}));
    EXPECT_TRUE(account->contactMgr()->rosterById(demo2.uid)->isOnline());
    EXPECT_EQ(onDb([&](MyDataBase& db) {
                  for (const auto& f : db.friendsListTable()->fetchFriendList())
                      if (f->user_uid == demo2.uid) return f->liveStatus;
                  // Stands for "no such row". It differs from the online value 1, so a missing
                  // friend fails the check instead of passing as some valid state.
                  return -1;
              }),
              1);
    push(demo1.uid, {{"msgType", 2}, {"uid", demo2.uid}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes.size() == 2; }));
    EXPECT_FALSE(account->contactMgr()->rosterById(demo2.uid)->isOnline());
}

// Both notices must clear the cache and the table alike. If only the cache were cleared, the
// friend or group would be back when the account next loads its tables.
TEST_F(AccountIntegrationTest, FriendRemovedAndGroupDissolvedUpdateTheCaches) {
    signIn();
    Posted posted;
    const QString gid = demoGroup();
    // demo2 ends the friendship on the server, which tells demo1.
    bool deleted = false;
    // demo2 already exists and has a session, so registerUser does not fit; the same pieces are
    // put together by hand, with address, id and token set before the first request.
    OtherUser two;
    two.ip->BASE_URL = server->httpBase();
    two.user->userUid = demo2.uid.toLongLong();
    two.user->accessToken = demo2.token;
    two.helper = std::make_unique<QX_HttpRestHelper>(&two.toasts, two.ip, &two.manager);
    two.helper->deleteFriendCheckToServer({{"friendUid", demo1.uid}, {"userUid", demo2.uid}, {"type", "1"}},
                                          [&](const std::optional<QVariant>&) { deleted = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return deleted; }));
    // fid names the one who ended the friendship. The account reports that same id as the object
    // of the "deleteFriend" notice.
    push(demo1.uid, {{"msgType", 30}, {"type", 0}, {"fid", demo2.uid}, {"tid", demo1.uid}, {"gId", demo2.uid}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return posted.find("deleteFriend").has_value(); }));
    EXPECT_EQ(std::get<1>(*posted.find("deleteFriend")).toString(), demo2.uid);
    EXPECT_EQ(account->contactMgr()->rosterById(demo2.uid), nullptr);
    EXPECT_EQ(onDb([](MyDataBase& db) { return db.friendsListTable()->fetchFriendList().size(); }), 0);

    // Carries no sender, as a notice from the server does. The next test sends the same msgType 97
    // through demo2's link, and there it must have no effect.
    push(demo1.uid, {{"msgType", 97}, {"type", 2}, {"gId", gid}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !account->qunProvider()->isUserInGroupList(gid); }));
    const auto dissolved = posted.find(NotificationCenter::QuitOrDismissGroupComplete);
    ASSERT_TRUE(dissolved.has_value());
    EXPECT_EQ(std::get<1>(*dissolved).toString(), gid);
    // The notification name is shared with removal from a group, so the alert text is what tells
    // the two apart: here "the group has been dissolved", there "you are no longer in this group".
    EXPECT_EQ(std::get<2>(*dissolved).value("alert").toString(), "群已经解散");
    EXPECT_EQ(onDb([](MyDataBase& db) { return db.groupsListTable()->fetchGroupList().size(); }), 0);
}

TEST_F(AccountIntegrationTest, OperationsSentByOtherUsersAreIgnored) {
    signIn();
    const QString chat = chatOf(demo2.uid);
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
    const QString text = sendText(peer, demo2.uid, "keep me");
    ASSERT_TRUE(waitStored(text));
    const QString gid = demoGroup();
    // Queries the table afresh on each call, so it can be used both as a waiting condition and for
    // a later check.
    auto row = [&] { return onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(chat, 0); }); };
    // The row has to exist before the forged operations go out. Otherwise its presence afterwards
    // would say nothing about them, and the wait for its removal further down could end at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return row() != nullptr; }));

    // demo2 relays a "delete conversation" operation, a group dissolution and a sign-in expiry,
    // then a text: once the text is stored, the three have been handled.
    sendText(peer, demo2.uid, "", 21);
    peer.send({{"route", "2"}, {"type", 2}, {"msgType", 97}, {"gId", gid}, {"fp", "x-97"}, {"time", 5}});
    peer.send({{"route", "2"}, {"type", 0}, {"msgType", 99}, {"tid", demo1.uid}, {"gId", demo2.uid}, {"fp", "x-99"}});
    // Works as a barrier: it travels on the same link after the three forged packets, so the
    // checks below look at the state after those were handled and not before.
    ASSERT_TRUE(waitStored(sendText(peer, demo2.uid, "after the forged ones")));
    EXPECT_NE(row(), nullptr);
    EXPECT_TRUE(account->qunProvider()->isUserInGroupList(gid));
    EXPECT_FALSE(account->isSignedOut());

    // The same operation from demo1's own other device is applied.
    RawImClient otherDevice;
    ASSERT_TRUE(otherDevice.open(server->imAddress()));
    ASSERT_EQ(otherDevice.signIn(demo1.uid, session("demo1").token), 200);
    // fid is demo1 itself, which makes this the user's own action from elsewhere, and gId names
    // the conversation to delete. Apart from the sender this is the operation refused above.
    otherDevice.send({{"route", "2"}, {"type", 0}, {"msgType", 21}, {"fid", demo1.uid}, {"tid", demo2.uid},
                      {"gId", chat}, {"fp", "own-21"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return row() == nullptr; }));
    otherDevice.send({{"route", "2"}, {"type", 2}, {"msgType", 22}, {"fid", demo1.uid}, {"gId", gid}, {"mute", true},
                      {"fp", "own-22"}});
    // Muting has to reach both the account's list of muted ids and the cached group; the second is
    // checked directly once the first shows the change.
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->muteGIdRecords().contains(gid); }));
    EXPECT_TRUE(account->qunProvider()->getGroupInfoByGid(gid)->mute);
}

TEST_F(AccountIntegrationTest, AvatarChangesAndGroupRemovalFollowTheServer) {
    signIn();
    Posted posted;
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
    // demo2 cannot change demo1's avatar version, nor remove demo1 from the group.
    const QString gid = demoGroup();
    // demo2's link names demo1 as the target. Taking tid at face value would set demo1's avatar
    // version to "777", which the empty version below rules out.
    peer.send({{"route", "2"}, {"type", 0}, {"msgType", 40}, {"tid", demo1.uid}, {"gId", demo1.uid}, {"avatar", "777"},
               {"fp", "x-40"}});
    peer.send({{"route", "2"}, {"type", 2}, {"msgType", 95}, {"uid", demo1.uid}, {"gId", gid}, {"fp", "x-95"}});
    ASSERT_TRUE(waitStored(sendText(peer, demo2.uid, "after the forged ones")));
    EXPECT_TRUE(account->loginUser().avatarVersion.isEmpty());
    EXPECT_TRUE(account->qunProvider()->isUserInGroupList(gid));

    // demo2 announces its own new avatar; the server announces demo1's.
    push(demo1.uid, {{"msgType", 40}, {"fid", demo2.uid}, {"tid", demo2.uid}, {"avatar", "555"}});
    push(demo1.uid, {{"msgType", 40}, {"tid", demo1.uid}, {"avatar", "888"}});
    // The notices reach their observers on a later turn of the main thread than the change.
    const auto announced = [&] {
        // Collects the ids in posting order rather than using find(), because the test needs both
        // notices and their sequence.
        QStringList out;
        for (const auto& i : posted.items)
            if (std::get<0>(i) == NotificationCenter::K_MsgType_UPDATE_AVATAR) out << std::get<1>(i).toString();
        return out;
    };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return account->loginUser().avatarVersion == "888" && announced().size() >= 2; }));
    // The archived user must be updated as well as the one in memory; a new start would otherwise
    // bring back the old avatar version.
    EXPECT_EQ(Account::unarchive()->avatarVersion, "888");
    // The exact list also proves that the forged change posted no notice: it would have appeared
    // as a third entry, ahead of these two.
    EXPECT_EQ(announced(), (QStringList{demo2.uid, demo1.uid}));

    // The server removes demo1 from the group (and says so when asked about the group).
    control.control({{"leaveGroup", gid}, {"uid", demo1.uid}});
    push(demo1.uid, {{"msgType", 95}, {"type", 2}, {"uid", demo1.uid}, {"gId", gid}, {"txt", "removed"}});
    // The cache change and the two notices need not come in the same turn of the event loop, so
    // the condition asks for the three together before the details are checked.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !account->qunProvider()->isUserInGroupList(gid) &&
               posted.find(NotificationCenter::QuitOrDismissGroupComplete).has_value() &&
               posted.find(NotificationCenterFactory::ResetGroupAvatarCache).has_value();
    }));
    EXPECT_TRUE(posted.find(NotificationCenterFactory::ResetGroupAvatarCache).has_value());
    const auto quit = posted.find(NotificationCenter::QuitOrDismissGroupComplete);
    ASSERT_TRUE(quit.has_value());
    EXPECT_EQ(std::get<2>(*quit).value("alert").toString(), "您已不在本群");
}

// The packet has no sender and is therefore the server's own word. The same msgType 99 relayed by
// demo2 in an earlier test leaves the account signed in.
TEST_F(AccountIntegrationTest, SignInExpiredMessageSignsOut) {
    signIn();
    Posted posted;
    bool logouted = false;
    keep.push_back(account->logouted().start([&](bool v) { logouted = v; }));
    push(demo1.uid, {{"msgType", 99}, {"tid", demo1.uid}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return logouted; }));
    const auto expired = posted.find(NotificationCenter::OTHERDEVICELOGINOUT);
    ASSERT_TRUE(expired.has_value());
    EXPECT_EQ(std::get<1>(*expired).toString(), "您的登录已过期，请重新登录！");
    EXPECT_FALSE(Account::unarchive().has_value());
}

// Sends frames that are broken in different ways: not JSON, JSON but not an object, a wrong type
// for msgType, missing ids, and an unknown type or group. The account has to survive them with
// link, roster and groups intact.
TEST_F(AccountIntegrationTest, MalformedAndUnexpectedPacketsAreLoggedAndIgnored) {
    signIn();
    testsupport::LogCapture log;
    const QStringList frames = {
        "{not json",
        "[1, 2, 3]",
        R"({"msgType": 5, "type": 2, "fid": "1", "fp": "m-1"})",                      // group text without group
        R"({"msgType": 5, "type": 7, "fid": "1", "gId": "1", "fp": "m-2"})",          // unknown chat type
        R"({"msgType": 30, "type": 0, "fp": "m-3"})",                                 // friend removed, no parties
        R"({"msgType": 95, "type": 2, "gId": "no-such-group", "uid": "0", "fp": "m-4"})",
        R"({"msgType": 77, "fp": "m-5"})",
        R"({"msgType": "five", "fp": "m-6"})",
        R"({"msgType": 40, "tid": "", "avatar": "abc", "fp": "m-7"})",
        R"({"msgType": 17, "action": "in", "fp": "m-8"})",
    };
    // The frames go through the server's control channel as raw text, since push() takes a JSON
    // object and could not carry something like "{not json".
    for (const QString& f : frames) control.control({{"rawFrameTo", demo1.uid}, {"rawFrame", f}});
    // A normal text after them is still stored, and nothing cached was lost.
    push(demo1.uid, {{"msgType", 5}, {"type", 0}, {"fid", demo2.uid}, {"tid", demo1.uid}, {"gId", demo2.uid},
                     {"txt", "after the noise"}, {"fp", "ok-1"}});
    ASSERT_TRUE(waitStored("ok-1"));
    EXPECT_FALSE(storedMessage("m-1"));
    EXPECT_FALSE(storedMessage("m-2"));
    // The two phrases mean "cannot be parsed" and "ignored". Both must appear, so bad input leaves
    // a trace in the log and is not swallowed in silence.
    EXPECT_TRUE(log.contains("无法解析"));
    EXPECT_TRUE(log.contains("已忽略"));
    // Guards against the friend and group removals in the list: with empty or unknown ids they
    // must match nothing, rather than remove the first entry or the whole list.
    EXPECT_NE(account->contactMgr()->rosterById(demo2.uid), nullptr);
    EXPECT_EQ(account->qunProvider()->size(), 1);
    EXPECT_TRUE(ClientCoreSDK::sharedInstance().connectedToServer());
    EXPECT_FALSE(account->isSignedOut());
}

TEST_F(AccountIntegrationTest, OneMutedConversationIsRememberedAfterARestart) {
    UserDefaults::setStringList(QStringLiteral("mute_%1").arg(demo1.uid), {QStringLiteral("only")});
    // Drops the values held in memory so that the account meets the list in its stored form, as
    // after a restart. A single entry must still come back as a list of one.
    testsupport::rereadUserDefaultsFromDisk();
    signIn();
    EXPECT_EQ(account->muteGIdRecords(), QStringList{QStringLiteral("only")});
}

TEST_F(AccountIntegrationTest, MuteListLivesInUserDefaultsPerUser) {
    // Written before signIn(), so the list is already there when the account is created. The key
    // ends in the user's id, which keeps the lists of several users on one machine apart.
    UserDefaults::setValue(QStringLiteral("mute_%1").arg(demo1.uid), QStringList{"a", "b"});
    signIn();
    EXPECT_EQ(account->muteGIdRecords(), (QStringList{"a", "b"}));
    account->muteGid("c", true);
    account->muteGid("c", true);
    // Muting does not look for an existing entry: a, b becomes a, b, c, c. Unmuting takes out
    // every copy at once, so one call is enough to get back to a, b, and the stored list follows.
    EXPECT_EQ(account->muteGIdRecords().count("c"), 2);
    account->muteGid("c", false);
    EXPECT_EQ(account->muteGIdRecords(), (QStringList{"a", "b"}));
    EXPECT_EQ(UserDefaults::value(QStringLiteral("mute_%1").arg(demo1.uid)).toStringList(), (QStringList{"a", "b"}));
}

TEST_F(AccountIntegrationTest, OnlyTheUsersOwnActionsMarkConversationsOpenAndLinkLossMarksContactsOffline) {
    signIn();
    const QString chat = chatOf(demo2.uid);
    const QString group = demoGroup();
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
    // Unread count of a conversation, or -1 if it has no row yet, which keeps "no row" apart from
    // "nothing unread".
    auto num = [&](const QString& gid, qint64 type) {
        const auto r = onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(gid, qint32(type)); });
        return r ? r->num : -1;
    };
    // The group counterpart of sendText, with the group's id as both tid and gId. The "g" before
    // the counter is the only difference in the fingerprint's form.
    auto sendToGroup = [&](const QString& txt) {
        const QString fp = QStringLiteral("%1-%2-g%3").arg(clock->nowMs()).arg(demo2.uid).arg(++sent);
        peer.send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", group}, {"gId", group},
                   {"txt", txt}, {"fp", fp}, {"time", clock->nowMs()}, {"name", "x"}});
        return fp;
    };
    // A peer's or a member's action (what its chat screen sends on opening) says nothing about
    // this user: the conversation stays closed and keeps counting. The user's own action (from
    // another device, or reported back by the server) marks it open until its "out".
    struct Case {
        const char* name;
        bool own;
        qint64 type;
        const char* action;
        bool open;
    };
    // The order matters, because the state carries over from one case to the next. The peer's "in"
    // runs while the conversations are still closed, and the user's "out" needs the "in" before it
    // to have something to close.
    const Case cases[] = {
        {"peer in, one-to-one", false, 0, "in", false},
        {"member in, group", false, 2, "in", false},
        {"own in, one-to-one", true, 0, "in", true},
        {"own in, group", true, 2, "in", true},
        {"own out, one-to-one", true, 0, "out", false},
        {"own out, group", true, 2, "out", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gid = c.type == 0 ? chat : group;
        const QString from = c.own ? demo1.uid : demo2.uid;
        QJsonObject action{{"route", "7"}, {"msgType", 17}, {"type", c.type}, {"fid", from}, {"gId", gid},
                           {"action", c.action}};
        // Names the other side as seen from the sender: demo2 for demo1's own action, demo1 for
        // demo2's, and the group itself in a group.
        action.insert("tid", c.type == 0 ? (c.own ? demo2.uid : demo1.uid) : group);
        push(demo1.uid, action);
        // A first text after the action settles the count, and the second one below is measured
        // against it. In a closed conversation standing at 1 the second must make it 2; in an open
        // one the count must be 0.
        const QString fp = c.type == 0 ? sendText(peer, demo2.uid, c.name) : sendToGroup(c.name);
        ASSERT_TRUE(waitStored(fp));
        const qint64 before = num(gid, c.type);
        const QString next = c.type == 0 ? sendText(peer, demo2.uid, "next") : sendToGroup("next");
        ASSERT_TRUE(waitStored(next));
        ASSERT_TRUE(testsupport::waitUntil([&] { return num(gid, c.type) == (c.open ? 0 : before + 1); }))
            << num(gid, c.type) << " after " << before;
        // Open conversations are kept in two lists, one per chat type, so the check has to pick
        // the list that matches the case.
        const QStringList open = c.type == 0 ? account->inChatRoomIds() : account->inGroupChatRoomIds();
        EXPECT_EQ(open.contains(gid), c.open);
    }

    // Puts demo2 online first, so that the offline state below is a real change and not what was
    // there already.
    account->contactMgr()->updateOnline(true, demo2.uid);
    // Calls the handler directly instead of cutting the link. The new link state and the contacts'
    // offline state are read right after it, so both have to be set before it returns.
    account->onLinkCloseMessage(-1);
    EXPECT_EQ(linkStates->last(), 0u);
    EXPECT_FALSE(account->contactMgr()->rosterById(demo2.uid)->isOnline());
}

// Watches from a second link signed in as demo1, so what is checked is the action as the server
// relays it, not merely as the model built it.
TEST_F(AccountIntegrationTest, ChatActionsNameTheirTargetAndReachTheUsersOtherDevice) {
    signIn();
    const QString chat = chatOf(demo2.uid);
    const QString group = demoGroup();
    RawImClient otherDevice;
    ASSERT_TRUE(otherDevice.open(server->imAddress()));
    ASSERT_EQ(otherDevice.signIn(demo1.uid, session("demo1").token), 200);
    struct Case {
        const char* name;
        std::shared_ptr<Dialog> dialog;
        QString gid;
        QString tid;
        qint64 type;
    };
    // The conversation id and the target are listed separately because they can differ: in a
    // one-to-one chat gId is the roster's id for the conversation while tid is the friend's user
    // id. In a group both are the group's id.
    const Case cases[] = {
        {"one-to-one", Dialog::c2cDialog(account->contactMgr()->rosterById(demo2.uid)), chat, demo2.uid, 0},
        {"group", Dialog::groupDialog(group, "Demo group"), group, group, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = account->dialogViewModel(c.dialog);
        ASSERT_TRUE(model);
        // "in" before "out", so each conversation is closed again when its case ends.
        for (const char* action : {"in", "out"}) {
            model->sendAction(QString::fromLatin1(action));
            // Matches the action and the conversation as well as the type; an "in" left over from
            // the case before would otherwise be taken for this one.
            const auto got = otherDevice.waitFor([&](const QJsonObject& p) {
                return p.value("msgType").toInteger() == 17 && p.value("action").toString() == QLatin1String(action) &&
                       p.value("gId").toString() == c.gid;
            }, 10000);
            ASSERT_TRUE(got.has_value()) << action << ": the server did not relay it";
            EXPECT_EQ(got->value("tid").toString(), c.tid);
            EXPECT_EQ(got->value("type").toInteger(), c.type);
            EXPECT_EQ(got->value("fid").toString(), demo1.uid);
        }
    }
}

TEST_F(AccountIntegrationTest, FriendRequestsAndAcceptancesReachTheList) {
    signIn();
    const QString chat = chatOf(demo2.uid);
    auto stranger = registerUser("strangerc", "Stranger C");
    bool requested = false;
    stranger->helper->addFriendCheckToServer({{"friendUid", demo1.uid}, {"desc", "hi"}},
                                             [&](const std::optional<QVariant>&) { requested = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return requested; }));
    // Sent after the server has accepted the request, so a client that reacts to the notice by
    // asking the server finds it there. Here the account is already signed in, unlike in the first
    // test.
    push(demo1.uid, {{"msgType", 9}, {"type", 0}, {"fid", stranger->uid}, {"tid", demo1.uid}, {"name", "Stranger C"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->addFriendsReqs().contains(stranger->uid); }));
    EXPECT_EQ(account->sessionsMgr()->friendRequestEntry().num, 1);
    EXPECT_EQ(account->sessionsMgr()->friendRequestEntry().summary, "Stranger C");

    // demo2 tells demo1 that a request was accepted: a notice in their chat that is not unread.
    push(demo1.uid, {{"msgType", 10}, {"type", 0}, {"fid", demo2.uid}, {"tid", demo1.uid}, {"gId", chat},
                     {"name", "Demo Two"}, {"fp", "agree-1"}});
    ASSERT_TRUE(waitStored("agree-1"));
    // The packet carries no text. The stored sentence starts with the name it gave, "Demo Two",
    // followed by "is now a friend, start chatting!".
    EXPECT_EQ(storedMessage("agree-1")->txt, "Demo Two已经是好友,开始聊天吧!");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(chat, 0); }) != nullptr;
    }));
    // The row must exist and still count zero unread, so the notice lists the conversation without
    // raising its badge.
    EXPECT_EQ(onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(chat, 0); })->num, 0);
}

// A friend removal may delete a conversation only if its sender is the friend that conversation
// belongs to. The forged packets each break that link in a different way, and the genuine one at
// the end keeps it.
TEST_F(AccountIntegrationTest, FriendRemovalRemovesOnlyTheConversationWithThatFriend) {
    signIn();
    const QString chat = chatOf(demo2.uid);
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
    const QString text = sendText(peer, demo2.uid, "keep me");
    const QString gid = demoGroup();
    peer.send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"gId", gid}, {"txt", "group text"}, {"fp", "g-keep"},
               {"time", clock->nowMs()}});
    ASSERT_TRUE(waitStored(text));
    ASSERT_TRUE(waitStored("g-keep"));
    auto row = [&](const QString& id, qint32 type) {
        return onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(id, type); });
    };
    // Both rows must be there before any removal is sent, or the checks that they survived would
    // have nothing to compare with.
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(chat, 0) && row(gid, 2); }));

    // A stranger's friend removal naming demo2's conversation, and a member's naming the group,
    // as a server that relays anything would deliver them; then the stranger tries the same
    // through its own link.
    auto stranger = registerUser("strangerc", "Stranger C");
    // Sender and conversation do not belong together here: fid is the stranger, gId is the chat
    // with demo2. Deleting by gId alone would remove the wrong conversation.
    push(demo1.uid, {{"msgType", 30}, {"type", 0}, {"fid", stranger->uid}, {"tid", demo1.uid}, {"gId", chat}});
    push(demo1.uid, {{"msgType", 31}, {"type", 2}, {"fid", demo2.uid}, {"tid", demo1.uid}, {"gId", gid}});
    push(demo1.uid, {{"msgType", 31}, {"type", 0}, {"fid", demo2.uid}, {"tid", stranger->uid}, {"gId", chat}});
    RawImClient strangerLink;
    ASSERT_TRUE(strangerLink.open(server->imAddress()));
    ASSERT_EQ(strangerLink.signIn(stranger->uid, stranger->token), 200);
    strangerLink.send({{"route", "2"}, {"type", 0}, {"msgType", 30}, {"tid", demo1.uid}, {"gId", chat},
                       {"fp", "x-30"}, {"time", clock->nowMs()}});
    ASSERT_TRUE(waitStored(sendText(peer, demo2.uid, "after the forged ones")));
    EXPECT_NE(row(chat, 0), nullptr);
    EXPECT_NE(row(gid, 2), nullptr);
    EXPECT_NE(storedMessage(text), nullptr);
    EXPECT_NE(storedMessage("g-keep"), nullptr);
    EXPECT_NE(account->contactMgr()->rosterById(demo2.uid), nullptr);

    // The server's notice that demo2 ended the friendship removes that conversation only.
    push(demo1.uid, {{"msgType", 30}, {"type", 0}, {"fid", demo2.uid}, {"tid", demo1.uid}, {"gId", chat}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(chat, 0) == nullptr; }));
    EXPECT_EQ(storedMessage(text), nullptr);
    EXPECT_NE(row(gid, 2), nullptr);
    EXPECT_NE(storedMessage("g-keep"), nullptr);
}

TEST_F(AccountIntegrationTest, RefusedStoredTokenSignsOutInsteadOfRetrying) {
    Posted posted;
    int signIns = 0;
    // Context object of the connection below, whose lambda counts into a local variable. Declared
    // after signIns, it is destroyed first and takes the connection with it.
    QObject counter;
    QObject::connect(&LocalUDPSocketProvider::sharedInstance(), &LocalUDPSocketProvider::frameWritten, &counter,
                     [&](const QByteArray& bytes, bool) {
                         if (QJsonDocument::fromJson(bytes).object().value("route").toString() == "0") ++signIns;
                     });
    // A stored sign-in whose token the server no longer knows.
    auto user = std::make_shared<IMLoginUser>();
    // Builds the account by hand rather than through signIn(), since this sign-in is meant to be
    // refused. The user is archived first, as after an earlier session, so that the empty archive
    // and missing token below show that sign-out removed them.
    user->userUid = demo1.uid.toLongLong();
    user->accessToken = QStringLiteral("token-the-server-refuses");
    context->user = user;
    ASSERT_TRUE(Account::archiveNetworkModel(*user));
    account = Account::create(context.get(), *user);
    Account::setCurrent(account);
    bool logouted = false;
    keep.push_back(account->logouted().start([&](bool v) { logouted = v; }));

    ASSERT_TRUE(testsupport::waitUntil([&] { return logouted; }));
    const auto expired = posted.find(NotificationCenter::OTHERDEVICELOGINOUT);
    ASSERT_TRUE(expired.has_value());
    EXPECT_EQ(std::get<1>(*expired).toString(), "您的登录已过期，请重新登录！");
    EXPECT_FALSE(Account::unarchive().has_value());
    EXPECT_FALSE(SecretStore::shared()->get(SecretStore::accessTokenKey).has_value());
    const int atSignOut = signIns;
    // Allows for one repeat of the sign-in frame before the refusal has been dealt with. More than
    // two would mean that the account keeps trying with a token already refused.
    EXPECT_LE(atSignOut, 2);
    // Ten fake minutes give a forgotten retry or reconnect timer the chance to fire, and
    // processEvents() then runs what such a timer may have queued, before the counts are compared.
    clock->advanceSeconds(600);
    QCoreApplication::processEvents();
    EXPECT_EQ(signIns, atSignOut) << "nothing is sent after the refusal";
}

// The server's briefs set each conversation's do-not-disturb state, whatever form their values
// take; the conversation-list forwards reach the list; each chat screen gets a model of its own.
TEST_F(AccountIntegrationTest, BriefsSetDoNotDisturbAndTheForwardsReachTheConversationList) {
    signIn();
    const QString gid = demoGroup();
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->contactMgr()->rosterById(demo2.uid) != nullptr; }));
    const QString chat = chatOf(demo2.uid);
    // Mixes the forms a value can take: type as 0 or "2", ids as number or string, mute as 1 or
    // "true". The unknown group and the entry that is not a map must be skipped without stopping
    // the rest. The last entry has an empty type: read as a group brief it would unmute gid again,
    // and the checks below would fail.
    account->applyMuteBriefs({{"brief", QVariantList{
        QVariantMap{{"type", 0}, {"fid", demo2.uid.toLongLong()}, {"tid", demo1.uid}, {"mute", 1}},
        QVariantMap{{"type", "2"}, {"gId", gid}, {"mute", "true"}},
        QVariantMap{{"type", 2}, {"gId", "no-such-group"}, {"mute", 1}},
        QVariant("not a brief"), QVariantMap{{"type", ""}, {"gId", gid}, {"mute", 0}}}}});
    EXPECT_TRUE(account->contactMgr()->rosterById(demo2.uid)->mute);
    EXPECT_TRUE(account->qunProvider()->getGroupInfoByGid(gid)->mute);
    EXPECT_TRUE(account->muteGIdRecords().contains(gid));
    // The user's own message names the peer by "tid".
    account->applyMuteBriefs({{"brief", QVariantList{
        QVariantMap{{"type", 0}, {"fid", demo1.uid}, {"tid", demo2.uid}, {"mute", false}},
        QVariantMap{{"type", 2}, {"gId", gid.toLongLong()}, {"mute", 0}}}}});
    EXPECT_FALSE(account->contactMgr()->rosterById(demo2.uid)->mute);
    EXPECT_FALSE(account->qunProvider()->getGroupInfoByGid(gid)->mute);
    EXPECT_FALSE(account->muteGIdRecords().contains(gid));

    // The text means "you deleted a message". It is made on the device and not received, and it
    // has to end up as the last message shown in the conversation row.
    account->addChatMsgAlarmForLocal(chat, demo2.uid, "您删除了一条消息", "demo2", 0, 5);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto row = onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(chat, 0); });
        return row && row->msg == QStringLiteral("您删除了一条消息");
    }));

    const std::shared_ptr<Dialog> dialog = Dialog::c2cDialog(account->contactMgr()->rosterById(demo2.uid));
    // The same dialog is passed twice, yet the models must be different objects, so two screens on
    // one conversation do not share their state.
    EXPECT_NE(account->dialogViewModel(dialog), account->dialogViewModel(dialog));
}
