/*
 * Supplies the shared views' image providers with avatar addresses, cached and downloaded
 * pictures, and the names and versions of people. Each install function hands a set of callbacks
 * to a process-wide provider object, which calls them later, so what they capture has to stay
 * valid. Avatars pass through the image cache as decoded images, whereas other pictures are
 * written straight to the cache's disk path as the bytes received.
 */
#include "shell/app/AvatarSource.h"

#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/GroupMemberDirectory.h"
#include "server/FileDownloadHelper.h"
#include "server/HeadHelper.h"
#include "server/ImageCache.h"
#include "server/NetworkAccess.h"
#include "ui/AvatarImageProvider.h"
#include "ui/PictureImageProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <memory>

namespace shell {

// An empty result means there is no address: the id is empty or the kind is neither user nor
// group. A group at version 7 gets "?timestamp=7" appended, so a new version yields a new address;
// at version 0 or below the plain address is used.
QString avatarAddress(const QString& avatarBase, const QString& kind, const QString& id, qint64 version) {
    if (id.isEmpty()) return QString();
    const QString v = version > 0 ? QString::number(version) : QString();
    if (kind == ui::AvatarImages::kUser) return HeadHelper::userAvatarURL(avatarBase, id, v);
    if (kind == ui::AvatarImages::kGroup) {
        const QString url = HeadHelper::groupAvatarURL(avatarBase, id);
        return v.isEmpty() ? url : url + QStringLiteral("?timestamp=") + v;
    }
    return QString();
}

void installAvatarSource(AvatarSourceOptions options) {
    // The callbacks keep this plain pointer, so a cache passed in must outlive the installed
    // source.
    ImageCache* cache = options.cache ? options.cache : &ImageCache::shared();
    auto download = options.download;
    if (!download) download = [](const QString& url, std::function<void(const QImage&)> done) {
        FileDownloadHelper::downloadImage(url, done);
    };
    ui::AvatarImages::Source source;
    // The base is read on the main thread and remembered for the image reader's thread, which
    // then finds a stored picture at once.
    struct Base {
        QMutex mutex;
        QString last;
    };
    auto remembered = std::make_shared<Base>();
    source.address = [base = options.avatarBase, remembered](const QString& kind, const QString& id, qint64 version) {
        QString b;
        const bool main = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
        QMutexLocker lock(&remembered->mutex);
        // Only the main thread asks for the base; other threads use the last answer, and get an
        // empty address until the main thread has asked once. The callback runs with the mutex
        // held, and the mutex is not recursive, so it must not request an avatar address itself.
        if (main && base) remembered->last = base();
        b = remembered->last;
        lock.unlock();
        return b.isEmpty() ? QString() : avatarAddress(b, kind, id, version);
    };
    source.cached = [cache](const QString& url) {
        const QImage memory = cache->imageFromMemory(url);
        return memory.isNull() ? cache->imageFromDisk(url) : memory;
    };
    source.fetch = [cache, download](const QString& url, std::function<void(const QImage&)> done) {
        download(url, [cache, url, done](const QImage& image) {
            // A failed download arrives as a null image: it is not stored, but is still passed on
            // so that the waiting caller hears of the failure.
            if (!image.isNull()) cache->store(image, url);
            if (done) done(image);
        });
    };
    source.drop = [cache](const QString& url) { cache->removeImage(url); };
    ui::AvatarImages::instance().setSource(std::move(source));
}

// Looks for the person as the signed-in user first, then in the contacts, then among group
// members; the first match gives the name. Someone found nowhere stays unknown but still carries
// the version the contact manager reports.
ui::AvatarImages::Identity avatarIdentity(const Account* account, const QString& uid) {
    ui::AvatarImages::Identity who;
    if (!account || uid.isEmpty()) return who;
    const auto contacts = account->contactMgr();
    who.version = contacts ? contacts->avatarVersion(uid) : 0;
    const IMLoginUser me = account->loginUser();
    if (me.userUidText() == uid) {
        who.known = true;
        who.name = me.nickname.trimmed();
        // The newer of the two versions wins: 3 from the contacts and 5 from the sign-in record
        // give 5. Text that is not a number counts as 0 and so cannot lower the result.
        who.version = std::max(who.version, me.avatarVersion.toLongLong());
    } else if (const auto friendRecord = contacts ? contacts->rosterById(uid) : nullptr) {
        who.known = true;
        who.name = friendRecord->nickname.trimmed();
    } else if (const auto members = account->groupMembers()) {
        if (const auto member = members->anyMember(uid)) {
            who.known = true;
            who.name = member->nickname.trimmed();
        }
    }
    who.version = std::max<qint64>(0, who.version);
    return who;
}

void installAvatarIdentities(std::function<std::shared_ptr<Account>()> account) {
    if (!account) return ui::AvatarImages::instance().setIdentities({});
    ui::AvatarImages::instance().setIdentities([account = std::move(account)](const QString& uid) {
        // Asked for at every lookup, so a change of user needs no new installation; the shared
        // pointer keeps the account alive until the identity is built.
        const std::shared_ptr<Account> a = account();
        return avatarIdentity(a.get(), uid);
    });
}

void installPictureSource(ImageCache* cache) {
    if (!cache) cache = &ImageCache::shared();
    ui::PictureImages::Source source;
    source.path = [cache](const QString& address) { return cache->diskPath(address); };
    source.fetch = [cache](const QString& address, std::function<void(bool)> done) {
        const QUrl url(address);
        // Anything but http and https is refused, and done is then called before fetch returns.
        if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) return done(false);
        QNetworkReply* reply = NetworkAccess::shared().get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, cache, address, done] {
            reply->deleteLater();
            bool ok = false;
            if (reply->error() == QNetworkReply::NoError) {
                const QString path = cache->diskPath(address);
                // QSaveFile does not create missing folders, so the path is made first.
                QDir().mkpath(QFileInfo(path).absolutePath());
                // The data goes to a temporary file that replaces the target only on commit, so a
                // reader of this path never meets a half-written picture and a failed write leaves
                // an earlier one in place.
                QSaveFile file(path);
                ok = file.open(QIODevice::WriteOnly) && file.write(reply->readAll()) >= 0 && file.commit();
            }
            done(ok);
        });
    };
    ui::PictureImages::instance().setSource(std::move(source));
}

}  // namespace shell
