// The picker and the permission helper: permission paths, the album's pictures, GIFs and videos,
// the crop box.
#include "MediaFakes.h"
#include "media/picker/CropViewController.h"
#include "media/picker/ImagePickerWrapper.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "shell/navigation/NavigationController.h"
#include "storage/FileManager.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "ui/Alerts.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace mediatest;
using Kind = PermissionProvider::Kind;
using Status = PermissionProvider::Status;

namespace {

// Tests the image picker wrapper, the permission helper and the crop screen with fake permissions,
// album and camera. The fixture builds a wrapper on a real navigation stack; a test sets the
// fakes, calls one of the take methods and looks for the outcome in the delegate, the alerts, the
// toasts or the presented screen. Permission answers are delivered through the event loop, so
// drain() has to run before their effect can be checked. The shared permission provider and the
// installed wrapper maker outlive a single test, so the tests that set them also clear them.
void drain() { QCoreApplication::processEvents(); }

class PickerTest : public ::testing::Test {
protected:
    PickerTest() {
        stack.window = &window;
        parent = stack.show(new BaseViewController());
        ImagePickerWrapper::Parts parts;
        parts.permissions = permissions;
        parts.album = album;
        // The factory runs whenever the wrapper wants a camera and reads hasCamera at that moment,
        // so a test can switch the camera off after the wrapper has been built.
        parts.camera = [this] {
            ++camerasMade;
            auto camera = std::make_unique<FakeCamera>();
            camera->available = hasCamera;
            return camera;
        };
        wrapper = std::make_unique<ImagePickerWrapper>(parent, &delegate, crop, parts);
    }
    // The crop choice is a constructor argument, so changing it takes a new wrapper. Permissions,
    // album and delegate stay the same objects, and whatever a test has set on them still applies.
    void remake(bool withCrop) {
        crop = withCrop;
        ImagePickerWrapper::Parts parts;
        parts.permissions = permissions;
        parts.album = album;
        parts.camera = [this] { return std::make_unique<FakeCamera>(); };
        wrapper = std::make_unique<ImagePickerWrapper>(parent, &delegate, crop, parts);
    }
    // Null when no alert is up, and also when the top one is of another type.
    UIAlertController* alert() const { return qobject_cast<UIAlertController*>(window.alerts()->top()); }
    NavigationController* presented() const { return stack.nav->presentedNavigationController(); }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    BaseViewController* parent = nullptr;
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeAlbum> album = std::make_shared<FakeAlbum>();
    Delegate delegate;
    bool crop = false;
    bool hasCamera = true;
    int camerasMade = 0;
    // Declared last and so destroyed first, while the delegate and the fakes it was given still
    // exist.
    std::unique_ptr<ImagePickerWrapper> wrapper;
};

// ---- the permission helper ----

TEST(PermissionHelperTest, AKnownStatusAnswersLaterOnTheMainThreadOnce) {
    auto fake = std::make_shared<FakePermissions>();
    PermissionProvider::setShared(fake);
    struct Case {
        Kind kind;
        Status status;
        bool expected;
    };
    // Limited access to photos counts as a grant, and Restricted counts as a refusal just like
    // Denied.
    const Case cases[] = {{Kind::Photos, Status::Granted, true},   {Kind::Photos, Status::Limited, true},
                          {Kind::Photos, Status::Denied, false},   {Kind::Photos, Status::Restricted, false},
                          {Kind::Camera, Status::Granted, true},   {Kind::Camera, Status::Denied, false},
                          {Kind::Microphone, Status::Granted, true}, {Kind::Microphone, Status::Denied, false}};
    for (const Case& c : cases) {
        fake->statuses[c.kind] = c.status;
        QList<bool> answers;
        auto record = [&answers](bool granted) { answers << granted; };
        if (c.kind == Kind::Photos) PermissionHelper::getPhotosPermission(record);
        if (c.kind == Kind::Camera) PermissionHelper::getCaptureDevicePermission(record);
        if (c.kind == Kind::Microphone) PermissionHelper::getAudioRecordPermission(record);
        // The answer may not arrive inside the call, even though the status is already known. It
        // comes with drain(), and comparing the whole list also shows that it came exactly once.
        EXPECT_TRUE(answers.isEmpty()) << "answered before the call returned";
        drain();
        EXPECT_EQ(answers, QList<bool>{c.expected}) << int(c.kind) << " " << int(c.status);
    }
    // None of the decided statuses may lead to a question to the user.
    EXPECT_TRUE(fake->asked.isEmpty());
    // The provider is shared by the whole process, so the fake is taken out again for the tests
    // that follow.
    PermissionProvider::setShared(nullptr);
}

TEST(PermissionHelperTest, AnUndecidedStatusAsksAndTakesTheAnswerOnce) {
    auto fake = std::make_shared<FakePermissions>();
    PermissionProvider::setShared(fake);
    for (const bool answer : {true, false}) {
        // Set again in each pass, so that the refusal pass starts undecided as well and not from
        // the grant before it.
        fake->statuses[Kind::Photos] = Status::NotDetermined;
        fake->statuses[Kind::Camera] = Status::NotDetermined;
        fake->answer = answer;
        QList<bool> photos, camera;
        // The callbacks write to lists that live only for this pass, so drain() must deliver the
        // answers before the pass ends.
        PermissionHelper::getPhotosPermission([&](bool g) { photos << g; });
        PermissionHelper::getCaptureDevicePermission([&](bool g) { camera << g; });
        drain();
        EXPECT_EQ(photos, QList<bool>{answer});
        EXPECT_EQ(camera, QList<bool>{answer});
    }
    PermissionProvider::setShared(nullptr);
}

// ---- camera permission paths ----

TEST_F(PickerTest, AGrantReRunsTheOperationAndOpensTheCamera) {
    permissions->statuses[Kind::Camera] = Status::NotDetermined;
    permissions->answer = true;
    wrapper->takePhoto();
    // Nothing is shown yet, because the answer to the permission question is still waiting in the
    // event loop. drain() delivers it, and the wrapper then carries on without a second
    // takePhoto().
    EXPECT_EQ(presented(), nullptr);
    drain();
    ASSERT_NE(presented(), nullptr);
    EXPECT_EQ(presented()->topViewController()->metaObject()->className(), QByteArray("CameraViewController"));
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(PickerTest, ARefusalEndsSilentlyAndTheNextCallAlerts) {
    permissions->statuses[Kind::Camera] = Status::NotDetermined;
    permissions->answer = false;
    wrapper->takePhoto();
    drain();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(presented(), nullptr);

    // There is no drain() after this call: with the refusal already known, the alert must be up
    // when takePhoto() returns.
    wrapper->takePhoto();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), QStringLiteral("无法使用相机"));
    EXPECT_EQ(alert()->actionTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("设置")}));
    // No platform is named, and "设置" only closes the alert.
    EXPECT_FALSE(alert()->message().contains(QStringLiteral("iPhone")));
    // Index 1 is "设置", the second of the titles checked above.
    alert()->tapAction(1);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(PickerTest, APhotoLibraryNotAskedYetAsksForPhotosButOnlyAlertsForVideo) {
    permissions->statuses[Kind::Photos] = Status::NotDetermined;
    permissions->answer = false;
    wrapper->takeVideo();
    EXPECT_TRUE(permissions->asked.isEmpty());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), QStringLiteral("无法访问相册"));
    // The first alert is closed so that the next check finds the one raised by takePhoto() and not
    // this one.
    alert()->tapAction(0);

    wrapper->takePhoto();
    EXPECT_EQ(permissions->asked, QList<Kind>{Kind::Photos});
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), QStringLiteral("无法访问相册"));
}

TEST_F(PickerTest, WithoutACameraTheCameraOperationsSaySoAndAskNothing) {
    hasCamera = false;
    for (const bool video : {false, true}) {
        SCOPED_TRACE(video ? "video" : "photo");
        // Both an undecided and a granted status are tried, which shows that the missing camera is
        // noticed before permission comes into it: nothing may be asked in either case.
        for (const Status status : {Status::NotDetermined, Status::Granted}) {
            permissions->statuses[Kind::Camera] = status;
            clock->advance(10000);  // the last toast has gone
            // Without this check a toast left over from the pass before could satisfy the one at
            // the end of the loop.
            ASSERT_FALSE(window.toast()->texts().contains(QStringLiteral("未检测到摄像头")));
            video ? wrapper->takeVideo() : wrapper->takePhoto();
            drain();
            EXPECT_EQ(presented(), nullptr);
            EXPECT_EQ(alert(), nullptr);
            EXPECT_TRUE(permissions->asked.isEmpty());
            EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("未检测到摄像头")));
        }
    }
    EXPECT_TRUE(delegate.images.isEmpty());
}

TEST_F(PickerTest, ACameraPhotoWithoutCropReachesTheDelegateWithTheCameraTag) {
    wrapper->takePhoto();
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // Hands the photo over directly in place of the camera screen. Without crop it must reach the
    // delegate at its own size and within this call.
    wrapper->cameraPhotoTaken(photo);
    ASSERT_EQ(delegate.tags, QStringList{MLImagePickerWrapper::kTagCamera});
    EXPECT_EQ(delegate.images.first().size(), QSize(40, 30));
}

// ---- the album ----

TEST_F(PickerTest, NothingPickedWarnsAndACancelReportsNothing) {
    album->answer = {};
    wrapper->takeAlbum();
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("没有选中任何图片，无法发送图片消息！")});
    // A cancel is different from confirming an empty choice: only the latter warns. The clock is
    // not advanced, so the first toast still stands, and a count of 1 shows that neither cancel
    // added another.
    album->cancels = true;
    wrapper->takeAlbum();
    wrapper->takeAlbumVideo();
    EXPECT_EQ(window.toast()->texts().size(), 1);
    EXPECT_TRUE(delegate.images.isEmpty() && delegate.videos.isEmpty());
}

TEST_F(PickerTest, AlbumPicturesComeOneByOneUpToTheCountWithTheAlbumTag) {
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        // The widths are 10, 11 and 12, so a width of 12 at index 2 shows that the pictures arrive
        // in the order they were picked.
        QImage image(10 + i, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        paths << dataDir.file(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(image.save(paths.last()));
    }
    album->answer = paths;
    wrapper->takeAlbum(9);
    EXPECT_EQ(album->lastMax, 9);
    EXPECT_FALSE(album->lastGif);
    ASSERT_EQ(delegate.images.size(), 3);
    EXPECT_EQ(delegate.images.at(2).width(), 12);
    EXPECT_EQ(delegate.tags, QStringList(3, MLImagePickerWrapper::kTagAlbum));
}

TEST_F(PickerTest, AGifKeepsItsBytes) {
    // A 2 × 1 GIF written byte by byte.
    const QByteArray gif = QByteArray::fromHex(
        "474946383961020001008000000000ffffff21f90401000000002c000000000200010000020244" "0a003b");
    const QString path = dataDir.file(QStringLiteral("moving.gif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();
    album->answer = {path};
    // GIFs are off by default. Switching them on has to come before takeAlbum(), which passes the
    // setting on to the album.
    wrapper->setAllowPickingGif(true);
    wrapper->takeAlbum();
    EXPECT_TRUE(album->lastGif);
    ASSERT_EQ(delegate.gifs.size(), 1);
    // The delegate must get the file's bytes unchanged, since decoding and encoding again could
    // lose the animation. The picture may not arrive a second time as a plain image.
    EXPECT_EQ(delegate.gifs.first(), gif);
    EXPECT_EQ(delegate.gifSizes.first(), QSizeF(2, 1));
    EXPECT_TRUE(delegate.images.isEmpty());
}

TEST_F(PickerTest, WithCropTheAlbumPictureReachesTheDelegateOnlyAfterTheCropScreen) {
    remake(true);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = dataDir.file(QStringLiteral("wide.png"));
    ASSERT_TRUE(image.save(path));
    album->answer = {path};
    wrapper->takeAlbum(9);
    // The caller asked for up to 9 pictures, but with crop the album is limited to 1 and the crop
    // screen then works on that single picture.
    EXPECT_EQ(album->lastMax, 1);
    EXPECT_TRUE(delegate.images.isEmpty());
    ASSERT_NE(presented(), nullptr);
    auto* screen = qobject_cast<CropViewController*>(presented()->topViewController());
    ASSERT_NE(screen, nullptr);
    screen->confirm();
    ASSERT_EQ(delegate.images.size(), 1);
    // The source is 600 × 400, so equal sides show that the delegate got the cropped square and
    // not the whole picture.
    EXPECT_EQ(delegate.images.first().width(), delegate.images.first().height());
    EXPECT_EQ(delegate.tags, QStringList{MLImagePickerWrapper::kTagAlbum});
}

TEST(CropBoxTest, TheSquareBoxOnAPhoneSizedView) {
    // The side is the width less 30 on each edge, 375 - 60 = 315, and the box is centred
    // vertically: (667 - 315) / 2 = 176. In the second case 354.5 comes out as the whole number
    // 354, and (896 - 354) / 2 = 271.
    EXPECT_EQ(CropViewController::cropBox(QSizeF(375, 667)), QRectF(30, 176, 315, 315));
    EXPECT_EQ(CropViewController::cropBox(QSizeF(414.5, 896)), QRectF(30, 271, 354, 354));
}

TEST(CropBoxTest, TheCropIsWhatLiesInTheBox) {
    QImage image(630, 630, QImage::Format_RGB32);
    image.fill(Qt::white);
    CropViewController crop(image, nullptr);
    crop.setViewSize(375, 667);
    // The picture covers the box exactly: two picture pixels per point.
    EXPECT_EQ(crop.imageRect(), QRectF(30, 176, 315, 315));
    EXPECT_EQ(crop.croppedImage().size(), QSize(630, 630));
    // Zooms around the centre of the box, 30 + 157.5 and 176 + 157.5. At twice the size one
    // picture pixel falls on one point, so the 315-point box holds 315 pixels, half the full side.
    crop.zoomImage(2, 187.5, 333.5);
    EXPECT_EQ(crop.croppedImage().size(), QSize(315, 315));
    // Moving never uncovers the box.
    crop.moveImage(1000, 1000);
    // After a far move to the right and down, the picture's left and top edges may at most meet
    // those of the box.
    EXPECT_LE(crop.imageRect().left(), 30);
    EXPECT_LE(crop.imageRect().top(), 176);
}

// ---- album videos ----

// Whether the file was opened while `run` ran (inotify sees every open, root's too).
bool openedDuring(const QString& path, const std::function<void()>& run) {
    const int fd = inotify_init1(IN_NONBLOCK);
    // Without inotify the answer is "opened", so the caller's EXPECT_FALSE fails instead of
    // passing with nothing observed.
    if (fd < 0) return true;
    const int watch = inotify_add_watch(fd, path.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
    run();
    char buffer[4096];
    // Events queue up while run() works, so one read afterwards is enough. The descriptor does not
    // block: with no event the read returns -1 at once and the result is false.
    const ssize_t n = read(fd, buffer, sizeof buffer);
    inotify_rm_watch(fd, watch);
    close(fd);
    return n > 0;
}

TEST_F(PickerTest, AnAlbumVideoOfTwentyMebibytesIsCopiedAndOneByteMoreIsRefusedUnread) {
    const QString source = dataDir.file(QStringLiteral("clip.mp4"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing an empty file this way fills it with zero bytes, so the expected checksum can be
        // computed below from an array of zeros with the same length.
        ASSERT_TRUE(f.resize(MLImagePickerWrapper::kAlbumVideoLimit));
    }
    album->answer = {source};
    wrapper->takeAlbumVideo();
    ASSERT_EQ(delegate.videos.size(), 1);
    const QByteArray zeros(MLImagePickerWrapper::kAlbumVideoLimit, '\0');
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(zeros, QCryptographicHash::Md5).toHex());
    // The copy is named after the MD5 of its content, so the expected path follows from the bytes
    // and not from the picked file's name.
    EXPECT_EQ(delegate.videos.first(), FileManager::getSendVideoSavedDir() + QLatin1Char('/') + md5 + ".mp4");
    EXPECT_EQ(QFileInfo(delegate.videos.first()).size(), MLImagePickerWrapper::kAlbumVideoLimit);
    EXPECT_EQ(QFileInfo(source).size(), MLImagePickerWrapper::kAlbumVideoLimit) << "the picked file stays";

    const QString big = dataDir.file(QStringLiteral("big.mp4"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MLImagePickerWrapper::kAlbumVideoLimit + 1));
    }
    album->answer = {big};
    // The folder already holds the first copy, so the refusal is checked against this count and
    // not against an empty folder.
    const int filesBefore = int(QDir(FileManager::getSendVideoSavedDir()).entryList(QDir::Files).size());
    // The size can be had from the file system without opening the file, so an oversized video
    // must be turned down before any of it is read.
    EXPECT_FALSE(openedDuring(big, [&] { wrapper->takeAlbumVideo(); }));
    EXPECT_EQ(delegate.videos.size(), 1);
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("视频最大支持20M")});
    EXPECT_EQ(QDir(FileManager::getSendVideoSavedDir()).entryList(QDir::Files).size(), filesBefore);
    EXPECT_EQ(QFileInfo(big).size(), MLImagePickerWrapper::kAlbumVideoLimit + 1);
}

TEST(PickerInterfaceTest, TheShellsWrapperIsTheMediaToolsOnceInstalled) {
    Delegate delegate;
    // With no maker installed, create() still returns a wrapper, but one that is not an
    // ImagePickerWrapper, as the cast below shows.
    MLImagePickerWrapper::installMaker(nullptr);
    auto logging = MLImagePickerWrapper::create(nullptr, &delegate, true);
    ASSERT_NE(logging, nullptr);
    logging->takeAlbum();  // only logs
    EXPECT_TRUE(logging->enableCrop());
    EXPECT_EQ(qobject_cast<ImagePickerWrapper*>(logging.get()), nullptr);
    MLImagePickerWrapper::installMaker([](BaseViewController* p, MLImagePickerCompleteDelegate* d, bool c) {
        return std::make_unique<ImagePickerWrapper>(p, d, c);
    });
    auto real = MLImagePickerWrapper::create(nullptr, &delegate, false);
    EXPECT_NE(qobject_cast<ImagePickerWrapper*>(real.get()), nullptr);
    EXPECT_FALSE(real->allowPickingGif());
    // The maker is shared by the process and is removed so that later tests start without one.
    MLImagePickerWrapper::installMaker(nullptr);
}

}  // namespace
