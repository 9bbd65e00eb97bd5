// QR codes without screens: what a scanned text is (the table of recognised and refused shapes),
// the codec through ZXing, and the scan view (its rectangle, line and marks, the camera checks in
// their order, and reading frames of a fed source inside the rectangle only).
#include "QrFakes.h"
#include "MediaFakes.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/QrCode.h"
#include "media/qrcode/QRcodeView.h"
#include "media/qrcode/QrPayload.h"
#include "support/Wait.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace qrcodec_test {

using namespace mediatest;

using Kind = QrPayload::Kind;

// Sign-in is recognised before a card, and a card before a web address. An http address carrying
// id=100002 and inviteId=100002 is a UserCard, while the https one with id=a and inviteId=b fails
// the digit rule for cards and falls through to WebAddress.
TEST(QrPayloadTable, OnlyKnownShapesRoute) {
    struct Case {
        const char* text;
        Kind kind;
        // Empty, like the inviter, for every kind but the two cards: ids inside a sign-in text or
        // a web address are not reported.
        const char* id;
        const char* inviter;
    };
    // A card's id has 1 to 20 ASCII digits: the 20-digit row passes, while 21 digits, an empty id,
    // a sign, a letter or full-width digits make the text plain. The inviter may be empty as long
    // as its equals sign is there. type=group may stand before or after the ids.
    const Case cases[] = {
        // cards
        {"x&id=1001&inviteId=2002", Kind::UserCard, "1001", "2002"},
        {"x&id=1001&inviteId=2002&type=group", Kind::GroupCard, "1001", "2002"},
        {"type=group&id=77&inviteId=12", Kind::GroupCard, "77", "12"},
        {"x&id=1001&inviteId=", Kind::UserCard, "1001", ""},
        {"http://127.0.0.1:8080/qrcode?&id=100002&inviteId=100002", Kind::UserCard, "100002", "100002"},
        {"x&id=12345678901234567890&inviteId=1", Kind::UserCard, "12345678901234567890", "1"},
        // web sign-in, even with a card's look
        {"http://h/qrcodelogin?uuid=abc&id=1&inviteId=2&type=group", Kind::WebSignIn, "", ""},
        // not a card: too short, no keys, ids that are not plain
        {"x&id=1001", Kind::PlainText, "", ""},
        {"x&id&inviteId=2002", Kind::PlainText, "", ""},
        {"x&id=1001&inviteId", Kind::PlainText, "", ""},
        {"x&uid=1001&inviteId=2002", Kind::PlainText, "", ""},
        {"x&id=1a&inviteId=2", Kind::PlainText, "", ""},
        {"x&id=-1&inviteId=2", Kind::PlainText, "", ""},
        {"x&id=&inviteId=2", Kind::PlainText, "", ""},
        {"x&id=123456789012345678901&inviteId=2", Kind::PlainText, "", ""},
        {"x&id=１２３&inviteId=2", Kind::PlainText, "", ""},
        {"x&id=1&inviteId=2/../3", Kind::PlainText, "", ""},
        // addresses: http(s) with a host, "&" allowed
        {"https://example.com/path?a=1&b=2", Kind::WebAddress, "", ""},
        {"http://example.com", Kind::WebAddress, "", ""},
        {"HTTPS://Example.com/x", Kind::WebAddress, "", ""},
        {"https://example.com/?x&id=a&inviteId=b", Kind::WebAddress, "", ""},
        // anything else is text
        {"javascript:alert(1)", Kind::PlainText, "", ""},
        {"file:///etc/passwd", Kind::PlainText, "", ""},
        {"ftp://example.com/a", Kind::PlainText, "", ""},
        {"http//broken", Kind::PlainText, "", ""},
        {"http://", Kind::PlainText, "", ""},
        {"http:///no-host", Kind::PlainText, "", ""},
        {"http://exa mple.com", Kind::PlainText, "", ""},
        {" http://example.com", Kind::PlainText, "", ""},
        {"httpx://example.com", Kind::PlainText, "", ""},
        {"<img src=http://example.com/a.png>", Kind::PlainText, "", ""},
        {"你好，世界", Kind::PlainText, "", ""},
        {"", Kind::PlainText, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QrPayload p = QrPayload::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(p.kind, c.kind);
        // The text comes back unchanged whatever the kind. The row with a leading space is not
        // trimmed, so it stays plain text instead of becoming an address.
        EXPECT_EQ(p.text, QString::fromUtf8(c.text));
        EXPECT_EQ(p.id, QString::fromUtf8(c.id));
        EXPECT_EQ(p.inviteId, QString::fromUtf8(c.inviter));
    }
}

// A picture of the given size with the code of `text` drawn at `where` (side `side`).
QImage pictureWithCode(QSize size, const QString& text, QRect where) {
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill has to come before the drawing.
    picture.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&picture);
    p.drawImage(where, QrCode::encode(text, where.width()));
    return picture;
}

TEST(QrCodec, ReadsWhatItWritesInsideTheRegionOnly) {
    const QString text = QStringLiteral("群名片 http://127.0.0.1/qrcode?&id=77&inviteId=12&type=group");
    const QImage code = QrCode::encode(text, 240);
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), code.height());
    EXPECT_EQ(QrCode::decode(code), text);

    // The code covers x 450 to 749 and y 50 to 349. The right half, x 400 to 799, holds all of it;
    // the left half ends at x 399 and holds none, so the same picture yields nothing there.
    const QImage picture = pictureWithCode(QSize(800, 400), text, QRect(450, 50, 300, 300));
    EXPECT_EQ(QrCode::decode(picture), text);
    EXPECT_EQ(QrCode::decode(picture, QRect(400, 0, 400, 400)), text);
    EXPECT_EQ(QrCode::decode(picture, QRect(0, 0, 400, 400)), std::nullopt);
    // A null picture and a region wholly outside the 800 by 400 picture both give an empty result.
    EXPECT_EQ(QrCode::decode(QImage()), std::nullopt);
    EXPECT_EQ(QrCode::decode(picture, QRect(900, 900, 10, 10)), std::nullopt);
    EXPECT_FALSE(QrCode::encodePng(text).isEmpty());
    EXPECT_TRUE(QrCode::encode(QString()).isNull());
    EXPECT_TRUE(QrCode::encode(QString(5000, u'码')).isNull());  // too long for any code
}

// Holds one QRcodeView at a time over a fed frame source. make replaces the view and the source
// that went with it, so a frames pointer copied earlier must not be used afterwards. permissions,
// picked and warnings belong to the fixture and carry over from one make to the next.
class ScanViewTest : public ::testing::Test {
protected:
    QRcodeView* make(QSizeF size = QSizeF(375, 667)) {
        auto source = std::make_unique<qrtest::FakeFrames>();
        // Taken before the move, because source is empty afterwards.
        frames = source.get();
        view = std::make_unique<QRcodeView>(std::move(source), permissions, size);
        view->pickUpMessage = [this](const QString& t) { picked << t; };
        view->showWarn = [this](const QString& t) { warnings << t; };
        return view.get();
    }
    // Feeds a frame and waits until it has been read.
    void feedAndRead(const QImage& frame) {
        // The count is read before the feed, so a frame that is read at once is still noticed. A
        // failed ASSERT_TRUE leaves just this helper; the calling test carries on.
        const int before = view->framesRead();
        frames->feed(frame);
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->framesRead() > before; }, 20000));
    }

    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    qrtest::FakeFrames* frames = nullptr;
    std::unique_ptr<QRcodeView> view;
    QStringList picked, warnings;
};

TEST_F(ScanViewTest, RectangleLineAndMarks) {
    make();
    // The default rectangle is a centred square of three quarters of the width: 375 * 0.75 =
    // 281.25, left (375 - 281.25) / 2 = 46.875, top (667 - 281.25) / 2 = 192.875. The border lies
    // half a unit further in on each side.
    EXPECT_EQ(view->scanRect(), QRectF(46.875, 192.875, 281.25, 281.25));
    EXPECT_TRUE(view->isShowScanLine());
    EXPECT_TRUE(view->isShowCornerLine());
    EXPECT_FALSE(view->isShowBorderLine());
    EXPECT_EQ(view->borderRect(), QRectF(47.375, 193.375, 280.25, 280.25));

    // The line's run: less a further 20 on a screen at least 812 high.
    struct Case {
        QSizeF size;
        QRectF rect;
        double to;
    };
    // The end is the rectangle's height less 170, so 627 gives 457. At a view height of 812 the
    // further 20 applies: 772 - 170 - 20 = 582.
    for (const Case& c : {Case{{375, 812}, {15, 20, 345, 772}, 582}, Case{{375, 667}, {15, 20, 345, 627}, 457}}) {
        make(c.size);
        view->setScanRect(c.rect);
        EXPECT_EQ(view->scanLineFrom(), 60);
        EXPECT_EQ(view->scanLineTo(), c.to);
    }

    make();
    view->setScanRect(QRectF(0, 0, 120, 60));
    // A mark is a run of three points bent at its corner. The points lie 0.75 inside the rectangle
    // and the arms are 10 long, so the top left one starts at y 0.75 + 10 = 10.75.
    const auto marks = view->cornerLines();
    ASSERT_EQ(marks.size(), 4);
    EXPECT_EQ(marks[0][0], QPointF(0.75, 10.75));   // top left, from
    EXPECT_EQ(marks[0][1], QPointF(0.75, 0.75));    // its corner
    EXPECT_EQ(marks[3][1], QPointF(119.25, 59.25));  // bottom right corner
    EXPECT_EQ(marks[3][2], QPointF(119.25, 49.25));
}

// The checks run as source, usable device, then permission. The first row fails all three and the
// second fails two, yet one warning is expected, so a failed check must end the start.
TEST_F(ScanViewTest, CameraChecksWarnInOrderAndBuildNothing) {
    using S = PermissionProvider::Status;
    struct Case {
        bool source, usable;
        S camera;
        const char* warning;  // nullptr: starts
    };
    const Case cases[] = {
        {false, false, S::Denied, "设备无相机——设备无相机功能，无法进行扫描"},
        {true, false, S::Denied, "设备相机错误——无法启用相机，请检查"},
        {true, true, S::Denied, "未打开相机权限 ——请在“设置-隐私-相机”选项中，允许访问你的相机"},
        {true, true, S::Restricted, "未打开相机权限 ——请在“设置-隐私-相机”选项中，允许访问你的相机"},
        {true, true, S::NotDetermined, nullptr},
        {true, true, S::Granted, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning ? c.warning : "starts");
        // make does not empty the list, so a warning from the row before would spoil the
        // comparison.
        warnings.clear();
        make();
        frames->cameraSource = c.source;
        frames->usable = c.usable;
        permissions->statuses[PermissionProvider::Kind::Camera] = c.camera;
        view->stopScanning();  // never started: nothing
        view->startScanning();
        if (c.warning) {
            EXPECT_EQ(warnings, QStringList{mlxTr(QString::fromUtf8(c.warning))});
            EXPECT_FALSE(view->built());
            EXPECT_EQ(frames->starts, 0);
        } else {
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_TRUE(view->running());
            EXPECT_TRUE(view->scanLineVisible());
            view->startScanning();  // running: left alone
            EXPECT_EQ(frames->starts, 1);
        }
    }
}

TEST_F(ScanViewTest, ReadsFedFramesInsideTheRectangleUntilStopped) {
    make();
    // A portrait frame twice the view's size: the rectangle maps through the aspect fill.
    const QSize frameSize(750, 1334);
    // The scale is 750 / 375 = 2, and the edges are rounded outwards. Left 93.75 becomes 93 and
    // right 656.25 becomes 657, which makes the width 564; top 385.75 and bottom 948.25 become 385
    // and 949.
    EXPECT_EQ(QRcodeView::frameRectOf(view->scanRect(), view->size(), frameSize), QRect(93, 385, 564, 564));
    const QString card = QStringLiteral("http://127.0.0.1/qrcode?&id=100002&inviteId=100002");
    // This code spans x 175 to 574 and y 467 to 866, well within the rectangle. The other one
    // shares columns with the rectangle but ends at y 299, above its top at 385.
    const QImage inside = pictureWithCode(frameSize, card, QRect(175, 467, 400, 400));
    const QImage outside = pictureWithCode(frameSize, card, QRect(0, 0, 300, 300));
    EXPECT_EQ(QrCode::decode(outside), card);  // the code is there, only outside the rectangle

    frames->feed(inside);  // not started: not even shown
    EXPECT_TRUE(view->preview().isNull());
    view->startScanning();
    // The frame counts as read and is shown in the preview, but its code is not reported.
    feedAndRead(outside);
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_FALSE(view->preview().isNull());
    feedAndRead(inside);
    feedAndRead(inside);
    EXPECT_EQ(picked, (QStringList{card, card}));  // again and again while running

    view->stopScanning();
    EXPECT_FALSE(frames->running);
    EXPECT_FALSE(view->scanLineVisible());
    // After the stop a fed frame starts no read, so the picks stay at two.
    frames->feed(inside);
    EXPECT_FALSE(view->reading());
    EXPECT_EQ(picked.size(), 2);
}

}  // namespace qrcodec_test
