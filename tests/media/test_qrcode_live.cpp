// The QR codes against the local server, demo1 signed in as a headless account: the scanner
// opened from the discover tab reads demo2's card (the server's picture held up as camera frames)
// and opens the user's information; a member's group card opens the group chat; a web sign-in
// ticket is confirmed; the own card's picture is shared (uploaded, then the picture share with the
// share record filled). The server hands out cards only to their owners.
#include "engine/EngineFixture.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/QrCode.h"
#include "media/MediaScreens.h"
#include "media/qrcode/QRCodeViewController.h"
#include "media/qrcode/ScanQRCodeViewController.h"
#include "server/HttpService.h"
#include "shell/app/ShellScreens.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/services/ServiceRegistry.h"
#include "shell/tabs/FindingsViewController.h"
#include "signin/QRcodeLoginViewController.h"
#include "signin/SignInScreens.h"
#include "support/DevUser.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/UIWindow.h"

#include <QPainter>

namespace qrlive_test {

class QrCodeLive : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        shell::install();
        media::install();
        signin::install();
    }

    // GET of a card picture with the user's signed headers: (HTTP status, body).
    static std::pair<int, QByteArray> card(testsupport::DevUser& who, const QString& tail) {
        std::pair<int, QByteArray> out{0, {}};
        bool done = false;
        who.manager.requestWithUrl(
            who.ip->BASE_URL + QStringLiteral("/api/general/getQRcode/") + tail, HttpService::GET, {}, nullptr,
            [&](const HttpTask& t, const QByteArray& body) { out = {t.httpStatus, body}, done = true; },
            [&](const HttpTask& t, const HttpError& e) { out = {t.httpStatus ? t.httpStatus : e.httpStatus, {}}, done = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
        return out;
    }
    // The card held up to a camera: a portrait frame with the picture in its middle.
    static QImage heldUp(const QByteArray& png) {
        QImage frame(750, 1334, QImage::Format_RGB32);
        frame.fill(QColor(0x40, 0x40, 0x40));
        QPainter p(&frame);
        p.drawImage(QRect(175, 467, 400, 400), QImage::fromData(png));
        return frame;
    }
    // The discover tab on a stack with the account's services; the scanner's camera shows `frame`.
    ScanQRCodeViewController* scanFromDiscover(const QImage& frame) {
        stack.window = &window;
        stack.timers = clock;
        stack.services = *ServiceRegistry::make(account);
        auto parts = std::make_shared<QrScanParts>();
        auto timers = clock;
        parts->frames = [frame, timers] { return std::make_unique<PictureFrameSource>(frame, timers); };
        stack.services.set<QrScanParts>(parts);
        auto* tab = stack.show(new FindingsViewController());
        tab->selectRow(1);
        return qobject_cast<ScanQRCodeViewController*>(stack.nav->topViewController());
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Kept};
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(QrCodeLive, ScannerReadsCardsAndTicketsFromTheDiscoverTab) {
    signIn();
    testsupport::RouteRecorder<Routes::FriendInfo, Routes::GroupChat> screens;
    auto me = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    auto other = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));

    // Only owners get their cards.
    const auto own = card(*other, QStringLiteral("%1/user/%1").arg(demo2.uid));
    ASSERT_EQ(own.first, 200);
    EXPECT_EQ(QrCode::decode(QImage::fromData(own.second)),
              QStringLiteral("%1/qrcode?&id=%2&inviteId=%2").arg(server->httpBase(), demo2.uid));
    EXPECT_EQ(card(*me, QStringLiteral("%1/user/%1").arg(demo2.uid)).first, 403);
    const QString gid = demoGroup();
    const auto groupCard = card(*other, QStringLiteral("%1/group/%2").arg(gid, demo2.uid));
    ASSERT_EQ(groupCard.first, 200);
    EXPECT_EQ(card(*other, QStringLiteral("%1/group/%2").arg(gid, demo1.uid)).first, 403);
    EXPECT_EQ(card(*other, QStringLiteral("999999/group/%1").arg(demo2.uid)).first, 403);

    // demo2's card: the user's information, to add the friend.
    ScanQRCodeViewController* scanner = scanFromDiscover(heldUp(own.second));
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screens.count<Routes::FriendInfo>() == 1; }, 20000));
    EXPECT_EQ(screens.last<Routes::FriendInfo>().datas->user_uid, demo2.uid);
    EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
    EXPECT_EQ(stack.nav->depth(), 2);  // the tab and the user; the scanner has gone

    // A member's group card: the group chat.
    scanner = scanFromDiscover(heldUp(groupCard.second));
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screens.count<Routes::GroupChat>() == 1; }, 20000));
    EXPECT_EQ(screens.last<Routes::GroupChat>().gid, gid);

    // A web sign-in ticket: scanned, then confirmed once.
    const QString ticket = me->post(QStringLiteral("api/dev/qrcodeLoginTicket"), {}).data.toMap().value("text").toString();
    ASSERT_TRUE(ticket.contains(u"qrcodelogin"));
    scanner = scanFromDiscover(heldUp(QrCode::encodePng(ticket)));
    ASSERT_NE(scanner, nullptr);
    QRcodeLoginViewController* confirm = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        confirm = qobject_cast<QRcodeLoginViewController*>(stack.nav->topViewController());
        return confirm != nullptr;
    }, 20000));
    confirm->qRdoLogin();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.toast()->texts().contains(mlxTr(QStringLiteral("登录成功"))); }, 20000));
    EXPECT_EQ(stack.nav->depth(), 1);  // back on the tab
    // The ticket is spent.
    const QVariantMap again = me->post(QStringLiteral("api/auth/doLogin"),
                                       {{"userUid", demo1.uid}, {"uuid", QRcodeLoginViewController::uuidOf(ticket)}})
                                  .data.toMap();
    EXPECT_EQ(again.value("status").toString(), QStringLiteral("EXPIRED"));
}

TEST_F(QrCodeLive, TheOwnCardIsSharedThroughThePictureShare) {
    context->ip->BASE_URL_UPLOAD = server->httpBase();
    signIn();
    testsupport::RouteRecorder<Routes::PictureShare> screens;
    stack.window = &window;
    stack.timers = clock;
    stack.services = *ServiceRegistry::make(account);
    Singleton::sharedSingleton().clear();
    stack.show(new PlaceholderViewController(QStringLiteral("MineViewController")));
    ViewControllerFactory::open<Routes::QRCode>(stack.nav.get(), {QStringLiteral("user"), nullptr}, false);
    auto* card = qobject_cast<QRCodeViewController*>(stack.nav->topViewController());
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->hasCode(); }, 20000));
    EXPECT_EQ(QrCode::decode(card->codeImage()),
              QStringLiteral("%1/qrcode?&id=%2&inviteId=%2").arg(server->httpBase(), demo1.uid));

    card->sheetChosen(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return screens.count<Routes::PictureShare>() == 1; }, 20000))
        << window.toast()->texts().join(u'|').toStdString();
    EXPECT_TRUE(Singleton::sharedSingleton().imgpath().startsWith(server->httpBase()));
    EXPECT_TRUE(Singleton::sharedSingleton().hasShareableAddress());
    EXPECT_EQ(Singleton::sharedSingleton().width(), card->codeImage().width());
    Singleton::sharedSingleton().clear();
}

}  // namespace qrlive_test
