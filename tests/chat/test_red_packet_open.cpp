// Opening red packets from a chat, against recording ports: the replies (not receivable, password,
// status overwrite), two taps within a second, one open request per card and per password packet,
// 64-bit ids, the muted member's password packet, and the card reached through the shell's
// interface (the stand-in until the wallet's).
#include "chat/list/MessageMediaItems.h"
#include "chat/redpacket/RedPacketOpener.h"
#include "wallet/redpacket/OpenHongCard.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/chat/OpenHongCardView.h"
#include "support/FakeClock.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Drives RedPacketOpener through lambdas that stand in for its ports. The two request ports keep
// each request's parameters and its reply callback in Server, so a test decides when and how a
// request is answered; the other ports write to the fixture's log, stored, details and composer. A
// full run is isPushOpenRedMsg, a call of server.checkReplies[n], then openTapped on the card or
// openKuolingHong for a password, then server.openReplies[n]. Time moves only through the
// FakeClock's advance.
constexpr qint64 kBigId = 9007199254740993LL;  // 2^53 + 1

// A request appends to both of its lists, so checkReplies[i] answers checks[i] and openReplies[i]
// answers opens[i]. A request stays in flight until the test calls its reply.
struct Server {
    QList<QVariantMap> checks, opens;
    QList<RedPacketPorts::Reply> checkReplies, openReplies;
};

class RedPacketOpen : public ::testing::Test {
protected:
    RedPacketOpen() {
        // The tests compare Chinese texts such as "请稍候", so the language must be fixed first.
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        // The tap gate is static and outlives an opener; a tap remembered from an earlier test
        // could otherwise swallow this test's first tap.
        RedPacketOpener::resetTapGate();
        wallet::OpenHongCard::install();
        RedPacketPorts p;
        p.getRedPacks = [this](const QVariantMap& params, RedPacketPorts::Reply r) {
            server.checks << params;
            server.checkReplies << std::move(r);
        };
        p.openRedPacks = [this](const QVariantMap& params, RedPacketPorts::Reply r) {
            server.opens << params;
            server.openReplies << std::move(r);
        };
        p.updateRedPackState = [this](qint64 state, qint64 id) { stored << qMakePair(state, id); };
        p.showLoading = [this](const QString& t) { log << "loading:" + t; };
        p.showError = [this](const QString& t) { log << "error:" + t; };
        p.goOpenRedViewController = [this](const QVariantMap& reply) { details << reply; };
        p.fillComposer = [this](const QString& t) { composer = t; };
        // Read through this at call time, so a test may set muted after the opener is built.
        p.getMutedState = [this] { return muted; };
        // The 0 is the contacts version, which makes the address fall back to the message's own
        // avatar: "123" ends up as timestamp=123.
        p.avatarAddress = [](const ChatMessage& m) { return RedPacketOpener::cardAvatarAddress("http://a/", m.fid, 0, m.avatar); };
        // "100" and "我" come back in the open request as userUid and toNickname.
        opener = std::make_unique<RedPacketOpener>(std::move(p), RedPacketUser{"100", "我"}, clock);
    }

    // Builds a new message per call, always with the same id by default; a test that checks the
    // message afterwards has to keep its own pointer.
    ChatMessagePtr packet(qint64 type, qint64 id = kBigId) {
        auto m = std::make_shared<ChatMessage>();
        m->msgType = 7;
        m->redId = id;
        m->redPackType = type;
        m->fid = "200";
        m->name = "李娜";
        m->txt = "恭喜";
        m->avatar = "123";
        return m;
    }
    // Carries the same id as packet(), so both describe one red packet. State 0 is unopened.
    std::unique_ptr<RedPacketMediaItem> bubble(qint64 type, int state = 0) {
        return std::make_unique<RedPacketMediaItem>(kBigId, type, "恭喜", QImage(), state, [] { return QString(); });
    }
    // The same shape answers a check and an open. In a check, receive decides between the card or
    // password (true) and the detail (false).
    static QVariantMap reply(bool receive, int status, int type, const QString& description = QString()) {
        return QVariantMap{{"isReceive", receive},
                           {"redRecord", QVariantMap{{"status", status}, {"type", type}, {"description", description},
                                                     {"redid", kBigId}, {"fromNickname", "李娜"}}}};
    }

    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    Server server;
    QList<QPair<qint64, qint64>> stored;
    QStringList log;
    QList<QVariantMap> details;
    QString composer;
    bool muted = false;
    // Declared last, so it is destroyed before the lists and the clock that its ports and timing
    // use.
    std::unique_ptr<RedPacketOpener> opener;
};

TEST_F(RedPacketOpen, TheCheckCarriesTheWhole64BitId) {
    opener->isPushOpenRedMsg(packet(2), nullptr);
    ASSERT_EQ(server.checks.size(), 1);
    // The id travels as text: as a double, 9007199254740993 would become 9007199254740992.
    EXPECT_EQ(server.checks[0], (QVariantMap{{"redPackId", "9007199254740993"}, {"userUid", "100"}}));
    EXPECT_EQ(log, QStringList{"loading:请稍候"});
}

TEST_F(RedPacketOpen, TwoTapsWithinASecondStartOneCheck) {
    opener->isPushOpenRedMsg(packet(2), nullptr);
    // The refused tap at 999 ms does not restart the second: one more millisecond, counted from
    // the first tap, lets the next one through.
    clock->advance(999);
    opener->isPushOpenRedMsg(packet(2), nullptr);
    EXPECT_EQ(server.checks.size(), 1);
    clock->advance(1);
    opener->isPushOpenRedMsg(packet(2), nullptr);
    EXPECT_EQ(server.checks.size(), 2);
}

TEST_F(RedPacketOpen, NoReplyOrNoRecordIsAFailure) {
    opener->isPushOpenRedMsg(packet(2), nullptr);
    server.checkReplies[0](std::nullopt);
    // Steps past the tap gate, or the second check would never be sent.
    clock->advance(1000);
    opener->isPushOpenRedMsg(packet(2), nullptr);
    // isReceive alone is not enough: without a redRecord the reply counts as failed, just like no
    // reply at all.
    server.checkReplies[1](QVariant(QVariantMap{{"isReceive", true}}));
    EXPECT_EQ(log.count("error:红包打开失败"), 2);
    EXPECT_TRUE(details.isEmpty());
}

TEST_F(RedPacketOpen, NotReceivableMarksOpenedThenShowsTheDetail) {
    auto item = bubble(2);
    const auto m = packet(2);
    opener->isPushOpenRedMsg(m, item.get());
    // The record's status is 0, yet the bubble and the store go to 1, because a packet that can't
    // be received counts as opened.
    server.checkReplies[0](QVariant(reply(false, 0, 2)));
    EXPECT_EQ(item->redPackState(), 1);
    EXPECT_EQ(stored, (QList<QPair<qint64, qint64>>{{1, kBigId}}));
    ASSERT_EQ(details.size(), 1);
    // The detail screen is handed the whole reply, not just the record inside it.
    EXPECT_TRUE(details[0].contains("redRecord"));
}

TEST_F(RedPacketOpen, NotReceivableOneToOneStaysUnopened) {
    auto item = bubble(1);
    opener->isPushOpenRedMsg(packet(1), item.get());
    // The same refusal as for type 2, but with type 1 nothing is marked or stored; the detail is
    // still shown.
    server.checkReplies[0](QVariant(reply(false, 0, 1)));
    EXPECT_EQ(item->redPackState(), 0);
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(details.size(), 1);
}

TEST_F(RedPacketOpen, AServerStatusOverwritesTheStoredState) {
    auto item = bubble(3);
    const auto m = packet(3);
    opener->isPushOpenRedMsg(m, item.get());
    server.checkReplies[0](QVariant(reply(true, 2, 3)));  // expired, yet the user only looks
    // Only the first write is pinned: status 2 from the record replaces the initial 0, and the
    // bubble and message must follow it.
    EXPECT_EQ(stored.first(), qMakePair(qint64(2), kBigId));
    EXPECT_EQ(item->redPackState(), 2);
    EXPECT_EQ(m->redpackState, 2);
}

TEST_F(RedPacketOpen, APasswordPacketFillsTheComposer) {
    auto item = bubble(4);
    opener->isPushOpenRedMsg(packet(4), item.get());
    server.checkReplies[0](QVariant(reply(true, 0, 4, "芝麻开门")));
    EXPECT_EQ(composer, QStringLiteral("芝麻开门"));
    EXPECT_EQ(opener->card(), nullptr);
    // A password that differs from the record's description sends nothing and leaves the record
    // waiting for the right one.
    opener->openKuolingHong(QStringLiteral("芝麻关门"));
    EXPECT_TRUE(server.opens.isEmpty());
    opener->openKuolingHong(QStringLiteral("芝麻开门"));
    opener->openKuolingHong(QStringLiteral("芝麻开门"));  // sent twice while the first is in flight
    ASSERT_EQ(server.opens.size(), 1);
    EXPECT_EQ(server.opens[0], (QVariantMap{{"redPackId", "9007199254740993"},
                                            {"userUid", "100"},
                                            {"toNickname", "我"},
                                            {"fromNickname", "李娜"}}));
    server.openReplies[0](std::nullopt);  // failed: the same password may be sent again
    opener->openKuolingHong(QStringLiteral("芝麻开门"));
    ASSERT_EQ(server.opens.size(), 2);
    // An answer to the open request completes it even with isReceive false: the bubble turns to 1,
    // the detail appears and the kept record is cleared.
    server.openReplies[1](QVariant(reply(false, 0, 4)));
    EXPECT_EQ(item->redPackState(), 1);
    EXPECT_EQ(details.size(), 1);
    EXPECT_TRUE(opener->redRecord().isEmpty());
}

TEST_F(RedPacketOpen, AMutedMemberTapsAPasswordPacketInVain) {
    muted = true;
    opener->isPushOpenRedMsg(packet(4), nullptr);
    EXPECT_TRUE(server.checks.isEmpty());
    // No time has passed since the muted tap, so this check also shows that a refused password tap
    // does not use up the tap gate.
    opener->isPushOpenRedMsg(packet(2), nullptr);
    EXPECT_EQ(server.checks.size(), 1);
}

TEST_F(RedPacketOpen, TheCardOpensOncePerCard) {
    auto item = bubble(2);
    opener->isPushOpenRedMsg(packet(2), item.get());
    server.checkReplies[0](QVariant(reply(true, 0, 2)));
    OpenHongCardView* card = opener->card();
    ASSERT_TRUE(card);
    EXPECT_TRUE(qobject_cast<wallet::OpenHongCard*>(card));
    EXPECT_TRUE(card->shown());
    EXPECT_EQ(card->fromNickname(), QStringLiteral("李娜"));
    EXPECT_EQ(card->text(), QStringLiteral("恭喜"));
    EXPECT_EQ(card->avatarUrl(), QStringLiteral("http://a/user/200/200.png?timestamp=123"));
    card->openTapped();
    // While the request is in flight a tap outside must not close the card, since its answer still
    // has to reach it.
    EXPECT_FALSE(card->dismissOnBackgroundTap());
    card->openTapped();  // a second tap while the request is in flight
    ASSERT_EQ(server.opens.size(), 1);
    EXPECT_EQ(server.opens[0].value("redPackId"), QVariant("9007199254740993"));
    server.openReplies[0](std::nullopt);  // failed: the card stays, tap-outside restored
    EXPECT_TRUE(card->shown());
    EXPECT_TRUE(card->dismissOnBackgroundTap());
    card->openTapped();
    ASSERT_EQ(server.opens.size(), 2);
    // The successful answer closes the card, marks the bubble and shows one detail; the failed
    // attempt before it added none.
    server.openReplies[1](QVariant(reply(false, 1, 2)));
    EXPECT_FALSE(card->shown());
    EXPECT_EQ(item->redPackState(), 1);
    EXPECT_EQ(details.size(), 1);
}

TEST_F(RedPacketOpen, ABackgroundTapDismissesTheCardUnlessOpening) {
    opener->isPushOpenRedMsg(packet(2), nullptr);
    server.checkReplies[0](QVariant(reply(true, 0, 2)));
    OpenHongCardView* card = opener->card();
    ASSERT_TRUE(card);
    // No open request is pending here, so the tap outside closes the card.
    card->backgroundTapped();
    EXPECT_FALSE(card->shown());
}

TEST(RedPacketIds, SixtyFourBitFromNumbersAndText) {
    EXPECT_EQ(RedPacketOpener::redIdOf(QVariant(kBigId)), kBigId);
    EXPECT_EQ(RedPacketOpener::redIdOf(QVariant("9007199254740993")), kBigId);
    EXPECT_EQ(RedPacketOpener::redIdOf(QVariant(quint64(kBigId))), kBigId);
    // Above 2^53 doubles are two apart, so even this exactly representable value may stand for a
    // neighbouring id and is refused.
    EXPECT_FALSE(RedPacketOpener::redIdOf(QVariant(9007199254740994.0)));  // a double may have rounded it
    // A small whole double is exact and is accepted.
    EXPECT_EQ(RedPacketOpener::redIdOf(QVariant(12.0)), 12);
    // The text must be a number to its end; the leading 12 is not taken on its own.
    EXPECT_FALSE(RedPacketOpener::redIdOf(QVariant("12a")));
}

TEST(CardAvatar, VersionFromContactsElseFromTheMessage) {
    // A non-zero contacts version (4) wins over the message's "123"; with 0 the message's value is
    // used, and "12" adds no timestamp at all.
    EXPECT_EQ(RedPacketOpener::cardAvatarAddress("http://a/", "7", 4, "123"), "http://a/user/7/7.png?timestamp=4");
    EXPECT_EQ(RedPacketOpener::cardAvatarAddress("http://a/", "7", 0, "123"), "http://a/user/7/7.png?timestamp=123");
    EXPECT_EQ(RedPacketOpener::cardAvatarAddress("http://a/", "7", 0, "12"), "http://a/user/7/7.png");
}

}  // namespace
