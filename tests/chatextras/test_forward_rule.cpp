// The forwarding rule over every message type, against a recording engine: the kind picks the
// send, each argument goes in the engine's order (sizes and lengths as whole numbers, the voice's
// duration as 64 bits), the copy is the forwarding user's (the rule hands over nothing of the
// original sender), and every other kind calls nothing and never completes. The sender name: the
// group nickname when set, else the user's own.
#include "FakeForwardService.h"

#include "chatextras/forward/ForwardRule.h"

#include <gtest/gtest.h>

namespace test_forward_rule {
namespace {

using chatextras::ForwardTarget;

// A message with every field the rule may read set, and the original sender's own fields.
ChatMessage original(quint64 msgType) {
    ChatMessage m;
    // Only the kind varies between callers; the other fields hold the same values for each kind,
    // so a kind that is refused cannot have been refused for a missing field.
    m.msgType = msgType;
    m.txt = QStringLiteral("你好 [微笑]");
    m.media = QStringLiteral("http://files.test/download/abc/photo.jpg");
    m.width = 1080;
    m.height = 720;
    // 1099511627783, too large for 32 bits: a duration narrowed to 32 bits on its way would arrive
    // as 7.
    m.mediaRuntime = (qint64(1) << 40) + 7;
    m.mediaAlbum = QStringLiteral("http://files.test/download/def/cover.jpg");
    // Above 2^32 as well, so a length cut to 32 bits would arrive as 705032827 and fail the
    // comparison.
    m.mediaFileLength = 5'000'000'123LL;
    m.mediaName = QStringLiteral("photo.jpg");
    m.fp = QStringLiteral("1700000000000-2002-iOS1");
    // The sender's values differ from those of the targets used below (id 2002 here, 2003 there),
    // so finding one among the recorded arguments can only mean that it leaked from the message.
    m.fid = QStringLiteral("2002");
    m.name = QStringLiteral("原发送者");
    m.avatar = QStringLiteral("99");
    m.redId = 9007199254740993LL;
    m.sourceFp = QStringLiteral("quoted-fp");
    m.remind = QStringLiteral("3003");
    return m;
}

TEST(ForwardRule, EachForwardableKindCallsItsSendWithTheArgumentsInOrder) {
    // The friend target has different targetId and gid values, which exposes a send that swaps the
    // two; the group target uses g9 for both and brings chat type 2 and another sender name.
    const ForwardTarget friendTarget{QStringLiteral("2003"), QStringLiteral("1001_2003"), 0, QStringLiteral("我自己")};
    const ForwardTarget groupTarget{QStringLiteral("g9"), QStringLiteral("g9"), 2, QStringLiteral("群里的我")};
    // Only the source of the expected values. The message handed to the rule is built anew with
    // the case's kind, and the lambdas below hold this one by reference.
    const ChatMessage m = original(0);
    struct Case {
        quint64 msgType;
        QString op;
        // Builds the expected list from the target, so that one row serves both the friend and the
        // group; the list order is the argument order being checked.
        std::function<QVariantList(const ForwardTarget&)> args;
    };
    const Case cases[] = {
        {5, "sendPlainText", [&](const ForwardTarget& t) { return QVariantList{t.targetId, t.senderName, m.txt, t.gid, t.chatType}; }},
        {6, "sendImageFile",
         [&](const ForwardTarget& t) {
             return QVariantList{m.media, t.targetId, t.gid, t.senderName, t.chatType, qint64(1080), qint64(720)};
         }},
        {15, "sendVoice1",
         [&](const ForwardTarget& t) {
             return QVariantList{m.media, (qint64(1) << 40) + 7, t.targetId, t.gid, t.senderName, t.chatType};
         }},
        {16, "sendVideo1",
         [&](const ForwardTarget& t) { return QVariantList{m.media, m.mediaAlbum, t.targetId, t.gid, t.senderName, t.chatType}; }},
        {14, "sendFile1",
         [&](const ForwardTarget& t) {
             return QVariantList{m.media, 5'000'000'123LL, t.targetId, t.gid, t.senderName, t.chatType};
         }},
    };
    for (const Case& c : cases) {
        for (const ForwardTarget& target : {friendTarget, groupTarget}) {
            SCOPED_TRACE(QStringLiteral("msgType %1 chat type %2").arg(c.msgType).arg(target.chatType).toStdString());
            // A new engine for each pair of kind and target keeps its log to this one call, which
            // the exact comparison of ops relies on.
            testsupport::FakeForwardService engine;
            int reports = 0;
            EXPECT_TRUE(chatextras::isForwardable(c.msgType));
            EXPECT_TRUE(chatextras::forwardMessage(engine, original(c.msgType), target, [&](int) { ++reports; }));
            ASSERT_EQ(engine.log->ops(), QStringList{c.op});
            const QVariantList args = engine.argsOf(c.op).first().toList();
            const QVariantList expected = c.args(target);
            // Stops here on a different count, since the loop below indexes both lists by the
            // expected size.
            ASSERT_EQ(args.size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(args[i], expected[i]);
                // Equality alone is not enough: QVariant compares numbers across types, so an int
                // 1080 would equal a qint64 1080.
                EXPECT_EQ(args[i].metaType(), expected[i].metaType());
            }
            // Nothing of the original sender goes along: not its name, id, fingerprint or quote.
            for (const QVariant& a : args)
                for (const QString& theirs : {m.name, m.fid, m.fp, m.sourceFp, m.remind, m.avatar})
                    EXPECT_NE(a.toString(), theirs);
            engine.report(0);
            // The counter starts before the forward, so a completion run early inside the call
            // would make this 2.
            EXPECT_EQ(reports, 1);
        }
    }
}

TEST(ForwardRule, ASizelessPictureGoesWithZeroes) {
    testsupport::FakeForwardService engine;
    ChatMessage m = original(6);
    m.width = 0;
    m.height = 0;
    chatextras::forwardMessage(engine, m, {QStringLiteral("2003"), QStringLiteral("1001_2003"), 0, QStringLiteral("我")},
                               nullptr);
    const QVariantList args = engine.argsOf(QStringLiteral("sendImageFile")).first().toList();
    // Skips media, targetId, gid, senderName and chatType, leaving width and height; both must be
    // present as zeroes rather than dropped.
    EXPECT_EQ(args.mid(5), (QVariantList{qint64(0), qint64(0)}));
}

TEST(ForwardRule, EveryOtherTypeCallsNothingAndNeverCompletes) {
    const QSet<quint64> forwardable{5, 6, 14, 15, 16};
    QList<quint64> types;
    for (quint64 t = 0; t <= 120; ++t) types << t;
    // With 0 to 120 and these two, the larger being the highest 64-bit value, 123 kinds are
    // listed; skipping the five forwardable ones leaves 118 to refuse.
    types << 1000 << quint64(-1);
    for (quint64 type : types) {
        if (forwardable.contains(type)) continue;
        SCOPED_TRACE(type);
        testsupport::FakeForwardService engine;
        bool completed = false;
        EXPECT_FALSE(chatextras::isForwardable(type));
        EXPECT_FALSE(chatextras::forwardMessage(engine, original(type),
                                                {QStringLiteral("2003"), QStringLiteral("1001_2003"), 0, QStringLiteral("我")},
                                                [&](int) { completed = true; }));
        EXPECT_TRUE(engine.log->isEmpty());
        // No completion may be left waiting for a later report either; the next check covers one
        // run during the call.
        EXPECT_TRUE(engine.pending.isEmpty());
        EXPECT_FALSE(completed);
    }
}

TEST(ForwardRule, TheSenderNameIsTheGroupNicknameElseTheUsersOwn) {
    auto withNickname = [](const QString& nickname) {
        auto g = std::make_shared<GroupEntity>();
        g->g_id = QStringLiteral("g9");
        g->nickname_ingroup = nickname;
        return g;
    };
    struct Case {
        const char* what;
        quint64 chatType;
        // May be null, which stands for a group with no local record; the name then falls back to
        // the user's own.
        GroupEntityPtr group;
        QString expected;
    };
    const Case cases[] = {
        {"a group with a group nickname", 2, withNickname(QStringLiteral("群昵称")), QStringLiteral("群昵称")},
        {"a group without one", 2, withNickname(QString()), QStringLiteral("我自己")},
        {"a group the device does not know", 2, nullptr, QStringLiteral("我自己")},
        {"a friend (a group record is not read)", 0, withNickname(QStringLiteral("群昵称")), QStringLiteral("我自己")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chatextras::forwardSenderName(c.chatType, c.group, QStringLiteral("我自己")), c.expected);
    }
}

}  // namespace
}  // namespace test_forward_rule
