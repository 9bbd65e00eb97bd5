// The forward screens' views in the navigation view as the window shows them, against the
// recording fakes: every view loads without a QML warning, taps on the band's "+ 创建新的聊天", a
// chat, the "群聊" row, a group and the card's "发送" reach their controllers, names from peers
// show as plain text, and each screen is written as a PNG in Chinese and English
// (forward-<screen>-<zh-Hans|en>.png in the screenshots folder).
#include "ForwardFixture.h"

#include "shell/routes/ContactsRoutes.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/Wait.h"

#include <QDir>
#include <QPainter>
#include <QQuickItem>

namespace test_forward_views {
namespace {

using namespace forwardtest;

// Puts the forward screens on the fake stack's navigation controller, draws it in a QML window and
// checks both what the window shows and what its taps make the engine do. A test fills the fakes
// and opens a screen, then calls load, and takes its pictures with shoot once the view is up. Row
// numbers and counts in the tests depend on the order and size of the sample lists here.
class ForwardViews : public ForwardTest {
protected:
    // The language is set through a static call and would outlive the test, so it is reset before
    // later tests run.
    ~ForwardViews() override { MLXLanguageManager::setUserLanguage(QString()); }

    void load(testsupport::QmlHarness& h) {
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        EXPECT_EQ(h.warnings(), QStringList());
    }
    // A visible picture holds up the wait while its status is 2; hidden or failed ones do not.
    // Warnings are compared again because taps and late pictures may have added some since load.
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // The avatars come from the provider asynchronously.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            h.settle();
            for (QQuickItem* picture : h.findAll(QStringLiteral("avatarPicture")))
                if (picture->isVisible() && picture->property("status").toInt() == 2 /* Image.Loading */) return false;
            return true;
        }, 10000));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/forward-%1-%2.png").arg(name, language)));
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    // Empty when nothing matches; callers read it with value(i), which then gives an empty string
    // and a failed comparison, not an out-of-range access.
    static QStringList texts(testsupport::QmlHarness& h, const QString& objectName) {
        QStringList out;
        for (QQuickItem* item : h.findAll(objectName)) out << item->property("text").toString();
        return out;
    }
    // The order counts: the first test taps row 1 for g1 and reads title 2 for the name with
    // markup.
    void publishChats() {
        stack.contacts->roster.insert(QStringLiteral("2002"), friendOf("2002", "李娜"));
        stack.groups->groups.insert(QStringLiteral("g1"), groupOf(QStringLiteral("g1"), QStringLiteral("项目群")));
        stack.groups->muted = {QStringLiteral("g1")};
        stack.conversations->publish(
            {entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜"), true),
             entry(2, QStringLiteral("g1"), QStringLiteral("g1"), QStringLiteral("项目群")),
             entry(0, QStringLiteral("1001_2003"), QStringLiteral("2003"), QStringLiteral("<b>王芳</b>")),
             entry(0, QStringLiteral("1001_2004"), QStringLiteral("2004"), QStringLiteral("Alice"))});
        testsupport::drainMainQueue();
    }
    // Seven friends, the number expected in " 7 friends" and its Chinese twin; a change here must
    // be made there too.
    static QList<RosterElementEntityPtr> roster() {
        return {friendOf("2002", "李娜", 1), friendOf("2003", "王芳"), friendOf("2004", "Alice", 1), friendOf("2005", "bob"),
                friendOf("2006", "张伟"), friendOf("2007", "陈静"), friendOf("2008", "刘洋", 1)};
    }
    static QList<GroupEntityPtr> groups() {
        return {groupOf(QStringLiteral("g1"), QStringLiteral("项目群"), QString(), true),
                groupOf(QStringLiteral("g2"), QStringLiteral("读书会")), groupOf(QStringLiteral("g3"), QStringLiteral("Weekend hikers"))};
    }
};

TEST_F(ForwardViews, TheForwardScreenTapsItsEntriesAndShowsNamesAsPlainText) {
    testsupport::NoAnimations still;
    testsupport::RouteRecorder<Routes::ForwardContact> screens;
    testsupport::QmlHarness h;
    showOpener();
    ForwardViewController* screen = openForward(messageOf(MsgType::kImage));
    publishChats();
    load(h);
    // The text property holds the tags whether or not they are rendered, so this shows just that
    // the name arrives unchanged; the textFormat check below shows that the tags are not
    // interpreted.
    EXPECT_EQ(texts(h, QStringLiteral("forwardRowTitle")).value(2), QStringLiteral("<b>王芳</b>"));
    for (QQuickItem* title : h.findAll(QStringLiteral("forwardRowTitle")))
        EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    ASSERT_TRUE(h.click(QStringLiteral("newChatButton")));
    EXPECT_EQ(screens.count<Routes::ForwardContact>(), 1u);
    // Brings the forward screen back on top after the button's tap, so that its rows can be tapped
    // next.
    stack.nav->popToViewController(screen, false);
    h.settle();
    ASSERT_TRUE(h.click(QStringLiteral("forwardRow1")));
    // Stops the test unless there was exactly one send, since the next line takes the first call's
    // arguments. The target is the second of them, g1 for row 1.
    ASSERT_EQ(engine->log->ops(), QStringList{"sendImageFile"});
    EXPECT_EQ(engine->argsOf("sendImageFile").first().toList().value(1), QStringLiteral("g1"));
}

// Six pictures per language, twelve in all. Each block has its own harness, so one screen's view
// is gone before the next is set up, while the fakes stay the same throughout.
TEST_F(ForwardViews, EveryScreenInChineseAndEnglish) {
    testsupport::NoAnimations still;
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        // Set before the screens and views are made, so that text fixed at creation is in this
        // language too.
        MLXLanguageManager::setUserLanguage(language);
        {
            testsupport::QmlHarness h;
            showOpener();
            stack.conversations->publish({});  // the next screen starts from no chats
            openForward(messageOf(MsgType::kImage));
            publishChats();
            load(h);
            shoot(h, QStringLiteral("screen"), language);
        }
        {
            testsupport::QmlHarness h;
            showOpener();
            ForWrodContactViewController* screen = openContacts(messageOf(MsgType::kImage), roster());
            load(h);
            EXPECT_EQ(texts(h, QStringLiteral("friendCount")).value(0),
                      language == QLatin1String("en") ? QStringLiteral(" 7 friends") : QStringLiteral(" 7 个好友"));
            EXPECT_FALSE(h.find(QStringLiteral("contactsEmptyHint"))->isVisible());
            shoot(h, QStringLiteral("contacts"), language);
            ASSERT_TRUE(h.click(QStringLiteral("contactRow0")));
            EXPECT_EQ(engine->log->ops(), QStringList{"sendImageFile"});
            // The send gets no reply here, so the screen must still count as forwarding.
            EXPECT_TRUE(screen->forwarding());
            // The log is shared with the share block, which expects a single "sendImageFile";
            // without this it would find two.
            engine->log->clear();
            engine->pending.clear();
        }
        {
            testsupport::QmlHarness h;
            showOpener();
            engine->groups.set(groups());
            openGroups(messageOf(MsgType::kImage));
            load(h);
            EXPECT_EQ(texts(h, QStringLiteral("groupCount")).value(0),
                      language == QLatin1String("en") ? QStringLiteral(" 3 groups") : QStringLiteral(" 3 个群组"));
            shoot(h, QStringLiteral("groups"), language);
            // Emptied while the screen is open, to test the change from list to hint. The queue is
            // drained before the view settles, so that the view has the new list to show.
            engine->groups.set({});
            testsupport::drainMainQueue();
            h.settle();
            EXPECT_TRUE(h.find(QStringLiteral("emptyHint"))->isVisible());
            EXPECT_FALSE(h.find(QStringLiteral("groupList"))->isVisible());
            shoot(h, QStringLiteral("groups-empty"), language);
        }
        {
            testsupport::QmlHarness h;
            showOpener();
            QImage picture(480, 320, QImage::Format_RGB32);
            picture.fill(QColor(0x3D, 0x8A, 0xF7));
            QPainter(&picture).fillRect(QRect(0, 220, 480, 100), QColor(0x2D, 0xB8, 0x4D));
            ScreenEnvironment env = stack.environment();
            // Answers at once with the drawn picture, whatever the address, so the card needs no
            // network. The environment is a local copy and takes effect through setEnvironment,
            // before the screen opens.
            env.loadImage = [picture](const QString&, std::function<void(const QImage&)> done) { done(picture); };
            stack.nav->setEnvironment(env);
            // The route is opened with empty parameters, so the picture is handed over here first;
            // the size matches the image drawn above.
            Singleton::sharedSingleton().setSharedPicture(QStringLiteral("http://files.test/download/abc/p.jpg"), 480, 320);
            engine->sessions = {*entry(0, QStringLiteral("1001_2002"), QStringLiteral("2002"), QStringLiteral("李娜")),
                                *entry(2, QStringLiteral("g1"), QStringLiteral("g1"), QStringLiteral("项目群")),
                                *entry(0, QStringLiteral("1001_2004"), QStringLiteral("2004"), QStringLiteral("Alice"))};
            stack.contacts->roster.insert(QStringLiteral("2002"), friendOf("2002", "李娜"));
            auto* screen = qobject_cast<RecentContactViewController*>(
                ViewControllerFactory::open<Routes::PictureShare>(stack.nav.get(), {}, false));
            testsupport::drainMainQueue();
            load(h);
            shoot(h, QStringLiteral("share"), language);
            // A tap on a row opens the card; the send comes from the card's own button.
            ASSERT_TRUE(h.click(QStringLiteral("shareRow0")));
            EXPECT_TRUE(screen->cardOpen());
            EXPECT_TRUE(h.find(QStringLiteral("cardPicture"))->property("hasImage").toBool());
            shoot(h, QStringLiteral("share-card"), language);
            ASSERT_TRUE(h.click(QStringLiteral("cardSend")));
            EXPECT_EQ(engine->log->ops(), QStringList{"sendImageFile"});
            engine->log->clear();
            engine->pending.clear();
        }
    }
}

}  // namespace
}  // namespace test_forward_views
