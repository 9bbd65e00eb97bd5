#include "signin/QRcodeLoginViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "server/AppConfig.h"
#include "server/SharedContext.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInCommon.h"
#include "ui/Toast.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString displayName() { return mlxTr(AppConfig::appName()); }
QString replyText(const QVariant& v) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(v.toMap())).toJson(QJsonDocument::Compact));
}
}  // namespace

QRcodeLoginViewController::QRcodeLoginViewController(SignedInAccess account, QString webUrl, QObject* parent)
    : BaseViewController(QStringLiteral("QRcodeLoginView"), QStringLiteral("SignIn"), parent),
      account_(std::move(account)),
      webUrl_(std::move(webUrl)) {
    setTitle(mlxTr(QStringLiteral("二维码登录")));
    descriText_ = mlxTr(QStringLiteral("你的")) + displayName() +
                  mlxTr(QStringLiteral("正在请求在一台电脑装置登录，请确认是你本人登录，非本人登录可能会导致你的账户或资金被盗"));
    getQRDoScan();
}

bool QRcodeLoginViewController::routeScannedText(const QString& text, NavigationController* nav, SignedInAccess account) {
    if (!nav || !text.contains(u"qrcodelogin")) return false;
    nav->pushViewController(new QRcodeLoginViewController(std::move(account), text), true);
    return true;
}

QString QRcodeLoginViewController::uuidOf(const QString& webUrl) {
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
    if (uuid.isEmpty() || !account_.context) return;
    std::weak_ptr<bool> alive = alive_;
    account_.context->httpHelper()->apiDoScanToServer(
        {{"userUid", account_.userUid}, {"uuid", uuid}}, [this, alive](const RestOutcome& outcome) {
            if (!outcome.ok() || alive.expired()) return;
            IMLOG(QStringLiteral("二维码状态 result = %1").arg(replyText(outcome.object)));
            const QVariantMap reply = outcome.object.toMap();
            if (reply.value("status").toString() != u"SCANNED") setDescri(reply.value("message").toString());
        });
}

void QRcodeLoginViewController::qRdoLogin() {
    const QString uuid = uuidOf(webUrl_);
    if (uuid.isEmpty() || !account_.context) return;
    std::weak_ptr<bool> alive = alive_;
    account_.context->httpHelper()->apiQRdoLoginToServer(
        {{"userUid", account_.userUid}, {"uuid", uuid}}, [this, alive](const RestOutcome& outcome) {
            if (!outcome.ok() || alive.expired()) return;
            IMLOG(QStringLiteral("二维码登录 result = %1").arg(replyText(outcome.object)));
            const QVariantMap reply = outcome.object.toMap();
            const QString status = reply.value("status").toString();
            Toast* toast = signin::windowToast();
            if (status == u"SUCCESS") {
                if (navigationController()) navigationController()->popViewControllerAnimated(true);
                if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("登录成功")));
            }
            if (status != u"VERIFIED") {
                const QString message = reply.value("message").toString();
                setDescri(message);
                if (toast) toast->showToastWarn(message);
            }
        });
}

void QRcodeLoginViewController::cancelClick() {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
