#pragma once
// Where the avatar provider (ui/AvatarImageProvider.h) takes its pictures from: the avatar
// addresses of HeadHelper under the server configuration's avatar base, the image cache, and a
// download that stores what it gets in that cache. The application delegate installs it once at
// launch.

#include <QImage>
#include <QString>
#include <functional>

class ImageCache;

namespace shell {

// A user's or a group's avatar address: HeadHelper::userAvatarURL / groupAvatarURL (ids
// percent-encoded), with "?timestamp=<version>" only for a version above 0.
QString avatarAddress(const QString& avatarBase, const QString& kind, const QString& id, qint64 version);

struct AvatarSourceOptions {
    std::function<QString()> avatarBase;  // the configuration's "ALIYUNOSS", read at each use
    ImageCache* cache = nullptr;          // the shared cache when null
    // Downloads an image (null on failure); FileDownloadHelper::downloadImage when empty.
    std::function<void(const QString& url, std::function<void(const QImage&)> done)> download;
};
// Installs the source for the process (replacing the one before).
void installAvatarSource(AvatarSourceOptions options);

// Where the picture provider (ui/PictureImageProvider.h) takes its files from: the image cache's
// disk layer (the cache's file of the address) and a plain download written there atomically.
// The application delegate installs it once at launch; tests install it too.
void installPictureSource(ImageCache* cache = nullptr);

}  // namespace shell
