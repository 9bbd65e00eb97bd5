// The group notice line and mute cover as views: loaded offscreen without QML warnings, and
// screenshots in Chinese and English.
#include "chat/ChatScreens.h"
#include "foundation/MLXLanguageManager.h"
#include "support/QmlHarness.h"

#include <QDir>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Loads two notice bars and a mute cover from inline QML in an offscreen harness, once for each
// language. The fixture registers the QML types and sets the language before the test body loads
// anything, and its destructor puts Chinese back. The test then lets the scene settle, looks up
// the two notice items by name, saves a picture and checks the collected warnings.
class NoticeView : public ::testing::TestWithParam<const char*> {
protected:
    NoticeView() {
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(GetParam()));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    ~NoticeView() override { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
};

TEST_P(NoticeView, NoticeLineAndMuteCover) {
    testsupport::QmlHarness h(QSize(375, 120));
    // The three string properties are filled by name from the map given to loadInline. The marquee
    // is held still so the picture does not depend on when it is taken.
    const QByteArray qml = R"(
import QtQuick
import IMClient.UI
import IMClient.Chat
Rectangle {
    width: 375; height: 120; color: Theme.background
    property string longText
    property string shortText
    property string coverText
    Column {
        width: parent.width
        spacing: 8
        GroupNoticeBar { width: parent.width; text: longText; marquee: true; moving: false }
        GroupNoticeBar { width: parent.width; text: shortText; marquee: false }
        GroupMuteCover { x: 50; width: 275; height: 34; text: coverText }
    }
}
)";
    const QString longNotice = QStringLiteral("         ") + QStringLiteral("每周五下午三点例会，请准时参加。会议室在三楼，记得带上电脑。");
    // Only the cover text is translated; the notices stand for what a group wrote and stay Chinese
    // in both pictures.
    ASSERT_TRUE(h.loadInline(qml, {{"longText", longNotice},
                                   {"shortText", QStringLiteral("         每周五下午三点例会")},
                                   {"coverText", mlxTr(QStringLiteral("全员禁言"))}}));
    h.settle();
    EXPECT_TRUE(h.find(QStringLiteral("noticeMarquee")));
    EXPECT_TRUE(h.find(QStringLiteral("noticeLabel")));
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/group-notice-cover-%1.png").arg(QLatin1String(GetParam()))));
    // Read last, so that warnings raised while settling or grabbing count too.
    EXPECT_EQ(h.warnings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, NoticeView, ::testing::Values("zh-Hans", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The parameter cannot serve as the name itself, since "zh-Hans" has
                             // a hyphen, which test names do not allow.
                             return std::string(info.param[0] == 'z' ? "Chinese" : "English");
                         });

}  // namespace
