// Red packets opened from the one-to-one chat screen, with the REST requests answered by the test:
// a tap checks the packet (under the loading HUD) and shows the stand-in card over the chat;
// opening it sends one request however often the button is tapped, dims the bubble, stores the
// state for the packet's id (the bubble keeps it after a reload) and opens the detail route; two
// taps within a second start one check; 64-bit ids travel as their exact decimal text; a packet
// the server reports as taken goes straight to the detail route; a failed check shows its error.
#include "TalkMenuFakes.h"

#include "chat/list/MessageMediaItems.h"
#include "wallet/redpacket/OpenHongCard.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

using namespace talktest;

namespace {

constexpr qint64 kRedId = 9007199254740993LL;  // above 2^53: a double would round it

class TalkRedPackets : public TalkMenuFixture {
protected:
    ChatMessagePtr packet(const QString& fp = QStringLiteral("r"), qint64 redId = kRedId) {
        auto m = menuMessage(fp, 7, false, now());
        m->redId = redId;
        m->redPackType = 1;
        return m;
    }
    void tap(const QString& fp) { screen->listModel()->tapBubble(rowOf(fp)); }
    chat::RedPacketMediaItem* bubble(const QString& fp) const {
        return qobject_cast<chat::RedPacketMediaItem*>(screen->listModel()->mediaItemAt(rowOf(fp)));
    }
    OpenHongCardView* card() const { return qobject_cast<OpenHongCardView*>(screen->redCard()); }
    static QVariantMap record(qint64 status, qint64 type) {
        return {{"status", status}, {"type", type}, {"description", QString()}, {"redid", QString::number(kRedId)},
                {"fromNickname", QStringLiteral("Demo Two")}};
    }
    void answerCheck(const std::optional<QVariant>& reply) {
        ASSERT_FALSE(services->redChecks.empty());
        auto pending = std::move(services->redChecks.back());
        services->redChecks.pop_back();
        pending.second(reply);
        testsupport::drainMainQueue();
    }
    QString topScreen() const { return ViewControllerFactory::screenClassOf(stack.nav->topViewController()); }
};

TEST_F(TalkRedPackets, ATapShowsTheCardAndOpeningDimsTheBubbleAndStoresTheState) {
    const ChatMessageList stored{packet()};
    open(stored);
    ASSERT_TRUE(bubble(QStringLiteral("r")));
    ASSERT_FALSE(bubble(QStringLiteral("r"))->dimmed());
    calls->clear();
    tap(QStringLiteral("r"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("getRedPacks:")),
              QStringList{QStringLiteral(R"(getRedPacks:{"redPackId":"9007199254740993","userUid":"10001"})")});
    EXPECT_TRUE(window.toast()->kinds().contains(Toast::Loading));
    answerCheck(QVariant(QVariantMap{{"isReceive", true}, {"redRecord", record(0, 1)}}));
    EXPECT_FALSE(window.toast()->kinds().contains(Toast::Loading));

    ASSERT_TRUE(card());
    EXPECT_TRUE(qobject_cast<wallet::OpenHongCard*>(card()));
    EXPECT_TRUE(card()->shown());
    EXPECT_EQ(card()->fromNickname(), QStringLiteral("Demo Two"));
    EXPECT_EQ(card()->text(), QStringLiteral("恭喜发财，大吉大利"));
    EXPECT_EQ(card()->avatarUrl(), QStringLiteral("http://127.0.0.1:9/avatars/user/10002/10002.png"));
    EXPECT_EQ(screen->redCardView(), card()->viewComponent());
    // The stand-in draws that sender through the avatar provider (the raw address never loads there).
    EXPECT_EQ(card()->property("avatarSource").toString(),
              ui::AvatarImages::url(ui::AvatarImages::kUser, kMenuPeer, 0, QStringLiteral("Demo Two")));

    card()->openTapped();
    card()->openTapped();  // while the first is in flight
    EXPECT_EQ(calls->startingWith(QStringLiteral("openRedPacks:")),
              QStringList{QStringLiteral(
                  R"(openRedPacks:{"fromNickname":"Demo Two","redPackId":"9007199254740993","toNickname":"Demo One","userUid":"10001"})")});
    ASSERT_EQ(services->redOpens.size(), 1u);
    services->redOpens[0].second(QVariant(QVariantMap{{"redRecord", record(1, 1)}}));
    testsupport::drainMainQueue();

    EXPECT_TRUE(bubble(QStringLiteral("r"))->dimmed());
    EXPECT_EQ(calls->startingWith(QStringLiteral("redState:")),
              QStringList{QStringLiteral("redState:1:9007199254740993:%1").arg(kMenuGid)});
    EXPECT_EQ(stored[0]->redpackState, 1);
    EXPECT_FALSE(card() && card()->shown());
    EXPECT_EQ(topScreen(), QStringLiteral("OpenHongCardController"));

    // The row rebuilt from the loaded message (as a change in place does) keeps the opened look.
    screen->listModel()->updateMessage(stored[0]);
    ASSERT_TRUE(bubble(QStringLiteral("r")));
    EXPECT_TRUE(bubble(QStringLiteral("r"))->dimmed());
}

TEST_F(TalkRedPackets, TwoTapsWithinASecondStartOneCheck) {
    open({packet(QStringLiteral("a"), 11), packet(QStringLiteral("b"), 12)});
    calls->clear();
    tap(QStringLiteral("a"));
    tap(QStringLiteral("b"));
    tap(QStringLiteral("a"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("getRedPacks:")).size(), 1);
    clock->advance(999);
    tap(QStringLiteral("b"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("getRedPacks:")).size(), 1);
    clock->advance(1);
    tap(QStringLiteral("b"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("getRedPacks:")).size(), 2);
}

TEST_F(TalkRedPackets, APacketAlreadyTakenGoesStraightToTheDetailsAndIsMarkedOpened) {
    const ChatMessageList stored{packet()};
    stored[0]->redPackType = 2;
    open(stored);
    tap(QStringLiteral("r"));
    answerCheck(QVariant(QVariantMap{{"isReceive", false}, {"redRecord", record(0, 2)}}));
    EXPECT_FALSE(card());
    EXPECT_TRUE(bubble(QStringLiteral("r"))->dimmed());
    EXPECT_EQ(calls->startingWith(QStringLiteral("redState:")).size(), 1);
    EXPECT_EQ(topScreen(), QStringLiteral("OpenHongCardController"));
}

TEST_F(TalkRedPackets, AFailedCheckShowsItsErrorAndNothingElse) {
    open({packet()});
    tap(QStringLiteral("r"));
    answerCheck(std::nullopt);
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("红包打开失败")));
    EXPECT_FALSE(card());
    EXPECT_FALSE(bubble(QStringLiteral("r"))->dimmed());
    EXPECT_EQ(stack.nav->topViewController(), screen);
}

TEST(OpenHongCardAvatar, TheCardsAddressGivesTheProvidersAvatarWithItsVersion) {
    wallet::OpenHongCard card;
    card.setFromNickname(QStringLiteral("Ann"), QString(), QStringLiteral("http://h/avatars/user/7/7.png?timestamp=4"));
    EXPECT_EQ(card.avatarSource(), ui::AvatarImages::url(ui::AvatarImages::kUser, QStringLiteral("7"), 4, QStringLiteral("Ann")));
    card.setFromNickname(QStringLiteral("Ann"), QString(), QStringLiteral("http://h/avatars/user/7/7.png?timestamp=abc"));
    EXPECT_EQ(card.avatarSource(), ui::AvatarImages::url(ui::AvatarImages::kUser, QStringLiteral("7"), 0, QStringLiteral("Ann")));
    card.setFromNickname(QStringLiteral("Ann"), QString(), QStringLiteral("http://h/elsewhere.png"));
    EXPECT_EQ(card.avatarSource(), QString());
}

}  // namespace
