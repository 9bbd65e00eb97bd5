// The chat screen's view on a navigation stack, driven through its QML items: the emoji toggle
// raises the input bar by 270 over the emoji panel, a sticker tapped goes into the composer, the
// more button shows the more panel, a tap on the list closes it 0.3 s later, the reply bar shows
// the quoted name and text and its cancel button removes it, the unread button hides when tapped.
// Screenshots with the emoji panel, the more panel and the reply bar up, in Chinese and English.
#include "ChatScreenFixture.h"
#include "chat/stickers/StickerSets.h"
#include "shell/navigation/NavigationController.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

using namespace testsupport;

namespace {

ChatMessageList sampleConversation() {
    const QStringList texts = {
        QStringLiteral("周末去爬山吗？[微笑]"),  // not-ui-text: sample data
        QStringLiteral("好啊，几点出发？"),  // not-ui-text: sample data
        QStringLiteral("早上八点，地铁站见"),  // not-ui-text: sample data
        QStringLiteral("Sounds good, I'll bring some water and snacks for both of us."),
        QStringLiteral("记得带外套，山上风大[喜欢]"),  // not-ui-text: sample data
        QStringLiteral("👍 明天见"),  // not-ui-text: sample data
    };
    ChatMessageList list;
    for (int i = 0; i < texts.size(); ++i) {
        auto m = chatMessage(i + 1, i % 2 == 0);
        m->txt = texts[i];
        m->time = QDateTime(QDate::currentDate(), QTime(9, 0)).toMSecsSinceEpoch() + i * 60000LL;
        list.append(m);
    }
    return list;
}

// A long conversation over several days, three hours apart.
ChatMessageList longConversation(int count) {
    ChatMessageList list;
    const qint64 last = QDateTime(QDate::currentDate(), QTime(9, 0)).toMSecsSinceEpoch();
    for (int i = 1; i <= count; ++i) {
        auto m = chatMessage(i, i % 3 != 0);
        m->txt = i % 4 == 0 ? QStringLiteral("好的，明天见[微笑]") : QStringLiteral("第 %1 条消息").arg(i);  // not-ui-text: sample data
        m->time = last - qint64(count - i) * 3 * 3600 * 1000;
        list.append(m);
    }
    return list;
}

class ChatScreenView : public ChatScreenFixture {
protected:
    ChatScreenView() {
        chat::StickerSetFile::writeDataArr({});
        chat::StickerDataManager::sharedInstance().reload();
        source->store = sampleConversation();
    }
    ~ChatScreenView() override { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }

    RecordingChatScreen* open() {
        auto* s = screen();
        s->setTitle(QStringLiteral("Ann"));
        s->bottomBoxMoreView()->setShareMenuItems(QList<chat::MoreMenuItem>{
            {QStringLiteral("chat_photo_ic"), QStringLiteral("chat_plus_func_image_pressed"), mlxTr(QStringLiteral("照片")), 1},
            {QStringLiteral("chat_ca_ic"), QStringLiteral("chat_plus_func_photo_pressed"), mlxTr(QStringLiteral("拍照")), 2},
            {QStringLiteral("chat_video_ic"), QStringLiteral("chat_plus_func_video_pressed"), mlxTr(QStringLiteral("视频")), 15},
            {QStringLiteral("chat_red_ic"), QStringLiteral("chat_plus_func_red_pressed"), mlxTr(QStringLiteral("发红包")), 20},
        });
        stack.window = &window;
        stack.timers = clock;
        screen_.release();  // the stack owns it now
        stack.show(static_cast<chat::ChatViewController*>(s));
        h = std::make_unique<QmlHarness>();
        EXPECT_TRUE(loadNavigationView(*h, stack.nav.get())) << h->warnings().join('\n').toStdString();
        source->deliver();
        h->settle();
        return s;
    }
    QQuickItem* item(const QString& name) {
        QQuickItem* found = h->find(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    void click(const QString& name) {
        EXPECT_TRUE(h->click(name)) << name.toStdString();
        h->settle();
    }
    double barBottom() {
        QQuickItem* bar = item(QStringLiteral("inputToolbar"));
        QQuickItem* root = bar->parentItem();
        return root->height() - (bar->y() + bar->height());
    }
    void grab(const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h->grabToFile(QStringLiteral(SCREENSHOT_DIR "/chat-screen-%1-%2.png").arg(name, language)));
    }

    // A new screen over a new conversation, in the language.
    RecordingChatScreen* openAfresh(const QString& language, const ChatMessageList& store) {
        MLXLanguageManager::setUserLanguage(language);
        h.reset();
        stack.nav.reset();
        screen_.reset();
        source = std::make_shared<FakeChatDialogSource>();
        source->store = store;
        return open();
    }
    QQuickItem* list() { return item(QStringLiteral("messageList")); }
    double contentY() { return list()->property("contentY").toDouble(); }
    // The list reports a drag starting (as a finger does) and its movement ending.
    void dragStarted() {
        QMetaObject::invokeMethod(list(), "dragStarted");
        h->settle();
    }
    void movementEnded() {
        QMetaObject::invokeMethod(list(), "movementEnded");
        h->settle();
    }

    UIWindow window{clock};
    ScreenStack stack;
    std::unique_ptr<QmlHarness> h;
};

TEST_F(ChatScreenView, ScrolledUpArrivalsKeepTheWindowAndThePlaceAtTheBottomTheListFollows) {
    source->store = longConversation(45);
    source->pageSize = 45;
    auto* s = open();
    ASSERT_EQ(s->listModel()->rowCount(), 20);
    s->loadMessages();  // 20 more from the loaded messages
    h->settle();
    ASSERT_EQ(s->listModel()->rowCount(), 40);
    const int builds = s->listModel()->window().rebuilds();

    // The user scrolls to the top: the list is no longer at its bottom.
    QMetaObject::invokeMethod(list(), "positionViewAtBeginning");
    h->settle();
    EXPECT_FALSE(s->automaticallyScrollsToMostRecentMessage());
    const double place = contentY();
    const QString top = s->listModel()->messageAt(0)->fp;
    for (int n = 46; n <= 50; ++n) {
        source->push(chatMessage(n));
        h->settle();
    }
    source->changed({QStringLiteral("m44")});  // a send state or a read mark changed in place
    h->settle();
    EXPECT_EQ(s->listModel()->rowCount(), 45);  // grown at the bottom, never cut
    EXPECT_EQ(s->listModel()->messageAt(0)->fp, top);
    EXPECT_EQ(contentY(), place);
    EXPECT_EQ(s->listModel()->window().rebuilds(), builds);

    // Back at the bottom: the next message is followed and the window cut back to 20.
    QMetaObject::invokeMethod(list(), "positionViewAtEnd");
    h->settle();
    EXPECT_TRUE(s->automaticallyScrollsToMostRecentMessage());
    source->push(chatMessage(51));
    h->settle();
    EXPECT_EQ(fps(s->showInUImessages()), fpRange(32, 51));
    EXPECT_TRUE(list()->property("atYEnd").toBool());
    EXPECT_EQ(s->listModel()->window().rebuilds(), builds);
    EXPECT_EQ(h->warnings(), QStringList());
}

TEST_F(ChatScreenView, TheDateLabelShowsTheDayOfTheFirstRowWhileTheListIsDragged) {
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        auto* s = openAfresh(language, longConversation(20));
        QQuickItem* label = item(QStringLiteral("dateLabel"));
        EXPECT_FALSE(label->isVisible());
        // Dragged a little way down from the top: the first row in view is the oldest shown.
        QMetaObject::invokeMethod(list(), "positionViewAtBeginning");
        h->settle();
        list()->setProperty("contentY", contentY() + 30);
        h->settle();
        dragStarted();
        EXPECT_TRUE(s->dateLabelShown());
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(s->dateLabelText(), s->listModel()->dayTextAt(0));  // the first row in view
        EXPECT_FALSE(s->dateLabelText().isEmpty());
        EXPECT_NE(s->dateLabelText(), mlxTr(QStringLiteral("今天")));  // the rows in view are days old
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h->grabToFile(QStringLiteral(SCREENSHOT_DIR "/chat-date-label-%1.png").arg(language)));
        movementEnded();
        EXPECT_FALSE(s->dateLabelShown());
        EXPECT_TRUE(testsupport::waitUntil([&] {
            h->settle();
            return !label->isVisible();
        }, 10000));
        EXPECT_EQ(h->warnings(), QStringList()) << language.toStdString();
    }
}

TEST_F(ChatScreenView, ThePanelsTheReplyBarAndTheUnreadButtonThroughTheItems) {
    auto* s = open();
    EXPECT_EQ(s->listModel()->rowCount(), 6);
    EXPECT_EQ(barBottom(), 0);

    click(QStringLiteral("emojiToggle"));
    EXPECT_EQ(s->bottomBoxContentViewState(), 2);
    EXPECT_TRUE(item(QStringLiteral("emojiPanel"))->isVisible());
    EXPECT_EQ(barBottom(), 270);

    click(QStringLiteral("moreButton"));
    EXPECT_EQ(s->bottomBoxContentViewState(), 3);
    EXPECT_TRUE(item(QStringLiteral("morePanel"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("emojiPanel"))->isVisible());
    EXPECT_EQ(barBottom(), 270);

    click(QStringLiteral("emojiToggle"));
    click(QStringLiteral("emojiCell0"));
    EXPECT_EQ(s->composer()->text(), QString(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(item(QStringLiteral("sendButton"))->isVisible());

    click(QStringLiteral("messageList"));
    clock->advance(300);
    h->settle();
    EXPECT_EQ(s->bottomBoxContentViewState(), 0);
    EXPECT_EQ(barBottom(), 0);

    s->replyMessage(source->store[0]);
    h->settle();
    EXPECT_TRUE(item(QStringLiteral("replyBar"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("replyName"))->property("text").toString(), QStringLiteral("Ann"));
    click(QStringLiteral("replyCancel"));
    EXPECT_FALSE(s->replyShown());
    EXPECT_FALSE(item(QStringLiteral("replyBar"))->isVisible());

    s->updateUnreadBtnStatus(4);
    h->settle();
    EXPECT_TRUE(item(QStringLiteral("unreadCountButton"))->isVisible());
    click(QStringLiteral("unreadCountButton"));
    EXPECT_FALSE(item(QStringLiteral("unreadCountButton"))->isVisible());
    EXPECT_EQ(h->warnings(), QStringList());
}

TEST_F(ChatScreenView, ScreenshotsWithThePanelsAndTheReplyBar) {
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        auto* s = openAfresh(language, sampleConversation());
        s->inputToolbar()->leftBarButton2Pressed();
        h->settle();
        grab(QStringLiteral("emoji"), language);
        s->inputToolbar()->rightBarButtonPressed();
        h->settle();
        grab(QStringLiteral("more"), language);
        s->hideBottomBox();
        s->replyMessage(source->store[2]);
        s->composer()->setText(QStringLiteral("Okay"));
        s->inputToolbar()->contentView()->textViewDidChange(true);
        h->settle();
        grab(QStringLiteral("reply"), language);
        EXPECT_EQ(h->warnings(), QStringList()) << language.toStdString();
    }
}

}  // namespace
