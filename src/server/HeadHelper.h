#pragma once
// The user's own and a group's avatar: preparation (640 px wide JPEG named "<uid>_<md5>.jpg" in
// the avatar folder), the size checks and upload, and the avatar addresses.

#include "server/FileUploadHelper.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class HeadHelper {
public:
    using Callback = std::function<void()>;
    using DataCallback = std::function<void(const QVariant& data)>;
    using FailCallback = std::function<void(const std::optional<HttpError>& error)>;
    using ReplyCallback = std::function<void(const QVariantMap& reply)>;

    static constexpr qint64 kAvatarLimit = 2097152;
    static constexpr int kAvatarWidth = 640;

    explicit HeadHelper(TransferContext context);

    static QString getUserAvatarSavedDir();
    static QString getUserAvatarSavedDirHasSlash();
    // "<uid>_<second>.jpg"; nothing when either is missing.
    static std::optional<QString> constructAvatarFileName(const std::optional<QString>& second,
                                                          const std::optional<QString>& uid);

    // An id that may enter a file name: 1 to 64 ASCII letters and digits.
    static bool isPlainId(const QString& id);
    // The image scaled to 640 px wide, JPEG at 0.75, saved as "<uid>_<md5>.jpg"; the file name,
    // or nothing when the id is not a plain id or the file could not be written.
    std::optional<QString> preparedAvatarForUpload(const QImage& image, const QString& uid);

    // Checks the prepared file (present, not empty, at most 2 MiB) and uploads it as the signed-in
    // user's avatar (kind "1") or a group's (kind "2"). A refusal shows one warning toast and
    // calls processFaild once, without any request.
    void processAvatarUpload(const std::optional<QString>& fileName, const Callback& processing,
                             const Callback& processFaild, const DataCallback& processOk);
    void processAvatarUpload1(const std::optional<QString>& fileName, const QString& gid, const Callback& processing,
                              const Callback& processFaild, const DataCallback& processOk);

    void uploadAvatarFileImpl(const QString& fileName, const QString& localUid, const FailCallback& completeFail,
                              const ReplyCallback& completeSucess);
    void uploadAvatarFileImpl1(const QString& fileName, const QString& localUid, const FailCallback& completeFail,
                               const ReplyCallback& completeSucess);

    // "<base>/api/files/saveUpload/<key1>/<key2>/<owner>/<kind>".
    QString avatarUploadUrl(const QString& ownerId, const QString& kind) const;

    // The user avatar "<ALIYUNOSS>user/<uid>/<uid>.png", with "?timestamp=<version>" when the
    // version is not empty; the group avatar "<ALIYUNOSS>group/<gid>/<gid>.png".
    static QString userAvatarURL(const QString& avatarBase, const QString& uid, const QString& version = QString());
    static QString groupAvatarURL(const QString& avatarBase, const QString& gid);

    // The legacy user-avatar download address.
    static QString getUserAvatarDownloadURL(const QString& uid, const std::optional<QString>& localCurrentCached,
                                            bool enforceDawnload);
    static QString getUserAvatarDownloadURL(const QString& uid) { return getUserAvatarDownloadURL(uid, std::nullopt, true); }
    static QString getUserAvatarDownloadURL(const QString& uid, const QString& cached) {
        return getUserAvatarDownloadURL(uid, cached, false);
    }

    const TransferContext& context() const { return context_; }

private:
    void processUpload(const std::optional<QString>& fileName, const QString& ownerId, const QString& kind,
                       const Callback& processing, const Callback& processFaild, const DataCallback& processOk);
    void upload(const QString& fileName, const QString& ownerId, const QString& kind, const FailCallback& completeFail,
                const ReplyCallback& completeSucess);
    void warn(const QString& text);

    TransferContext context_;
};
