/*
 * Turns a local file and text fields into one multipart POST and reduces the outcome to a success
 * or a failure callback. A call enters through uploadFileImpl, is queued to the main thread and
 * continues in startUpload, which builds the body, sends it and judges the reply.
 * FileManagerUploadHost adapts this path to the media-file manager, while TransferContext supplies
 * the server line, the window and the signed headers. The request's objects hang from the network
 * reply, so they live exactly as long as it does.
 */
#include "server/FileUploadHelper.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "server/ClientConfig.h"
#include "server/IPServer.h"
#include "server/NetworkAccess.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

TransferContext TransferContext::fromSharedContext(SharedContext& context) {
    TransferContext t;
    t.ipServer = context.ipServer();
    t.window = context.window();
    HttpServiceManager* manager = context.httpManager();
    // The user is looked up on each call, so a context kept for long follows a later sign-in or
    // sign-out, whereas ipServer and window stay as they were here. The lambdas hold a bare
    // pointer, so the manager must outlive each copy of the context.
    t.currentUid = [manager] {
        const IMLoginUserPtr user = manager ? manager->currentUser() : nullptr;
        return user ? user->userUidText() : QString();
    };
    t.currentUser = [manager] { return manager ? manager->currentUser() : nullptr; };
    return t;
}

HttpHeaderList TransferContext::uploadHeaders() const {
    const IMLoginUserPtr user = currentUser ? currentUser() : nullptr;
    // Without a user or an access token the list is empty and the upload goes out unsigned instead
    // of being refused here. The headers carry the current time, so build them anew for each
    // upload.
    if (!user || user->accessToken.isEmpty()) return {};
    return HttpService::buildHeaders(user.get(), IMLoginUser::currentTimeStr());
}

namespace {

// A quoted-string value of a Content-Disposition parameter.
QByteArray quoted(const QString& text) {
    QByteArray b = text.toUtf8();
    // Backslashes are doubled first; done after the quotes, the step would also double the
    // backslashes just put before them. So a"b\c becomes "a\"b\\c". Line breaks are dropped
    // because one inside the value would end the header line.
    b.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "").replace('\n', "");
    return '"' + b + '"';
}

void startUpload(const QString& filePath, const QString& fileName, const QString& url, const QVariantMap& params,
                 const HttpHeaderList& headers, const FileUploadHelper::Progress& progress,
                 const FileUploadHelper::Success& success, const FileUploadHelper::Failure& failure) {
    // The token is taken out of a copy kept for the log; the fields that are sent still contain
    // it.
    QVariantMap shown = params;
    if (shown.contains(QStringLiteral("token"))) shown.remove(QStringLiteral("token"));
    IMLOG(QStringLiteral("上传数据 filePath = %1 ==%2  ==%3\n params=%4")
              .arg(Log::content(filePath), Log::content(fileName), Log::content(url),
                   Log::content(Log::excerpt(QJsonDocument(QJsonObject::fromVariantMap(shown)).toJson(QJsonDocument::Compact)))));

    auto fail = [failure](const std::optional<HttpError>& error) {
        // Always after the call has returned.
        QTimer::singleShot(0, [failure, error] {
            if (failure) failure(error);
        });
    };
    auto* file = new QFile(filePath);
    const QUrl address(url);
    // An empty server base gives an address such as /api/files/saveUpload/..., which has no scheme
    // and ends here as a failure with code -1 and HTTP status 0. The file is opened last, so a bad
    // address never touches it.
    if (!address.isValid() || address.scheme().isEmpty() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        fail(HttpError{-1, 0, QStringLiteral("cannot read %1 or bad address %2").arg(filePath, url)});
        return;
    }

    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The map iterates in key order, so file_name is sent before user_uid, and both before the
    // file.
    for (auto it = params.begin(); it != params.end(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=" + quoted(it.key()));
        part.setBody(it.value().toString().toUtf8());
        multi->append(part);
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\"; filename=" + quoted(fileName));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    filePart.setBodyDevice(file);
    // The part only refers to the open file and reads it while sending, so the file must live as
    // long as the body; the parent link ensures that and later frees it.
    file->setParent(multi);
    multi->append(filePart);

    QNetworkRequest request(address);
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    // Qt counts this limit from the last bytes moved, so a slow upload that keeps progressing
    // isn't cut off.
    request.setTransferTimeout(FileUploadHelper::kTimeoutMs);
    QNetworkReply* reply = NetworkAccess::shared().post(request, multi);
    // This completes the ownership chain: the reply owns the body, the body owns the file, and
    // deleting the reply frees all three.
    multi->setParent(reply);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 done, qint64 total) {
        // Qt also reports totals of 0 or -1 when there is nothing to measure. Dropping them lets
        // receivers divide by total.
        if (progress && total > 0) progress(done, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, success, failure] {
        // The reply can't be deleted inside its own signal, so deletion waits for the event loop;
        // reading it below is still valid.
        reply->deleteLater();
        const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt reports HTTP statuses such as 404 as errors too, so the JSON body of such a reply is
        // never looked at.
        if (reply->error() != QNetworkReply::NoError) {
            if (failure) failure(HttpError{static_cast<int>(reply->error()), httpStatus, reply->errorString()});
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        if (!doc.isObject()) {
            if (failure) failure(HttpError{-1, httpStatus, QStringLiteral("the reply is not a JSON object")});
            return;
        }
        const QVariantMap map = doc.object().toVariantMap();
        if (FileUploadHelper::isSuccessReply(map)) {
            if (success) success(map);
        } else if (failure) {
            failure(std::nullopt);
        }
    });
}

}  // namespace

void FileUploadHelper::uploadFileImpl(const QString& filePath, const QString& fileName, const QString& url,
                                      const QVariantMap& params, Progress progress, Success success, Failure failure,
                                      const HttpHeaderList& headers) {
    // Everything is captured by value, since the caller's strings and callbacks may be gone when
    // the main thread gets to the task.
    Queue::main()->async([=] { startUpload(filePath, fileName, url, params, headers, progress, success, failure); });
}

bool FileUploadHelper::isSuccessReply(const QVariant& reply) {
    if (reply.typeId() != QMetaType::QVariantMap) return false;
    const QVariant status = reply.toMap().value(QStringLiteral("status"));
    bool ok = false;
    const QString text = status.toString().trimmed();
    // Both 200 and " 200 " pass. A missing status becomes an empty text, and "200.0" is no
    // integer, so both read as 0 and fail.
    return text.toInt(&ok) == 200 && ok;
}

FileManagerUploadHost::FileManagerUploadHost(TransferContext context) : context_(std::move(context)) {}

QString FileManagerUploadHost::uploadBaseUrl() {
    return context_.ipServer ? context_.ipServer->BASE_URL_UPLOAD : QString();
}
QString FileManagerUploadHost::uploadPathKey1() { return ClientConfig::current().uploadPathKey1; }
QString FileManagerUploadHost::uploadPathKey2() { return ClientConfig::current().uploadPathKey2; }
QString FileManagerUploadHost::uploadToken() { return ClientConfig::current().uploadToken; }

void FileManagerUploadHost::showWarningToast(const QString& text) {
    if (context_.window) context_.window->showToastWarn(text);
}

// Passes the call on with headers signed at this moment and narrows the failure to what the host
// interface takes: the error's text, without its code or HTTP status. A reply refused by its
// status stays an empty optional, so the two cases can still be told apart.
void FileManagerUploadHost::upload(const QString& localPath, const QString& fileName, const QString& url,
                                   const QVariantMap& fields, Progress progress, Success success, Failure failure) {
    FileUploadHelper::uploadFileImpl(localPath, fileName, url, fields, std::move(progress), std::move(success),
                                     [failure](const std::optional<HttpError>& error) {
                                         if (!failure) return;
                                         if (error) failure(error->localizedDescription);
                                         else failure(std::nullopt);
                                     },
                                     context_.uploadHeaders());
}

// The shared context is read only during this call, but the host keeps the manager pointer taken
// from it.
std::shared_ptr<FileManager> makeFileManager(const QString& uid, SharedContext& context) {
    return std::make_shared<FileManager>(
        uid, std::make_shared<FileManagerUploadHost>(TransferContext::fromSharedContext(context)));
}
