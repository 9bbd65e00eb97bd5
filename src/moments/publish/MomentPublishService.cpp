/*
 * Turns pictures into files, files into server names, and those names into a post. The name
 * returned by prepare() is the only link between the steps: upload() exchanges it for the server's
 * name, discard() deletes the file behind it, and the service keeps no list of its own. The
 * uploaded names come back in through the request given to addRelease(). Storing and discarding
 * work without an account, while uploading and sending need one. Failures arrive as an empty
 * optional or false.
 */
#include "moments/publish/MomentPublishService.h"

#include "engine/Account.h"
#include "foundation/BasicTool.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/RestEndpoints.h"
#include "server/SharedContext.h"
#include "shell/services/AccountBound.h"
#include "storage/FileManager.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace moments {

namespace {

const QString kPreparedPrefix = QStringLiteral("moment-");

// A prepared file is one of ours: a plain name with our prefix, in the picture folder.
QString preparedPath(const QString& name) {
    // A separator could lead out of the picture folder, so "moment-a/b.jpg" gives an empty path
    // just as a name without the prefix does.
    if (!name.startsWith(kPreparedPrefix) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return QDir(FileManager::getSendPicSavedDir()).filePath(name);
}

class AccountMomentPublishService final : public MomentPublishService, AccountBound {
public:
    explicit AccountMomentPublishService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    std::optional<QString> prepare(const PublishPicture& picture) override {
        QByteArray bytes;
        QString extension;
        // The GIF data is checked first because an animated picture may carry a still image too,
        // and encoding that would lose the animation.
        if (!picture.gif.isEmpty()) {
            bytes = picture.gif;  // an animated picture goes up as it is
            extension = QStringLiteral(".gif");
        } else if (!picture.image.isNull()) {
            bytes = BasicTool::imageCompressForQuality(
                BasicTool::imageCompressForWidthScale(picture.image, FileManager::kPictureWidth), FileManager::kPictureQuality);
            extension = QStringLiteral(".jpg");
        }
        // Catches a picture with neither kind of data as well as an encoding that produced
        // nothing, before a file is created.
        if (bytes.isEmpty()) return std::nullopt;
        // A name of its own, created exclusively: two runs never share or overwrite a file.
        const QString name = kPreparedPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
        if (!QDir().mkpath(FileManager::getSendPicSavedDir())) return std::nullopt;
        QFile file(preparedPath(name));
        // NewOnly makes the open fail if the file exists. Comparing the written count with the
        // size treats a partial write as a failure, like an error result of -1.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) {
            IMLOG(QStringLiteral("要上传的朋友圈图片文件写入失败"));
            // The caller gets no name on failure and so could not discard a partly written file
            // itself.
            file.remove();
            return std::nullopt;
        }
        return name;
    }

    void upload(const QString& prepared, std::function<void(const std::optional<QString>&)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            const auto fm = a.fileManager();
            if (!fm) return done(std::nullopt);
            // The callbacks copy done because they may run after upload() has returned, when a
            // reference to its parameter would dangle.
            fm->processImageUpload(
                prepared, false, [] {}, nullptr, [done] { done(std::nullopt); },
                [done](const QVariant& data) {
                    // A reply without the stored name ends the run as a failed upload does.
                    const QVariant name = data.toMap().value(QStringLiteral("fileName"));
                    // A reply that is not a map turns into an empty one and ends here too. The
                    // type check also refuses a number, which toString() would otherwise turn into
                    // a name.
                    if (name.typeId() != QMetaType::QString || name.toString().isEmpty()) {
                        IMLOG(QStringLiteral("发朋友圈  上传图片失败 (no fileName)"));
                        return done(std::nullopt);
                    }
                    done(name.toString());
                });
        }, std::nullopt);
    }

    void discard(const QString& prepared) override {
        const QString path = preparedPath(prepared);
        // A refused name has an empty path and is ignored; a file that is already gone does no
        // harm, as remove() just returns false.
        if (!path.isEmpty()) QFile::remove(path);
    }

    void addRelease(const ReleaseRequest& request, std::function<void(bool)> done) override {
        withAccountOrFail(done, [&](Account& a) {
            RestEndpoints* rest = a.sharedContext() ? a.sharedContext()->httpHelper() : nullptr;
            // done may be empty here, and calling an empty std::function throws, so it is tested
            // before each direct call.
            if (!rest) return done ? done(false) : void();
            // Latitude, longitude and model are the same for every post; the position the user
            // confirmed travels as text in releasePosition.
            const QVariantMap params{{QStringLiteral("userUid"), a.currentLoginUserId()},
                                     {QStringLiteral("contentType"), request.contentType},
                                     {QStringLiteral("latitude"), QStringLiteral("1")},
                                     {QStringLiteral("longitude"), QStringLiteral("1")},
                                     {QStringLiteral("model"), QStringLiteral("iphone-x")},
                                     {QStringLiteral("releaseContent"), request.releaseContent},
                                     {QStringLiteral("resources"), request.resources},
                                     {QStringLiteral("releasePosition"), request.releasePosition}};
            rest->apiPublishFriendToServer(params, [done](const std::optional<QVariant>& reply) {
                IMLOG(QStringLiteral("上传朋友圈abc  result = %1").arg(reply ? QStringLiteral("ok") : QStringLiteral("none")));
                // Any reply counts as success, whatever it holds. The flag is stored before done
                // runs, so a caller that reacts by showing the timeline already finds it set.
                if (reply) UserDefaults::setValue(QStringLiteral("isPublish"), QStringLiteral("1"));
                if (done) done(reply.has_value());
            });
        }, false);
    }
};

}  // namespace

std::shared_ptr<MomentPublishService> MomentPublishService::overAccount(const std::shared_ptr<Account>& account) {
    // The shared pointer becomes a weak one in the constructor, so holding this service does not
    // by itself keep the account alive.
    return std::make_shared<AccountMomentPublishService>(account);
}

}  // namespace moments
