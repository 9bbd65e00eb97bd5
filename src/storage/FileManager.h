#pragma once
// The signed-in user's media files: the local folders for pictures, photos, videos and received
// files, the preparation of a picture, a GIF or a video for sending (named by the MD5 of the
// content), the check and upload of a prepared picture, the file and video uploads, and the
// download addresses of the file server.
//
// The storage layer does not talk to the server itself: the upload base address, the path keys,
// the upload token, the multipart upload and the window's toasts come from a MediaUploadHost,
// which the server-access layer implements on the shared context (FileManagerUploadHost).

#include "storage/VideoFrameReader.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class MediaUploadHost {
public:
    using Progress = std::function<void(qint64 completed, qint64 total)>;
    using Success = std::function<void(const QVariantMap& reply)>;
    // A transport error's description, or nothing for a reply whose "status" is not 200.
    using Failure = std::function<void(const std::optional<QString>& error)>;

    virtual ~MediaUploadHost() = default;
    virtual QString uploadBaseUrl() = 0;   // BASE_URL_UPLOAD of the server line in use
    virtual QString uploadPathKey1() = 0;
    virtual QString uploadPathKey2() = 0;
    virtual QString uploadToken() = 0;     // the 15-digit token, without the "_token" suffix
    // Shows a warning toast on the application window; called on the main thread.
    virtual void showWarningToast(const QString& text) = 0;
    // One multipart POST of the local file under the name, with the text fields first. Callbacks
    // arrive on the main thread; exactly one of success or failure runs.
    virtual void upload(const QString& localPath, const QString& fileName, const QString& url,
                        const QVariantMap& fields, Progress progress, Success success, Failure failure) = 0;
};

class FileManager {
public:
    using Callback = std::function<void()>;
    using FractionCallback = std::function<void(double fraction)>;
    using DataCallback = std::function<void(const QVariant& data)>;
    using ReplyCallback = std::function<void(const QVariantMap& reply)>;
    using FailCallback = std::function<void(const std::optional<QString>& error)>;

    static constexpr qint64 kPictureLimit = 2097152;  // chat pictures
    static constexpr qint64 kPhotoLimit = 3145728;    // photos
    static constexpr int kPictureWidth = 1000;
    static constexpr double kPictureQuality = 0.75;

    // frames: the first-frame reader of videos; nothing uses the FFmpeg one.
    FileManager(QString uid, std::shared_ptr<MediaUploadHost> host,
                std::shared_ptr<VideoFrameReader> frames = nullptr);

    const QString& uid() const { return uid_; }

    // Folders under the documents folder, the same for every account.
    static QString getSendPhotoSavedDir();
    static QString getSendPicSavedDir();
    static QString getSendVideoSavedDir();
    static QString getReceivedFileSavedDir();
    static QString getSendPhotoSavedDirHasSlash();
    static QString getSendPicSavedDirHasSlash();
    static QString getReceivedFileSavedDirHasSlash();
    static QString imageDir(bool forPhoto) { return forPhoto ? getSendPhotoSavedDir() : getSendPicSavedDir(); }

    // "<name>.jpg"; nothing for an absent name.
    static std::optional<QString> constructImageFileName(const std::optional<QString>& name);

    // The picture scaled to 1000 px wide, JPEG at 0.75, saved as "<md5>.jpg" in the photo or
    // picture folder; the file name, or nothing when it could not be written.
    std::optional<QString> preparedImageForUpload(const QImage& image, bool forPhoto);
    // The GIF data unchanged as "<md5>.gif"; the file name, or nothing when it could not be written.
    std::optional<QString> preparedGifImageForUpload(const QByteArray& gif, bool forPhoto);
    // A copy of the picked video as "<md5>.<extension>" in the video folder (the picked file
    // stays); the new full path, or nothing when the source cannot be read or the copy fails.
    std::optional<QString> preparedVideoForUpload(const QString& sourcePath);
    // The same for a video picked in the album, refused above maxBytes: the size comes from the
    // file system, so a refused file is never opened. The picked file is copied, never moved.
    enum class VideoPreparation { Prepared, Missing, TooLarge, Failed };
    struct PreparedVideo {
        VideoPreparation result = VideoPreparation::Failed;
        QString path;  // the copy, when prepared
    };
    static PreparedVideo preparedVideoForUpload(const QString& sourcePath, qint64 maxBytes);

    // Checks a prepared picture (present, not empty, within the limit) and uploads it; a refusal
    // shows one warning toast and calls processFaild once, without any request.
    void processImageUpload(const std::optional<QString>& fileName, bool forPhoto, const Callback& processing,
                            const FractionCallback& progress, const Callback& processFaild,
                            const DataCallback& processOk);

    void uploadMsgImageFile(const QString& fileName, const QString& localUid, bool usedFor,
                            const FractionCallback& progress, const FailCallback& completeFail,
                            const ReplyCallback& completeSucess);
    void uploadMsgFile(const QString& filePath, const QString& localUid, const FailCallback& completeFail,
                       const DataCallback& completeSucess);
    void uploadMsgVideoFile(const QString& filePath, const QString& localUid, const FractionCallback& progress,
                            const FailCallback& completeFail, const DataCallback& completeSucess);

    // The first frame of the video; a null image when none can be read.
    QImage getVideoPreViewImage(const QString& videoPath);

    // Addresses relative to the file server; every query value is percent-encoded.
    QString getImageDownloadURL(const QString& fileName, bool dump) const;
    QString getPhotoDownloadURL(const QString& fileName) const;
    static QString getBigFileDownloadURL(const QString& fileMd5, qint64 skip, const QString& uid);

    // "<base>/api/files/fileUpload/<key1>/<key2>", or empty without a host.
    QString uploadUrl() const;

    // One upload of a local file to the chat-file address under its bare name, with the user id
    // and the upload token; without an upload service the failure runs at once.
    void uploadWithFields(const QString& localPath, const QString& localUid, const MediaUploadHost::Progress& progress,
                          const MediaUploadHost::Success& success, const MediaUploadHost::Failure& failure);
    // A warning toast on the window, from any thread.
    void warn(const QString& text);

private:

    QString uid_;
    std::shared_ptr<MediaUploadHost> host_;
    std::shared_ptr<VideoFrameReader> frames_;
};
