/*
 * Checks a person's name and identity number by a face verification. getCertifyId validates the
 * input and sends it to the service with the face kit's meta information; the certify id in the
 * answer goes to submitInfo, which starts the face check, and its result ends in onVerified.
 * startEnabled_ ties these steps together: it is off from the request until a failure, an empty id
 * or a result turns it on again, which keeps a second attempt from starting meanwhile.
 */
#include "signin/AuthenticationViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "signin/FaceVerification.h"
#include "signin/SignInCommon.h"
#include "signin/SignInService.h"
#include "ui/Toast.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

using signin::showWarn;

AuthenticationViewController::AuthenticationViewController(std::shared_ptr<signin::SignInService> service, QString name,
                                                           QString idCard, bool canEdit,
                                                           std::shared_ptr<FaceVerificationService> face, QObject* parent)
    : BaseViewController(QStringLiteral("AuthenticationView"), QStringLiteral("SignIn"), parent),
      face_(face ? std::move(face) : std::make_shared<ChosenCodeFaceVerification>()),
      service_(std::move(service)),
      name_(std::move(name)),
      idCard_(std::move(idCard)),
      canEdit_(canEdit) {
    setTitle(mlxTr(QStringLiteral("实名认证")));
    // The gate draws its own title: no bar, so no way back.
    navigationItem()->setBarHidden(true);
}

AuthenticationViewController::~AuthenticationViewController() = default;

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

// Tests just the inserted characters, as insertedByEdit reports them, against digits and x or X. A
// refusal emits changed although the stored number is the same, so that a field bound to it reads
// the old text again and drops the rejected input.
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
    // Presses during a running check end here, before the input is looked at or a warning shown.
    if (!startEnabled_) return;
    if (name_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("姓名不能为空")));
        return;
    }
    if (idCard_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("身份证号不能为空")));
        return;
    }
    // Switched off only after both fields passed, so a warning about an empty field leaves the
    // button usable.
    startEnabled_ = false;
    emit changed();
    const QVariantMap meta = face_->getMetaInfo();
    const QString metaJson =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(meta)).toJson(QJsonDocument::Compact));
    if (Toast* t = context().toast()) t->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    service_->fetchCertifyId(name_, idCard_, metaJson, whileAlive([this](bool success, const QVariant& data) {
        // A failed request makes the button usable again; this screen adds no message of its own.
        if (!success) {
            startEnabled_ = true;
            emit changed();
            return;
        }
        // An answer without a certifyId entry yields an empty string here, which submitInfo treats
        // as wrong identity data.
        submitInfo(data.toMap().value("certifyId").toString());
    }));
}

void AuthenticationViewController::submitInfo(const QString& certifyId) {
    if (certifyId.isEmpty()) {
        startEnabled_ = true;
        emit changed();
        showWarn(context(), mlxTr(QStringLiteral("身份信息错误")));
        return;
    }
    // The wrapped callback is made here, before the kit gets involved. The lambda given to the kit
    // captures this wrapper and not the screen itself, and the queued call on qApp brings the
    // result to the main thread before the wrapper runs.
    auto verified = whileAlive([this](const FaceVerificationService::Response& r) { onVerified(r.code, r.retCode); });
    face_->verifyWith(
        certifyId, {{"currentCtr", QStringLiteral("AuthenticationViewController")}},
        [verified](const FaceVerificationService::Response& r) {
            // The kit may answer on any thread: the screen is looked at on the main thread only.
            QMetaObject::invokeMethod(qApp, [verified, r] { verified(r); }, Qt::QueuedConnection);
        });
}

void AuthenticationViewController::onVerified(int code, int retCode) {
    // Comes before the toast check, so the button recovers even when there is no toast to show the
    // result.
    startEnabled_ = true;
    emit changed();
    Toast* toast = context().toast();
    if (!toast) return;
    switch (code) {
    case 1000:
        service_->reportVerified();
        // The pop sits in the callback given to the toast, so this method itself does not close
        // the screen.
        toast->showUserDefineToast_OK(mlxTr(QStringLiteral("认证成功")), whileAlive([this] {
                                          if (NavigationController* nav = context().navigation())
                                              nav->popViewControllerAnimated(true);
                                      }));
        break;
    case 1001: toast->showToastInfo(mlxTr(QStringLiteral("系统错误"))); break;
    case 1003: toast->showToastInfo(mlxTr(QStringLiteral("验证中断"))); break;
    case 2002: toast->showToastInfo(mlxTr(QStringLiteral("网络错误"))); break;
    case 2003: toast->showToastInfo(mlxTr(QStringLiteral("客户端设备时间错误"))); break;
    case 2006: toast->showToastInfo(mlxTr(QStringLiteral("刷脸失败"))); break;
    // Codes not listed above show the kit's second code after the text: a retCode of 205 gives
    // "认证失败 205".
    default: toast->showToastInfo(QStringLiteral("%1 %2").arg(mlxTr(QStringLiteral("认证失败"))).arg(retCode)); break;
    }
}

void AuthenticationViewController::logout() {
    service_->logout();
}
