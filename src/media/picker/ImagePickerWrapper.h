#pragma once
// The media tools' MLImagePickerWrapper: permissions first (PermissionProvider), then our camera
// screen, the album dialog (AlbumPicker) and our square crop screen. Results reach the delegate
// only while the parent screen lives.

#include "media/picker/AlbumPicker.h"
#include "media/picker/CameraDevice.h"
#include "media/picker/PermissionHelper.h"
#include "shell/media/MLImagePickerWrapper.h"
#include "storage/VideoFrameReader.h"

#include <QPointer>
#include <functional>
#include <memory>

class NavigationController;

class ImagePickerWrapper : public MLImagePickerWrapper {
    Q_OBJECT
public:
    // What the wrapper works with; an empty part takes the shared or default one.
    struct Parts {
        std::shared_ptr<PermissionProvider> permissions;
        std::shared_ptr<AlbumPicker> album;
        std::function<std::unique_ptr<CameraDevice>()> camera;
        std::shared_ptr<VideoFrameReader> frames;
    };

    ImagePickerWrapper(BaseViewController* parent, MLImagePickerCompleteDelegate* delegate, bool crop,
                       Parts parts = {});

    void takePhoto() override;
    void takeVideo() override;
    void takeAlbum(int maxCount = 1) override;
    void takeAlbumVideo() override;
    void setAllowPickingGif(bool allow) override { allowGif_ = allow; }
    bool allowPickingGif() const override { return allowGif_; }
    bool enableCrop() const override { return crop_; }

    // The first frame of a video; a null image when none can be read.
    QImage getVideoPreViewImage(const QString& path);

    // The steps after the pickers, for the album dialog and the camera screen (and tests).
    void albumPicturesPicked(const QStringList& paths);
    void albumVideoPicked(const QString& path);
    void cameraPhotoTaken(const QImage& photo);
    void cameraVideoRecorded(const QString& path);

private:
    void cameraStep(bool video);
    void openCamera(bool video);
    void showPermissionAlert(bool camera);
    bool cameraPresent() const;
    // The toast "未检测到摄像头" over the screen.
    void sayNoCamera();
    void warn(const QString& text);
    void crop(const QImage& image, const QString& tag, bool replaceTop);
    void reportImage(const QImage& image, const QString& tag);
    MLImagePickerCompleteDelegate* delegate() const { return parent_ ? delegate_ : nullptr; }

    QPointer<BaseViewController> parent_;
    MLImagePickerCompleteDelegate* delegate_;
    bool crop_;
    bool allowGif_ = false;
    Parts parts_;
    QPointer<NavigationController> cameraStack_;
};
