#pragma once
// Where the avatar provider (ui/AvatarImageProvider.h) takes its pictures from: the avatar
// addresses of HeadHelper under the server configuration's avatar base, the image cache, and a
// download that stores what it gets in that cache. The application delegate installs it once at
// launch.

#include "ui/AvatarImageProvider.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class Account;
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

// What the account's records say of a user's avatar: the signed-in user, a friend or a member of
// one of the user's groups is known, under the user's own name (not a remark, not a group
// nickname, not what a message carried); the version is the device's map of avatar versions (the
// signed-in user's own record's when higher).
ui::AvatarImages::Identity avatarIdentity(const Account* account, const QString& uid);
// Installs the account's identities for the process (the account asked for at each use; none:
// no user is known and every version is 0).
void installAvatarIdentities(std::function<std::shared_ptr<Account>()> account);

// Where the picture provider (ui/PictureImageProvider.h) takes its files from: the image cache's
// disk layer (the cache's file of the address) and a plain download written there atomically.
// The application delegate installs it once at launch; tests install it too.
void installPictureSource(ImageCache* cache = nullptr);

}  // namespace shell
