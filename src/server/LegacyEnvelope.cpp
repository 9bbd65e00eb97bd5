/*
 * Holds a mutex-guarded registry of named HTTP services and implements the envelope sends of
 * HttpService. The shorter send overloads fill in defaults and end in the longest one, which
 * builds the envelope, adds the new data as text, posts it and turns the reply into a success flag
 * and an optional text. A given window shows a loading HUD from just before the request until
 * either callback starts. A service has to be registered under a name before getService can return
 * it.
 */
#include "server/LegacyEnvelope.h"

#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "server/HttpServiceManager.h"
#include "server/LocalizedText.h"
#include "server/ToastWindow.h"

#include <QMutex>

const FieldTable<DataFromClient>& DataFromClient::fieldTable() {
    static const FieldTable<DataFromClient> t{
        IM_FIELD(DataFromClient, doInput),       IM_FIELD(DataFromClient, processorId),
        IM_FIELD(DataFromClient, jobDispatchId), IM_FIELD(DataFromClient, actionId),
        IM_FIELD(DataFromClient, device),        IM_FIELD(DataFromClient, data),
        IM_FIELD(DataFromClient, oldData),       IM_FIELD(DataFromClient, token),
    };
    return t;
}

const FieldTable<DataFromServer>& DataFromServer::fieldTable() {
    static const FieldTable<DataFromServer> t{IM_FIELD(DataFromServer, success),
                                              IM_FIELD(DataFromServer, returnValue)};
    return t;
}

namespace {
QMutex g_registryMutex;
QHash<QString, std::shared_ptr<HttpService>> g_services;

// Text of new or old data: a text unchanged, anything else as its JSON text.
std::optional<QString> dataText(const QVariant& v) {
    // Absent data gives nothing rather than an empty text, so the send below leaves the "newData"
    // key out altogether.
    if (Collections::isAbsent(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QString) return v.toString();
    return KTZToolKits::toJSON(v);
}
}  // namespace

void HttpServiceFactory::addServices(const QString& url) { addServices(defaultServiceName(), url, false); }

void HttpServiceFactory::addServices(const QString& name, const QString& url) { addServices(name, url, false); }

// The other two overloads end here with overwriting off. An empty name, or a name already taken
// without overWriteIfExists, is logged and leaves the registry as it was; the caller gets no
// result to test.
void HttpServiceFactory::addServices(const QString& name, const QString& url, bool overWriteIfExists) {
    if (name.isEmpty()) {
        IMLOG(QStringLiteral("【警告】HTTP服务名称不可为空，增加新服务到服务列表失败！"));
        return;
    }
    // One lock spans the test and the insert, so two threads adding the same name cannot both pass
    // the test.
    QMutexLocker lock(&g_registryMutex);
    if (g_services.contains(name) && !overWriteIfExists) {
        IMLOG(QStringLiteral("【警告】服务%1已经存在，再新添加到它到服务列表失败！").arg(name));
        return;
    }
    // A registered service carries no user.
    g_services.insert(name, std::make_shared<HttpService>(url, [] { return IMLoginUserPtr(); }));
}

std::shared_ptr<HttpService> HttpServiceFactory::getService(const QString& name) {
    // Only a null name is turned away here. An empty but non-null name goes on to the lookup and
    // finds nothing, since addServices refuses empty names.
    if (name.isNull()) {
        IMLOG(QStringLiteral("【警告】获取服务失败，serviceName==nil."));
        return nullptr;
    }
    QMutexLocker lock(&g_registryMutex);
    auto s = g_services.value(name);
    if (!s) IMLOG(QStringLiteral("【警告】获取服务失败，可能是你指定的服务尚未添加到服务列表中,serviceName=%1").arg(name));
    // The caller shares ownership, so a service obtained earlier stays usable after reset or after
    // being overwritten.
    return s;
}

std::shared_ptr<HttpService> HttpServiceFactory::getDefaultService() { return getService(defaultServiceName()); }

QHash<QString, std::shared_ptr<HttpService>> HttpServiceFactory::getServices() {
    QMutexLocker lock(&g_registryMutex);
    // The hash returned is a snapshot: later additions do not show in it, but the services it
    // points to are the registered ones.
    return g_services;
}

void HttpServiceFactory::reset() {
    QMutexLocker lock(&g_registryMutex);
    g_services.clear();
}

// ---- legacy sends of HttpService ----

QString HttpService::printRestNum(int processorId, int dispatchId, int actionId) {
    // Builds the label that names a request in the log: ids 12, 3 and 4 give "12-3-4".
    return QStringLiteral("%1-%2-%3").arg(processorId).arg(dispatchId).arg(actionId);
}

QVariantMap HttpService::loginCookies() const {
    QString token;
    QString loginId;
    if (user_) {
        token = user_->accessToken;
        loginId = user_->userUidText();
    }
    // Both keys are present even without a user; a null text is swapped for an empty one.
    return QVariantMap{{"accessToken", token.isNull() ? QString("") : token},
                       {"loginId", loginId.isNull() ? QString("") : loginId}};
}

void HttpService::sendObjToServer(int processorId, int dispatchId, int actionId, const QVariant& newData,
                                  const LegacyComplete& complete, ToastWindow* hudParentView) const {
    sendObjToServer(processorId, dispatchId, actionId, newData, ProgressBlock(), complete, hudParentView);
}

void HttpService::sendObjToServer(int processorId, int dispatchId, int actionId, const QVariant& newData,
                                  const ProgressBlock& progress, const LegacyComplete& complete,
                                  ToastWindow* hudParentView) const {
    // This form sends no old data and turns the local error alert on. The alert still needs a
    // window to appear in.
    sendObjToServer(processorId, dispatchId, actionId, newData, QVariant(), progress, complete, hudParentView, true);
}

// Every other overload ends here. The window is captured as a bare pointer and used again when the
// reply or error arrives, so it must outlive the request; complete may be empty, as each call to
// it is guarded.
void HttpService::sendObjToServer(int processorId, int dispatchId, int actionId, const QVariant& newData,
                                  const QVariant& oldData, const ProgressBlock& progress,
                                  const LegacyComplete& complete, ToastWindow* hudParentView,
                                  bool showLocalErrorAlert) const {
    DataFromClient envelope;
    envelope.processorId = processorId;
    envelope.jobDispatchId = dispatchId;
    envelope.actionId = actionId;
    envelope.device = 1;
    const std::optional<QString> newText = dataText(newData);
    (void)dataText(oldData);  // converted the same way, but not sent
    QVariantMap body = KTZToolKits::toMutableDictionary(envelope);
    // The new data travels under a key of its own beside the envelope's fields, so it is added
    // after the envelope has become a map.
    if (newText) body.insert(QStringLiteral("newData"), *newText);

    const QString label = printRestNum(processorId, dispatchId, actionId);
    IMLOG(QStringLiteral("[KTZ.HTTP]【接口%1】发送给服务端的JSON：%2").arg(label, Log::content(Log::excerpt(Collections::describe(body)))));
    if (hudParentView) hudParentView->showLoadingHud();

    ProgressBlock fraction;
    // Without a progress callback the function stays empty, so the request is handed none to call.
    if (progress) fraction = [progress](qint64 done, qint64 total) { progress(done, total); };
    requestWithMethod(
        POST, body, fraction,
        [complete, hudParentView](const HttpTask&, const QByteArray& data) {
            // Hidden before any of the early returns below, so no outcome leaves the HUD showing.
            if (hudParentView) hudParentView->hideLoadingHud();
            if (data.isEmpty()) {
                const QString text = QStringLiteral("[KTZ.HTTP] 【错误】请求成功返回了，但无返回数据，(null)");
                IMLOG(text);
                // An empty reply hands its error text to the caller as the value, whereas a reply
                // that is not a JSON object completes with no value.
                if (complete) complete(false, text);
                return;
            }
            const auto parsed = Json::parse(data);
            if (!parsed || parsed->typeId() != QMetaType::QVariantMap) {
                IMLOG(QStringLiteral("[KTZ.HTTP] 【错误】返回的数据不是JSON对象"));
                if (complete) complete(false, std::nullopt);
                return;
            }
            DataFromServer reply;
            DataFromServer::fieldTable().fill(reply, parsed->toMap());
            std::optional<QString> value;
            // The text "null" counts as no value, just like a null field: a returnValue of "null"
            // reaches the caller as nothing, "abc" as "abc".
            if (!reply.returnValue.isNull() && reply.returnValue != u"null") value = reply.returnValue;
            IMLOG((reply.success ? QStringLiteral("[KTZ.HTTP] 【服务端处理成功完成】请求返回了, retValue=%1")
                                 : QStringLiteral("[KTZ.HTTP] 【服务端处理完成但出错了】请求返回了, retValue=%1"))
                      .arg(Log::excerpt(value.value_or(QStringLiteral("(null)")))));
            // A parsed reply may still report failure; the caller then gets false together with
            // the server's value, which can carry the reason.
            if (complete) complete(reply.success, value);
        },
        [complete, hudParentView, showLocalErrorAlert](const HttpTask&, const HttpError& error) {
            if (hudParentView) hudParentView->hideLoadingHud();
            IMLOG(QStringLiteral("[KTZ.HTTP] HTTP请求失败了：%1").arg(error.localizedDescription));
            // The flag and the window decide only about the toast; the completion below runs
            // either way.
            if (showLocalErrorAlert && hudParentView)
                hudParentView->showToastWarn(LocalizedText::lookup(QStringLiteral("网络请求失败，可能是网络或服务器故障！")));
            if (complete) complete(false, std::nullopt);
        });
}
