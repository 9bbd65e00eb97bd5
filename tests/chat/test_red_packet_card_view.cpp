// The stand-in opening card of a red packet and the group notice line and mute cover as views:
// loaded offscreen without QML warnings, the open button and background taps reaching the card,
// and screenshots in Chinese and English.
#include "chat/ChatScreens.h"
#include "chat/redpacket/StandInHongCard.h"
#include "foundation/MLXLanguageManager.h"
#include "support/QmlHarness.h"

#include <QDir>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Loads the views in an offscreen harness, once per language, and checks them through taps, object
// names, screenshots and the list of QML warnings. The constructor registers the QML types and
// sets the language before a test builds its texts. The language is process-wide, so the
// destructor puts Chinese back for whatever runs next. The card itself is a C++ object handed to
// its view, which lets a test tap in the view and read the result from the card.
class CardView : public ::testing::TestWithParam<const char*> {
protected:
    CardView() {
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(GetParam()));
        // SCREENSHOT_DIR has to be a string literal, since it is joined to the file names at
        // compile time.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    ~CardView() override { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
};

TEST_P(CardView, OpensAndDismissesThroughTheCard) {
    // Declared before the harness so that it outlives the view that points to it.
    StandInHongCard card;
    int opened = 0;
    card.setOpenRed([&] { ++opened; });
    // Called in the course of opening: after the tap on the open button, the background must no
    // longer dismiss.
    card.setDisableDismiss([&] { card.setDismissOnBackgroundTap(false); });
    card.setFromNickname(QStringLiteral("李娜"), mlxTr(QStringLiteral("恭喜发财，大吉大利")), QString());
    card.popUp();
    testsupport::QmlHarness h;
    ASSERT_TRUE(h.load(card.viewComponent(), {{"card", QVariant::fromValue<QObject*>(&card)}}));
    h.settle();
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/red-packet-card-%1.png").arg(QLatin1String(GetParam()))));
    ASSERT_TRUE(h.click(QStringLiteral("hongCardOpen")));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(card.dismissOnBackgroundTap());
    // A tap on the dimmed background, clear of the card.
    const auto tapCorner = [&h] {
        const QPointF at(6, 6);
        // A tap needs both halves. The buttons argument is the state after the event, so it holds
        // the left button on press and none on release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, h.window().mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // Delivered before the call returns, so the position and event may live on the stack.
            QCoreApplication::sendEvent(&h.window(), &event);
        }
        h.settle();
    };
    tapCorner();
    EXPECT_TRUE(card.shown());  // opening: the background does not dismiss
    // The same tap now closes the card, which shows that the first one was ignored because of the
    // flag and not because it missed.
    card.setDismissOnBackgroundTap(true);
    tapCorner();
    EXPECT_FALSE(card.shown());
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_P(CardView, NoticeLineAndMuteCover) {
    testsupport::QmlHarness h(QSize(375, 120));
    // The map passed to loadInline fills the properties declared on the root, so the names must
    // match. moving is false to keep the marquee still for the screenshot.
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
    // Notices are the group's own text and stay Chinese in both runs; just the cover's text goes
    // through mlxTr.
    const QString longNotice = QStringLiteral("         ") + QStringLiteral("每周五下午三点例会，请准时参加。会议室在三楼，记得带上电脑。");
    ASSERT_TRUE(h.loadInline(qml, {{"longText", longNotice},
                                   {"shortText", QStringLiteral("         每周五下午三点例会")},
                                   {"coverText", mlxTr(QStringLiteral("全员禁言"))}}));
    h.settle();
    EXPECT_TRUE(h.find(QStringLiteral("noticeMarquee")));
    EXPECT_TRUE(h.find(QStringLiteral("noticeLabel")));
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/group-notice-cover-%1.png").arg(QLatin1String(GetParam()))));
    EXPECT_EQ(h.warnings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, CardView, ::testing::Values("zh-Hans", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain the hyphen of "zh-Hans", so the first
                             // letter picks a plain word. A third language would also be named
                             // "English" and clash.
                             return std::string(info.param[0] == 'z' ? "Chinese" : "English");
                         });

}  // namespace
