// The engine's parts without a server: chat message questions and builders, the roster cache,
// the group list and the notifications.
#include "StubAccountDelegate.h"
#include "engine/AccountDelegate.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/ContactManager.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QueuesManager.h"
#include "engine/QunProvider.h"
#include "foundation/UserDefaults.h"
#include "storage/MyDataBase.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "transport/TransportEnvironment.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// ---- chat message ------------------------------------------------------------------------------

struct TypeCase {
    // One message type with the expected answers. The two system columns are separate because the
    // overloads can disagree: type 10 counts as a system message when asked through a message, but
    // not when asked by its bare number.
    quint64 msgType;
    bool systemMessage;   // isSystmeMsg on a message
    bool systemType;      // isSystmeMsg on the bare type
    bool media;
};

class ChatMessageTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ChatMessageTypes, AnswerTheirQuestions) {
    ChatMessage m;
    m.msgType = GetParam().msgType;
    EXPECT_EQ(ChatMessageHelpers::isSystmeMsg(m), GetParam().systemMessage);
    EXPECT_EQ(ChatMessageHelpers::isSystmeMsg(m.msgType), GetParam().systemType);
    EXPECT_EQ(ChatMessageHelpers::isMediaMessage(m), GetParam().media);
}

// The generator names each case after its type, such as msgType10. Test names within a suite must
// be unique, so a type can be listed only once.
INSTANTIATE_TEST_SUITE_P(Types, ChatMessageTypes,
                         ::testing::Values(TypeCase{5, false, false, false}, TypeCase{6, false, false, true},
                                           TypeCase{7, false, false, true}, TypeCase{8, true, true, false},
                                           TypeCase{10, true, false, false}, TypeCase{14, false, false, true},
                                           TypeCase{15, false, false, true}, TypeCase{16, false, false, true},
                                           TypeCase{17, false, false, true}, TypeCase{30, true, true, false},
                                           TypeCase{31, true, true, false}, TypeCase{40, false, false, true},
                                           TypeCase{90, true, true, false}, TypeCase{95, true, true, false},
                                           TypeCase{98, true, true, false}, TypeCase{99, false, false, true}),
                         [](const auto& info) { return "msgType" + std::to_string(info.param.msgType); });

TEST(ChatMessageSnapshot, NamesMediaAndKeepsText) {
    // Media types give a fixed label and ignore the text: type 6 with text "x" becomes the label
    // alone. The file type, 14, puts the media name after its label, while types 5 and 93 return
    // their text unchanged.
    const struct {
        quint64 type;
        QString txt, mediaName, expected;
    } cases[] = {{5, "hi", "", "hi"},          {6, "x", "", "[图片]"},        {7, "greeting", "", "[红包]"},
                 {15, "", "", "[语音]"},        {16, "", "", "[视频]"},        {14, "", "a.pdf", "[文件]a.pdf"},
                 {93, "notice", "", "notice"}};
    for (const auto& c : cases) {
        ChatMessage m;
        m.msgType = c.type;
        m.txt = c.txt;
        m.mediaName = c.mediaName;
        EXPECT_EQ(ChatMessageHelpers::snapshotMessage(m), c.expected) << c.type;
    }
}

class ChatMessageBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        // The builders are not handed a sender or a time; they take them from the environment
        // installed here, which is why the tests can expect 42 and the fake clock's time.
        installStubTransport(clock);
    }
    void TearDown() override { TransportEnvironment::reset(); }
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
};

TEST_F(ChatMessageBuilders, LeaveOutWhatIsNotSet) {
    // The avatar is a null string and the remind list is empty, the two unset values whose
    // handling differs below.
    const auto text = ChatMessageHelpers::createTextInfoWihtToId("7", "7", 0, "hi", "me", QString(), {});
    EXPECT_EQ(text->fid, "42");
    EXPECT_EQ(text->time, clock->nowMs());
    EXPECT_EQ(text->sendStatus, 0);
    const QVariantMap dict = ChatMessageHelpers::toMutableDictionary(*text, true);
    // An empty remind list leaves its key out altogether, whereas a missing avatar still appears
    // as an empty string.
    EXPECT_FALSE(dict.contains("remind"));
    EXPECT_EQ(dict.value("avatar").toString(), "");

    const auto media = ChatMessageHelpers::createMediaInfoWihtToId("7", "7", 0, "a.jpg", "me", "5", 15, 0, 0, "", 0);
    const QVariantMap mediaDict = ChatMessageHelpers::toMutableDictionary(*media, true);
    // The zeros given to the builder count as not set, so the keys are absent rather than present
    // with the value 0.
    for (const char* key : {"width", "height", "mediaRuntime"}) EXPECT_FALSE(mediaDict.contains(key)) << key;

    const auto recall = ChatMessageHelpers::createWithdrawMsgWihtToId("7", "7", "src-fp", 0, "recalled", "me");
    EXPECT_EQ(recall->avatar, "");
    EXPECT_EQ(recall->msgType, 98u);
    // The recall refers to the message it withdraws through sourceFp; its own fingerprint is a
    // different field.
    EXPECT_EQ(recall->sourceFp, "src-fp");
}

TEST_F(ChatMessageBuilders, SendingFormKeepsSharedKeysAndDropsDeviceOnes) {
    auto m = ChatMessageHelpers::createTextInfoWihtToId("7", "7", 0, "hi", "me", "1", {"3"}, "quoted-fp");
    m->action = "in";
    m->readFp = "r";
    m->sendStatus = 2;
    // The device-only fields get values other than their defaults, so their absence from the
    // dictionary shows that they are dropped and not merely skipped for being empty.
    m->didRead = m->pin = m->mute = true;
    m->offlinemsgbriefId = "b";
    const QVariantMap dict = ChatMessageHelpers::toMutableDictionary(*m, true);
    // showCus and replyTextHeight are not set in this test, yet their keys are expected: unlike
    // remind in the test above, they are written in any case.
    for (const char* key : {"sourceFp", "action", "readFp", "showCus", "replyTextHeight", "remind"})
        EXPECT_TRUE(dict.contains(key)) << key;
    for (const char* key : {"sendStatus", "mediaItem", "didRead", "pin", "mute", "redpackState", "offlinemsgbriefId",
                            "offlinemsgCurrentPage"})
        EXPECT_FALSE(dict.contains(key)) << key;
    // A clone is not a full copy. It keeps the shared content, such as the quoted fingerprint, but
    // the device state goes back to its defaults: sendStatus falls from 2 to 0 and the read mark
    // is cleared.
    const auto copy = ChatMessageHelpers::clone(*m);
    EXPECT_EQ(copy->sourceFp, "quoted-fp");
    EXPECT_EQ(copy->sendStatus, 0);
    EXPECT_FALSE(copy->didRead);
    EXPECT_TRUE(copy->offlinemsgbriefId.isEmpty());
}

TEST_F(ChatMessageBuilders, ControlPackets) {
    const auto action = ChatMessageHelpers::createActionMsgStringWithAction("out", "9", "9", 2);
    EXPECT_EQ(action->route, "7");
    EXPECT_EQ(action->tid, "9");
    EXPECT_EQ(action->msgType, 17u);
    EXPECT_TRUE(action->fid.isEmpty());
    // The packet leaves fid empty, so the account's id shows up only inside the fingerprint.
    EXPECT_TRUE(action->fp.contains("-42-"));
    const auto read = ChatMessageHelpers::createDidReadMsgStringWithReadFid("42", "7", "7", 12, 0);
    EXPECT_EQ(read->route, "8");
    EXPECT_EQ(read->fid, "42");
    EXPECT_EQ(read->seq, 12);
}

// ---- roster and groups -------------------------------------------------------------------------

using StubAccount = StubAccountDelegate;

// The conversation id is the user id with a "c" in front, so user 5 has c5. Keeping the two
// different lets a test tell which one a method used.
RosterElementEntityPtr friendOf(const QString& uid, const QString& nick, qint64 avatar = 0) {
    auto r = std::make_shared<RosterElementEntity>();
    r->user_uid = uid;
    r->nickname = nick;
    r->gId = "c" + uid;
    r->avatarVersion = avatar;
    r->isFriend = "1";
    return r;
}

class RosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        contacts = ContactManager::create("42", nullptr, stub.db_, stub.queues_, &stub);
        // Work that creating the manager posts to the main queue is finished here, before a test
        // starts to count events.
        testsupport::drainMainQueue();
    }
    testsupport::ScopedDataDir dataDir;
    StubAccount stub;
    std::shared_ptr<ContactManager> contacts;
};

TEST_F(RosterTest, AvatarVersionsOnlyRiseExceptThroughAFullList) {
    // The steps share one cache, so each expectation depends on those before it. After 5 is
    // stored, 0, -3 and 4 are ignored and 9 is taken; the last step has an empty user id, stores
    // nothing and reads back as 0.
    const struct {
        qint64 version;
        QString uid;
        qint64 expected;
    } steps[] = {{5, "u", 5}, {0, "u", 5}, {-3, "u", 5}, {4, "u", 5}, {5, "u", 5}, {9, "u", 9}, {7, "", 0}};
    for (const auto& s : steps) {
        contacts->updateAvatarVersion(s.version, s.uid);
        EXPECT_EQ(contacts->avatarVersion(s.uid), s.expected) << s.version;
    }
    // A full list is taken as it is, so the version may fall, here from 9 to 2. The saved map has
    // to follow, or the old number would return with the next load.
    contacts->updateAvatarVersions({friendOf("u", "U", 2)});
    EXPECT_EQ(contacts->avatarVersion("u"), 2);
    EXPECT_EQ(UserDefaults::value("avatarVersions").toMap().value("u").toLongLong(), 2);
}

TEST_F(RosterTest, AvatarVersionsSurviveUpdatesFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            // The values for each user rise within a thread, but the four threads overlap, so a
            // late lower value must not overwrite a higher one.
            for (int i = 1; i <= 50; ++i) contacts->updateAvatarVersion(i, QStringLiteral("u%1").arg(i % 8));
            // The threads write 1000 to 1003 in no fixed order. 1003 is certain to remain only if
            // comparing and storing happen as one step.
            contacts->updateAvatarVersion(1000 + t, "shared");
        });
    // All threads must end before the results are read, and destroying a thread that was not
    // joined would terminate the program.
    for (auto& th : threads) th.join();
    // The expected value is the largest i up to 50 with i % 8 == k: 48, 49 and 50 for u0 to u2,
    // then 43 to 47 for u3 to u7, because 48 + 3 would already be 51.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(contacts->avatarVersion(QStringLiteral("u%1").arg(k)), 48 + k <= 50 ? 48 + k : 40 + k);
    EXPECT_EQ(contacts->avatarVersion("shared"), 1003);
}

TEST_F(RosterTest, PutFriendMovesToFrontWithoutDuplicatesAndStores) {
    contacts->putFriend(friendOf("1", "One"));
    contacts->putFriend(friendOf("2", "Two"));
    contacts->putFriend(friendOf("1", "One again"));
    const auto list = contacts->rosterList();
    // Three puts for two users leave two entries; user 1 is back in front with the newer nickname
    // and user 2 is behind.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->nickname, "One again");
    EXPECT_EQ(contacts->rosterByGId("c2")->user_uid, "2");
    QList<RosterElementEntityPtr> stored;
    stub.queues_->dbQueue()->sync([&] { stored = stub.db_->friendsListTable()->fetchFriendList(); });
    // The table is keyed the same way as the cache: the second put of user 1 replaced the stored
    // row instead of adding one.
    EXPECT_EQ(stored.size(), 2);
}

TEST_F(RosterTest, OnlineChangesArePublishedAndStored) {
    QList<QList<QStringList>> seen;
    auto sub = contacts->contactOnlineStatusChanged().start([&](const QList<QStringList>& i) { seen.append(i); });
    contacts->offlineAll();
    // Taking everyone offline is published as a single empty list, not as one entry per friend.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].isEmpty());
    auto nameless = friendOf("3", QString());
    contacts->putFriend(nameless);
    contacts->updateOnline(true, "3");
    // A user who is not in the cache publishes nothing, and neither does putting a friend, so the
    // total stays at two events.
    contacts->updateOnline(true, "not-cached");
    ASSERT_EQ(seen.size(), 2);
    // An entry holds the nickname, the state and the user id. The null nickname is published as an
    // empty string, so the positions stay the same.
    EXPECT_EQ(seen[1], (QList<QStringList>{{"", "1", "3"}}));
    QList<RosterElementEntityPtr> stored;
    stub.queues_->dbQueue()->sync([&] { stored = stub.db_->friendsListTable()->fetchFriendList(); });
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->liveStatus, 1);
}

TEST_F(RosterTest, MuteOfACachedFriendReachesTheAccount) {
    contacts->putFriend(friendOf("5", "Five"));
    contacts->updateFriendUnnotify(true, "5");
    contacts->updateFriendUnnotify(true, "unknown");
    ASSERT_EQ(stub.mutes.size(), 1);
    // The account is told the conversation id c5, not the user id 5, and the unknown user causes
    // no call, which keeps the count at one.
    EXPECT_EQ(stub.mutes[0], std::make_pair(QString("c5"), true));
    EXPECT_TRUE(contacts->rosterById("5")->mute);
}

class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        groups = QunProvider::create(&stub, stub.db_, stub.queues_);
        testsupport::drainMainQueue();
        // The observer is added after creation and the drain, so events from the start-up are not
        // recorded. Each pair holds the event number passed to the observer and the id of the
        // group.
        observer = QunProvider::GroupList::makeObserver([this](int e, const GroupEntityPtr& g) { events.append({e, g->g_id}); });
        groups->getGroupsListData().addObserver(observer);
    }
    static GroupEntityPtr group(const QString& gid) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = gid;
        g->g_name = "G" + gid;
        return g;
    }
    int storedGroups() {
        int n = 0;
        // Counts the rows in the table, not the cached groups. The two can differ, because putting
        // a whole list does not write it while putting a single group does.
        stub.queues_->dbQueue()->sync([&] { n = int(stub.db_->groupsListTable()->fetchGroupList().size()); });
        return n;
    }
    testsupport::ScopedDataDir dataDir;
    StubAccount stub;
    std::shared_ptr<QunProvider> groups;
    QunProvider::GroupList::Observer observer;
    QList<std::pair<int, QString>> events;
};

TEST_F(GroupsTest, PutGroupsNotifiesOnceWithTheLast) {
    groups->putGroups({group("1"), group("2"), group("3")});
    // Three groups cause one event, which carries the last group's id.
    EXPECT_EQ(events, (QList<std::pair<int, QString>>{{0, "3"}}));
    events.clear();
    groups->putGroups({});
    EXPECT_TRUE(events.isEmpty());
    // An empty list still replaces the three cached groups; it only stays silent, as there is no
    // last group to report.
    EXPECT_EQ(groups->size(), 0);
}

TEST_F(GroupsTest, PutGroupReplacesInPlace) {
    groups->putGroups({group("1"), group("2"), group("3")});
    events.clear();
    auto renamed = group("2");
    renamed->g_name = "renamed";
    groups->putGroup(renamed);
    EXPECT_EQ(events, (QList<std::pair<int, QString>>{{0, "2"}}));
    // The renamed group keeps its index between 1 and 3 instead of moving to the front as a friend
    // does in the roster.
    EXPECT_EQ(groups->getIndex("2"), 1);
    EXPECT_EQ(groups->getGroupInfoByGid("2")->g_name, "renamed");
    // Only the single put wrote a row; the three groups put as a list are in the cache alone.
    EXPECT_EQ(storedGroups(), 1);
    // Removing something that is not in the list is reported by false and is not an error.
    EXPECT_FALSE(groups->remove2("not-cached"));
    EXPECT_FALSE(groups->remove(7));
}

// A group's record asked for before the user was removed from it, answered after the removal,
// must not bring the group back (the removal notice can overtake an earlier query's reply).
TEST_F(GroupsTest, RecordsAskedForBeforeARemovalDoNotBringTheGroupBack) {
    groups->putGroups({group("1"), group("2")});
    // Taken while group 1 is still present, the mark stands for the moment the request was sent.
    // Replies are judged by this mark and not by when they arrive.
    const quint64 asked = groups->removalMark();
    EXPECT_TRUE(groups->remove2("1"));
    EXPECT_FALSE(groups->putGroupAskedAt(group("1"), asked));
    // The check is made for each group: 1 is left out because it was removed after the mark, while
    // 2 and 3 from the same reply are accepted.
    groups->putGroupsAskedAt({group("1"), group("2"), group("3")}, asked);
    EXPECT_EQ(groups->getGroupInfoByGid("1"), nullptr);
    EXPECT_NE(groups->getGroupInfoByGid("3"), nullptr);
    // Replacing a record is not a removal; a request sent after the removal (joined again) counts.
    EXPECT_TRUE(groups->putGroupAskedAt(group("2"), asked));
    // A mark read after the removal lets the same group in again, so a removal blocks only older
    // requests and not the group for good.
    EXPECT_TRUE(groups->putGroupAskedAt(group("1"), groups->removalMark()));
    EXPECT_NE(groups->getGroupInfoByGid("1"), nullptr);
    // The rows come from the two accepted single puts, 2 and then 1. Group 3 arrived in a list and
    // has no row.
    EXPECT_EQ(storedGroups(), 2) << "the rejoined group and the replaced one are written";
}

TEST_F(GroupsTest, InformationReplyWithoutNameGivesAnEmptyName) {
    const auto g = QunProvider::groupFromInformation({{"gId", 12}, {"isInGroup", "1"}, {"gNotice", "a\r\nb"}});
    EXPECT_EQ(g->g_name, "");
    // Comparing with "" is not enough, because in Qt a null string also equals an empty one; only
    // isNull tells them apart.
    EXPECT_FALSE(g->g_name.isNull());
    EXPECT_EQ(g->g_id, "12");
    // Line breaks are removed from the notice, not turned into spaces. The numeric id above
    // becomes text, and the permission missing from the reply below defaults to "0".
    EXPECT_EQ(g->g_notice, "ab");
    EXPECT_EQ(g->delaySendMsgPermission, "0");
    EXPECT_EQ(g->imIsInGroup, "1");
}

TEST_F(GroupsTest, NicknamesAndOwner) {
    EXPECT_EQ(QunProvider::getNickNameInGroup("fallback", "   "), "fallback");
    // A nickname made only of blanks, tabs included, counts as not set; the account's own name is
    // used in its place.
    EXPECT_EQ(groups->getMyNickNameInGroup(" \t"), "Me");
    EXPECT_EQ(groups->getMyNickNameInGroup("Boss"), "Boss");
    EXPECT_TRUE(groups->isGroupOwner(42));
    // The id may be given as a number or as text, and both forms are compared with the account's
    // own id, 42.
    EXPECT_FALSE(groups->isGroupOwner("43"));
}

TEST_F(GroupsTest, MuteNameAndAvatarChangesNotifyAndStore) {
    groups->putGroup(group("9"));
    events.clear();
    groups->updateGroupUnnotify(true, "9");
    groups->updateGroupName("new", "9");
    // Each change to a cached group sends its own event, with number 2 where the puts above send
    // 0.
    EXPECT_EQ(events, (QList<std::pair<int, QString>>{{2, "9"}, {2, "9"}}));
    EXPECT_EQ(stub.mutes, (QList<std::pair<QString, bool>>{{"9", true}}));
    QList<GroupEntityPtr> stored;
    stub.queues_->dbQueue()->sync([&] { stored = stub.db_->groupsListTable()->fetchGroupList(); });
    // Both changes end up in the one row that putGroup wrote, so neither update undoes the other.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->g_name, "new");
    EXPECT_TRUE(stored[0]->mute);
}

// ---- notifications -----------------------------------------------------------------------------

TEST(Notifications, FactoryPostsItsPayloadsAndUnregisters) {
    QObject observer;
    QList<QVariant> got;
    NotificationCenterFactory::processCompleteFriendReq_ADD(&observer, [&](const QVariant& o, const QVariantMap&) { got.append(o); });
    NotificationCenterFactory::processCompleteFriendReq_POST(42);
    // Checked right after the post without running an event loop, so the handler has to be called
    // within the post.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].toMap(), (QVariantMap{{"uid", 42}, {"msgType", 3}}));
    NotificationCenterFactory::processCompleteFriendReq_REMOVE(&observer);
    NotificationCenterFactory::processCompleteFriendReq_POST(43);
    // The count stays at one because 43 was posted after the observer had been removed.
    EXPECT_EQ(got.size(), 1);
}

TEST(Notifications, GroupNoticeTexts) {
    EXPECT_EQ(NotifMessageFormat::removeMemberNotifMsg({"Ann"}), "你将\"Ann\"移出本群");
    // With several members only the first is named, followed by the total: three names give Ann
    // and the number 3. A single member, as in the removal text above, is named without a count.
    EXPECT_EQ(NotifMessageFormat::addMemberNotifMsg({"Ann", "Bo", "Cy"}), "你邀请\"Ann 等\" 3人加入了群聊");
    EXPECT_EQ(NotifMessageFormat::groupNameModified("X"), "你已将群名修改为\"X\"");
}

}  // namespace
