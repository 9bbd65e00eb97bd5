/*
 * Sends the requests of a user who has not signed in yet to the server the shared context names at
 * that moment. loadImgeCode makes its own GET and decodes the reply as a picture; the other three
 * fill a parameter map and hand it to httpHelper(). With a null shared context each of the four
 * returns without running its completion. The reply lambdas capture the completion and not the
 * manager, so a reply does not depend on the manager still existing.
 */
#include "signin/QX_UserLoginManager.h"

#include "foundation/Log.h"
#include "server/HttpService.h"
#include "server/SharedContext.h"
#include "ui/UIWindow.h"
#include "ui/Toast.h"

#include <QUrl>

QString QX_UserLoginManager::imageCodeUrl(const QString& baseUrl, const QString& phone) {
    // The phone is a path segment and must be escaped: "+86 1" becomes "%2B86%201". The
    // three-argument arg() fills all places in one pass, so a percent sequence inside a value is
    // not mistaken for a place marker.
    return QStringLiteral("%1/%2/%3")
        .arg(baseUrl, QStringLiteral("api/general/getImgCode"), QString::fromLatin1(QUrl::toPercentEncoding(phone)));
}

void QX_UserLoginManager::loadImgeCode(const QString& phone, const QString&, std::function<void(const QImage&)> complete) {
    if (!sharedContext_) return;
    const QString url = imageCodeUrl(sharedContext_->ipServer()->BASE_URL, phone);
    HttpServiceManager* manager = sharedContext_->httpManager();
    // Without a manager a default-constructed handle is used and the request is still made.
    const HttpService::UserHandle handle = manager ? manager->handle() : HttpService::UserHandle();
    HttpService service(url, handle);
    service.requestWithMethod(
        HttpService::GET, {}, nullptr,
        [complete](const HttpTask&, const QByteArray& data) {
            // Bytes that do not decode give a null image, and the completion is then skipped, as
            // it is after a request error.
            const QImage image = QImage::fromData(data);
            if (!image.isNull() && complete) complete(image);
        },
        [](const HttpTask&, const HttpError& error) { IMLOG(QStringLiteral("图形码err:%1").arg(error.localizedDescription)); });
}

void QX_UserLoginManager::loadCode(const QString& phone, const QString& areaCode, const QString& imgCode,
                                   const QString&, std::function<void(bool)> complete) {
    if (!sharedContext_) return;
    const QVariantMap body{{"areaCode", areaCode}, {"mobile", phone}, {"imgCode", imgCode}, {"language", "zh"}};
    sharedContext_->httpHelper()->QX_GetSmsCodeCheckToServer(body, [complete](const std::optional<QVariant>& data) {
        if (data) {
            if (UIWindow* w = UIWindow::keyWindow()) w->toast()->showSMSSuccess();
        }
        // Unlike the registration and reset completions, this one hears of failure too: an empty
        // optional gives false.
        if (complete) complete(data.has_value());
    });
}

void QX_UserLoginManager::doRegister(const QString& mobile, const QString& areaCode, const QString& mobileCode,
                                     const QString& password, const QString& invitationCode, const QString&,
                                     const QString& imgCode, const QString& nickname, std::function<void(bool)> complete) {
    if (!sharedContext_) return;
    QVariantMap body{{"areaCode", areaCode}, {"mobile", mobile},   {"mobileCode", mobileCode},
                     {"password", password}, {"imgCode", imgCode}, {"nickname", nickname}};
    // The invitation code is left out of the body unless the server settings have inviteSwitch on.
    if (sharedContext_->ipServer()->inviteSwitch) body.insert("invitationCode", invitationCode);
    sharedContext_->httpHelper()->QX_RegisterCheckToServer(body, [complete](IMLoginUserPtr user) {
        // A caller must not wait for this completion to undo a busy state, since a refused
        // registration never reaches it.
        if (user && user->userUid && complete) complete(true);
    });
}

void QX_UserLoginManager::doForgetPwd(const QString& mobile, const QString& areaCode, const QString& mobileCode,
                                      const QString& newPwd, const QString& imgCode, std::function<void(bool)> complete) {
    if (!sharedContext_) return;
    const QVariantMap body{{"areaCode", areaCode}, {"mobile", mobile}, {"mobileCode", mobileCode},
                           {"newPwd", newPwd},     {"imgCode", imgCode}};
    sharedContext_->httpHelper()->QX_ForgetPswCheckToServer(body, [complete](IMLoginUserPtr user) {
        if (user && user->userUid && complete) complete(true);
    });
}
