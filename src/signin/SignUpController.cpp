/*
 * Holds the state of the registration form and turns taps into requests. Field edits pass through
 * one setter that emits a single change signal, so the view refreshes from one place. A phone
 * registration goes from the image code to the SMS code to the final request, while an account
 * registration needs only the last step. Replies that touch members are wrapped in whileAlive
 * because the screen can be closed while a request runs. Toasts hang on the window instead, so
 * they can outlast the screen.
 */
#include "signin/SignUpController.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "foundation/ViewHelpers.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInCommon.h"
#include "signin/SignInService.h"
#include "ui/Toast.h"

using signin::showWarn;

SignUpController::SignUpController(std::shared_ptr<signin::SignInService> service, Callback callback, QObject* parent)
    : BaseViewController(QStringLiteral("SignUpView"), QStringLiteral("SignIn"), parent),
      service_(std::move(service)),
      registerSuccessBack_(std::move(callback)) {
    // The agreement flag is kept outside the screen, and 0 means agreed, so the value read here
    // decides whether the box starts ticked.
    checkFlag_ = signin::readCheckFlag();
    sendTitle_ = mlxTr(QStringLiteral("发送"));
    useMobileRegister_ = service_->useMobileRegister();
    // The app config may arrive after the screen was built.
    mobileRegisterWatch_ = service_->watchUseMobileRegister(whileAlive([this](bool on) { updateUIWithUseMobileRegister(on); }));
    inviteSwitch_ = service_->inviteSwitch();
    navigationItem()->setBarHidden(true);
}

// Defaulted here and not in the header, where Timer is only declared: destroying the unique_ptr
// needs the complete type.
SignUpController::~SignUpController() = default;

// An unchanged value emits nothing, which keeps a two-way binding from answering its own write
// with another signal.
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

// Only the inserted part is checked, so a deletion, which inserts nothing, passes. Going from
// "138" to "138a" is refused in phone mode and taken in account mode, while "138_" is refused in
// both. Phone mode refuses without a warning.
bool SignUpController::userNameEdited(const QString& newText) {
    const QString inserted = signin::insertedByEdit(userName_, newText);
    bool allowed = true;
    for (const QChar c : inserted) {
        const bool digit = c >= u'0' && c <= u'9';
        // Explicit ASCII ranges, because QChar's own letter and digit tests would also accept
        // other scripts and full-width digits.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!(digit || (!useMobileRegister_ && letter))) allowed = false;
    }
    if (!allowed) {
        if (!useMobileRegister_) showWarn(context(), mlxTr(QStringLiteral("请输入字母或数字")));
        emit changed();  // the field shows the kept text again
        return false;
    }
    set(userName_, newText);
    return true;
}

// In phone mode the image code is requested by phone number, so it is fetched as soon as the
// number has been entered.
void SignUpController::userNameEditingFinished() {
    if (useMobileRegister_) getImageCode();
}

void SignUpController::getImageCode() {
    if (userName_.isEmpty()) {
        showWarn(context(), useMobileRegister_ ? mlxTr(QStringLiteral("请输入手机号"))
                                            : mlxTr(QStringLiteral("请输入账号-注册")));
        return;
    }
    service_->imageCode(userName_, whileAlive([this](const QImage& image) {
        // The picture is handed to the view as a data URL string, so it needs neither a file nor
        // an image provider.
        imageCodeSource_ = Image::pngDataUrl(image);
        emit changed();
    }));
}

void SignUpController::getSmsCode() {
    if (userName_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    if (graphicsCode_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入图形码")));
        return;
    }
    if (!sendEnabled_) return;  // blocked while the request runs and while counting down
    // Disabled before the request leaves, so a second tap stops at the test above. A failed reply
    // enables the button at once; a successful one leaves that to the end of the countdown.
    sendEnabled_ = false;
    emit changed();
    auto sent = whileAlive([this](bool ok) {
        if (!ok) {
            sendEnabled_ = true;
            emit changed();
            return;
        }
        // The first tick shows 99 and the hundredth reaches 0, so another code can be requested
        // after about 100 seconds.
        seconds_ = 100;
        sendTitle_ = QStringLiteral("%1 s").arg(seconds_);
        timer_ = context().timers()->createTimer([this] { showTime(); });
        timer_->start(std::chrono::seconds(1), true);
        emit changed();
    });
    QPointer<UIWindow> window = context().window();  // the toast shows also once the screen has gone
    service_->smsCode(userName_, signin::plainAreaCode(areaCode_), graphicsCode_, [window, sent](bool ok) {
        if (ok && window) window->toast()->showSMSSuccess();
        sent(ok);
    });
}

// One tick of the countdown: 2 becomes 1 and shows "1 s", then 1 becomes 0, which restores the
// title, enables the button and resets the counter for the next round.
void SignUpController::showTime() {
    --seconds_;
    if (seconds_ <= 0) {
        sendEnabled_ = true;
        sendTitle_ = mlxTr(QStringLiteral("发送"));
        // Stopped but not destroyed, since this code runs inside the timer's own callback.
        timer_->stop();
        seconds_ = 100;
    } else {
        sendEnabled_ = false;
        sendTitle_ = QStringLiteral("%1 s").arg(seconds_);
    }
    emit changed();
}

// Mode and invitation switch are read from the service at the tap. The captured phoneMode also
// steers the reply, so a configuration change during the request cannot mix the two flows.
void SignUpController::doRegister() {
    const bool phoneMode = service_->useMobileRegister();
    const bool inviteOn = service_->inviteSwitch();
    if (userName_.isEmpty()) {
        showWarn(context(), phoneMode ? mlxTr(QStringLiteral("请输入手机号")) : mlxTr(QStringLiteral("请输入账号-注册")));
        return;
    }
    if (password_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入密码")));
        return;
    }
    if (inviteOn && inviteCode_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入邀请码")));
        return;
    }
    if (!phoneMode && nickname_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入昵称")));
        return;
    }
    if (phoneMode && vCode_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入短信验证码")));
        return;
    }
    if (phoneMode && graphicsCode_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入图形码")));
        return;
    }
    QPointer<UIWindow> window = context().window();
    if (window) window->toast()->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    // Local copies, so the callback later receives what was sent even if the fields are edited
    // while the request runs.
    const QString name = signin::stringByString(userName_);
    const QString area = signin::plainAreaCode(areaCode_);
    const QString psw = password_;
    auto back = whileAlive([this, phoneMode, name, area, psw] {
        if (!phoneMode && registerSuccessBack_) registerSuccessBack_(area, name, psw);
        backLogin();
    });
    // The fields are filled by position, and swapping two strings would still compile, so keep
    // this order in step with the struct.
    service_->registerUser({name, area, signin::stringByString(vCode_), psw, signin::stringByString(inviteCode_),
                            graphicsCode_, nickname_},
                           [window, back] {
                               if (window) window->toast()->showUserDefineToast_OK(mlxTr(QStringLiteral("注册成功")));
                               back();
                           });
}

void SignUpController::backLogin() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

// Flips between 1 and 0 and stores the result at once, so a screen that reads the flag later
// starts with the same choice.
void SignUpController::checkPressed() {
    checkFlag_ = checkFlag_ == 1 ? 0 : 1;
    signin::writeCheckFlag(checkFlag_);
    emit changed();
}

void SignUpController::clickPsd() {
    passwordVisible_ = !passwordVisible_;
    emit changed();
}

// The code is kept with its plus sign, as in the default "+86"; plainAreaCode converts it only
// when a request is built.
void SignUpController::changeAreaCode(const QString& code) { set(areaCode_, code); }

void SignUpController::doArea() {
    signin::pickCallingCode(*this, service_, [this](const QString& code) { changeAreaCode(code); });
}

void SignUpController::openAgreementLink(const QString& link) { signin::openAgreementLink(*this, service_, link); }
