#include "signin/AuthenticationViewController.h"

#include "engine/Account.h"
#include "foundation/MLXLanguageManager.h"
#include "server/SharedContext.h"
#include "shell/navigation/NavigationController.h"
#include "signin/FaceVerification.h"
#include "signin/SignInCommon.h"
#include "ui/Toast.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {
QPointer<AuthenticationViewController>& liveGate() {
    static QPointer<AuthenticationViewController> gate;
    return gate;
}
}  // namespace

SignedInAccess SignedInAccess::fromAccount(Account& account) {
    Account* a = &account;
    return {account.sharedContext(), account.loginRostoer().user_uid, [a] { a->logout(); }};
}

AuthenticationViewController::AuthenticationViewController(SignedInAccess account, QString name, QString idCard,
                                                           bool canEdit, QObject* parent)
    : BaseViewController(QStringLiteral("AuthenticationView"), QStringLiteral("SignIn"), parent),
      account_(std::move(account)),
      name_(std::move(name)),
      idCard_(std::move(idCard)),
      canEdit_(canEdit) {
    setTitle(mlxTr(QStringLiteral("实名认证")));
}

AuthenticationViewController::~AuthenticationViewController() = default;

bool AuthenticationViewController::pushGateOnce(NavigationController* nav, SignedInAccess account, const QString& name,
                                                const QString& idCard, bool canEdit) {
    // A gate that has left its stack (deleted later) no longer counts.
    if (!nav || (liveGate() && liveGate()->navigationController())) return false;
    auto* gate = new AuthenticationViewController(std::move(account), name, idCard, canEdit);
    liveGate() = gate;
    nav->pushViewController(gate, false);
    return true;
}

AuthenticationViewController* AuthenticationViewController::current() { return liveGate(); }

void AuthenticationViewController::setName(const QString& v) {
    if (!canEdit_ || name_ == v) return;
    name_ = v;
    emit changed();
}

void AuthenticationViewController::setIdCard(const QString& v) {
    if (idCard_ == v) return;
    idCard_ = v;
    emit changed();
}

bool AuthenticationViewController::idCardEdited(const QString& newText) {
    if (!canEdit_) {
        emit changed();
        return false;
    }
    const QString inserted = signin::insertedByEdit(idCard_, newText);
    for (const QChar c : inserted) {
        if (!QStringLiteral("0123456789xX").contains(c)) {
            emit changed();
            return false;
        }
    }
    setIdCard(newText);
    return true;
}

void AuthenticationViewController::getCertifyId() {
    if (!startEnabled_) return;
    if (name_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("姓名不能为空")));
        return;
    }
    if (idCard_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("身份证号不能为空")));
        return;
    }
    startEnabled_ = false;
    emit changed();
    const QVariantMap meta = FaceVerificationService::shared()->getMetaInfo();
    const QString metaJson =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(meta)).toJson(QJsonDocument::Compact));
    if (Toast* t = signin::windowToast()) t->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    const QVariantMap body{{"userUid", account_.userUid}, {"name", name_}, {"idCard", idCard_}, {"mateInfo", metaJson}};
    std::weak_ptr<bool> alive = alive_;
    account_.context->httpHelper()->fetchCertifyId(body, [this, alive](bool success, const QVariant& data) {
        if (alive.expired()) return;
        if (!success) {
            startEnabled_ = true;
            emit changed();
            return;
        }
        submitInfo(data.toMap().value("certifyId").toString());
    });
}

void AuthenticationViewController::submitInfo(const QString& certifyId) {
    if (certifyId.isEmpty()) {
        startEnabled_ = true;
        emit changed();
        signin::showWarn(mlxTr(QStringLiteral("身份信息错误")));
        return;
    }
    QPointer<AuthenticationViewController> self(this);
    FaceVerificationService::shared()->verifyWith(
        certifyId, {{"currentCtr", QStringLiteral("AuthenticationViewController")}},
        [self](const FaceVerificationService::Response& r) {
            // The kit may answer on any thread: the screen is touched on the main thread only.
            QMetaObject::invokeMethod(
                qApp, [self, r] {
                    if (self) self->onVerified(r.code, r.retCode);
                },
                Qt::QueuedConnection);
        });
}

void AuthenticationViewController::onVerified(int code, int retCode) {
    startEnabled_ = true;
    emit changed();
    Toast* toast = signin::windowToast();
    if (!toast) return;
    switch (code) {
    case 1000: {
        callbackSuccessToServer();
        QPointer<AuthenticationViewController> self(this);
        toast->showUserDefineToast_OK(mlxTr(QStringLiteral("认证成功")), [self] {
            if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
        });
        break;
    }
    case 1001: toast->showToastInfo(mlxTr(QStringLiteral("系统错误"))); break;
    case 1003: toast->showToastInfo(mlxTr(QStringLiteral("验证中断"))); break;
    case 2002: toast->showToastInfo(mlxTr(QStringLiteral("网络错误"))); break;
    case 2003: toast->showToastInfo(mlxTr(QStringLiteral("客户端设备时间错误"))); break;
    case 2006: toast->showToastInfo(mlxTr(QStringLiteral("刷脸失败"))); break;
    default: toast->showToastInfo(QStringLiteral("%1 %2").arg(mlxTr(QStringLiteral("认证失败"))).arg(retCode)); break;
    }
}

void AuthenticationViewController::callbackSuccessToServer() {
    account_.context->httpHelper()->uploadAuthSccuess({{"userUid", account_.userUid}, {"status", QStringLiteral("1")}},
                                                      [](bool, const QVariant&) {});
}

void AuthenticationViewController::logout() {
    if (account_.logout) account_.logout();
}
