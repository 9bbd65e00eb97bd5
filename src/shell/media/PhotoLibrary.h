#pragma once
// "Save to album" on a desktop: copies of pictures and videos, each under a new unique name, in
// the user's Pictures and Videos folders. The image browser, the video player, the QR-code card
// and the received files save through the shared library; tests install their own folders.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;
    // The path of the new file, or nothing when it could not be written.
    virtual std::optional<QString> saveImage(const QImage& image) = 0;
    // Encoded picture bytes kept as they are (a GIF stays animated); suffix without the dot.
    virtual std::optional<QString> saveImageData(const QByteArray& bytes, const QString& suffix) = 0;
    // A copy of the video file; the file itself stays where it is.
    virtual std::optional<QString> saveVideo(const QString& path) = 0;

    // The library in use: the user's own folders unless replaced (null restores them).
    static std::shared_ptr<PhotoLibrary> shared();
    static void setShared(std::shared_ptr<PhotoLibrary> library);
};

// Copies into two folders, created when missing. Names are "IMG_<time>_<n>.<suffix>" and
// "VID_<time>_<n>.<suffix>", created exclusively, so two saves never share or replace a file.
class FolderPhotoLibrary : public PhotoLibrary {
public:
    // Empty folders: the user's Pictures and Videos locations.
    explicit FolderPhotoLibrary(QString picturesDir = QString(), QString videosDir = QString());

    std::optional<QString> saveImage(const QImage& image) override;
    std::optional<QString> saveImageData(const QByteArray& bytes, const QString& suffix) override;
    std::optional<QString> saveVideo(const QString& path) override;

    QString picturesDir() const { return pictures_; }
    QString videosDir() const { return videos_; }

private:
    QString pictures_;
    QString videos_;
};
