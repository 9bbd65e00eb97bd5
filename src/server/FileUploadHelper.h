#pragma once
// The multipart upload that every upload of the client uses (avatars, chat pictures, videos,
// files, voice), outside the REST envelope: text fields first, then the file as part "file"
// ("application/octet-stream"), 90 s time-out. With a signed-in user it carries the envelope's
// signed headers (user id, token, time, signature), so that the server can tell whose upload it
// is before taking its body; avatars need them. Success only when the reply's "status" reads as 200.
//
// Also the upload host of the per-user media files (FileManagerUploadHost) and the few things of
// the shared context that file transfer reads (TransferContext).

#include "server/HttpService.h"
#include "storage/FileManager.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class IPServer;
class SharedContext;
class ToastWindow;

// What uploads and downloads read of the shared context.
struct TransferContext {
    std::shared_ptr<IPServer> ipServer;            // BASE_URL_UPLOAD, ALIYUNOSS
    ToastWindow* window = nullptr;                 // warning toasts; may be null
    std::function<QString()> currentUid;           // the signed-in user's id, empty when none
    std::function<IMLoginUserPtr()> currentUser;   // the signed-in user, null when none

    // The signed headers of the current user for an upload; none without a user.
    HttpHeaderList uploadHeaders() const;

    static TransferContext fromSharedContext(SharedContext& context);
};

class FileUploadHelper {
public:
    using Progress = std::function<void(qint64 completed, qint64 total)>;
    using Success = std::function<void(const QVariantMap& reply)>;
    // The transport error, or nothing for a reply whose "status" is not 200.
    using Failure = std::function<void(const std::optional<HttpError>& error)>;

    static constexpr int kTimeoutMs = 90000;

    // Posts the file at filePath under fileName with the fields to the address. May be called on
    // any thread; the request is made and the callbacks run on the main thread, always after
    // this call has returned, and exactly one of success or failure runs.
    static void uploadFileImpl(const QString& filePath, const QString& fileName, const QString& url,
                               const QVariantMap& params, Progress progress, Success success, Failure failure,
                               const HttpHeaderList& headers = {});

    // True when the reply is an object whose "status" (number or text) reads as 200.
    static bool isSuccessReply(const QVariant& reply);
};

// The media-file uploads through FileUploadHelper with the configured path keys and token, the
// upload base of the server line in use and the window's warning toasts.
class FileManagerUploadHost final : public MediaUploadHost {
public:
    explicit FileManagerUploadHost(TransferContext context);

    QString uploadBaseUrl() override;
    QString uploadPathKey1() override;
    QString uploadPathKey2() override;
    QString uploadToken() override;
    void showWarningToast(const QString& text) override;
    void upload(const QString& localPath, const QString& fileName, const QString& url, const QVariantMap& fields,
                Progress progress, Success success, Failure failure) override;

private:
    TransferContext context_;
};

// The account's media-file manager, uploading through the shared context.
std::shared_ptr<FileManager> makeFileManager(const QString& uid, SharedContext& context);
