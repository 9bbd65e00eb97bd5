// What a peer can change in the user's conversations, tried as an attacker would against the local
// server: demo2 sends demo1 texts, read marks and actions naming demo1's conversation with a third
// user, a group demo2 is not in and odd ids, and only demo1's conversation with demo2 changes;
// group senders are named from the device's records; an administrator's recall is applied; a
// far-future time neither pins a conversation nor shows a date centuries away.
#include "EngineFixture.h"

#include "engine/ConversationManager.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/SessionsManager.h"
#include "storage/ChatKinds.h"

#include <QJsonDocument>

using namespace enginetest;

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_peer_named_conversations {

namespace {

// The demo groups' fixed ids (the local server's seed).
const QString kOwnGroup = QStringLiteral("1000000000000001");     // demo1 owns it; demo2 a member
const QString kHikingGroup = QStringLiteral("1000000000000002");  // demo1 is in it, demo2 is not

class PeerNamedConversations : public EngineTest {
protected:
    QStringList serverArgs() const override {
        return {QStringLiteral("--seed-demo-friends"), QStringLiteral("--seed-demo-groups")};
    }

    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        third = session("zhangwei");
        admin = session("lina");
        outsider = session("sunli");
        signIn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testsupport::waitUntil([this] {
            return account->contactMgr()->rosterById(third.uid) && account->getGroupInfoByGid(kHikingGroup) &&
                   account->getGroupInfoByGid(kOwnGroup);
        }));
        peerChat = account->contactMgr()->rosterById(demo2.uid)->gId;
        thirdChat = account->contactMgr()->rosterById(third.uid)->gId;
        ASSERT_FALSE(peerChat.isEmpty());
        ASSERT_FALSE(thirdChat.isEmpty());
        for (auto* link : {&peer, &thirdLink, &adminLink}) ASSERT_TRUE(link->open(server->imAddress()));
        ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
        ASSERT_EQ(thirdLink.signIn(third.uid, third.token), 200);
        ASSERT_EQ(adminLink.signIn(admin.uid, admin.token), 200);
    }

    // A packet through the server from one of the links (the server sets its sender).
    QString sendFrom(RawImClient& link, const QString& to, QJsonObject fields) {
        const QString fp = QStringLiteral("p-%1").arg(++sent);
        QJsonObject p{{"route", "2"}, {"type", 0}, {"msgType", 5}, {"tid", to}, {"txt", fp}, {"fp", fp},
                      {"time", clock->nowMs() + sent}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.value().isUndefined()) p.remove(it.key());
            else p.insert(it.key(), it.value());
        }
        link.send(p);
        return fp;
    }

    // Every stored message and listed conversation as (conversation, fingerprint or type) -> state.
    QMap<QString, QString> snapshot() {
        return onDb([](MyDataBase& db) {
            QMap<QString, QString> out;
            SqliteStatement m = db.db()->prepare(QStringLiteral(
                "SELECT g_id, type, fp, txt, name, revoked, did_read, send_status, time FROM message"));
            while (m.step())
                out.insert(QStringLiteral("message %1/%2/%3").arg(m.text(0), m.text(1), m.text(2)),
                           QStringLiteral("%1|%2|%3|%4|%5|%6").arg(m.text(3), m.text(4), m.text(5), m.text(6), m.text(7),
                                                                   m.text(8)));
            SqliteStatement c = db.db()->prepare(
                QStringLiteral("SELECT g_id, type, name, msg, num, time, tid, is_top FROM chat_list"));
            while (c.step())
                out.insert(QStringLiteral("row %1/%2").arg(c.text(0), c.text(1)),
                           QStringLiteral("%1|%2|%3|%4|%5|%6").arg(c.text(2), c.text(3), c.text(4), c.text(5), c.text(6),
                                                                   c.text(7)));
            // The sequence numbers the lost-message repair will ask the server for.
            SqliteStatement l =
                db.db()->prepare(QStringLiteral("SELECT g_Id, type, seq, status FROM not_receive_msg_seq"));
            while (l.step()) out.insert(QStringLiteral("lost %1/%2/%3").arg(l.text(0), l.text(1), l.text(2)), l.text(3));
            return out;
        });
    }
    // The entries that are not demo1's conversation with demo2.
    QMap<QString, QString> outsidePeerChat(const QMap<QString, QString>& all) const {
        QMap<QString, QString> out;
        for (auto it = all.begin(); it != all.end(); ++it)
            if (!it.key().startsWith(QStringLiteral("message %1/0/").arg(peerChat)) &&
                !it.key().startsWith(QStringLiteral("lost %1/0/").arg(peerChat)) &&
                it.key() != QStringLiteral("row %1/0").arg(peerChat))
                out.insert(it.key(), it.value());
        return out;
    }
    MessageDtoPtr row(const QString& gid, qint64 type) { return account->sessionsMgr()->syncFindMessageDto(gid, type); }

    Session third, admin, outsider;
    RawImClient peer, thirdLink, adminLink;
    QString peerChat, thirdChat;
    int sent = 0;
};

TEST_F(PeerNamedConversations, NothingChangesOutsideTheConversationWithTheSender) {
    // demo1's conversation with the third user: the user's text (not read yet) and an unread text.
    const QString genuine = sendFrom(thirdLink, demo1.uid, {{"gId", thirdChat}, {"name", "张伟"}});
    ASSERT_TRUE(waitStored(genuine));
    // The reply comes after the genuine text, so it becomes the row's last message.
    clock->advance(10);
    account->conversationManager()->sendPlainText(third.uid, QStringLiteral("Demo One"), QStringLiteral("to the third"),
                                                  thirdChat, {}, ChatType::kSingle, nullptr);
    QString mine;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto r = row(thirdChat, 0);
        if (r) mine = r->replyFp;
        return r && storedMessage(mine) && storedMessage(mine)->sendStatus == 1;
    }));
    // A text in the group demo2 is not in.
    const QString inGroup = sendFrom(thirdLink, kHikingGroup, {{"type", 2}, {"gId", kHikingGroup}});
    ASSERT_TRUE(waitStored(inGroup));
    // Gaps in both conversations' sequence numbers (3 to 5), which the lost-message repair will ask
    // the server for.
    push(demo1.uid, {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", third.uid}, {"tid", demo1.uid},
                     {"gId", thirdChat}, {"txt", "fifth"}, {"fp", "gap-1"}, {"seq", 6}});
    push(demo1.uid, {{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", third.uid}, {"tid", kHikingGroup},
                     {"gId", kHikingGroup}, {"txt", "fifth"}, {"fp", "gap-2"}, {"seq", 6}});
    ASSERT_TRUE(waitStored(QStringLiteral("gap-1")));
    ASSERT_TRUE(waitStored(QStringLiteral("gap-2")));
    // The next ones find the gaps below them.
    push(demo1.uid, {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", third.uid}, {"tid", demo1.uid},
                     {"gId", thirdChat}, {"txt", "seventh"}, {"fp", "gap-3"}, {"seq", 7}});
    push(demo1.uid, {{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", third.uid}, {"tid", kHikingGroup},
                     {"gId", kHikingGroup}, {"txt", "seventh"}, {"fp", "gap-4"}, {"seq", 7}});
    ASSERT_TRUE(waitStored(QStringLiteral("gap-3")));
    ASSERT_TRUE(waitStored(QStringLiteral("gap-4")));
    account->queues()->dbQueue()->sync([] {});
    const QMap<QString, QString> before = snapshot();
    ASSERT_TRUE(before.contains(QStringLiteral("lost %1/0/4").arg(thirdChat))) << QStringList(before.keys()).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(before.contains(QStringLiteral("lost %1/2/4").arg(kHikingGroup)));
    ASSERT_EQ(row(thirdChat, 0)->num, 3);
    ASSERT_EQ(row(kHikingGroup, 2)->num, 3);

    // demo2's packets naming other conversations.
    const QJsonValue odd[] = {thirdChat, kHikingGroup, kOwnGroup, QString(), third.uid, demo1.uid,
                              QStringLiteral("../../../../outside/pwned_gid"), QStringLiteral("100001_999999"),
                              12345, QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)};
    QStringList texts;
    for (const QJsonValue& gid : odd) {
        texts << sendFrom(peer, demo1.uid, {{"gId", gid}, {"name", "张伟"}});
        texts << sendFrom(peer, demo1.uid, {{"gId", gid}, {"name", "Demo One"}, {"msgType", 6}, {"media", "x.png"}});
        sendFrom(peer, demo1.uid, {{"route", "8"}, {"msgType", 18}, {"gId", gid}, {"readFp", mine}, {"seq", 99}});
        sendFrom(peer, demo1.uid, {{"route", "7"}, {"msgType", 17}, {"gId", gid}, {"action", "in"}});
        // As group packets (demo2 may write into its own group): the server relays none, and the
        // client would drop them anyway.
        if (gid == QJsonValue(kOwnGroup)) continue;
        sendFrom(peer, demo1.uid, {{"type", 2}, {"gId", gid}});
        sendFrom(peer, demo1.uid, {{"type", 2}, {"route", "7"}, {"msgType", 17}, {"gId", gid}, {"action", "in"}});
        sendFrom(peer, demo1.uid, {{"type", 2}, {"route", "8"}, {"msgType", 18}, {"gId", gid}, {"readFp", inGroup}});
    }
    // The same naming from the server's side, bypassing its relay rules.
    push(demo1.uid, {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", demo1.uid},
                     {"gId", thirdChat}, {"txt", "pushed"}, {"fp", "pushed-1"}});
    push(demo1.uid, {{"route", "8"}, {"type", 0}, {"msgType", 18}, {"fid", demo2.uid}, {"tid", demo1.uid},
                     {"gId", thirdChat}, {"readFp", mine}, {"seq", 99}, {"fp", "pushed-2"}});
    push(demo1.uid, {{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", kHikingGroup},
                     {"gId", kHikingGroup}, {"txt", "pushed into the group"}, {"fp", "pushed-3"}});
    // Sequence numbers that fill the gaps of the third user's conversation and of the group.
    push(demo1.uid, {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", demo1.uid},
                     {"gId", thirdChat}, {"txt", "numbered"}, {"fp", "pushed-4"}, {"seq", 4}});
    push(demo1.uid, {{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", kHikingGroup},
                     {"gId", kHikingGroup}, {"txt", "numbered"}, {"fp", "pushed-5"}, {"seq", 4}});
    const QString last = sendFrom(peer, demo1.uid, {{"gId", peerChat}});
    ASSERT_TRUE(waitStored(last));
    ASSERT_TRUE(waitStored(QStringLiteral("pushed-1")));
    // The group's member records are read for the stranger of the last push before it is dropped.
    ASSERT_TRUE(testsupport::waitUntil([&] { return account->groupMembers()->isLoaded(kHikingGroup); }));
    for (int i = 0; i < 20; ++i) testsupport::drainMainQueue();
    account->queues()->dbQueue()->sync([] {});

    EXPECT_EQ(outsidePeerChat(snapshot()), outsidePeerChat(before));
    EXPECT_EQ(row(thirdChat, 0)->num, 3);
    EXPECT_FALSE(storedMessage(mine)->didRead) << "no read mark from demo2 reaches demo1's text to the third user";
    EXPECT_FALSE(account->inChatRoomIds().contains(thirdChat));
    EXPECT_FALSE(account->inGroupChatRoomIds().contains(kHikingGroup));
    EXPECT_FALSE(account->conversationManager()->maxSeqDict().contains(thirdChat));
    EXPECT_FALSE(storedMessage(QStringLiteral("pushed-3")));
    for (const QString& fp : texts) {
        SCOPED_TRACE(fp.toStdString());
        const auto m = storedMessage(fp);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->gId, peerChat);
        EXPECT_EQ(m->type, 0u);
        EXPECT_EQ(m->name, QStringLiteral("Demo Two")) << "named as the roster names the sender";
    }
    EXPECT_EQ(storedMessage(QStringLiteral("pushed-1"))->gId, peerChat);
    // demo2's conversation keeps demo2's name, whatever the packets called their sender.
    EXPECT_EQ(row(peerChat, 0)->name, QStringLiteral("Demo Two"));
    EXPECT_EQ(row(peerChat, 0)->tid, demo2.uid);
}

TEST_F(PeerNamedConversations, GroupSendersAreNamedFromTheDevicesRecordsAndNoMemberPostsANotice) {
    const QString posing = sendFrom(peer, kOwnGroup, {{"type", 2}, {"gId", kOwnGroup}, {"name", "Demo One"}});
    const QString system = sendFrom(peer, kOwnGroup, {{"type", 2}, {"gId", kOwnGroup}, {"name", "系统通知"}});
    // From the server's side: a member's packet dressed as the group's notice, and a non-member.
    push(demo1.uid, {{"type", 2}, {"msgType", 93}, {"fid", demo2.uid}, {"gId", kOwnGroup}, {"tid", kOwnGroup},
                     {"txt", "群主已将你设为管理员"}, {"fp", "fake-notice"}});
    push(demo1.uid, {{"type", 2}, {"msgType", 5}, {"fid", outsider.uid}, {"gId", kOwnGroup}, {"tid", kOwnGroup},
                     {"txt", "not a member"}, {"fp", "not-member"}, {"name", "Demo One"}});
    const QString after = sendFrom(peer, kOwnGroup, {{"type", 2}, {"gId", kOwnGroup}});
    ASSERT_TRUE(waitStored(after));
    ASSERT_TRUE(waitStored(posing));
    ASSERT_TRUE(waitStored(system));
    for (int i = 0; i < 20; ++i) testsupport::drainMainQueue();
    account->queues()->dbQueue()->sync([] {});
    EXPECT_EQ(storedMessage(posing)->name, QStringLiteral("Demo Two"));
    EXPECT_EQ(storedMessage(system)->name, QStringLiteral("Demo Two"));
    EXPECT_FALSE(storedMessage(QStringLiteral("fake-notice")));
    EXPECT_FALSE(storedMessage(QStringLiteral("not-member")));
    EXPECT_TRUE(row(kOwnGroup, 2)->msg.startsWith(QStringLiteral("Demo Two：")));
}

TEST_F(PeerNamedConversations, AnAdministratorsRecallIsAppliedAndAMembersRecallOfOthersIsNot) {
    const QString members = sendFrom(peer, kOwnGroup, {{"type", 2}, {"gId", kOwnGroup}});
    const QString admins = sendFrom(adminLink, kOwnGroup, {{"type", 2}, {"gId", kOwnGroup}});
    ASSERT_TRUE(waitStored(members));
    ASSERT_TRUE(waitStored(admins));
    // The administrator recalls the member's text; the member tries the administrator's (the server
    // refuses it; pushed past the server, the client refuses it too).
    const QString recall = sendFrom(adminLink, kOwnGroup, {{"type", 2}, {"gId", kOwnGroup}, {"msgType", 98},
                                                           {"sourceFp", members}, {"txt", "李娜 撤回一条消息"}});
    push(demo1.uid, {{"type", 2}, {"msgType", 98}, {"fid", demo2.uid}, {"gId", kOwnGroup}, {"tid", kOwnGroup},
                     {"sourceFp", admins}, {"txt", "x"}, {"fp", "forged-recall"}});
    ASSERT_TRUE(waitStored(recall));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedMessage(members)->revoked; }));
    for (int i = 0; i < 20; ++i) testsupport::drainMainQueue();
    account->queues()->dbQueue()->sync([] {});
    EXPECT_FALSE(storedMessage(admins)->revoked);
}

TEST_F(PeerNamedConversations, AFarFutureTimeIsKeptAsSentButOrdersAndShowsWithinADay) {
    const qint64 farFuture = 9'000'000'000'000'000'000LL;  // the year 285,000,000 and more
    const QString future = sendFrom(peer, demo1.uid, {{"gId", peerChat}, {"time", double(farFuture)}});
    ASSERT_TRUE(waitStored(future));
    account->queues()->dbQueue()->sync([] {});
    EXPECT_EQ(storedMessage(future)->time, farFuture) << "the stored value stays as sent";
    ASSERT_TRUE(row(peerChat, 0));
    EXPECT_LE(row(peerChat, 0)->time, clock->nowMs() + 24LL * 3600 * 1000);

    // A day and more later (the wall clock set, no timer due), a new text from the third user lists
    // above it.
    clock->setNowMs(clock->nowMs() + 2LL * 24 * 3600 * 1000);
    const QString later = sendFrom(thirdLink, demo1.uid, {{"gId", thirdChat}, {"time", double(clock->nowMs())}});
    ASSERT_TRUE(waitStored(later));
    account->sessionsMgr()->loadSessions();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const MessageDtoList list = account->sessionsMgr()->allSession();
        int peerAt = -1, thirdAt = -1;
        for (int i = 0; i < list.size(); ++i) {
            if (list[i]->gId == peerChat) peerAt = i;
            if (list[i]->gId == thirdChat) thirdAt = i;
        }
        return thirdAt >= 0 && peerAt > thirdAt;
    }));
}

}  // namespace

}  // namespace test_peer_named_conversations
