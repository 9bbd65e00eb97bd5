// Offline catch-up against the local server: briefs, automatic and on-demand pages, retries.
#include "MessageSyncFixture.h"
#include "StubAccountDelegate.h"

#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "storage/ChatListTable.h"
#include "storage/OfflineMsgTimeTable.h"

#include <QJsonArray>
#include <atomic>
#include <mutex>
#include <vector>

using namespace enginetest;

namespace {

// A REST client of the local server signed in as a user (another device of that user).
struct RestAs {
    RestAs(const testsupport::DevServer& server, const QString& uid, const QString& token) {
        ip->BASE_URL = server.httpBase();
        user->userUid = uid.toLongLong();
        user->accessToken = token;
        helper = std::make_unique<QX_HttpRestHelper>(&toasts, ip, &manager);
    }
    // The reply's data, or nothing on failure.
    std::optional<QVariant> post(const QString& path, const QVariantMap& body) {
        std::optional<std::optional<QVariant>> out;
        helper->post_interface(path, body, [&](bool ok, const QVariant& data) {
            out = ok ? std::optional<QVariant>(data) : std::nullopt;
        });
        if (!testsupport::waitUntil([&] { return out.has_value(); })) return std::nullopt;
        return *out;
    }

    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    IMLoginUserPtr user = std::make_shared<IMLoginUser>();
    HttpServiceManager manager{[this] { return user; }};
    NullToasts toasts;
    std::unique_ptr<QX_HttpRestHelper> helper;
};

class OfflineSyncTest : public MessageSyncTest {
protected:
    QStringList groupsOfDemo1() {
        QStringList out;
        for (const QJsonValue& v : control.control({{"groupsOf", demo1.uid}}).value("groups").toArray())
            out << v.toString();
        return out;
    }
    // A text from demo2 into a group, answered by the server.
    void sendGroupText(const QString& gid, const QString& fp, quint64 msgType = 5) {
        peer.send({{"route", "2"}, {"type", 2}, {"msgType", qint64(msgType)}, {"fid", demo2.uid}, {"gId", gid},
                   {"txt", fp}, {"fp", fp}, {"time", clock->nowMs()}, {"name", "Demo Two"}});
        ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("ack").toString() == fp; }));
    }
    MessageDtoPtr row(const QString& gid, qint32 type) {
        return onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(gid, type); });
    }
    // Drops demo1's link and waits until the server has no device of demo1.
    void dropLink() {
        control.control({{"dropLinksOf", demo1.uid}});
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return control.control({{"devicesOf", demo1.uid}}).value("count").toInt() == 0; }));
    }
    bool muted(const QString& gid) { return account->muteGIdRecords().contains(gid); }
};

TEST_F(OfflineSyncTest, TheBriefSetsAndClearsTheMuteOfEachConversation) {
    const QString group = groupsOfDemo1().value(0);
    ASSERT_FALSE(group.isEmpty());
    RestAs otherDevice(*server, demo1.uid, session("demo1").token);
    const auto setMute = [&](const QString& gid, const char* type, const char* mute) {
        return otherDevice
            .post("api/msg/setMuteInfo", {{"userUid", demo1.uid}, {"gId", gid}, {"type", type}, {"mute", mute}})
            .has_value();
    };
    ASSERT_TRUE(setMute(conversation(), "0", "true"));
    ASSERT_TRUE(setMute(group, "2", "true"));
    sendTexts(1, 2);
    sendGroupText(group, "g-1");
    signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return muted(conversation()) && muted(group); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 2) == 2 && storedMessage("g-1"); }));

    // Unmuted on the other device while this one is off the link: the next brief clears both.
    dropLink();
    ASSERT_TRUE(setMute(conversation(), "0", "false"));
    ASSERT_TRUE(setMute(group, "2", "false"));
    sendTexts(3, 3);
    sendGroupText(group, "g-2");
    clock->advanceSeconds(1);  // the transport reconnects a second after a drop
    ASSERT_TRUE(testsupport::waitUntil([&] { return !muted(conversation()) && !muted(group); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(3, 3) == 1 && storedMessage("g-2"); }));
}

TEST_F(OfflineSyncTest, AStrangerAndAGroupMadeWhileAwayAreFetchedAndListed) {
    // A user unknown to demo1's device becomes its friend while it is away (the server relays
    // one-to-one chats between friends only) and writes to it.
    RestAs anonymous(*server, QString(), QString());
    anonymous.user.reset();
    bool registered = false;
    anonymous.helper->QX_RegisterCheckToServer({{"mobile", "strangerc"}, {"password", "pw-123456"}, {"nickname", "Stranger C"}},
                                               [&](IMLoginUserPtr) { registered = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return registered; }));
    const Session stranger = session("strangerc");
    RestAs strangerRest(*server, stranger.uid, stranger.token);
    ASSERT_TRUE(strangerRest.post("api/friend/addFriend", {{"friendUid", demo1.uid}, {"desc", "hi"}}));
    RestAs one(*server, demo1.uid, demo1.token);
    ASSERT_TRUE(one.post("api/friend/agreeAddFriend", {{"friendUid", stranger.uid}}));
    RawImClient strangerLink;
    ASSERT_TRUE(strangerLink.open(server->imAddress()));
    ASSERT_EQ(strangerLink.signIn(stranger.uid, stranger.token), 200);
    const qint64 a = demo1.uid.toLongLong(), b = stranger.uid.toLongLong();
    const QString strangerConversation = QStringLiteral("%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
    strangerLink.send({{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", stranger.uid}, {"tid", demo1.uid},
                       {"gId", strangerConversation}, {"txt", "hello"}, {"fp", "s-1"}, {"time", base}, {"name", "SC"}});
    ASSERT_TRUE(strangerLink.waitFor([&](const QJsonObject& p) { return p.value("ack").toString() == "s-1"; }));

    // demo2 makes a group with demo1 and writes in it.
    const QStringList before = groupsOfDemo1();
    RestAs two(*server, demo2.uid, demo2.token);
    const QString members = QStringLiteral("[{\"userUid\":%1},{\"userUid\":%2}]").arg(demo1.uid, demo2.uid);
    ASSERT_TRUE(two.post("api/group/createGroupChat", {{"gName", "Night owls"}, {"members", members}}));
    QString newGroup;
    for (const QString& g : groupsOfDemo1())
        if (!before.contains(g)) newGroup = g;
    ASSERT_FALSE(newGroup.isEmpty());
    sendGroupText(newGroup, "owl-1");
    sendGroupText(newGroup, "owl-2");

    signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto r = row(strangerConversation, 0);
        return r && r->name == "Stranger C" && r->num == 1;
    }));
    ASSERT_TRUE(waitStored("s-1"));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto r = row(newGroup, 2);
        return r && r->name == "Night owls" && r->num == 2 && r->msg == "Demo Two：owl-2";
    }));
    ASSERT_TRUE(waitStored("owl-1"));
    ASSERT_TRUE(waitStored("owl-2"));
}

TEST_F(OfflineSyncTest, AFriendWhoDeletedTheUserWhileAwayIsDroppedWithTheConversation) {
    signIn();
    sendTexts(1, 1);
    ASSERT_TRUE(waitStored(fpOf(1)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(conversation(), 0) != nullptr; }));
    auto cm = account->conversationManager();
    cm->updateDidReadMaxSeq(1, conversation());
    ASSERT_TRUE(cm->maxSeqDict().contains(conversation()));

    dropLink();
    sendTexts(2, 3);
    RestAs two(*server, demo2.uid, demo2.token);
    ASSERT_TRUE(two.post("api/friend/deleteFriend", {{"friendUid", demo1.uid}, {"type", "3"}}));
    const int briefsBefore = sync()->briefRequestCount();
    clock->advanceSeconds(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->briefRequestCount() > briefsBefore; }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return row(conversation(), 0) == nullptr && !cm->maxSeqDict().contains(conversation()) &&
               !account->contactMgr()->rosterById(demo2.uid);
    }));
    account->queues()->drain();
    testsupport::drainMainQueue();
    account->queues()->drain();
    EXPECT_EQ(storedCount(2, 3), 0) << "the conversation's pages are not fetched";
    EXPECT_FALSE(row(conversation(), 0));
}

TEST_F(OfflineSyncTest, AGroupRenamedWhileAwayIsListedUnderTheServersName) {
    signIn();
    const QString group = demoGroup();
    sendGroupText(group, "g-1");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto r = row(group, 2);
        return r && r->name == "Demo group";
    }));

    dropLink();
    RestAs otherDevice(*server, demo1.uid, session("demo1").token);
    ASSERT_TRUE(otherDevice.post("api/group/updateGroup", {{"groupId", group}, {"groupName", "Renamed"}}));
    sendGroupText(group, "rename-1", 94);
    clock->advanceSeconds(1);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto r = row(group, 2);
        return r && r->name == "Renamed";
    }));
}

TEST_F(OfflineSyncTest, ABriefAskedTwiceSetsTheUnreadCountOnce) {
    // The first page fails on every attempt, so the brief stays and can be asked for again.
    sendTexts(1, 30);
    devSync({{"failPages", 3}});
    signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->failedPageCount() == 3; }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto r = row(conversation(), 0);
        return r && r->num == 30;
    }));
    const auto waiting = onDb([](MyDataBase& db) { return db.offlineMsgBriefTable()->getLoadFaildData(); });
    ASSERT_EQ(waiting.size(), 1);

    // The server answers the same window with the same brief.
    sync()->syncOfflineSessions(waiting.first()->readTime, waiting.first()->currTime);
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 30) == 30; }));
    account->queues()->drain();
    testsupport::drainMainQueue();
    account->queues()->drain();
    EXPECT_EQ(row(conversation(), 0)->num, 30);
}

TEST_F(OfflineSyncTest, EightPagesWaitingGiveFiveAtSignInAndTheSixthWhenTheHistoryReachesIt) {
    // 150 texts at 20 a page: 8 pages, the newest first.
    sendTexts(1, 150);
    ASSERT_EQ(control.control({{"offlineCountFor", demo1.uid}}).value("count").toInt(), 150);
    signIn();

    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 150) == 100; }));
    EXPECT_EQ(stored(51, 150).size(), 100) << "pages 1 to 5 are the 100 newest";
    EXPECT_EQ(sync()->pageRequestCount(), 5);
    auto newest = storedMessage(fpOf(150));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->sendStatus, 3);
    EXPECT_EQ(newest->offlinemsgCurrentPage, 1);
    // The conversation is listed with the texts it missed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto row = onDb([&](MyDataBase& db) { return db.chatListTable()->findMessageDto(conversation(), 0); });
        return row && row->num == 150;
    }));

    // Nothing more comes until the history is read back to the gap.
    testsupport::drainMainQueue();
    account->queues()->drain();
    EXPECT_EQ(storedCount(1, 150), 100);

    auto cm = account->conversationManager();
    ChatMsgHistoryTable::HistoryCursor cursor;
    for (int page = 0; page < 3; ++page) {
        std::atomic<bool> done{false};  // set on the engine's queue
        cm->loadChatMessageHistory(conversation(), 0, cursor,
                                   [&](bool, const ChatMessageList&, ChatMsgHistoryTable::HistoryCursor next) {
                                       cursor = next;
                                       done = true;
                                   });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 150) == 120; }));
    EXPECT_EQ(stored(31, 50).size(), 20) << "page 6 is the next 20 back";
    EXPECT_EQ(storedMessage(fpOf(31))->offlinemsgCurrentPage, 6);
    account->queues()->drain();
    EXPECT_EQ(storedCount(1, 150), 120) << "an on-demand page fetches no further page by itself";
}

TEST_F(OfflineSyncTest, AFailedPageIsAskedTwiceMoreThenLeftForTheNextPass) {
    sendTexts(1, 30);
    devSync({{"failPages", 3}});
    signIn();

    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->failedPageCount() == 3; }));
    testsupport::drainMainQueue();
    account->queues()->drain();
    EXPECT_EQ(sync()->pageRequestCount(), 3);
    EXPECT_EQ(storedCount(1, 30), 0);
    EXPECT_EQ(sync()->briefRequestCount(), 1);
    const auto waiting = onDb([](MyDataBase& db) { return db.offlineMsgBriefTable()->getLoadFaildData(); });
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.first()->gId, conversation());

    // The next 20-second pass asks for the first page again; the window itself is done.
    clock->advanceSeconds(Account::kOfflineQuerySeconds);
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedCount(1, 30) == 30; }));
    EXPECT_EQ(sync()->briefRequestCount(), 1);
    account->queues()->drain();
    EXPECT_TRUE(onDb([](MyDataBase& db) { return db.offlineMsgBriefTable()->getLoadFaildData(); }).isEmpty());
}

TEST_F(OfflineSyncTest, AWindowWithNoStoredMessageBehindItIsDroppedWhenItsBriefArrives) {
    // A fresh device has no read time; an empty brief reply still closes its window, so the
    // 20-second pass does not ask for it again.
    signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sync()->briefRequestCount() >= 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return onDb([](MyDataBase& db) { return db.offlineMsgTimeTable()->queryOfflineMsgTime(); }).isEmpty();
    }));
    // Under load the link may sign in twice, each with a catch-up of its own; the count is taken
    // once the windows are gone.
    const int asked = sync()->briefRequestCount();
    clock->advanceSeconds(Account::kOfflineQuerySeconds);
    EXPECT_EQ(sync()->briefRequestCount(), asked);
}

}  // namespace

namespace {

// Page requests against a stand-in server that answers only when told to.
TEST(OfflineMessageSyncUnits, AtMostFifteenPagesAreOutstanding) {
    auto queues = std::make_shared<QueuesManager>();
    std::mutex mutex;
    std::vector<RestEndpoints::ObjectOrNothing> waiting;
    std::atomic<int> posted{0};
    OfflineMessageSync::Env env;
    env.queues = queues;
    env.postPage = [&](const QVariantMap&, const RestEndpoints::ObjectOrNothing& done) {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(done);
        ++posted;
    };
    auto sync = std::make_shared<OfflineMessageSync>(env);
    // Retry count 2: a failure is not asked again.
    for (int i = 0; i < 20; ++i)
        sync->queryOfflineMsg(OfflineMessageSync::PageRequest{0, "", QString::number(i), 1, 20, "1", i, 2});
    ASSERT_TRUE(testsupport::waitUntil([&] { return posted == OfflineMessageSync::kMaxPagesInFlight; }));

    // Each answer (a failure on its last attempt here) frees one slot.
    for (int answered = 0; answered < 5; ++answered) {
        RestEndpoints::ObjectOrNothing done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = waiting[size_t(answered)];
        }
        done(std::nullopt);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return posted == OfflineMessageSync::kMaxPagesInFlight + answered + 1; }));
    }
    EXPECT_EQ(sync->failedPageCount(), 5);
    sync->stop();
}

}  // namespace

namespace {

// Briefs against stand-in server calls: the roster and the group list are the stand-in
// account's; group and user fetches wait until the test answers them.
class BriefStub : public StubAccountDelegate {
public:
    RosterElementEntityPtr rosterByUid(const QString& uid) const override {
        std::lock_guard<std::mutex> lock(mutex);
        return roster.value(uid);
    }
    GroupEntityPtr getGroupInfoByGid(const QString& gid) const override {
        std::lock_guard<std::mutex> lock(mutex);
        return groups.value(gid);
    }
    void addFriend(const QString& uid, const QString& nickname) {
        auto r = std::make_shared<RosterElementEntity>();
        r->user_uid = uid;
        r->nickname = nickname;
        r->isFriend = "1";
        std::lock_guard<std::mutex> lock(mutex);
        roster.insert(uid, r);
    }
    GroupEntityPtr addGroup(const QString& gid, const QString& name, const QString& role = "2") {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->g_name = name;
        g->role = role;
        g->imIsInGroup = "1";
        std::lock_guard<std::mutex> lock(mutex);
        groups.insert(gid, g);
        return g;
    }

    mutable std::mutex mutex;
    QHash<QString, RosterElementEntityPtr> roster;
    QHash<QString, GroupEntityPtr> groups;
};

class OfflineBriefUnits : public ::testing::Test {
protected:
    void SetUp() override {
        installStubTransport(clock);
        sessions = std::make_shared<SessionsManager>("42", stub.db_, stub.queues_, &stub);
        makeSync();
    }
    void TearDown() override {
        sync->stop();
        stub.queues_->drain();
        TransportEnvironment::reset();
    }

    void makeSync(bool withFetches = true) {
        OfflineMessageSync::Env env;
        env.loginUid = "42";
        env.db = stub.db_;
        env.queues = stub.queues_;
        env.sessions = sessions;
        env.delegate = &stub;
        env.nowMs = [this] { return clock->nowMs(); };
        env.postBrief = [this](const QVariantMap&, const RestEndpoints::ObjectOrNothing& done) {
            done(std::optional<QVariant>(briefReply));
        };
        // Every page is answered as the last and empty one.
        env.postPage = [this](const QVariantMap& body, const RestEndpoints::ObjectOrNothing& done) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                pages << body.value("gId").toString();
            }
            done(std::optional<QVariant>(QVariantMap{{"content", QVariantList()}, {"last", 1}, {"total", 0}}));
        };
        env.setMute = [this](qint64 chatType, const QString& gid, const QString& peer, bool mute) {
            std::lock_guard<std::mutex> lock(mutex);
            mutes << QStringLiteral("%1 %2 %3 %4").arg(chatType).arg(gid, peer, mute ? "on" : "off");
        };
        env.removeFriend = [this](const QString& uid) { removed << uid; };
        env.forgetReadSeq = [this](const QString& gid) { forgotten << gid; };
        env.rosterHasConversation = [this](const QString& gid) {
            std::lock_guard<std::mutex> lock(stub.mutex);
            for (const auto& r : stub.roster)
                if (gid == "42_" + r->user_uid) return true;
            return false;
        };
        if (withFetches) {
            env.fetchGroup = [this](const QString& gid, std::function<void(bool, GroupEntityPtr)> done) {
                std::lock_guard<std::mutex> lock(mutex);
                groupFetches.append({gid, std::move(done)});
            };
            env.fetchUser = [this](const QString& uid, std::function<void(bool, RosterElementEntityPtr)> done) {
                std::lock_guard<std::mutex> lock(mutex);
                userFetches.append({uid, std::move(done)});
            };
        }
        if (sync) sync->stop();
        sync = std::make_shared<OfflineMessageSync>(env);
    }

    static QVariantMap entry(qint64 type, const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                             const QVariantMap& extra = {}) {
        QVariantMap e{{"type", type}, {"gId", gid},     {"msgType", 5},  {"fid", fid},   {"tid", tid},
                      {"seq", seq},   {"txt", "hi"},    {"time", 1000 + seq},            {"size", 3},
                      {"cleanTime", 0}, {"name", "Li"}, {"fp", QStringLiteral("fp-%1-%2").arg(gid).arg(seq)}};
        for (auto it = extra.begin(); it != extra.end(); ++it) e.insert(it.key(), it.value());
        return e;
    }
    // Applies one brief reply and runs what it queued.
    void applyBrief(const QVariantList& entries, const QVariantList& infoNumber = {},
                    const QVariantList& blocked = {}) {
        briefReply = QVariantMap{{"brief", entries},         {"pageSize", 20},         {"readTime", "500"},
                                 {"currTime", "2000"},       {"infoNumber", infoNumber}, {"blockOrDeleteFriends", blocked}};
        sync->syncOfflineSessions("500", "2000");
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            stub.queues_->drain();
            testsupport::drainMainQueue();
        }
    }
    MessageDtoPtr row(const QString& gid, qint32 type) {
        MessageDtoPtr out;
        stub.queues_->dbQueue()->sync([&] { out = stub.db_->chatListTable()->findMessageDto(gid, type); });
        return out;
    }
    QStringList pagesAsked() {
        settle();
        std::lock_guard<std::mutex> lock(mutex);
        return pages;
    }
    void answerGroup(int index, bool in, GroupEntityPtr group) {
        std::function<void(bool, GroupEntityPtr)> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = groupFetches.at(index).second;
        }
        done(in, group);
        settle();
    }
    void answerUser(int index, bool isFriend, RosterElementEntityPtr user) {
        std::function<void(bool, RosterElementEntityPtr)> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = userFetches.at(index).second;
        }
        done(isFriend, user);
        settle();
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    BriefStub stub;
    std::shared_ptr<SessionsManager> sessions;
    std::shared_ptr<OfflineMessageSync> sync;
    QVariantMap briefReply;
    std::mutex mutex;
    QStringList pages, mutes, removed, forgotten;
    QList<std::pair<QString, std::function<void(bool, GroupEntityPtr)>>> groupFetches;
    QList<std::pair<QString, std::function<void(bool, RosterElementEntityPtr)>>> userFetches;
};

TEST_F(OfflineBriefUnits, AnUnknownGroupIsFetchedFirstAndThenListedUnderItsName) {
    applyBrief({entry(2, "g1", "7", "0", 9)}, {QVariantMap{{"gId", "g1"}, {"seq", 6}}});
    ASSERT_EQ(groupFetches.size(), 1);
    EXPECT_EQ(groupFetches[0].first, "g1");
    EXPECT_FALSE(row("g1", 2)) << "no row before the group is known";
    EXPECT_TRUE(pagesAsked().isEmpty());

    // The fetch puts the group into the list, as the group list does.
    auto g = stub.addGroup("g1", "Team");
    answerGroup(0, true, g);
    auto listed = row("g1", 2);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->name, "Team");
    EXPECT_EQ(listed->msg, "Li：hi");
    EXPECT_EQ(listed->num, 3);
    EXPECT_EQ(pagesAsked(), QStringList{"g1"});
}

TEST_F(OfflineBriefUnits, AGroupTheServerDoesNotConfirmIsNotListed) {
    applyBrief({entry(2, "g1", "7", "0", 9)});
    answerGroup(0, false, nullptr);
    EXPECT_FALSE(row("g1", 2));
    EXPECT_TRUE(pagesAsked().isEmpty());
}

TEST_F(OfflineBriefUnits, KnownConversationsAreListedWithoutAFetch) {
    stub.addGroup("g1", "Team");
    stub.addFriend("8", "Bo");
    applyBrief({entry(2, "g1", "42", "0", 4), entry(0, "42_8", "8", "42", 3)});
    EXPECT_TRUE(groupFetches.isEmpty());
    EXPECT_TRUE(userFetches.isEmpty());
    ASSERT_TRUE(row("g1", 2));
    EXPECT_EQ(row("g1", 2)->msg, "hi") << "the user's own text has no sender prefix";
    ASSERT_TRUE(row("42_8", 0));
    EXPECT_EQ(row("42_8", 0)->name, "Bo");
    EXPECT_EQ(pagesAsked().size(), 2);
}

TEST_F(OfflineBriefUnits, AnUnknownPeerIsFetchedFirstAndThenListed) {
    applyBrief({entry(0, "42_7", "7", "42", 5), entry(0, "42_9", "42", "9", 2)});
    ASSERT_EQ(userFetches.size(), 2);
    EXPECT_EQ(userFetches[0].first, "7");
    EXPECT_EQ(userFetches[1].first, "9") << "the peer of the user's own last message is its tid";
    EXPECT_FALSE(row("42_7", 0));

    // A friend the fetch put into the roster.
    stub.addFriend("7", "Seven");
    answerUser(0, true, stub.rosterByUid("7"));
    ASSERT_TRUE(row("42_7", 0));
    EXPECT_EQ(row("42_7", 0)->name, "Seven");

    // Someone who is no friend: listed under the name the server gives, its messages fetched.
    auto stranger = std::make_shared<RosterElementEntity>();
    stranger->user_uid = "9";
    stranger->nickname = "Nine";
    stranger->isFriend = "0";
    answerUser(1, false, stranger);
    ASSERT_TRUE(row("42_9", 0));
    EXPECT_EQ(row("42_9", 0)->name, "Nine");
    EXPECT_EQ(row("42_9", 0)->tid, "9");
    EXPECT_EQ(pagesAsked().size(), 2);
}

TEST_F(OfflineBriefUnits, WithoutFetchesUnknownConversationsAreNotListed) {
    makeSync(false);
    applyBrief({entry(2, "g1", "7", "0", 9), entry(0, "42_7", "7", "42", 5)});
    EXPECT_FALSE(row("g1", 2));
    EXPECT_FALSE(row("42_7", 0));
    EXPECT_TRUE(pagesAsked().isEmpty());
}

TEST_F(OfflineBriefUnits, TheMuteFlagInAnyFormSetsOrClearsTheConversationsMute) {
    stub.addGroup("g1", "Team");
    stub.addFriend("7", "Seven");
    const struct {
        QVariant mute;
        const char* expected;
    } cases[] = {
        {QVariant(1), "on"},       {QVariant(0), "off"},       {QVariant(true), "on"},   {QVariant(false), "off"},
        {QVariant("1"), "on"},     {QVariant("0"), "off"},     {QVariant("true"), "on"}, {QVariant("false"), "off"},
        {QVariant(1.0), "on"},     {QVariant(), "off"},
    };
    for (const auto& c : cases) {
        mutes.clear();
        QVariantMap extra;
        if (c.mute.isValid()) extra.insert("mute", c.mute);
        applyBrief({entry(2, "g1", "7", "0", 4, extra), entry(0, "42_7", "7", "42", 3, extra),
                    entry(0, "42_7", "42", "7", 4, extra)});
        const QString on = c.expected;
        EXPECT_EQ(mutes, (QStringList{"2 g1  " + on, "0 42_7 7 " + on, "0 42_7 7 " + on})) << c.mute.toString().toStdString();
    }
}

TEST_F(OfflineBriefUnits, ABriefSetsTheUnreadCountSoApplyingItTwiceDoesNotDoubleIt) {
    stub.addFriend("7", "Seven");
    const QVariantList entries{entry(0, "42_7", "7", "42", 12)};
    const QVariantList info{QVariantMap{{"gId", "42_7"}, {"seq", 7}}};
    applyBrief(entries, info);
    ASSERT_TRUE(row("42_7", 0));
    EXPECT_EQ(row("42_7", 0)->num, 5);
    applyBrief(entries, info);
    EXPECT_EQ(row("42_7", 0)->num, 5);
    // Without an element in "infoNumber" the count is 0.
    applyBrief(entries);
    EXPECT_EQ(row("42_7", 0)->num, 0);
}

TEST_F(OfflineBriefUnits, BlockedOrDeletedFriendsLoseTheirConversationAndAreSkipped) {
    stub.addFriend("7", "Seven");
    stub.addFriend("8", "Bo");
    applyBrief({entry(0, "42_7", "7", "42", 3)});
    ASSERT_TRUE(row("42_7", 0));
    const int pagesBefore = int(pagesAsked().size());

    applyBrief({entry(0, "42_7", "7", "42", 4), entry(0, "42_8", "8", "42", 2)}, {},
               {QVariantMap{{"gId", "42_7"}, {"friendId", "7"}}});
    EXPECT_EQ(removed, QStringList{"7"});
    EXPECT_EQ(forgotten, QStringList{"42_7"});
    EXPECT_FALSE(row("42_7", 0));
    ASSERT_TRUE(row("42_8", 0));
    EXPECT_EQ(pagesAsked().mid(pagesBefore), QStringList{"42_8"}) << "no page of the skipped conversation";
    // The window is done.
    QList<OfflineMsgTimeInfoPtr> windows;
    stub.queues_->dbQueue()->sync([&] { windows = stub.db_->offlineMsgTimeTable()->queryOfflineMsgTime(); });
    EXPECT_TRUE(windows.isEmpty());
}

TEST_F(OfflineBriefUnits, AGroupRenamedWhileAwayTakesTheNameFromTheServer) {
    stub.addGroup("g1", "Old name");
    applyBrief({entry(2, "g1", "7", "0", 4)});
    ASSERT_EQ(row("g1", 2)->name, "Old name");

    applyBrief({entry(2, "g1", "7", "0", 5, {{"msgType", 94}, {"gName", "Stale"}})});
    ASSERT_EQ(groupFetches.size(), 1) << "the rename asks the server";
    auto fetched = std::make_shared<GroupEntity>(*stub.getGroupInfoByGid("g1"));
    fetched->g_name = "New name";
    answerGroup(0, true, fetched);
    EXPECT_EQ(row("g1", 2)->name, "New name");
}

}  // namespace
