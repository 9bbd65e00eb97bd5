#pragma once
// The one object through which a screen takes a photo or a video with the camera or picks
// pictures or a video from the album. The screen makes a wrapper with itself as parent and
// delegate, calls a take operation and hears the result through the delegate:
//
//     picker_ = MLImagePickerWrapper::create(this, this, /*crop*/ true);
//     picker_->takeAlbum();
//
// The media tools install the implementation (camera screen, album dialog, crop screen); until
// then every operation only logs.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class BaseViewController;

// Every operation is optional; the defaults do nothing.
class MLImagePickerCompleteDelegate {
public:
    virtual ~MLImagePickerCompleteDelegate() = default;
    // A still picture; the tag names the source (kTagCamera or kTagAlbum).
    virtual void processImagePickerComplete(const QImage& image, const QString& tag) {
        Q_UNUSED(image);
        Q_UNUSED(tag);
    }
    // A GIF from the album: its bytes unchanged and its size.
    virtual void processGifImagePickerComplete(const QByteArray& gif, double width, double height) {
        Q_UNUSED(gif);
        Q_UNUSED(width);
        Q_UNUSED(height);
    }
    // A recorded or picked video: its path and its first frame.
    virtual void processVideoPickerComplete(const QString& path, const QImage& cover) {
        Q_UNUSED(path);
        Q_UNUSED(cover);
    }
};

class MLImagePickerWrapper : public QObject {
    Q_OBJECT
public:
    static const QString kTagCamera;  // "图片选择wrapper处理完成从【相机】"
    static const QString kTagAlbum;   // "图片选择wrapper处理完成从【相册】"
    // Album videos above this many bytes are refused.
    static constexpr qint64 kAlbumVideoLimit = 20971520;

    using QObject::QObject;

    virtual void takePhoto() = 0;
    virtual void takeVideo() = 0;
    // Pictures from the album, each reported on its own; at most maxCount (the moments take 9).
    virtual void takeAlbum(int maxCount = 1) = 0;
    virtual void takeAlbumVideo() = 0;
    // GIF pictures are offered by later takeAlbum calls (off at creation).
    virtual void setAllowPickingGif(bool allow) = 0;
    virtual bool allowPickingGif() const = 0;
    virtual bool enableCrop() const = 0;

    // The wrapper of the screen: it lives as long as the returned object (the screen keeps it) and
    // reports only while the screen lives.
    static std::unique_ptr<MLImagePickerWrapper> create(BaseViewController* parent,
                                                        MLImagePickerCompleteDelegate* delegate, bool crop = false);
    using Maker = std::function<std::unique_ptr<MLImagePickerWrapper>(BaseViewController* parent,
                                                                      MLImagePickerCompleteDelegate* delegate,
                                                                      bool crop)>;
    // The media tools' implementation (null: the logging stand-in).
    static void installMaker(Maker maker);
};
