// The opening card of a red packet as a view: loaded offscreen without QML warnings, the open
// button and background taps reaching the card, and screenshots in Chinese and English.
#include "wallet/WalletScreens.h"
#include "wallet/redpacket/OpenHongCard.h"
#include "foundation/MLXLanguageManager.h"
#include "support/QmlHarness.h"

#include <QDir>
#include <QMouseEvent>
#include <gtest/gtest.h>


namespace {

class CardView : public ::testing::TestWithParam<const char*> {
protected:
    CardView() {
        wallet::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(GetParam()));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    ~CardView() override { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }
};

TEST_P(CardView, OpensAndDismissesThroughTheCard) {
    wallet::OpenHongCard card;
    int opened = 0;
    card.setOpenRed([&] { ++opened; });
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
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, h.window().mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&h.window(), &event);
        }
        h.settle();
    };
    tapCorner();
    EXPECT_TRUE(card.shown());  // opening: the background does not dismiss
    card.setDismissOnBackgroundTap(true);
    tapCorner();
    EXPECT_FALSE(card.shown());
    EXPECT_EQ(h.warnings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, CardView, ::testing::Values("zh-Hans", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 'z' ? "Chinese" : "English");
                         });

}  // namespace
