#pragma once
// One REST request with the signed header set built for its user at creation.
//
// All requests go through one process-wide HTTP client on the main thread (connection reuse);
// the header set belongs to the request, so requests made at the same time on several threads
// never share a time, signature or user. Callbacks arrive on the main thread, always after the
// request call has returned, and every request ends in exactly one of success or failure.

#include "storage/IMLoginUser.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ToastWindow;

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// What a callback learns about its request.
struct HttpTask {
    QString url;
    int method = -1;
    HttpHeaderList requestHeaders;
    int httpStatus = 0;  // 0 when no reply arrived
};

struct HttpError {
    int code = 0;                  // QNetworkReply::NetworkError, or -1 for a request not sent
    int httpStatus = 0;
    QString localizedDescription;
};

class HttpService {
public:
    enum Method { GET = 0, POST = 1 };
    using UserHandle = std::function<IMLoginUserPtr()>;
    using ProgressBlock = std::function<void(qint64 done, qint64 total)>;
    using SuccessBlock = std::function<void(const HttpTask& task, const QByteArray& data)>;
    using FailureBlock = std::function<void(const HttpTask& task, const HttpError& error)>;

    static constexpr int kTimeoutMs = 30000;

    // Creates, once, the shared HTTP client (on the main thread) and a plain service.
    static std::shared_ptr<HttpService> sharedInstance();

    // Keeps the address; asks the handle once for the user and builds the headers for it.
    explicit HttpService(QString url = QString(), const UserHandle& userTokensHandle = UserHandle());

    const QString& url() const { return url_; }
    const IMLoginUserPtr& userToken() const { return user_; }
    // The header set of this request, in the order written.
    const HttpHeaderList& headers() const { return headers_; }

    // POST (1) of the parameters as a JSON body, or GET (0) with them as query parameters.
    // Another method code, or parameters that cannot be written as JSON, end in the failure
    // callback with code -1.
    void requestWithMethod(int method, const QVariantMap& params, const ProgressBlock& progress,
                           const SuccessBlock& success, const FailureBlock& failure) const;

    // The MD5 signature: over key, time, user id and token when both are given, else over key
    // and time. The key is the configured signing key.
    static QString getSecret(const QString& time, const std::optional<QString>& userUid,
                             const std::optional<QString>& accessToken);
    // The persistent device identifier (kept in the secret store).
    QString getDeviceId() const { return deviceId(); }
    static QString deviceId();
    // Drops the in-memory copy of the identifier (tests that swap the secret store).
    static void forgetCachedDeviceId();
    // The address with the parameters as a percent-encoded query (GET requests).
    static QUrl urlWithQuery(const QString& url, const QVariantMap& params);
    // The header set for a user (or none) at the given time text.
    static HttpHeaderList buildHeaders(const IMLoginUser* user, const QString& time);

    // ---- the legacy envelope ----
    // The three ids as "p-d-a", the label of a legacy request in the log.
    static QString printRestNum(int processorId, int dispatchId, int actionId);
    // "accessToken" and "loginId" of this service's own user (empty texts without one).
    QVariantMap loginCookies() const;
    using LegacyComplete = std::function<void(bool success, const std::optional<QString>& returnValue)>;
    // Sends a legacy request envelope. The completion always runs: on a network failure with
    // (false, nothing) after the optional warning toast.
    void sendObjToServer(int processorId, int dispatchId, int actionId, const QVariant& newData,
                         const QVariant& oldData, const ProgressBlock& progress, const LegacyComplete& complete,
                         ToastWindow* hudParentView, bool showLocalErrorAlert) const;
    void sendObjToServer(int processorId, int dispatchId, int actionId, const QVariant& newData,
                         const ProgressBlock& progress, const LegacyComplete& complete,
                         ToastWindow* hudParentView) const;
    void sendObjToServer(int processorId, int dispatchId, int actionId, const QVariant& newData,
                         const LegacyComplete& complete, ToastWindow* hudParentView) const;

private:
    QString url_;
    IMLoginUserPtr user_;
    HttpHeaderList headers_;
};
