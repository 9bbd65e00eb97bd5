/*
 * Posts parameter maps to server paths and turns each reply into a success flag and an object. The
 * public posting methods differ only in the variant they pass to post, which builds body and
 * address, sends through the manager and routes the outcome to handleReply or handleFailure.
 * readReply classifies the bytes without side effects; handleReply then applies the variant's
 * rules on toasts and on replies without data. The last reply read is kept in resultDic_. The
 * route file download bypasses this path and uses a service of its own.
 */
#include "server/QX_HttpRestHelper.h"

#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "foundation/QX_DES3.h"
#include "server/AppConfig.h"
#include "server/ClientConfig.h"
#include "server/LocalizedText.h"
#include "server/ToastWindow.h"

namespace {

bool isStatus200(const QVariant& v) {
    // Only the number 200; the text "200" is a failure.
    if (v.typeId() == QMetaType::Bool || !Json::detail::isNumber(v)) return false;
    // Compared as a double, so 200 and 200.0 both pass while 200.5 does not.
    return v.toDouble() == 200.0;
}

bool isObjectOrArray(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantList;
}

}  // namespace

QX_HttpRestHelper::QX_HttpRestHelper(ToastWindow* window, std::shared_ptr<IPServer> ipServer,
                                     HttpServiceManager* httpManager)
    : ipServer_(std::move(ipServer)), httpManager_(httpManager), window_(window) {}

QVariantMap QX_HttpRestHelper::loginCookies() const {
    // Asked of the manager at each call, so a change of user shows in the next request body.
    const IMLoginUserPtr user = httpManager_ ? httpManager_->currentUser() : nullptr;
    QString token;
    QString loginId;
    if (user) {
        token = user->accessToken;
        loginId = user->userUidText();
    }
    return QVariantMap{{"accessToken", token.isNull() ? QString("") : token},
                       {"loginId", loginId.isNull() ? QString("") : loginId}};
}

QVariantMap QX_HttpRestHelper::requestBody(const QVariantMap& params) const {
    QVariantMap body{{AppConfig::modleTypeKey(), AppConfig::modleType()}};
    body.insert(loginCookies());
    // Later inserts replace equal keys, so the order sets precedence: a "loginId" in params wins
    // over the signed-in user's, and either wins over the common key.
    body.insert(params);
    return body;
}

QString QX_HttpRestHelper::requestUrl(const QString& path) const {
    const QString url = (ipServer_ ? ipServer_->BASE_URL : QString()) + u'/' + path;
    // The test is on the joined text and is case-sensitive. With an empty base,
    // "api/msg/setMuteInfo" becomes "/api/msg/setMuteInfo"; a base that does not start with "http"
    // is dropped in the same way.
    return url.startsWith(u"http") ? url : u'/' + path;
}

void QX_HttpRestHelper::post_interface(const QString& path, const QVariantMap& params, const Result& result) {
    post(Variant::Standard, path, params, result);
}
void QX_HttpRestHelper::post_interface_not_alert(const QString& path, const QVariantMap& params, const Result& result) {
    post(Variant::Quiet, path, params, result);
}
void QX_HttpRestHelper::post_config(const QString& path, const QVariantMap& params, const Result& result) {
    post(Variant::Config, path, params, result);
}
void QX_HttpRestHelper::post_data(const QString& path, const QVariantMap& params, const Result& result) {
    post(Variant::Data, path, params, result);
}

void QX_HttpRestHelper::postVariant(RestEndpoints::Variant variant, const QString& path, const QVariantMap& params,
                                    const Result& result) {
    // The public and private enums are separate types, matched case by case, so their order need
    // not agree. A new variant needs a case here as well.
    switch (variant) {
    case RestEndpoints::Variant::Standard: return post(Variant::Standard, path, params, result);
    case RestEndpoints::Variant::Quiet: return post(Variant::Quiet, path, params, result);
    case RestEndpoints::Variant::Config: return post(Variant::Config, path, params, result);
    case RestEndpoints::Variant::Data: return post(Variant::Data, path, params, result);
    }
}

void QX_HttpRestHelper::post(Variant variant, const QString& path, const QVariantMap& params, const Result& result) {
    const QVariantMap body = requestBody(params);
    const QString url = requestUrl(path);
    // Stands in when the helper was built without a manager; loginCookies then gives empty texts
    // too.
    HttpServiceManager fallback;
    const HttpServiceManager& manager = httpManager_ ? *httpManager_ : fallback;
    // A reply that arrives after the helper is gone still completes, as a failure.
    const std::weak_ptr<int> alive = lifetime_;
    // Both callbacks test the token before touching this. It tells whether the helper still exists
    // but does not keep it alive, so the helper must be destroyed on the thread that runs the
    // callbacks.
    manager.requestWithUrl(
        url, HttpService::POST, body, HttpService::ProgressBlock(),
        [this, alive, variant, url, result](const HttpTask&, const QByteArray& data) {
            if (alive.lock()) handleReply(variant, url, data, result);
            else if (result) result(false, QVariantMap());
        },
        [this, alive, variant, url, result](const HttpTask&, const HttpError& error) {
            if (alive.lock()) handleFailure(variant, url, error.localizedDescription, result);
            else if (result) result(false, QVariantMap());
        });
}

QX_HttpRestHelper::ReplyReading QX_HttpRestHelper::readReply(const QByteArray& bytes) {
    using Kind = ReplyReading::Kind;
    ReplyReading r;
    const auto parsed = Json::parse(bytes);
    // Bytes that are not a JSON object leave the envelope empty; the status test below then fails
    // and the reading is NotSuccess, with no separate branch for malformed replies.
    if (parsed && parsed->typeId() == QMetaType::QVariantMap) r.envelope = parsed->toMap();
    if (!isStatus200(r.envelope.value(QStringLiteral("status")))) {
        r.kind = Kind::NotSuccess;
        r.msg = Collections::stringValue(r.envelope, QStringLiteral("msg"));
        return r;
    }
    // A missing key is told apart from a null value because handleReply may count the first as
    // success, but never the second.
    if (!r.envelope.contains(QStringLiteral("data"))) {
        r.kind = Kind::NoData;
        return r;
    }
    const QVariant data = r.envelope.value(QStringLiteral("data"));
    if (Collections::isAbsent(data)) {
        r.kind = Kind::NullData;
        return r;
    }
    // Anything other than text that deciphers to a JSON object or array is a failure.
    r.kind = Kind::Undecipherable;
    if (data.typeId() == QMetaType::QString) {
        const QString plain = QX_DES3::decryptWithText(data.toString());
        auto payload = plain.isEmpty() ? std::nullopt : Json::parse(plain.toUtf8());
        // The kind is already set to failure and changes only here. A deciphered text that parses
        // to a bare number or string therefore stays Undecipherable.
        if (payload && isObjectOrArray(*payload)) {
            r.kind = Kind::Payload;
            r.payload = std::move(*payload);
        }
    }
    return r;
}

void QX_HttpRestHelper::handleReply(Variant variant, const QString& url, const QByteArray& bytes, const Result& result) {
    using Kind = ReplyReading::Kind;
    const QVariant empty = QVariantMap();
    auto complete = [&result](bool ok, const QVariant& object) {
        if (result) result(ok, object);
    };
    // The quiet variant leaves a toast that is already showing alone; the others clear it before
    // any new message.
    if (variant != Variant::Quiet && window_) window_->removeToast();

    const ReplyReading reading = readReply(bytes);
    // Set before the completion runs, so a callback can read it: the payload on success, otherwise
    // the envelope, which is an empty map for unreadable bytes.
    resultDic_ = reading.kind == Kind::Payload ? reading.payload : QVariant(reading.envelope);
    switch (reading.kind) {
    case Kind::Payload: return complete(true, reading.payload);
    // A reply of {"status":200} is a success with an empty map for the standard variant and a
    // failure for the other three.
    case Kind::NoData: return complete(variant == Variant::Standard, empty);
    case Kind::NullData: return complete(false, empty);
    case Kind::Undecipherable:
        IMLOG(QStringLiteral("json解析失败：%1 的返回数据无法解密或解析").arg(url));
        return complete(false, empty);
    case Kind::NotSuccess: break;
    }

    const QString& msg = reading.msg;
    const QString paramCheck = LocalizedText::lookup(QStringLiteral("参数校验"));
    // A parameter-check message is logged instead of shown. The emptiness test matters: every text
    // contains the empty text, so an empty translation would otherwise silence all server
    // messages.
    if (!paramCheck.isEmpty() && msg.contains(paramCheck)) {
        IMLOG(QStringLiteral("查询 成功 msg ==  %1").arg(Log::excerpt(msg)));
        complete(false, empty);
        IMLOG(QStringLiteral("返回接口 参数校验 URL = %1 ").arg(url));
        return;
    }
    // Config and Data do show server messages; it is only network failures they keep off the
    // screen.
    if (variant != Variant::Quiet && window_ && !msg.isEmpty()) window_->showToastWarn(msg);
    complete(false, empty);
}

// The variant decides only what the user sees. Whatever it is, the failure is logged and completes
// with false and an empty map; resultDic_ keeps its earlier value.
void QX_HttpRestHelper::handleFailure(Variant variant, const QString& url, const QString& description,
                                      const Result& result) {
    switch (variant) {
    case Variant::Standard:
        if (window_) {
            window_->removeToast();
            window_->showToastError(description);
        }
        break;
    case Variant::Quiet: {
        const QString unreachable = LocalizedText::lookup(QStringLiteral("无法连接服务器"));
        // The description is matched against the translated text, so the toast appears only when
        // both use the same wording. The emptiness test keeps an empty translation from matching
        // every error.
        if (window_ && !unreachable.isEmpty() && description.contains(unreachable)) window_->showToastError(description);
        break;
    }
    case Variant::Config:
    case Variant::Data: break;
    }
    IMLOG(QStringLiteral("网络请求错误 返回接口 URL = %1,接口报错信息%2").arg(url, description));
    if (result) result(false, QVariantMap());
}

void QX_HttpRestHelper::submitMuteInfoToServer(const QString& userUid, const QString& gId, int type, bool mute,
                                               const std::function<void(bool)>& complete) {
    // The mute flag is sent as the text "true" or "false", while type stays a number.
    const QVariantMap params{{"userUid", userUid},
                             {"gId", gId},
                             {"mute", mute ? QStringLiteral("true") : QStringLiteral("false")},
                             {"type", type}};
    // Posted as the standard variant, so a status 200 without "data" already counts as done; the
    // payload itself is ignored.
    post_interface(QStringLiteral("api/msg/setMuteInfo"), params, [complete](bool ok, const QVariant&) {
        if (complete) complete(ok);
    });
}

void QX_HttpRestHelper::getCongfigJsonFileComplete(const std::function<void(const std::optional<QVariant>&)>& complete) {
    // Fetched fresh (no cache) and without the signed-in user's headers: the route file lives on
    // a storage host, which has no business with the user's token.
    HttpService service(ClientConfig::current().routeFileUrl, HttpService::UserHandle());
    // The callbacks capture only complete, so handling the outcome needs nothing from this helper
    // and leaves resultDic_ alone.
    service.requestWithMethod(
        HttpService::GET, QVariantMap(), HttpService::ProgressBlock(),
        [complete](const HttpTask&, const QByteArray& data) {
            // A download that is not JSON arrives as nothing, the same as a failed one.
            if (complete) complete(Json::parse(data));
        },
        [complete](const HttpTask&, const HttpError& error) {
            IMLOG(QStringLiteral("route.json 下载失败：%1").arg(error.localizedDescription));
            if (complete) complete(std::nullopt);
        });
}

void QX_HttpRestHelper::appConfigCheckToServer(const QVariantMap& params,
                                               const std::function<void(bool, const QVariantMap&)>& complete) {
    // The configuration variant treats a reply without "data" as a failure, so true here means a
    // payload was deciphered.
    post_config(QStringLiteral("api/config/appConfig"), params, [complete](bool ok, const QVariant& object) {
        if (ok) IMLOG(QStringLiteral("版本升级 =  %1").arg(Log::excerpt(Collections::describe(object))));
        if (!complete) return;
        // The app config is an object; an array payload is not one.
        if (ok && object.typeId() == QMetaType::QVariantMap) complete(true, object.toMap());
        else complete(false, QVariantMap());
    });
}
