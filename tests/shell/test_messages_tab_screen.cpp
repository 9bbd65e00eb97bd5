// The messages tab screen: the published list, the link state in the title and its view.

#include "foundation/MLXLanguageManager.h"
#include "foundation/ValuePipe.h"
#include "shell/MessageViewController.h"
#include "shell/AppWindow.h"
#include "support/QmlHarness.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

MessageDtoPtr conversation(const QString& gId, const QString& name, qint64 unread) {
    auto d = std::make_shared<MessageDto>();
    d->gId = gId;
    d->name = name;
    d->msg = QStringLiteral("hello");
    d->num = unread;
    return d;
}

TEST(MessagesTab, FollowsListAndLinkState) {
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
    ValuePipe<MessageDtoList> sessions;
    ValuePipe<IMNetworkContext> link;
    MessageViewController screen({sessions.signal(), link.signal(), {}});
    EXPECT_EQ(screen.title(), QStringLiteral("消息(连接中)"));
    EXPECT_TRUE(screen.empty());

    link.putNext(IMNetworkContext(IMNetworkContext::kSignedIn));
    sessions.putNext({conversation("a", "Alice", 2), nullptr, conversation("b", "Bob", 0)});
    testsupport::drainMainQueue();
    EXPECT_EQ(screen.title(), QStringLiteral("消息"));
    ASSERT_EQ(screen.conversations()->count(), 2);  // a null entry is skipped
    EXPECT_EQ(screen.conversations()->rowAt(0).badgeText, QStringLiteral("2"));

    testsupport::QmlHarness harness;
    shell::setupEngine(harness.engine());
    ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageView"), QStringLiteral("IMClient.Shell")),
                             {{QStringLiteral("controller"), QVariant::fromValue(&screen)}}));
    harness.settle();
    QStringList titles;
    for (QQuickItem* t : harness.findAll(QStringLiteral("rowTitle"))) titles << t->property("text").toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Alice"), QStringLiteral("Bob")}));

    link.putNext(IMNetworkContext(IMNetworkContext::kClosed));
    sessions.putNext({});
    testsupport::drainMainQueue();
    harness.settle();
    EXPECT_EQ(screen.title(), QStringLiteral("消息(连接中)"));
    EXPECT_TRUE(harness.find(QStringLiteral("emptyHint"))->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("emptyHint"))->property("text").toString(), QStringLiteral("没有新消息"));
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
