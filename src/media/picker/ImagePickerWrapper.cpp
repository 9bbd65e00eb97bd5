/*
 * Gets pictures and videos from the camera or the album and hands them to the delegate, with a
 * square crop step in between for pictures when cropping is on. A camera operation runs through
 * cameraStep, which checks the device, the camera permission and the photo permission in that
 * order and starts over after a grant; openCamera then presents the screen. An album operation
 * goes straight to the dialog and works on the paths it returns. Still pictures from both ways
 * meet in reportImage, while videos go out with their first frame. Callbacks hold a QPointer to
 * the wrapper and do nothing once it is gone.
 */
#include "media/picker/ImagePickerWrapper.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "media/picker/CameraViewController.h"
#include "media/picker/CropViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/FfmpegMediaProbe.h"
#include "storage/FileManager.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>
#include <atomic>

namespace {
using Kind = PermissionProvider::Kind;
using Status = PermissionProvider::Status;

// NotDetermined is neither refused nor allowed, so cameraStep has to handle it as a third case.
bool refused(Status s) { return s == Status::Restricted || s == Status::Denied; }
bool allowed(Status s) { return s == Status::Granted || s == Status::Limited; }

// Runs on the main thread after the current work (the platform's answers come from anywhere,
// possibly more than once: only the first counts).
void onMain(QObject* context, std::function<void()> fn) {
    // The function runs in the thread the context lives in, and Qt drops it if the context is
    // destroyed before its turn.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
}  // namespace

ImagePickerWrapper::ImagePickerWrapper(BaseViewController* parent, MLImagePickerCompleteDelegate* delegate, bool crop,
                                       Parts parts)
    : parent_(parent), delegate_(delegate), crop_(crop), parts_(std::move(parts)) {
    // Each part is filled in separately, so a caller can replace one and keep the defaults for the
    // rest. cameraStep and the album methods use permissions and album without a null check, so
    // this has to happen here.
    if (!parts_.permissions) parts_.permissions = PermissionProvider::shared();
    if (!parts_.album) parts_.album = AlbumPicker::shared();
    if (!parts_.camera) parts_.camera = [] { return CameraDevice::createDefault(); };
    if (!parts_.frames) parts_.frames = std::make_shared<FfmpegMediaProbe>();
}

// ---- camera ----

void ImagePickerWrapper::takePhoto() { cameraStep(false); }
void ImagePickerWrapper::takeVideo() { cameraStep(true); }

void ImagePickerWrapper::cameraStep(bool video) {
    // A machine without a camera: said at once, before any permission is asked (a request would
    // only be refused, without a word).
    if (!cameraPresent()) return sayNoCamera();
    // The local copy holds the provider until this function returns, even if an answer given
    // inside request() ends the wrapper.
    const auto permissions = parts_.permissions;
    const Status camera = permissions->status(Kind::Camera);
    if (refused(camera)) {
        showPermissionAlert(true);
        return;
    }
    if (camera == Status::NotDetermined) {
        // A grant runs the operation again; a refusal ends it without a word.
        QPointer<ImagePickerWrapper> self(this);
        // exchange returns the old value: the first answer reads false and goes on, a second reads
        // true and stops. The flag is shared because std::function may copy the callback.
        auto once = std::make_shared<std::atomic_bool>(false);
        permissions->request(Kind::Camera, [self, video, once](bool granted) {
            if (once->exchange(true) || !granted || !self) return;
            // Queued because a provider may answer inside request(); a direct call would nest
            // cameraStep in itself. The new run checks device and status again from the start.
            onMain(self, [self, video] {
                if (self) self->cameraStep(video);
            });
        });
        return;
    }
    // The camera screen opens only with photo access as well; Limited is enough.
    const Status photos = permissions->status(Kind::Photos);
    if (!allowed(photos)) {
        if (!video && photos == Status::NotDetermined) {
            QPointer<ImagePickerWrapper> self(this);
            auto once = std::make_shared<std::atomic_bool>(false);
            permissions->request(Kind::Photos, [self, once](bool granted) {
                if (once->exchange(true) || !granted || !self) return;
                onMain(self, [self] {
                    if (self) self->cameraStep(false);
                });
            });
        }
        showPermissionAlert(false);
        return;
    }
    openCamera(video);
}

void ImagePickerWrapper::openCamera(bool video) {
    if (!parent_) return;
    // A new device is made for the screen, since cameraPresent let go of the one it tested. The
    // camera may have been unplugged in between, so it is asked again.
    std::unique_ptr<CameraDevice> device = parts_.camera();
    if (!device || !device->isAvailable()) return sayNoCamera();
    QPointer<ImagePickerWrapper> self(this);
    CameraViewController::Result result;
    result.photo = [self](const QImage& photo) {
        if (self) self->cameraPhotoTaken(photo);
    };
    result.video = [self](const QString& path) {
        if (self) self->cameraVideoRecorded(path);
    };
    const QString dir = FileManager::getSendVideoSavedDir();
    QDir().mkpath(dir);
    // The Id128 form is 32 hex digits without braces or dashes, which suits a file name, and each
    // opening gets its own path, so recordings do not overwrite each other.
    const QString recording =
        QDir(dir).filePath(QStringLiteral("rec-%1.mp4").arg(QUuid::createUuid().toString(QUuid::Id128)));
    auto* screen = new CameraViewController(std::move(device), video, recording, std::move(result));
    // Remembered only when the screen was really presented. The photo and video handlers use this
    // stack to close the camera or to put the crop screen in its place; the QPointer turns null
    // when the stack is destroyed.
    if (ViewControllerFactory::presentScreen(parent_->navigationController(), screen, true))
        cameraStack_ = screen->navigationController();
}

void ImagePickerWrapper::cameraPhotoTaken(const QImage& photo) {
    // A null photo changes nothing: the camera screen stays open.
    if (photo.isNull()) return;
    // With cropping on, the camera's stack is not dismissed here, because crop() reuses it for its
    // own screen.
    if (crop_) {
        crop(photo, kTagCamera, true);
        return;
    }
    if (cameraStack_) cameraStack_->dismissViewControllerAnimated(true);
    reportImage(photo, kTagCamera);
}

void ImagePickerWrapper::cameraVideoRecorded(const QString& path) {
    if (cameraStack_) cameraStack_->dismissViewControllerAnimated(true);
    // delegate() is null once the parent screen is gone, and then the first frame is not read
    // either.
    if (auto* d = delegate()) d->processVideoPickerComplete(path, getVideoPreViewImage(path));
}

// ---- album ----

void ImagePickerWrapper::takeAlbum(int maxCount) {
    QPointer<ImagePickerWrapper> self(this);
    // A cropped picture is one picture.
    const int count = crop_ ? 1 : qMax(1, maxCount);
    // The count is at least 1: takeAlbum(0) asks for one picture, and with cropping on so does
    // takeAlbum(9).
    parts_.album->pick(AlbumPicker::Kind::Pictures, count, allowGif_, parent_, [self](const QStringList& paths) {
        if (self) self->albumPicturesPicked(paths);
    });
}

void ImagePickerWrapper::takeAlbumVideo() {
    QPointer<ImagePickerWrapper> self(this);
    parts_.album->pick(AlbumPicker::Kind::Videos, 1, false, parent_, [self](const QStringList& paths) {
        if (!self) return;
        // first() below needs a list that is not empty.
        if (paths.isEmpty()) {
            self->warn(mlxTr(QStringLiteral("没有选中任何图片，无法发送图片消息！")));
            return;
        }
        self->albumVideoPicked(paths.first());
    });
}

void ImagePickerWrapper::albumPicturesPicked(const QStringList& paths) {
    if (paths.isEmpty()) {
        warn(mlxTr(QStringLiteral("没有选中任何图片，无法发送图片消息！")));
        return;
    }
    // A file that cannot be read is skipped and the rest are still reported, in the order of the
    // list.
    for (const QString& path : paths) {
        QImageReader reader(path);
        const bool gif = reader.format() == "gif";
        // When GIFs are not allowed, a GIF falls through to the code below and is read as a still
        // picture, its first frame.
        if (gif && allowGif_) {
            QFile file(path);
            // The file's own bytes are passed on undecoded, which keeps the animation. A file that
            // cannot be opened gives an empty array and is skipped below.
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            QSize size = QImageReader(path).size();
            // Width and height are stored low byte first: bytes 0x40 0x01 give 64 + 256 = 320. The
            // quint8 casts matter because char may be signed, and a byte from 0x80 up would become
            // negative. Index 9 is the last one read, hence at least 10 bytes.
            if (!size.isValid() && bytes.size() >= 10)  // the logical screen of the GIF header
                size = QSize(quint8(bytes[6]) | quint8(bytes[7]) << 8, quint8(bytes[8]) | quint8(bytes[9]) << 8);
            if (bytes.isEmpty()) continue;
            if (auto* d = delegate()) d->processGifImagePickerComplete(bytes, size.width(), size.height());
            continue;
        }
        // Must be set before read(): it applies the orientation stored in the file, so a photo
        // taken sideways comes out upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            IMLOG(QStringLiteral("album picture cannot be read: %1").arg(Log::content(path)));
            continue;
        }
        if (crop_) {
            // The first readable picture ends the loop, so no more than one crop screen opens for
            // a pick.
            crop(image, kTagAlbum, false);
            return;
        }
        reportImage(image, kTagAlbum);
    }
}

void ImagePickerWrapper::albumVideoPicked(const QString& path) {
    // From here on the prepared copy is used, not the picked file. Only a video over the limit
    // gets a message on screen; the other failures are just logged.
    const FileManager::PreparedVideo copy = FileManager::preparedVideoForUpload(path, kAlbumVideoLimit);
    switch (copy.result) {
    case FileManager::VideoPreparation::TooLarge:
        warn(mlxTr(QStringLiteral("视频最大支持20M")));
        return;
    case FileManager::VideoPreparation::Missing:
    case FileManager::VideoPreparation::Failed:
        IMLOG(QStringLiteral("album video not prepared: %1").arg(Log::content(path)));
        return;
    case FileManager::VideoPreparation::Prepared: break;
    }
    if (auto* d = delegate()) d->processVideoPickerComplete(copy.path, getVideoPreViewImage(copy.path));
}

// ---- shared steps ----

void ImagePickerWrapper::crop(const QImage& image, const QString& tag, bool replaceTop) {
    QPointer<ImagePickerWrapper> self(this);
    // The tag travels with the callback, so the delegate still learns whether the cropped picture
    // came from the camera or the album.
    auto* screen = new CropViewController(image, [self, tag](const QImage& cropped) {
        if (self && !cropped.isNull()) self->reportImage(cropped, tag);
    });
    if (replaceTop && cameraStack_) {
        // The crop screen takes over the camera's stack instead of being presented over it. If
        // that stack is already gone, the code below presents from the parent.
        cameraStack_->setViewControllers({screen});
        return;
    }
    if (!parent_) {
        // Nothing has taken the screen over yet, so it has to be deleted by hand.
        delete screen;
        return;
    }
    ViewControllerFactory::presentScreen(parent_->navigationController(), screen, true);
}

void ImagePickerWrapper::reportImage(const QImage& image, const QString& tag) {
    if (auto* d = delegate()) d->processImagePickerComplete(image, tag);
}

QImage ImagePickerWrapper::getVideoPreViewImage(const QString& path) {
    return parts_.frames ? parts_.frames->firstFrame(path) : QImage();
}

void ImagePickerWrapper::warn(const QString& text) {
    // The parent's toast comes first, then the key window's, so a warning can still appear after
    // the parent has gone. With neither, the text is dropped.
    Toast* toast = parent_ ? parent_->context().toast() : nullptr;
    if (!toast && UIWindow::keyWindow()) toast = UIWindow::keyWindow()->toast();
    if (toast) toast->showToastWarn(text);
}

bool ImagePickerWrapper::cameraPresent() const {
    // Creates a device just to ask it and releases it on return, so the camera is not held while
    // permissions are being settled.
    const std::unique_ptr<CameraDevice> device = parts_.camera ? parts_.camera() : nullptr;
    return device && device->isAvailable();
}

void ImagePickerWrapper::sayNoCamera() {
    IMLOG(QStringLiteral("no camera: nothing to take"));
    if (Toast* toast = parent_ ? parent_->context().toast() : nullptr)
        toast->showToastWarn(mlxTr(QStringLiteral("未检测到摄像头")));
}

void ImagePickerWrapper::showPermissionAlert(bool camera) {
    // "设置" has no settings page to open on a desktop: both buttons only close the alert.
    const QString title = mlxTr(camera ? QStringLiteral("无法使用相机") : QStringLiteral("无法访问相册"));
    const QString message = mlxTr(camera ? QStringLiteral("请在系统设置中允许本应用使用相机")
                                         : QStringLiteral("请在系统设置中允许本应用访问相册"));
    auto* alert = new UIAlertController(title, message);
    alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    alert->addAction(mlxTr(QStringLiteral("设置")), UIAlertController::Default);
    alert->present(parent_ ? parent_->context().window() : nullptr);
}
