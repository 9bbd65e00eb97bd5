/*
 * Sends one REST request per HttpService object: the constructor fixes the user, time and signed
 * headers, and requestWithMethod checks the input on the caller's thread before posting the
 * network work to the main thread. There client() supplies the one network manager, and the
 * finished handler picks success or failure. Two mutexes guard the state shared between threads,
 * one for the client and shared service, the other for the device identifier. The headers are a
 * snapshot, so a service made before a sign-in or token change keeps signing as before.
 */
#include "server/HttpService.h"

#include "foundation/Json.h"
#include "foundation/Log.h"
#include "server/AppConfig.h"
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QUuid>

namespace {

// Secret-store entry of the device identifier; keep it stable so the identifier survives.
const QString kDeviceIdKey = QStringLiteral("deviceId.5D0F3B8E-7C1A-4E29-9B64-2A7F1C8E3D50");

// The shared client: one QNetworkAccessManager on the main thread.
class HttpClient : public QObject {
public:
    QNetworkAccessManager manager;
};

QMutex g_clientMutex;
QPointer<HttpClient> g_client;
std::shared_ptr<HttpService> g_shared;

// The device identifier once it is in the secret store.
QMutex cacheMutex;
QString cached;

// Must run on the application's thread.
HttpClient* client() {
    // The new object belongs to the thread that creates it, and its network manager can only be
    // used there. QPointer reads null once the client is deleted, so the next call makes another.
    QMutexLocker lock(&g_clientMutex);
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

// Queued even when the caller is already on the main thread, which is why no callback can run
// before requestWithMethod returns. Without an application object the function is dropped.
void runOnMain(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

QString encodedQuery(const QVariantMap& params) {
    QStringList parts;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QVariant& v = it.value();
        const QString text = Json::detail::isNumber(v) ? Json::numberText(v) : v.toString();
        // Key and value are encoded separately so that a "&" or "=" inside them cannot split a
        // pair. The map iterates in key order: b="x y" and a="c&d" give "a=c%26d&b=x%20y".
        parts << QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(text));
    }
    return parts.join(u'&');
}

}  // namespace

std::shared_ptr<HttpService> HttpService::sharedInstance() {
    {
        QMutexLocker lock(&g_clientMutex);
        if (g_shared) return g_shared;
        // Runs under g_clientMutex, so the constructor must not reach client(). The lock is
        // released before client() is called below, because this mutex is not recursive and would
        // deadlock.
        g_shared = std::make_shared<HttpService>();
    }
    QCoreApplication* app = QCoreApplication::instance();
    // From any other thread only the service is returned; the client is then made by the first
    // request that reaches the main thread.
    if (app && QThread::currentThread() == app->thread()) {
        client();
        deviceId();
        if (!AppConfig::reachability()) AppConfig::setReachability(NetworkReachability::createDefault());
    }
    return g_shared;
}

HttpService::HttpService(QString url, const UserHandle& userTokensHandle) : url_(std::move(url)) {
    if (userTokensHandle) user_ = userTokensHandle();
    headers_ = buildHeaders(user_.get(), IMLoginUser::currentTimeStr());
}

QUrl HttpService::urlWithQuery(const QString& address, const QVariantMap& params) {
    QUrl url(address, QUrl::StrictMode);
    // setQuery replaces a query already in the address, while empty parameters leave that query in
    // place. Strict parsing makes a malformed address invalid, which requestWithMethod checks.
    if (!params.isEmpty()) url.setQuery(encodedQuery(params), QUrl::StrictMode);
    return url;
}

HttpHeaderList HttpService::buildHeaders(const IMLoginUser* user, const QString& time) {
    // No user and a user without a token differ. Without a user both texts are empty, so an empty
    // token header is sent; with a user but no token the optional is empty, so that header is left
    // out and getSecret signs key and time alone.
    std::optional<QString> uid = QString();
    std::optional<QString> token = QString();
    if (user) {
        uid = user->userUidText();
        if (uid->isNull()) uid = QString();
        token = user->accessToken.isEmpty() ? std::nullopt : std::optional<QString>(user->accessToken);
    }
    HttpHeaderList h;
    auto add = [&h](const QString& name, const QString& value) { h.append({name.toUtf8(), value.toUtf8()}); };
    add(AppConfig::versionCodeKey(), AppConfig::appBuildVersion());
    add(AppConfig::versionNameKey(), AppConfig::appVersion());
    add(AppConfig::brandKey(), AppConfig::currentModel());
    add(AppConfig::systemVersionKey(), AppConfig::sysVersion());
    add(AppConfig::networkTypeKey(), AppConfig::netconnType());
    add(AppConfig::modleTypeKey(), AppConfig::modleType());
    add(IMLoginUser::locTimeKey, time);
    add(IMLoginUser::userUidStrKey, *uid);
    if (token) add(IMLoginUser::access_tokenKey, *token);
    // Must use the same time text as the time header above, since the digest covers it.
    add(IMLoginUser::secretKey, getSecret(time, uid, token));
    add(QStringLiteral("deviceId"), deviceId());
    add(QStringLiteral("Accept-Language"), AppConfig::languages());
    return h;
}

QString HttpService::getSecret(const QString& time, const std::optional<QString>& userUid,
                               const std::optional<QString>& accessToken) {
    // The parts are joined without separators in the order key, time, user id, token. The result
    // is 32 lowercase hex digits.
    QString text = ClientConfig::current().signingKey + time;
    if (userUid && accessToken) text += *userUid + *accessToken;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString HttpService::deviceId() {
    // Kept in memory once stored: requests are also built on worker threads, and the secret
    // store belongs to the main thread (sharedInstance reads it there at start-up).
    {
        QMutexLocker lock(&cacheMutex);
        if (!cached.isEmpty()) return cached;
    }
    const auto store = SecretStore::shared();
    if (store) {
        if (const auto stored = store->get(kDeviceIdKey); stored && !stored->isEmpty()) {
            QMutexLocker lock(&cacheMutex);
            cached = *stored;
            return cached;
        }
    }
    // No advertising identifier on this platform: a vendor-style identifier, made once.
    const QString id = QStringLiteral("U") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(u'-');
    // The identifier is cached only after the store has accepted it. Otherwise it serves this call
    // alone, and the next call makes a new one.
    if (store && store->set(kDeviceIdKey, id)) {
        QMutexLocker lock(&cacheMutex);
        cached = id;
    }
    return id;
}

void HttpService::forgetCachedDeviceId() {
    // Headers already built keep the old identifier; the next deviceId() call reads the store
    // again.
    QMutexLocker lock(&cacheMutex);
    cached.clear();
}

void HttpService::requestWithMethod(int method, const QVariantMap& params, const ProgressBlock& progress,
                                    const SuccessBlock& success, const FailureBlock& failure) const {
    HttpTask task{url_, method, headers_, 0};
    // Captures copies because the callback runs after this method has returned. The task keeps
    // status 0, as nothing was sent.
    auto fail = [task, failure](const QString& why) {
        runOnMain([task, failure, why] {
            if (failure) failure(task, HttpError{-1, 0, why});
        });
    };
    if (method != GET && method != POST) return fail(QStringLiteral("unsupported request method %1").arg(method));
    QUrl url = method == GET ? urlWithQuery(url_, params) : QUrl(url_, QUrl::StrictMode);
    // A relative address such as "api/login" parses as a valid QUrl, so the empty scheme has to be
    // tested as well.
    if (!url.isValid() || url.scheme().isEmpty())
        return fail(QStringLiteral("invalid request address: %1").arg(url_));
    QByteArray body;
    if (method == POST) {
        // Checked first because the conversion to a JSON document reports no error for values it
        // cannot represent.
        if (!Json::isRepresentable(QVariant(params)))
            return fail(QStringLiteral("request parameters cannot be written as JSON"));
        body = QJsonDocument::fromVariant(QVariant(params)).toJson(QJsonDocument::Compact);
    }

    QNetworkRequest request(url);
    for (const auto& h : headers_) request.setRawHeader(h.first, h.second);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (method == POST) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));

    // The manager must be used on its own thread. Everything is captured by value and nothing
    // through this, so the service may be destroyed before the request starts.
    runOnMain([request, body, method, task, progress, success, failure] {
        QNetworkReply* reply = method == POST ? client()->manager.post(request, body) : client()->manager.get(request);
        if (progress && method == POST)
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                             [progress](qint64 done, qint64 total) { progress(done, total); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, task, success, failure]() mutable {
            // The reply must not be deleted inside its own signal. Deletion waits for the event
            // loop, so readAll below still works.
            reply->deleteLater();
            task.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The status is tested too because a reply such as 304 arrives without a network
            // error, yet has to end in failure.
            const bool ok = reply->error() == QNetworkReply::NoError && task.httpStatus >= 200 && task.httpStatus < 300;
            if (ok) {
                if (success) success(task, reply->readAll());
                return;
            }
            HttpError error{static_cast<int>(reply->error()), task.httpStatus, reply->errorString()};
            // Here the code stays 0 and Qt has no useful error text, so the status supplies the
            // description, for example "HTTP status 304".
            if (reply->error() == QNetworkReply::NoError)
                error.localizedDescription = QStringLiteral("HTTP status %1").arg(task.httpStatus);
            if (failure) failure(task, error);
        });
    });
}
