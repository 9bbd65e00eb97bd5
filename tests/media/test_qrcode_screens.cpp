// The QR-code screens headless: the scanner routes each kind of scanned text where it belongs
// (and only there), reads album pictures, leaves the stack once a result covers it; the card asks
// for the right address and its save and share end with the right words.
#include "QrFakes.h"
#include "MediaFakes.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/QrCode.h"
#include "media/MediaScreens.h"
#include "media/qrcode/QRCodeViewController.h"
#include "media/qrcode/ScanQRCodeViewController.h"
#include "shell/media/Singleton.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/SignInRoutes.h"
#include "support/FakeClock.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "ui/Alerts.h"
#include "ui/UIWindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qrscreens_test {

using namespace mediatest;

using qrtest::FakeFrames;
using qrtest::FakeQrCodeService;

// The nickname is fixed, so tests tell users apart by their uid.
RosterElementEntityPtr userWithId(const QString& uid) {
    auto u = std::make_shared<RosterElementEntity>();
    u->user_uid = uid;
    u->nickname = QStringLiteral("小李");
    return u;
}
GroupEntityPtr groupWithId(const QString& gid, const QString& name) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = gid;
    g->g_name = name;
    return g;
}

// Puts a scanner built on fakes over a placeholder opener, which makes the depth 2. Members are
// destroyed in reverse order: the stack goes before the window it points to, and the route
// recorder goes before the scoped routes it was set up under.
class ScannerScreen : public ::testing::Test {
protected:
    ScanQRCodeViewController* open() {
        stack.window = &window;
        stack.timers = clock;
        // Each open starts from a fresh stack: the depth checks expect 2 again even after a row
        // that left its scanner in place.
        stack.show(new PlaceholderViewController(QStringLiteral("FindingsViewController")));
        QrScanParts parts;
        // A maker is passed instead of a ready source. When it runs it notes the raw pointer in
        // frames and gives the ownership away, so frames refers to the source of the latest
        // scanner.
        parts.frames = [this] {
            auto f = std::make_unique<FakeFrames>();
            frames = f.get();
            return f;
        };
        parts.permissions = permissions;
        parts.album = album;
        // A path that was not inserted gives a null image, and no file is touched.
        parts.loadPicture = [this](const QString& path) { return pictures.value(path); };
        scanner = new ScanQRCodeViewController(service, parts);
        stack.nav->pushViewController(scanner, false);
        return scanner;
    }
    // Alerts of other types are skipped. The texts keep the order of the rows, so tests take the
    // last one as the newest.
    QStringList alertTexts() const {
        QStringList out;
        for (const auto& row : window.alerts()->rows())
            if (auto* a = qobject_cast<UIAlertController*>(row.alert)) out << a->message();
        return out;
    }
    // Compares the pointer without following it, so it can be asked after the scanner has left the
    // stack.
    bool scannerOnStack() const { return stack.nav->viewControllers().contains(scanner); }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::QRcodeLogin, Routes::Web, Routes::FriendInfo, Routes::GroupChat,
                               Routes::AddGroupInfo>
        screens;
    UIWindow window;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    testsupport::ScreenStack stack;
    std::shared_ptr<FakeQrCodeService> service = std::make_shared<FakeQrCodeService>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeAlbum> album = std::make_shared<FakeAlbum>();
    QHash<QString, QImage> pictures;
    FakeFrames* frames = nullptr;
    ScanQRCodeViewController* scanner = nullptr;
};

// One fixture serves all rows, each with a new scanner. The results are checked straight after the
// call with no waiting, which relies on the fake service answering within it.
TEST_F(ScannerScreen, EachScannedTextGoesWhereItBelongs) {
    service->user = [](const QString& uid) { return uid == u"1001" ? userWithId(uid) : nullptr; };
    // The bool decides between the two group screens: true with a group opens the chat (77), false
    // with a group leads to joining it (78). A null group, as for 79, opens nothing and leaves the
    // scanner where it is.
    service->group = [](const QString& gid) -> std::pair<bool, GroupEntityPtr> {
        if (gid == u"77") return {true, groupWithId(gid, QStringLiteral("徒步小队"))};
        if (gid == u"78") return {false, groupWithId(gid, QStringLiteral("读书会"))};
        return {false, nullptr};
    };
    // The first six values name the screen that opens. Popped means the scanner leaves and the
    // opener shows again, as for the unknown user 1009; Stays means the scanner remains on top.
    enum Where { SignIn, Web, Text, Friend, Chat, Join, Popped, Stays };
    struct Case {
        const char* text;
        Where where;
        const char* call;  // the service call, if any
    };
    // The call column pins down that no lookup happens for texts that are not cards. The row
    // x&id=1001 names a user that exists, but without an inviteId it is shown as text and findUser
    // is not called.
    const Case cases[] = {
        {"http://h/qrcodelogin?uuid=t1&type=group", SignIn, nullptr},
        {"x&id=1001&inviteId=2002", Friend, "findUser 1001"},
        {"x&id=1009&inviteId=2002", Popped, "findUser 1009"},
        {"x&id=77&inviteId=12&type=group", Chat, "queryGroup 77"},
        {"type=group&id=78&inviteId=12", Join, "queryGroup 78"},
        {"x&id=79&inviteId=12&type=group", Stays, "queryGroup 79"},
        {"https://example.com/a?b=1&c=2", Web, nullptr},
        {"javascript:alert(1)", Text, nullptr},
        {"x&id=1001", Text, nullptr},
        {"<img src=http://example.com/a.png>", Text, nullptr},
        {"你好，世界", Text, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        service->calls.clear();
        // The recorder keeps counting over the rows, so a row is judged by the increase. The
        // indexes used in the switch follow the order written here: sign-in, web, friend, chat,
        // join.
        const auto before = std::array<std::size_t, 5>{screens.count<Routes::QRcodeLogin>(), screens.count<Routes::Web>(),
                                                       screens.count<Routes::FriendInfo>(),
                                                       screens.count<Routes::GroupChat>(),
                                                       screens.count<Routes::AddGroupInfo>()};
        open()->scanViewPickUpMessage(QString::fromUtf8(c.text));
        // The whole list is compared, so a second lookup or one of the wrong kind fails too.
        EXPECT_EQ(service->calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList());
        const QString text = QString::fromUtf8(c.text);
        switch (c.where) {
        case SignIn:
            ASSERT_EQ(screens.count<Routes::QRcodeLogin>(), before[0] + 1);
            EXPECT_EQ(screens.last<Routes::QRcodeLogin>().webUrl, text);
            break;
        case Web:
            ASSERT_EQ(screens.count<Routes::Web>(), before[1] + 1);
            EXPECT_EQ(screens.last<Routes::Web>().webUrl, text);
            EXPECT_TRUE(screens.last<Routes::Web>().plainText.isEmpty());
            break;
        case Text:
            // Plain text opens the same route as an address and differs in the field that is
            // filled, so both fields are checked.
            ASSERT_EQ(screens.count<Routes::Web>(), before[1] + 1);
            EXPECT_TRUE(screens.last<Routes::Web>().webUrl.isEmpty());  // never loaded
            EXPECT_EQ(screens.last<Routes::Web>().plainText, text);
            break;
        case Friend:
            ASSERT_EQ(screens.count<Routes::FriendInfo>(), before[2] + 1);
            EXPECT_EQ(screens.last<Routes::FriendInfo>().datas->user_uid, u"1001");
            EXPECT_TRUE(screens.last<Routes::FriendInfo>().canOpenChat);
            EXPECT_TRUE(screens.last<Routes::FriendInfo>().addFriend);
            break;
        case Chat:
            ASSERT_EQ(screens.count<Routes::GroupChat>(), before[3] + 1);
            EXPECT_EQ(screens.last<Routes::GroupChat>().gid, u"77");
            EXPECT_EQ(screens.last<Routes::GroupChat>().gname, QStringLiteral("徒步小队"));
            break;
        case Join:
            ASSERT_EQ(screens.count<Routes::AddGroupInfo>(), before[4] + 1);
            EXPECT_EQ(screens.last<Routes::AddGroupInfo>().gid, u"78");
            EXPECT_EQ(screens.last<Routes::AddGroupInfo>().inviteId, u"12");
            break;
        case Popped:
        case Stays:
            break;
        }
        const bool pushed = c.where != Popped && c.where != Stays;
        EXPECT_FALSE(frames->running);  // the first result stops the camera
        // Depth 2 has two meanings: opener and result after a push, or opener and scanner for
        // Stays. The depth cannot tell them apart, which is why the next check looks for the
        // scanner itself.
        EXPECT_EQ(stack.nav->depth(), pushed ? 2 : (c.where == Popped ? 1 : 2));
        // Covered by a result: the scanner has left the stack, back returns to the opener.
        EXPECT_EQ(scannerOnStack(), c.where == Stays);
        // One pop from the result must land on the opener, which shows that the scanner was taken
        // out from beneath it.
        if (pushed) {
            stack.nav->popViewControllerAnimated(false);
            EXPECT_EQ(stack.nav->depth(), 1);
        }
    }
}

// The second text would open the web route if it were handled. It arrives after the first has been
// routed and must be dropped, as when a camera reads another code before it has stopped.
TEST_F(ScannerScreen, OneResultRoutesPerScan) {
    service->user = [](const QString& uid) { return userWithId(uid); };
    open();
    scanner->sanCompleteStr(QStringLiteral("x&id=1001&inviteId=2002"));
    scanner->sanCompleteStr(QStringLiteral("https://example.com"));
    EXPECT_EQ(screens.count<Routes::FriendInfo>(), 1u);
    EXPECT_EQ(screens.count<Routes::Web>(), 0u);
}

// Three tries in a row on one scanner: a picture without a code, a refused permission, then a
// picture with a code. Neither failure may use up the scan, or the last try would open nothing.
TEST_F(ScannerScreen, AlbumPicturesAreReadOrRefused) {
    const QString card = QStringLiteral("x&id=78&inviteId=12&type=group");
    pictures.insert(QStringLiteral("/album/code.png"), QrCode::encode(card, 300));
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    pictures.insert(QStringLiteral("/album/blank.png"), blank);
    service->group = [](const QString& gid) -> std::pair<bool, GroupEntityPtr> {
        return {false, groupWithId(gid, QStringLiteral("读书会"))};
    };

    open();
    album->answer = {QStringLiteral("/album/blank.png")};
    scanner->openLibary();
    EXPECT_EQ(alertTexts(), QStringList{mlxTr(QStringLiteral("未识别到二维码"))});
    EXPECT_TRUE(frames->running);  // the camera goes on for album pictures

    // Limited access counts as refused here. The permission is checked before the album opens, so
    // asked stays at 1 from the first try although an answer is still prepared.
    permissions->statuses[PermissionProvider::Kind::Photos] = PermissionProvider::Status::Limited;
    scanner->openLibary();
    EXPECT_EQ(album->asked, 1);
    EXPECT_EQ(alertTexts().last(), mlxTr(QStringLiteral("需要相册权限")));

    // NotDetermined does not block the way: the album is read and its code takes the same route as
    // a scanned one. The service answers false with a group, so the join screen opens for 78.
    permissions->statuses[PermissionProvider::Kind::Photos] = PermissionProvider::Status::NotDetermined;
    album->answer = {QStringLiteral("/album/code.png")};
    scanner->openLibary();
    ASSERT_EQ(screens.count<Routes::AddGroupInfo>(), 1u);
    EXPECT_EQ(screens.last<Routes::AddGroupInfo>().gid, u"78");
}

// The screen's torchOn is the state of the button and the source's torchOn is the lamp. They
// change together while the source has a torch; without one the button still flips to on and the
// lamp stays off.
TEST_F(ScannerScreen, TorchFollowsTheButton) {
    open();
    frames->torch = true;
    scanner->openLight();
    EXPECT_TRUE(scanner->torchOn());
    EXPECT_TRUE(frames->torchOn);
    scanner->openLight();
    EXPECT_FALSE(frames->torchOn);
    frames->torch = false;  // no torch: only the button changes
    scanner->openLight();
    EXPECT_TRUE(scanner->torchOn());
    EXPECT_FALSE(frames->torchOn);
}

TEST_F(ScannerScreen, ScanRectangleFollowsTheView) {
    open();
    // The rectangle leaves 15 at the left and right and 20 at the top and bottom: 375 - 30 = 345
    // and 667 - 40 = 627. A new layout recomputes it, so 414 by 896 gives 384 by 856.
    EXPECT_EQ(scanner->scanView()->scanRect(), QRectF(15, 20, 345, 627));
    scanner->layout(414, 896);
    EXPECT_EQ(scanner->scanView()->scanRect(), QRectF(15, 20, 384, 856));
    // The view is 896 high, past the 812 limit, so the further 20 comes off and the line ends at
    // 666.
    EXPECT_EQ(scanner->scanView()->scanLineTo(), 856 - 170 - 20);
}

// ---- the card ----

class CardScreen : public ::testing::Test {
protected:
    // The card gets the library when it is built and fetches its picture while being opened. Tests
    // therefore set library and the service's answers first; a later change of library needs
    // another open.
    QRCodeViewController* open(const QString& type, const GroupEntityPtr& group) {
        stack.window = &window;
        stack.timers = clock;
        stack.show(new PlaceholderViewController(QStringLiteral("MineViewController")));
        card = new QRCodeViewController(service, type, group, library);
        stack.nav->pushViewController(card, false);
        return card;
    }
    static QImage somePicture() {
        QImage image(120, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    testsupport::RouteRecorder<Routes::PictureShare> screens;
    UIWindow window;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    testsupport::ScreenStack stack;
    std::shared_ptr<FakeQrCodeService> service = std::make_shared<FakeQrCodeService>();
    // Null unless a test sets it, which is enough for the tests that do not save.
    std::shared_ptr<PhotoLibrary> library;
    QRCodeViewController* card = nullptr;
};

TEST_F(CardScreen, AsksTheCardAtItsAddress) {
    struct Case {
        const char* type;
        const char* group;
        const char* mobile;
        const char* uid;
        const char* tail;
    };
    // A group card is addressed by the group's id and the user's uid, even when a mobile is known.
    // A user card repeats one id on both sides: the mobile if there is one, else the uid. Ids are
    // percent-encoded, so the slash in the last group id becomes %2F and cannot add a path
    // segment.
    const Case cases[] = {
        {"group", "77", "13800000000", "12", "/api/general/getQRcode/77/group/12"},
        {"user", nullptr, "13800000000", "12", "/api/general/getQRcode/13800000000/user/13800000000"},
        {"user", nullptr, "", "12", "/api/general/getQRcode/12/user/12"},
        {"group", "7 7/..", "", "12", "/api/general/getQRcode/7%207%2F../group/12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        service->calls.clear();
        service->mine.mobile = QString::fromUtf8(c.mobile);
        service->mine.uid = QString::fromUtf8(c.uid);
        open(QString::fromUtf8(c.type), c.group ? groupWithId(QString::fromUtf8(c.group), QStringLiteral("徒步小队")) : nullptr);
        EXPECT_EQ(service->calls, QStringList{QStringLiteral("fetch ") + service->base + QString::fromUtf8(c.tail)});
    }
    // Without any id nothing is asked.
    service->calls.clear();
    // With neither mobile nor uid there is nothing to put in the address, so the request is left
    // out altogether.
    service->mine = {};
    open(QStringLiteral("user"), nullptr);
    EXPECT_TRUE(service->calls.isEmpty());
}

TEST_F(CardScreen, ShowsThePictureOrWarns) {
    service->mine.uid = QStringLiteral("12");
    service->mine.nickname = QStringLiteral("小王");
    service->mine.certified = true;
    service->picture = QrCode::encodePng(QStringLiteral("x&id=12&inviteId=12"));
    open(QStringLiteral("user"), nullptr);
    EXPECT_TRUE(card->hasCode());
    EXPECT_EQ(card->title(), mlxTr(QStringLiteral("我的二维码")));
    EXPECT_EQ(card->nickname(), QStringLiteral("小王"));
    EXPECT_TRUE(card->certified());

    // Bytes arrived but do not decode: the card stays without a code and no toast appears. This
    // differs from the failed fetch below, where the picture is absent and the server error is
    // shown.
    service->picture = QByteArray("not a picture");
    open(QStringLiteral("user"), nullptr);
    EXPECT_FALSE(card->hasCode());
    EXPECT_TRUE(window.toast()->texts().isEmpty());

    service->picture.reset();
    open(QStringLiteral("group"), groupWithId(QStringLiteral("77"), QStringLiteral("徒步小队")));
    EXPECT_FALSE(card->hasCode());
    EXPECT_EQ(card->title(), mlxTr(QStringLiteral("群二维码名片")));
    EXPECT_EQ(window.toast()->texts(), QStringList{mlxTr(QStringLiteral("服务器内部错误"))});
}

// The card does not draw itself to a file. Choosing entry 1 of the sheet just emits grabRequested,
// and whoever listens passes the grabbed image to savePhotoToalbum; the test plays that part with
// a blank picture.
TEST_F(CardScreen, SavesAGrabOrSaysItFailed) {
    QTemporaryDir dir;
    library = std::make_shared<FolderPhotoLibrary>(dir.path() + QStringLiteral("/p"), dir.path() + QStringLiteral("/v"));
    service->mine.uid = QStringLiteral("12");
    open(QStringLiteral("user"), nullptr);
    int grabs = 0;
    QObject::connect(card, &QRCodeViewController::grabRequested, [&grabs] { ++grabs; });
    card->shareFriends();
    EXPECT_TRUE(card->sheetOpen());
    card->sheetChosen(1);
    EXPECT_FALSE(card->sheetOpen());
    EXPECT_EQ(grabs, 1);
    card->savePhotoToalbum(somePicture());
    EXPECT_EQ(window.toast()->texts().last(), mlxTr(QStringLiteral("保存成功")));
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/p")).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(card->touchEnabled());
    // Touch is off from the save until the pause has run out. The fake clock is moved by exactly
    // that length, so the test does not wait in real time.
    clock->advance(QRCodeViewController::kTouchPauseMs);
    EXPECT_TRUE(card->touchEnabled());

    // A failed save has its own words but starts the same touch pause.
    library = std::make_shared<FailingLibrary>();
    open(QStringLiteral("user"), nullptr);
    card->savePhotoToalbum(somePicture());
    EXPECT_EQ(window.toast()->texts().last(), mlxTr(QStringLiteral("保存失败")));
    EXPECT_FALSE(card->touchEnabled());
}

TEST_F(CardScreen, SharesTheUploadedPictureOrSaysWhyNot) {
    service->mine.uid = QStringLiteral("12");
    // The share record is one object for the whole process. It is emptied first so that an empty
    // path later on proves this test wrote nothing, and again at the end so that the next user
    // does not find this picture.
    Singleton::sharedSingleton().clear();

    // No picture yet.
    open(QStringLiteral("user"), nullptr);
    // Entry 0 shares. Without a picture it stops at the toast, before any upload is tried.
    card->sheetChosen(0);
    EXPECT_EQ(window.toast()->texts().last(), mlxTr(QStringLiteral("二维码图片选择失败!")));
    EXPECT_EQ(service->calls.filter(QStringLiteral("upload")).size(), 0);

    service->picture = QrCode::encodePng(QStringLiteral("x&id=12&inviteId=12"), 200);
    struct Case {
        QrCodeService::Upload outcome;
        const char* toast;
    };
    // Both failures happen after a picture has loaded, so the toast names the upload problem. The
    // record must stay empty and the share screen closed, since there is no uploaded address to
    // share.
    for (const Case& c : {Case{QrCodeService::Upload::NotPrepared, "要上传的文件准备失败，本次上传不能继续！"},
                          Case{QrCodeService::Upload::Failed, "上传失败，可能是您的网络不稳定！"}}) {
        service->upload = c.outcome;
        open(QStringLiteral("user"), nullptr);
        card->sheetChosen(0);
        EXPECT_EQ(window.toast()->texts().last(), mlxTr(QString::fromUtf8(c.toast)));
        EXPECT_EQ(screens.count<Routes::PictureShare>(), 0u);
        EXPECT_TRUE(Singleton::sharedSingleton().imgpath().isEmpty());
    }

    service->upload = QrCodeService::Upload::Done;
    open(QStringLiteral("user"), nullptr);
    card->sheetChosen(0);
    // The loaded picture is uploaded at its own size, 200 by 200. The record then takes the
    // address the service gave back and the same width and height, and the share screen opens
    // once.
    EXPECT_EQ(service->uploadedImage.size(), QSize(200, 200));
    EXPECT_EQ(Singleton::sharedSingleton().imgpath(), service->uploadedUrl);
    EXPECT_EQ(Singleton::sharedSingleton().width(), 200);
    EXPECT_EQ(Singleton::sharedSingleton().height(), 200);
    EXPECT_EQ(screens.count<Routes::PictureShare>(), 1u);
    Singleton::sharedSingleton().clear();
}

TEST(QrRoutes, TheCardNeedsItsGroupAndTheScannerItsService) {
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    media::install();
    testsupport::ScreenStack stack;
    stack.services.set<QrCodeService>(std::make_shared<FakeQrCodeService>());
    const ScreenEnvironment env = stack.environment();
    const auto isPlaceholder = [](BaseViewController* s) { return qobject_cast<PlaceholderViewController*>(s) != nullptr; };
    // Owns the created screens and is declared after the stack, so they are destroyed before it.
    // The make helper stores a screen and hands back the raw pointer for the type check.
    std::vector<std::unique_ptr<BaseViewController>> made;
    const auto make = [&](BaseViewController* s) {
        made.emplace_back(s);
        return s;
    };
    EXPECT_TRUE(qobject_cast<QRCodeViewController*>(make(ViewControllerFactory::create<Routes::QRCode>({QStringLiteral("user"), nullptr}, env))));
    EXPECT_TRUE(qobject_cast<QRCodeViewController*>(
        make(ViewControllerFactory::create<Routes::QRCode>({QStringLiteral("group"), groupWithId("77", "g")}, env))));
    // Only the group type depends on the group: a user card is built with a null one, while here
    // the factory falls back to a placeholder.
    EXPECT_TRUE(isPlaceholder(make(ViewControllerFactory::create<Routes::QRCode>({QStringLiteral("group"), nullptr}, env))));
    EXPECT_TRUE(qobject_cast<ScanQRCodeViewController*>(make(ViewControllerFactory::create<Routes::ScanQRCode>({}, env))));
}

}  // namespace qrscreens_test
