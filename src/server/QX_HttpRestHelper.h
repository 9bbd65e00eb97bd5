#pragma once
// The REST client: every endpoint operation posts a parameter map to a path through one of the
// four posting variants here, which add the common body keys, send through the manager (signed
// headers), check the reply envelope, decipher its "data" and show server messages and network
// errors as toasts. Completions run on the main thread, exactly once per request.

#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/RestEndpoints.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ToastWindow;

class QX_HttpRestHelper : public RestEndpoints {
public:
    // (success flag, object): the deciphered payload on success, else an empty map.
    using Result = std::function<void(bool success, const QVariant& object)>;

    // What the bytes of a reply say, before any toast or completion.
    struct ReplyReading {
        enum class Kind {
            Payload,         // status 200 and "data" deciphered to a JSON object or array
            NoData,          // status 200 without "data"
            NullData,        // status 200 with a null "data"
            Undecipherable,  // status 200 with a "data" that does not decipher or parse
            NotSuccess,      // any other status, or not a reply object at all
        };
        Kind kind = Kind::NotSuccess;
        QVariantMap envelope;  // the reply object; empty when the bytes are not one
        QVariant payload;      // Payload only
        QString msg;           // NotSuccess: the server's "msg" ("" when absent)
    };
    // Reads the envelope ("status" 200 as a number only) and deciphers its "data" with the
    // configured cipher. Needs no network and no helper.
    static ReplyReading readReply(const QByteArray& bytes);

    QX_HttpRestHelper(ToastWindow* window, std::shared_ptr<IPServer> ipServer, HttpServiceManager* httpManager);

    // The standard variant.
    void post_interface(const QString& path, const QVariantMap& params, const Result& result);
    // The quiet variant: no toast for server messages; an error toast only for "无法连接服务器".
    void post_interface_not_alert(const QString& path, const QVariantMap& params, const Result& result);
    // The configuration variants: no toast for network failures.
    void post_config(const QString& path, const QVariantMap& params, const Result& result);
    void post_data(const QString& path, const QVariantMap& params, const Result& result);

    // "accessToken" and "loginId" of the signed-in user, empty texts without one.
    QVariantMap loginCookies() const;
    // The full body of a request: "modleType", the two user keys, then the caller's keys.
    QVariantMap requestBody(const QVariantMap& params) const;
    // The request address of a path: REST base address, "/", path; "/"+path without a base.
    QString requestUrl(const QString& path) const;

    // Conversation do-not-disturb ("api/msg/setMuteInfo").
    void submitMuteInfoToServer(const QString& userUid, const QString& gId, int type, bool mute,
                                const std::function<void(bool)>& complete);

    // Downloads the route file (no user in its headers); the parsed JSON or nothing.
    void getCongfigJsonFileComplete(const std::function<void(const std::optional<QVariant>&)>& complete);
    // The app config ("api/config/appConfig", configuration variant). Completes on success with the
    // payload and, unlike the bare "success only" form, with (false, {}) on any failure.
    void appConfigCheckToServer(const QVariantMap& params, const std::function<void(bool, const QVariantMap&)>& complete);

    const QVariant& resultDic() const { return resultDic_; }
    void setResultDic(const QVariant& v) { resultDic_ = v; }
    const std::shared_ptr<IPServer>& ipServer() const { return ipServer_; }
    HttpServiceManager* httpManager() const { return httpManager_; }
    ToastWindow* window() const { return window_; }

protected:
    // The endpoint operations (RestEndpoints) post through the four variants.
    void postVariant(RestEndpoints::Variant variant, const QString& path, const QVariantMap& params,
                     const Result& result) override;

private:
    enum class Variant { Standard, Quiet, Config, Data };
    void post(Variant variant, const QString& path, const QVariantMap& params, const Result& result);
    void handleReply(Variant variant, const QString& url, const QByteArray& bytes, const Result& result);
    void handleFailure(Variant variant, const QString& url, const QString& description, const Result& result);

    QVariant resultDic_;
    std::shared_ptr<IPServer> ipServer_;
    HttpServiceManager* httpManager_;
    ToastWindow* window_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
