// Per-user media files without a server: preparation named by content, the picked video copied,
// download addresses, and the first frame and duration of a video read with FFmpeg.
#include "foundation/FileTool.h"
#include "storage/FfmpegMediaProbe.h"
#include "storage/FileManager.h"
#include "support/TestSupport.h"
#include "support/TestVideo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

namespace {

// A file that cannot be hashed gives an empty string, so a wrong path shows up as a failed name
// comparison.
QString md5Of(const QString& path) { return FileTool::getFileMD5WithPath(path).value_or(QString()); }

// Hidden files count too, so a leftover temporary file whose name starts with a dot is also
// noticed. QDir sorts the names, whatever order the files were written in.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

QImage picture(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Google Test builds a new fixture for each test. Members are constructed in the order they stand
// and destroyed in reverse, so dataDir_ must stay before fm_: it is set up before the manager and
// outlives it.
class FileManagerTest : public ::testing::Test {
protected:
    testsupport::ScopedDataDir dataDir_;
    // The id 1001 comes back as user_uid in the expected image and photo addresses below, so the
    // two must change together.
    FileManager fm_{QStringLiteral("1001"), nullptr};
};

TEST_F(FileManagerTest, FoldersLieUnderTheDocumentsFolder) {
    const QString docs = FileTool::getCachedPath();
    EXPECT_EQ(FileManager::getSendPhotoSavedDir(), docs + "/mirelux_pro/photo");
    EXPECT_EQ(FileManager::getSendPicSavedDir(), docs + "/mirelux_pro/image");
    EXPECT_EQ(FileManager::getSendVideoSavedDir(), docs + "/mirelux_pro/video");
    EXPECT_EQ(FileManager::getReceivedFileSavedDir(), docs + "/mirelux_pro/file");
    EXPECT_EQ(FileManager::getSendPicSavedDirHasSlash(), docs + "/mirelux_pro/image/");
    EXPECT_EQ(FileManager::constructImageFileName(QStringLiteral("abc")), QStringLiteral("abc.jpg"));
    // A missing name stays missing and does not become a bare ".jpg".
    EXPECT_FALSE(FileManager::constructImageFileName(std::nullopt));
}

TEST_F(FileManagerTest, SamePictureTwiceGivesOneMd5NamedJpegOneThousandPixelsWide) {
    for (const bool forPhoto : {false, true}) {
        SCOPED_TRACE(forPhoto ? "photo" : "picture");
        const QImage img = picture(300, 150, Qt::darkCyan);  // smaller pictures are enlarged
        const auto first = fm_.preparedImageForUpload(img, forPhoto);
        const auto second = fm_.preparedImageForUpload(img, forPhoto);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first, *second);
        const QString dir = FileManager::imageDir(forPhoto);
        EXPECT_EQ(filesIn(dir), QStringList{*first}) << "no temporary file is left behind";
        const QString path = dir + '/' + *first;
        // The digest is taken again from the JPEG on disk: the name follows the encoded bytes, not
        // the pixels that went in.
        EXPECT_EQ(*first, md5Of(path) + ".jpg");
        const QImage saved(path);
        // The proportions are kept: 300 by 150 becomes 1000 wide and 150 * 1000 / 300 = 500 high.
        EXPECT_EQ(saved.width(), 1000);
        EXPECT_EQ(saved.height(), 500);
    }
    EXPECT_FALSE(fm_.preparedImageForUpload(QImage(), false)) << "nothing to write gives nothing";
}

TEST_F(FileManagerTest, DifferentGifsKeepTwoFilesAndSameGifReplacesOne) {
    // Neither string is a complete picture, so the preparation has to work on the raw bytes
    // without decoding them.
    const QByteArray a = "GIF89a-first";
    const QByteArray b = "GIF89a-second";
    const auto na = fm_.preparedGifImageForUpload(a, false);
    const auto nb = fm_.preparedGifImageForUpload(b, false);
    const auto na2 = fm_.preparedGifImageForUpload(a, false);
    ASSERT_TRUE(na && nb && na2);
    EXPECT_EQ(*na, QCryptographicHash::hash(a, QCryptographicHash::Md5).toHex() + ".gif");
    EXPECT_EQ(*nb, QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex() + ".gif");
    EXPECT_EQ(*na2, *na);
    QStringList expected{*na, *nb};
    // filesIn returns sorted names, while the two digests may come in either order.
    expected.sort();
    EXPECT_EQ(filesIn(FileManager::getSendPicSavedDir()), expected);
}

TEST_F(FileManagerTest, PickedVideoIsCopiedUnderItsMd5AndExtension) {
    QTemporaryDir picked;
    struct Case {
        const char* source;  // relative to the picked folder
        // Expected ending with its dot, the case kept. It starts at the last dot of the file name,
        // so clip.final.MOV gives .MOV, and the dot in the folder dir.x does not count.
        const char* extension;
    } cases[] = {{"clip.final.MOV", ".MOV"}, {"dir.x/clip", ""}, {"../up/clip.mp4", ".mp4"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // cleanPath turns sub/../up/clip.mp4 into up/clip.mp4, so the path works even if sub does
        // not exist.
        const QString source = QDir::cleanPath(picked.filePath(QStringLiteral("sub/") + c.source));
        QDir().mkpath(QFileInfo(source).path());
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The counter gives each source its own content and so its own digest.
        f.write("video bytes " + QByteArray::number(++n));
        // Closing writes out the buffered bytes; a digest taken earlier could be that of a shorter
        // file.
        f.close();
        const auto target = fm_.preparedVideoForUpload(source);
        ASSERT_TRUE(target);
        EXPECT_EQ(*target, FileManager::getSendVideoSavedDir() + '/' + md5Of(source) + c.extension);
        EXPECT_TRUE(QFile::exists(source)) << "the picked file stays where it was";
        EXPECT_EQ(md5Of(*target), md5Of(source));
    }
    EXPECT_EQ(filesIn(FileManager::getSendVideoSavedDir()).size(), 3) << "no temporary copies left";
    EXPECT_FALSE(fm_.preparedVideoForUpload(picked.filePath("missing.mp4")));
}

TEST_F(FileManagerTest, DownloadAddressesPercentEncodeTheirValues) {
    // Unencoded, the & in "a b&c=d%.jpg" would end file_name and begin another parameter.
    // Characters outside ASCII are escaped byte by byte in UTF-8, so 我 gives three escapes.
    const struct {
        QString got, want;
    } cases[] = {
        {fm_.getImageDownloadURL("a.jpg", true), "BinaryDownloader?action=image_d&user_uid=1001&file_name=a.jpg&need_dump=1"},
        {fm_.getImageDownloadURL("a.jpg", false), "BinaryDownloader?action=image_d&user_uid=1001&file_name=a.jpg&need_dump=0"},
        {fm_.getImageDownloadURL("a b&c=d%.jpg", false),
         "BinaryDownloader?action=image_d&user_uid=1001&file_name=a%20b%26c%3Dd%25.jpg&need_dump=0"},
        {fm_.getPhotoDownloadURL("我.jpg"), "BinaryDownloader?action=photo_d&user_uid=1001&file_name=%E6%88%91.jpg"},
        {FileManager::getBigFileDownloadURL("0123abcd", 4096, "7&x"),
         "BigFileDownloader?user_uid=7%26x&file_md5=0123abcd&skip_length=4096"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// ---- FFmpeg ----

using testsupport::writeTestVideo;


TEST(FfmpegMediaProbeTest, FirstFrameAndDurationOfAVideo) {
    QTemporaryDir dir;
    // A rotation of 90 turns the 64 by 48 picture into 48 by 64, so a probe that ignored the
    // rotation would fail the second case.
    struct Case {
        int rotation;
        int wantW, wantH;
    } cases[] = {{0, 64, 48}, {90, 48, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const QString path = dir.filePath(QStringLiteral("v%1.mp4").arg(c.rotation));
        QString why;
        // GTEST_SKIP returns from the whole test, so the remaining rotations are not tried either.
        if (!writeTestVideo(path, 64, 48, 5, c.rotation, why)) GTEST_SKIP() << why.toStdString();
        FfmpegMediaProbe probe;
        const QImage frame = probe.firstFrame(path);
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.width(), c.wantW);
        EXPECT_EQ(frame.height(), c.wantH);
        // Ranges instead of an exact red, because video coding changes colours slightly.
        const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        EXPECT_GT(centre.red(), 200);
        EXPECT_LT(centre.green(), 60);
        const auto d = probe.duration(path);
        ASSERT_TRUE(d);
        // The duration in seconds is value / timescale. Converting before the division keeps the
        // fraction: 1 / 2 in integers would be 0.
        EXPECT_NEAR(static_cast<double>(d->value) / d->timescale, 0.5, 0.15);

        testsupport::ScopedDataDir data;
        FileManager fm(QStringLiteral("1"), nullptr);
        // The preview must have the probe's frame size, so the rotation has to reach it too.
        EXPECT_EQ(fm.getVideoPreViewImage(path).size(), frame.size());
    }
}

TEST(FfmpegMediaProbeTest, NonVideoFilesGiveNothing) {
    QTemporaryDir dir;
    QFile f(dir.filePath("not-a-video.mp4"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is text, not a video");
    f.close();
    FfmpegMediaProbe probe;
    // Three ways to have no video: text under a video's extension, a path without a file, and a
    // null path.
    for (const QString& path : {f.fileName(), dir.filePath("missing.mp4"), QString()}) {
        EXPECT_TRUE(probe.firstFrame(path).isNull()) << path.toStdString();
        EXPECT_FALSE(probe.duration(path)) << path.toStdString();
    }
}

}  // namespace
