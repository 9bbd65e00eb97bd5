// The group notice view: the last editor's avatar by user id alone (none without an editor), name
// and edit time from the milliseconds text, the notice as plain read-only text that scrolls in its
// box, the foot line; screenshots in Chinese and English.
#include "foundation/DateFormat.h"
#include "foundation/MLXLanguageManager.h"
#include "groups/GroupsScreens.h"
#include "groups/notice/GroupNoticeViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <QUrlQuery>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_group_notice {

using namespace groups;

namespace {

// Checks the notice screen first through its controller's getters and then through the loaded
// view. noticed() builds a new record on each call, with an editor and an edit time, so a test can
// blank fields without touching another's data. The view test sets a language, builds a window,
// stack, screen and harness for it, and waits for the avatar before it takes the picture.
GroupEntityPtr noticed(const QString& notice) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = QStringLiteral("5001");
    g->g_notice = notice;
    g->g_notice_updateuid = QStringLiteral("100001");
    g->g_notice_updatenick = QStringLiteral("Demo One");
    g->g_notice_updatetime = QStringLiteral("1700000123456");
    g->role = QStringLiteral("2");
    return g;
}

TEST(GroupNoticeScreen, TheEditorAndTimeComeFromTheRecord) {
    GroupNoticeViewController screen({noticed(QStringLiteral("周五停机维护"))});
    EXPECT_EQ(screen.notice(), QStringLiteral("周五停机维护"));
    EXPECT_EQ(screen.editorName(), QStringLiteral("Demo One"));
    // The expected text is built in the device's time zone, so the test holds wherever it runs.
    // The record counts milliseconds: of 1700000123456 the format shows second 1700000123 and
    // drops the remaining 456.
    EXPECT_EQ(screen.editTime(), QDateTime::fromMSecsSinceEpoch(1700000123456LL)
                                     .toTimeZone(DateFormat::deviceTimeZone())
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QUrl avatar(screen.editorAvatar());
    EXPECT_TRUE(avatar.path().endsWith(QStringLiteral("/user/100001")));
    // The record names the editor but no picture version, and the test supplies none, so v is 0.
    EXPECT_EQ(QUrlQuery(avatar.query()).queryItemValue(QStringLiteral("v")), QStringLiteral("0"));
}

TEST(GroupNoticeScreen, NoEditorNoAvatarAndNoTime) {
    // A missing editor comes in two forms, an empty id and the literal text "(null)". The second
    // is not empty, so a check for emptiness alone would build an avatar address from it.
    for (const QString& uid : {QString(), QStringLiteral("(null)")}) {
        auto g = noticed(QStringLiteral("x"));
        g->g_notice_updateuid = uid;
        // Empty text must not be read as 0 milliseconds, which would show the start of the epoch
        // as the edit time.
        g->g_notice_updatetime.clear();
        GroupNoticeViewController screen({g});
        // QString compares null and empty as equal, so either one passes.
        EXPECT_EQ(screen.editorAvatar(), QString());
        EXPECT_EQ(screen.editTime(), QString());
    }
}

using testsupport::NoAnimations;

TEST(GroupNoticeScreen, TheViewShowsPlainReadOnlyTextThatScrolls) {
    NoAnimations still;
    groups::registerQmlTypes();
    // Read as rich text, the tags would vanish from the display and turn the words bold; they have
    // to come back as typed.
    QString longNotice = QStringLiteral("<b>本周安排</b> & 注意事项：\n");
    // Twenty lines make the text taller than its box. i % 7 + 1 stays within 1 to 7: 6 gives 7,
    // and 7 gives 1.
    for (int i = 1; i <= 20; ++i) longNotice += QStringLiteral("%1. 周%2 10:00 例会，请准时参加。\n").arg(i).arg(i % 7 + 1);
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(language);
        UIWindow window;
        testsupport::ScreenStack stack;
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController"), true));
        auto* screen = new GroupNoticeViewController({noticed(longNotice)});
        stack.nav->pushViewController(screen, false);
        // Declared after the stack, so it is destroyed first and the view goes before the screens
        // it shows.
        testsupport::QmlHarness h;
        ASSERT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        QQuickItem* text = h.find("noticeText");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->property("text").toString(), longNotice);
        EXPECT_TRUE(text->property("readOnly").toBool());
        EXPECT_EQ(text->property("textFormat").toInt(), 0);  // TextEdit.PlainText
        QQuickItem* scroll = h.find("noticeScroll");
        EXPECT_EQ(scroll->height(), 200);
        // The box stays at 200 while its content is taller, which is what makes it scroll instead
        // of grow.
        EXPECT_GT(scroll->property("contentHeight").toReal(), 200);
        EXPECT_EQ(h.find("noticeFoot")->property("text").toString(),
                  language == "en" ? QStringLiteral("Only the owner and admins can edit")
                                   : QStringLiteral("本群建立者及管理员可编辑"));
        EXPECT_EQ(screen->title(), language == "en" ? QStringLiteral("Group notice") : QStringLiteral("本群公告"));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        h.settle();
        // Status 1 is Image.Ready. A grab before that would miss the avatar; hidden pictures are
        // skipped, and with none visible the wait ends at once.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            for (QQuickItem* picture : h.findAll(QStringLiteral("avatarPicture")))
                if (picture->isVisible() && picture->property("status").toInt() != 1) return false;
            return true;
        }));
        // Lets the picture that has just loaded be drawn before the grab.
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/groups-notice-%1.png").arg(language)));
        // Read last, so that warnings raised while waiting or grabbing count as well.
        EXPECT_EQ(h.warnings(), QStringList());
    }
    // The language outlives the test, so it is put back for those that follow in the same process.
    MLXLanguageManager::resetSystemLanguage();
}

}  // namespace

}  // namespace test_group_notice
