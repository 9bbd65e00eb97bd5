/*
 * Lets the user approve or refuse a web sign-in that was started by scanning a code.
 * routeScannedText pushes the screen, the constructor reports the scan, and the user then confirms
 * through qRdoLogin or leaves through cancelClick. Both requests cut their ticket out of webUrl_
 * with uuidOf. Replies are wrapped in whileAlive because they write to the screen, which may have
 * been closed in the meantime.
 */
#include "signin/QRcodeLoginViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInService.h"
#include "ui/Toast.h"

namespace {
QString displayName() { return mlxTr(AppConfig::appName()); }
}  // namespace

QRcodeLoginViewController::QRcodeLoginViewController(std::shared_ptr<signin::SignInService> service, QString webUrl,
                                                     QObject* parent)
    : BaseViewController(QStringLiteral("QRcodeLoginView"), QStringLiteral("SignIn"), parent),
      service_(std::move(service)),
      webUrl_(std::move(webUrl)) {
    setTitle(mlxTr(QStringLiteral("二维码登录")));
    // Composed once, so a later language change leaves this text as it is, whereas headline()
    // translates on each call.
    descriText_ = mlxTr(QStringLiteral("你的")) + displayName() +
                  mlxTr(QStringLiteral("正在请求在一台电脑装置登录，请确认是你本人登录，非本人登录可能会导致你的账户或资金被盗"));
    // Kept last: the reply may overwrite descriText_, so the default text has to be in place
    // before the request starts.
    getQRDoScan();
}

bool QRcodeLoginViewController::routeScannedText(const QString& text, NavigationController* nav,
                                                 std::shared_ptr<signin::SignInService> service) {
    // Only the marker word is tested here. True means the screen was pushed; a missing navigation
    // controller gives false just as foreign text does.
    if (!nav || !text.contains(u"qrcodelogin")) return false;
    nav->pushViewController(new QRcodeLoginViewController(std::move(service), text), true);
    return true;
}

QString QRcodeLoginViewController::uuidOf(const QString& webUrl) {
    // "qrcodelogin?uuid=A1" splits into two pieces and gives "A1"; text without the mark stays one
    // piece and gives an empty ticket.
    const QStringList pieces = webUrl.split(QStringLiteral("uuid="));
    return pieces.size() >= 2 ? pieces.at(1) : QString();
}

QString QRcodeLoginViewController::headline() const { return displayName() + mlxTr(QStringLiteral("录陆确定")); }

void QRcodeLoginViewController::setDescri(const QString& text) {
    descriText_ = text;
    emit changed();
}

void QRcodeLoginViewController::getQRDoScan() {
    const QString uuid = uuidOf(webUrl_);
    if (uuid.isEmpty() || !service_) return;
    service_->reportWebScan(uuid, whileAlive([this](const signin::SignInService::WebSignInReply& reply) {
        const QString status = reply.status;
        IMLOG(QStringLiteral("二维码状态 status = %1").arg(Log::excerpt(status, 64)));
        // SCANNED leaves the constructor's question on screen; another status puts the server's
        // message in its place.
        if (status != u"SCANNED") setDescri(reply.message);
    }));
}

void QRcodeLoginViewController::qRdoLogin() {
    const QString uuid = uuidOf(webUrl_);
    if (uuid.isEmpty() || !service_) return;
    service_->confirmWebSignIn(uuid, whileAlive([this](const signin::SignInService::WebSignInReply& reply) {
        const QString status = reply.status;
        IMLOG(QStringLiteral("二维码登录 status = %1").arg(Log::excerpt(status, 64)));
        Toast* toast = context().toast();
        if (status == u"SUCCESS") {
            if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
            if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("登录成功")));
        }
        if (status != u"VERIFIED") {
            const QString message = reply.message;
            setDescri(message);
            if (toast) toast->showToastWarn(message);
        }
    }));
}

void QRcodeLoginViewController::cancelClick() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}
