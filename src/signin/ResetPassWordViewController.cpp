/*
 * Runs the password reset form: fetch an image code, request an SMS code with a one-minute
 * countdown, then send the new password. Each step checks the fields it needs and stops at the
 * first missing one with a warning. Callbacks that touch the screen go through whileAlive, while
 * success toasts use a separate guarded window pointer. The two concrete screens at the end supply
 * only the view name, the countdown style and their bar or title.
 */
#include "signin/ResetPassWordViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "foundation/ViewHelpers.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInCommon.h"
#include "signin/SignInService.h"
#include "ui/Toast.h"

using signin::showWarn;

PasswordResetScreen::PasswordResetScreen(std::shared_ptr<signin::SignInService> service, QString viewName,
                                         CountdownStyle style, QObject* parent)
    : BaseViewController(std::move(viewName), QStringLiteral("SignIn"), parent),
      service_(std::move(service)),
      style_(std::move(style)) {
    sendTitle_ = mlxTr(QStringLiteral("发送"));
}

PasswordResetScreen::~PasswordResetScreen() = default;

void PasswordResetScreen::set(QString& field, const QString& value) {
    // Skipping equal values keeps a two-way QML binding from answering its own write with another
    // changed().
    if (field == value) return;
    field = value;
    emit changed();
}

QString PasswordResetScreen::secondsText() const {
    return style_.spaced ? QStringLiteral("%1 s").arg(seconds_) : QStringLiteral("%1s").arg(seconds_);
}

void PasswordResetScreen::getImageCode() {
    if (phone_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    service_->imageCode(phone_, whileAlive([this](const QImage& image) {
        // A data URL lets QML show the picture straight from a string property; each new reply
        // replaces the former picture.
        imageCodeSource_ = Image::pngDataUrl(image);
        emit changed();
    }));
}

void PasswordResetScreen::getSmsCode() {
    if (phone_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    if (graphicsCode_.isEmpty()) {
        showWarn(context(), mlxTr(QStringLiteral("请输入图形码")));
        return;
    }
    if (!sendEnabled_) return;
    // Cleared before the request leaves, so a second tap during the wait is stopped by the test
    // above. Failure sets it again at once, success only when the countdown ends.
    sendEnabled_ = false;
    emit changed();
    QString area = areaCode_;
    area.remove(QLatin1Char('+'));
    auto sent = whileAlive([this](bool ok) {
        if (!ok) {
            sendEnabled_ = true;
            emit changed();
            return;
        }
        seconds_ = 60;
        // Set here because the first tick already counts down to 59; otherwise the full 60 would
        // not be seen.
        sendTitle_ = secondsText();
        timer_ = context().timers()->createTimer([this] { showTime(); });
        timer_->start(std::chrono::seconds(1), true);
        emit changed();
    });
    QPointer<UIWindow> window = context().window();  // the toast shows also once the screen has gone
    service_->smsCode(phone_, area, graphicsCode_, [window, sent](bool ok) {
        if (ok && window) window->toast()->showSMSSuccess();
        sent(ok);
    });
}

// The sixtieth tick brings 60 down to 0 and ends the count. The timer is stopped before changed()
// is emitted, so counting() already reads false when QML asks again.
void PasswordResetScreen::showTime() {
    --seconds_;
    if (seconds_ <= 0) {
        timer_->stop();
        sendEnabled_ = true;
        sendTitle_ = style_.endTitle;
        seconds_ = 60;
    } else {
        sendTitle_ = secondsText();
    }
    emit changed();
}

void PasswordResetScreen::doForgetPwd() {
    // The order decides which warning appears when several checks fail. The comparison stands
    // last, so an empty confirmation is reported as missing and not as different.
    const struct {
        bool failed;
        const char* key;
    } checks[] = {
        {phone_.isEmpty(), MLX_KEY("请输入手机号")},
        {graphicsCode_.isEmpty(), MLX_KEY("请输入图形码")},
        {vCode_.isEmpty(), MLX_KEY("请输入短信验证码")},
        {password_.isEmpty(), MLX_KEY("请输入密码")},
        {passwordConfirm_.isEmpty(), MLX_KEY("请确认密码")},
        {password_ != passwordConfirm_, MLX_KEY("两次密码不一致")},
    };
    for (const auto& c : checks) {
        if (c.failed) {
            showWarn(context(), mlxTr(QString::fromUtf8(c.key)));
            return;
        }
    }
    QString area = areaCode_;
    area.remove(QLatin1Char('+'));
    QPointer<UIWindow> window = context().window();
    // The values go by position: phone, area, SMS code, new password, image code. All are strings,
    // so swapping two would still compile.
    service_->resetPassword({phone_, area, vCode_, password_, graphicsCode_},
                            [window, back = whileAlive([this] { backLogin(); })] {
                                if (window) window->toast()->showUserDefineToast_OK(mlxTr(QStringLiteral("修改成功")));
                                back();
                            });
}

void PasswordResetScreen::doArea() {
    // Capturing plain `this` relies on pickCallingCode wrapping the callback in this screen's
    // whileAlive.
    signin::pickCallingCode(*this, service_, [this](const QString& code) { changeAreaCode(code); });
}

void PasswordResetScreen::clickPsd() {
    passwordVisible_ = !passwordVisible_;
    emit changed();
}

void PasswordResetScreen::click2Psd() {
    passwordConfirmVisible_ = !passwordConfirmVisible_;
    emit changed();
}

void PasswordResetScreen::backLogin() {
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

ResetPassWordViewController::ResetPassWordViewController(std::shared_ptr<signin::SignInService> service,
                                                         QObject* parent)
    : PasswordResetScreen(std::move(service), QStringLiteral("ResetPassWordView"), {true, mlxTr(QStringLiteral("发送"))},
                          parent) {
    // With the bar hidden, the view has to offer its own way back, through backLogin().
    navigationItem()->setBarHidden(true);
}

ForgetViewController::ForgetViewController(std::shared_ptr<signin::SignInService> service, QObject* parent)
    : PasswordResetScreen(std::move(service), QStringLiteral("ForgetView"), {false, mlxTr(QStringLiteral("重新发送"))},
                          parent) {
    setTitle(mlxTr(QStringLiteral("重置密码")));
}
