// Unread badges with two clients of the local server: demo1 is the application, demo2 a second
// device on the IM link that behaves as demo2's client with the group chat and the chat with demo1
// open (it sends the chat action "in" for both, as its chat screens do), then sends a burst of group
// and one-to-one texts. demo1 sits on the messages tab, then on the friends tab, then in the chat
// with demo2; each time the tab's badge, and the rows' badges once the list shows again, count
// exactly what arrived unread.
#include "TalkLiveSupport.h"

#include "engine/QueuesManager.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "storage/MyDataBase.h"
#include "shell/tabs/MessageViewController.h"
#include "support/QmlNavigation.h"

namespace {

class UnreadBadgesLive : public talklive::TalkLiveBase {
protected:
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
        return testsupport::waitUntil([&] {
            clock->advance(10);
            return condition();
        }, timeoutMs);
    }
    // The badge of the conversation's row ("" when it shows none or there is no row).
    static QString rowBadge(ConversationRowModel* rows, const QString& gid) {
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->sessionAt(i).gId != gid) continue;
            return rows->rowAt(i).badgeVisible ? rows->rowAt(i).badgeText : QString();
        }
        return QString();  // no row yet: nothing unread
    }
    static QString badge(qint64 n) { return n > 0 ? QString::number(n) : QString(); }
};

TEST_F(UnreadBadgesLive, EveryBadgeCountsABurstOnTheMessagesTabOnAnotherTabAndInAnotherChat) {
    const QString me = launchArchivedDemo1();
    ASSERT_FALSE(me.isEmpty());
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    auto* messages = qobject_cast<MessageViewController*>(tabs->tab(MainTabsViewController::kMessagesTab)->rootViewController());
    ASSERT_TRUE(messages);
    shell::RootAppearance onScreen(*app);
    testsupport::QmlHarness harness;
    ASSERT_TRUE(testsupport::loadNavigationView(harness, tabs->tab(MainTabsViewController::kMessagesTab)));
    ASSERT_TRUE(waitFor([&] { return app->account()->qunProvider()->size() > 0; }));
    const QString group = app->account()->qunProvider()->getGroupsListData().get(0)->g_id;

    // demo2's device: both chats open on it.
    const auto [demo2, token2] = session(QStringLiteral("demo2"));
    ASSERT_TRUE(waitFor([&] { return app->account()->contactMgr()->rosterById(demo2) != nullptr; }));
    const QString chat = app->account()->contactMgr()->rosterById(demo2)->gId;
    ASSERT_FALSE(chat.isEmpty());
    RawImClient peer;
    ASSERT_TRUE(peer.open(server->imAddress()));
    ASSERT_EQ(peer.signIn(demo2, token2), 200);
    int sent = 0;
    auto fp = [&] { return QStringLiteral("%1-%2-burst%3").arg(clock->nowMs()).arg(demo2).arg(++sent); };
    peer.send({{"route", "7"}, {"msgType", 17}, {"type", 2}, {"fid", demo2}, {"tid", group}, {"gId", group},
               {"action", "in"}, {"fp", fp()}, {"time", clock->nowMs()}});
    peer.send({{"route", "7"}, {"msgType", 17}, {"type", 0}, {"fid", demo2}, {"tid", me}, {"gId", chat},
               {"action", "in"}, {"fp", fp()}, {"time", clock->nowMs()}});
    QStringList texts;
    auto burst = [&](int inGroup, int oneToOne) {
        for (int i = 0; i < std::max(inGroup, oneToOne); ++i) {
            if (i < inGroup) {
                texts << fp();
                peer.send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", demo2}, {"tid", group}, {"gId", group},
                           {"txt", QStringLiteral("group %1").arg(sent)}, {"fp", texts.last()}, {"time", clock->nowMs()},
                           {"name", "Demo Two"}});
            }
            if (i < oneToOne) {
                texts << fp();
                peer.send({{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2}, {"tid", me}, {"gId", chat},
                           {"txt", QStringLiteral("direct %1").arg(sent)}, {"fp", texts.last()},
                           {"time", clock->nowMs()}, {"name", "Demo Two"}});
            }
        }
    };
    // Every text of the burst stored, and the list's rows as far as the last of them.
    auto arrived = [&] {
        auto stored = [&](const QString& f) {
            ChatMessagePtr m;
            app->account()->queues()->dbQueue()->sync(
                [&] { m = app->account()->database()->chatMsgHistoryTable()->findHistroyMessage(f); });
            return m != nullptr;
        };
        return waitFor([&] { return std::all_of(texts.begin(), texts.end(), stored); });
    };
    ConversationRowModel* rows = messages->conversations();
    auto expectBadges = [&](qint64 groupCount, qint64 chatCount, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(arrived());
        const bool settled = waitFor([&] {
            harness.settle();
            return rowBadge(rows, group) == badge(groupCount) && rowBadge(rows, chat) == badge(chatCount) &&
                   tabs->messageBadge() == badge(groupCount + chatCount);
        }, 15000);
        EXPECT_TRUE(settled) << "group row " << rowBadge(rows, group).toStdString() << ", chat row "
                             << rowBadge(rows, chat).toStdString() << ", tab " << tabs->messageBadge().toStdString()
                             << "; stored " << app->account()->sessionsMgr()->getChatMessageFlagNum(group, 2) << ", "
                             << app->account()->sessionsMgr()->getChatMessageFlagNum(chat, 0) << "; expected "
                             << groupCount << ", " << chatCount;
    };

    // Start from nothing unread (the seeded history may have some).
    app->account()->sessionsMgr()->clearUnreadMessages();
    expectBadges(0, 0, "before");

    // On the messages tab.
    burst(4, 3);
    expectBadges(4, 3, "on the messages tab");

    // On the friends tab: the tab's badge counts on; the rows show the same once back.
    tabs->setSelectedIndex(MainTabsViewController::kFriendsTab);
    burst(2, 5);
    ASSERT_TRUE(arrived());
    EXPECT_TRUE(waitFor([&] { return tabs->messageBadge() == badge(6 + 8); })) << tabs->messageBadge().toStdString();
    tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
    expectBadges(6, 8, "back from the friends tab");

    // In the chat with demo2: the group counts on; the chat's own texts are read there, so leaving
    // it leaves none unread.
    NavigationController* nav = tabs->tab(MainTabsViewController::kMessagesTab);
    ViewControllerFactory::goChatViewController(app->account()->contactMgr()->rosterById(demo2), nav);
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() != messages; }));
    harness.settle();
    burst(3, 2);
    ASSERT_TRUE(arrived());
    nav->popViewControllerAnimated(false);
    harness.settle();
    expectBadges(9, 0, "back from the chat with demo2");
}

}  // namespace
