#include "signin/SignUpController.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "foundation/ViewHelpers.h"
#include "server/SharedContext.h"
#include "shell/navigation/NavigationController.h"
#include "signin/AreaViewController.h"
#include "signin/SignInCommon.h"
#include "ui/Toast.h"

SignUpController::SignUpController(SharedContext* sharedContext, Callback callback, QObject* parent)
    : BaseViewController(QStringLiteral("SignUpView"), QStringLiteral("SignIn"), parent),
      sharedContext_(sharedContext),
      registerSuccessBack_(std::move(callback)),
      loginManager_(sharedContext) {
    checkFlag_ = signin::readCheckFlag();
    sendTitle_ = mlxTr(QStringLiteral("发送"));
    if (sharedContext_ && sharedContext_->ipServer()) {
        useMobileRegister_ = sharedContext_->ipServer()->useMobileRegister;
        inviteSwitch_ = sharedContext_->ipServer()->inviteSwitch;
    }
}

SignUpController::~SignUpController() = default;

void SignUpController::set(QString& field, const QString& value) {
    if (field == value) return;
    field = value;
    emit changed();
}

void SignUpController::setUserName(const QString& v) { set(userName_, v); }
void SignUpController::setNickname(const QString& v) { set(nickname_, v); }
void SignUpController::setPassword(const QString& v) { set(password_, v); }
void SignUpController::setInviteCode(const QString& v) { set(inviteCode_, v); }
void SignUpController::setGraphicsCode(const QString& v) { set(graphicsCode_, v); }
void SignUpController::setVCode(const QString& v) { set(vCode_, v); }

void SignUpController::updateUIWithUseMobileRegister(bool useMobileRegister) {
    if (useMobileRegister_ == useMobileRegister) return;
    useMobileRegister_ = useMobileRegister;
    emit changed();
}

bool SignUpController::userNameEdited(const QString& newText) {
    const QString inserted = signin::insertedByEdit(userName_, newText);
    bool allowed = true;
    for (const QChar c : inserted) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!(digit || (!useMobileRegister_ && letter))) allowed = false;
    }
    if (!allowed) {
        if (!useMobileRegister_) signin::showWarn(mlxTr(QStringLiteral("请输入字母或数字")));
        emit changed();  // the field shows the kept text again
        return false;
    }
    set(userName_, newText);
    return true;
}

void SignUpController::userNameEditingFinished() {
    if (useMobileRegister_) getImageCode();
}

void SignUpController::getImageCode() {
    if (userName_.isEmpty()) {
        signin::showWarn(useMobileRegister_ ? mlxTr(QStringLiteral("请输入手机号"))
                                            : mlxTr(QStringLiteral("请输入账号-注册")));
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    loginManager_.loadImgeCode(userName_, signin::plainAreaCode(areaCode_), [this, alive](const QImage& image) {
        if (alive.expired()) return;
        imageCodeSource_ = Image::pngDataUrl(image);
        emit changed();
    });
}

void SignUpController::getSmsCode() {
    if (userName_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    if (graphicsCode_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入图形码")));
        return;
    }
    if (!sendEnabled_) return;  // blocked while the request runs and while counting down
    sendEnabled_ = false;
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    loginManager_.loadCode(userName_, signin::plainAreaCode(areaCode_), graphicsCode_, QStringLiteral("zh"),
                           [this, alive](bool ok) {
                               if (alive.expired()) return;
                               if (!ok) {
                                   sendEnabled_ = true;
                                   emit changed();
                                   return;
                               }
                               seconds_ = 100;
                               sendTitle_ = QStringLiteral("%1 s").arg(seconds_);
                               timer_ = TimerFactory::defaultFactory()->createTimer([this] { showTime(); });
                               timer_->start(std::chrono::seconds(1), true);
                               emit changed();
                           });
}

void SignUpController::showTime() {
    --seconds_;
    if (seconds_ <= 0) {
        sendEnabled_ = true;
        sendTitle_ = mlxTr(QStringLiteral("发送"));
        timer_->stop();
        seconds_ = 100;
    } else {
        sendEnabled_ = false;
        sendTitle_ = QStringLiteral("%1 s").arg(seconds_);
    }
    emit changed();
}

void SignUpController::doRegister() {
    const bool phoneMode = sharedContext_->ipServer()->useMobileRegister;
    const bool inviteOn = sharedContext_->ipServer()->inviteSwitch;
    if (userName_.isEmpty()) {
        signin::showWarn(phoneMode ? mlxTr(QStringLiteral("请输入手机号")) : mlxTr(QStringLiteral("请输入账号-注册")));
        return;
    }
    if (password_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入密码")));
        return;
    }
    if (inviteOn && inviteCode_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入邀请码")));
        return;
    }
    if (!phoneMode && nickname_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入昵称")));
        return;
    }
    if (phoneMode && vCode_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入短信验证码")));
        return;
    }
    if (phoneMode && graphicsCode_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入图形码")));
        return;
    }
    if (Toast* t = signin::windowToast()) t->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    const QString name = signin::stringByString(userName_);
    const QString area = signin::plainAreaCode(areaCode_);
    const QString psw = password_;
    std::weak_ptr<bool> alive = alive_;
    loginManager_.doRegister(name, area, signin::stringByString(vCode_), psw, signin::stringByString(inviteCode_),
                             QString(), graphicsCode_, nickname_, [this, alive, phoneMode, name, area, psw](bool) {
                                 if (Toast* t = signin::windowToast())
                                     t->showUserDefineToast_OK(mlxTr(QStringLiteral("注册成功")));
                                 if (alive.expired()) return;
                                 if (!phoneMode && registerSuccessBack_) registerSuccessBack_(area, name, psw);
                                 backLogin();
                             });
}

void SignUpController::backLogin() {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void SignUpController::checkPressed() {
    checkFlag_ = checkFlag_ == 1 ? 0 : 1;
    signin::writeCheckFlag(checkFlag_);
    emit changed();
}

void SignUpController::clickPsd() {
    passwordVisible_ = !passwordVisible_;
    emit changed();
}

void SignUpController::changeAreaCode(const QString& code) { set(areaCode_, code); }

void SignUpController::doArea() {
    if (!navigationController()) return;
    auto* picker = new AreaViewController(sharedContext_);
    QPointer<SignUpController> self(this);
    picker->setAreaBlock([self](const AreaModel& model) {
        if (self) self->changeAreaCode(model.intervalCode);
    });
    navigationController()->pushViewController(picker, true);
}

void SignUpController::openAgreementLink(const QString& link) {
    if (link != u"-1" && link != u"-2") return;
    signin::openWebPage(signin::legalTermsUrl(sharedContext_->ipServer()->BASE_URL), mlxTr(QStringLiteral("隐私协议")),
                        navigationController());
}
