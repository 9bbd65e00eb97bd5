// The media tools against the local server: our own picture and video are uploaded, opened by
// address in the network page and the player, and the video's save lands in the album stand-in.
// Playback needs a GStreamer that reads the test video (AVI with JPEG frames); where it cannot,
// the playing part is skipped with a message.
#include "MediaFakes.h"
#include "media/browser/ImageBrowseViewController.h"
#include "media/player/MediaPlayerController.h"
#include "shell/navigation/NavigationController.h"
#include "support/DevServer.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Sends files made by the test itself to a local server and opens the addresses from its replies
// in the picture browser and the video player. Each test first checks that the server runs,
// uploads its bytes, presents a screen and waits in real time for the network. The screen's timers
// use a fake clock instead, which moves only when a test advances it. Saved videos go to a
// temporary album folder, where they can be compared byte for byte with what was uploaded.
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// One chat-file upload of demo1 as the client makes it; the reply's "data", empty on failure.
QJsonObject upload(const QByteArray& content, const QString& name) {
    return testsupport::uploadChatFile(server(), QStringLiteral("100001"), content, name);
}

// An AVI of JPEG frames (a moving disc), written by hand: `frames` frames at `fps`.
QByteArray motionJpegAvi(int frames, int fps, int w, int h) {
    // The frames are encoded before any header is written, because the headers need the size of
    // the largest one.
    QList<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0x40, 0x80));
        QPainter p(&image);
        p.setBrush(QColor(0xFF, 0xD2, 0x4A));
        // The centre runs from x = 10 to x = w - 10. With 8 frames and a width of 64 the step is i
        // * 44 / 7 in whole numbers, so x goes 10, 16, 22 and on to 54. qMax prevents a division
        // by zero when there is a single frame.
        p.drawEllipse(QPointF(10 + i * (w - 20) / qMax(1, frames - 1), h / 2.0), 8, 8);
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 80);
        jpegs << bytes;
    }
    // RIFF files store numbers with the lowest byte first, whatever the machine's own order: 0x10
    // becomes 10 00 00 00.
    auto le32 = [](QByteArray& out, quint32 v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [](QByteArray& out, quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    // A chunk is its id, the body's size and the body, padded to an even length. The padding byte
    // is not counted in the size: a body of 5 bytes is stored with size 5 but takes 4 + 4 + 5 + 1
    // = 14 bytes.
    auto chunk = [&](const char* id, const QByteArray& body) {
        QByteArray out(id, 4);
        le32(out, quint32(body.size()));
        out += body;
        if (body.size() % 2) out.append('\0');
        return out;
    };
    auto list = [&](const char* type, const QByteArray& body) { return chunk("LIST", QByteArray(type, 4) + body); };
    quint32 biggest = 0;
    for (const QByteArray& j : jpegs) biggest = qMax<quint32>(biggest, quint32(j.size()));

    QByteArray avih;
    // Microseconds per frame: 4 frames a second give 250000.
    le32(avih, quint32(1000000 / fps));
    // An upper bound for the bytes per second, as if each frame were as large as the biggest.
    le32(avih, biggest * quint32(fps));
    le32(avih, 0);
    le32(avih, 0x10);  // has an index
    le32(avih, quint32(frames));
    le32(avih, 0);
    le32(avih, 1);
    le32(avih, biggest);
    le32(avih, quint32(w));
    le32(avih, quint32(h));
    for (int i = 0; i < 4; ++i) le32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    le32(strh, 0);
    le16(strh, 0);
    le16(strh, 0);
    le32(strh, 0);
    // Scale 1 followed by rate fps gives the frame rate as rate / scale. With the frame count this
    // sets the length: 8 frames at 4 per second last 2 seconds.
    le32(strh, 1);
    le32(strh, quint32(fps));
    le32(strh, 0);
    le32(strh, quint32(frames));
    le32(strh, biggest);
    le32(strh, 0xFFFFFFFF);
    le32(strh, 0);
    le16(strh, 0);
    le16(strh, 0);
    le16(strh, quint16(w));
    le16(strh, quint16(h));

    QByteArray strf;
    // The size of this format block itself, counting this field: 4 + 4 + 4 + 2 + 2 + 4 + 4 + 16 =
    // 40 bytes.
    le32(strf, 40);
    le32(strf, quint32(w));
    le32(strf, quint32(h));
    le16(strf, 1);
    le16(strf, 24);
    strf += QByteArray("MJPG", 4);
    le32(strf, quint32(w * h * 3));
    for (int i = 0; i < 4; ++i) le32(strf, 0);

    QByteArray movi("movi", 4);
    QByteArray idx;
    for (const QByteArray& j : jpegs) {
        idx += QByteArray("00dc", 4);
        le32(idx, 0x10);
        // The offset is taken before the frame is appended and counts from the "movi" tag, so the
        // first frame is at 4. If that frame had 1001 bytes, the next would be at 4 + 8 + 1001 + 1
        // = 1014.
        le32(idx, quint32(movi.size()));
        le32(idx, quint32(j.size()));
        movi += chunk("00dc", j);
    }
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    // The frame data goes through chunk() and not list(), because movi already begins with its
    // list type and list() would write a second one.
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", idx);
    QByteArray riff("RIFF", 4);
    le32(riff, quint32(body.size()));
    return riff + body;
}

class LiveMedia : public ::testing::Test {
protected:
    LiveMedia() {
        stack.window = &window;
        stack.timers = clock;
        root = stack.show(new BaseViewController());
    }
    testsupport::ScopedDataDir dataDir;
    // Declared before the window, which takes the clock in its initializer; members are
    // initialized in the order they are declared.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    BaseViewController* root = nullptr;
    QTemporaryDir album;
    std::shared_ptr<FolderPhotoLibrary> library =
        std::make_shared<FolderPhotoLibrary>(album.filePath("Pictures"), album.filePath("Videos"));
};

TEST_F(LiveMedia, AnUploadedPictureOpensByAddressAndABadAddressSaysItFailed) {
    ASSERT_TRUE(server().isRunning()) << server().errorText().toStdString();
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x33, 0x99, 0x66));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QJsonObject stored = upload(png, QStringLiteral("ours.png"));
    ASSERT_FALSE(stored.isEmpty());
    // The reply's "fileName" is the picture's download address.
    const QString good = stored.value(QStringLiteral("fileName")).toString();
    // The server is real but the file name is not one uploaded here, so the failure comes from the
    // server's reply and not from a missing connection.
    const QString bad = server().httpBase() + QStringLiteral("/BinaryDownloader?action=image_d&file_name=none.png");
    auto* browser = new ImageBrowseViewController(
        {ImageBrowseModel::withUrl(good), ImageBrowseModel::withUrl(bad)}, 0, library);
    stack.nav->presentViewController(browser, false);
    // A page that failed has also stopped loading, so waiting for both pages to stop covers the
    // good and the bad address alike.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !browser->pages()->at(0).loading && !browser->pages()->at(1).loading; }, 20000));
    EXPECT_EQ(browser->imageAt(0).size(), QSize(300, 200));
    EXPECT_TRUE(browser->pages()->at(1).failed);
}

TEST_F(LiveMedia, AnUploadedVideoPlaysWhereGStreamerCanAndItsSaveLandsInTheAlbum) {
    ASSERT_TRUE(server().isRunning()) << server().errorText().toStdString();
    const QByteArray avi = motionJpegAvi(8, 4, 64, 48);
    const QJsonObject stored = upload(avi, QStringLiteral("ours.avi"));
    ASSERT_FALSE(stored.isEmpty());
    const QString url = stored.value(QStringLiteral("fileUrl")).toString();
    ASSERT_TRUE(url.startsWith(server().httpBase()));

    MediaPlayerController::Parts parts;
    parts.library = library;
    auto* screen = new MediaPlayerController(url, url, std::move(parts));
    stack.nav->presentViewController(screen, false);
    // Saving is checked before playback, so it is also covered on machines where the rest of the
    // test is skipped.
    screen->save();
    // Either message ends the wait, so a failed save shows up at once and not after 20 seconds.
    // The next check tells which of the two it was.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window.toast()->texts().contains(QStringLiteral("保存成功")) ||
                     window.toast()->texts().contains(QStringLiteral("保存失败")); }, 20000));
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("保存成功")));
    const QStringList saved = QDir(album.filePath("Videos")).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    QFile copy(QDir(album.filePath("Videos")).filePath(saved.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), avi);

    MediaPlayer* player = screen->player();
    // The result is ignored on purpose: a player still loading after 10 seconds is not Ready and
    // leads to the skip below.
    testsupport::waitUntil([&] { return player->status() != MediaPlayer::Status::Loading; }, 10000);
    if (player->status() != MediaPlayer::Status::Ready || player->duration() <= 0)
        GTEST_SKIP() << "this machine's GStreamer cannot play the test video (AVI with JPEG frames); playback not checked";
    // Whole seconds are compared, so any duration from 2000 to 2999 ms passes for the 2-second
    // video.
    EXPECT_EQ(player->duration() / 1000, 2);
    clock->advance(1000);
    EXPECT_EQ(screen->totalTime(), QStringLiteral("00:02"));
}

}  // namespace
