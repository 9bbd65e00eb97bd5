#include "signin/ResetPassWordViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "foundation/ViewHelpers.h"
#include "server/SharedContext.h"
#include "shell/navigation/NavigationController.h"
#include "signin/AreaViewController.h"
#include "signin/SignInCommon.h"
#include "ui/Toast.h"

PasswordResetScreen::PasswordResetScreen(SharedContext* sharedContext, QString viewName, CountdownStyle style,
                                         QObject* parent)
    : BaseViewController(std::move(viewName), QStringLiteral("SignIn"), parent),
      sharedContext_(sharedContext),
      loginManager_(sharedContext),
      style_(std::move(style)) {
    sendTitle_ = mlxTr(QStringLiteral("发送"));
}

PasswordResetScreen::~PasswordResetScreen() = default;

void PasswordResetScreen::set(QString& field, const QString& value) {
    if (field == value) return;
    field = value;
    emit changed();
}

QString PasswordResetScreen::secondsText() const {
    return style_.spaced ? QStringLiteral("%1 s").arg(seconds_) : QStringLiteral("%1s").arg(seconds_);
}

void PasswordResetScreen::getImageCode() {
    if (phone_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    loginManager_.loadImgeCode(phone_, signin::plainAreaCode(areaCode_), [this, alive](const QImage& image) {
        if (alive.expired()) return;
        imageCodeSource_ = Image::pngDataUrl(image);
        emit changed();
    });
}

void PasswordResetScreen::getSmsCode() {
    if (phone_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入手机号")));
        return;
    }
    if (graphicsCode_.isEmpty()) {
        signin::showWarn(mlxTr(QStringLiteral("请输入图形码")));
        return;
    }
    if (!sendEnabled_) return;
    sendEnabled_ = false;
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    QString area = areaCode_;
    area.remove(QLatin1Char('+'));
    loginManager_.loadCode(phone_, area, graphicsCode_, QStringLiteral("zh"), [this, alive](bool ok) {
        if (alive.expired()) return;
        if (!ok) {
            sendEnabled_ = true;
            emit changed();
            return;
        }
        seconds_ = 60;
        sendTitle_ = secondsText();
        timer_ = TimerFactory::defaultFactory()->createTimer([this] { showTime(); });
        timer_->start(std::chrono::seconds(1), true);
        emit changed();
    });
}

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
            signin::showWarn(mlxTr(QString::fromUtf8(c.key)));
            return;
        }
    }
    QString area = areaCode_;
    area.remove(QLatin1Char('+'));
    std::weak_ptr<bool> alive = alive_;
    loginManager_.doForgetPwd(phone_, area, vCode_, password_, graphicsCode_, [this, alive](bool) {
        if (Toast* t = signin::windowToast()) t->showUserDefineToast_OK(mlxTr(QStringLiteral("修改成功")));
        if (!alive.expired()) backLogin();
    });
}

void PasswordResetScreen::doArea() {
    if (!navigationController()) return;
    auto* picker = new AreaViewController(sharedContext_);
    QPointer<PasswordResetScreen> self(this);
    picker->setAreaBlock([self](const AreaModel& model) {
        if (self) self->changeAreaCode(model.intervalCode);
    });
    navigationController()->pushViewController(picker, true);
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
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

ResetPassWordViewController::ResetPassWordViewController(SharedContext* sharedContext, QObject* parent)
    : PasswordResetScreen(sharedContext, QStringLiteral("ResetPassWordView"), {true, mlxTr(QStringLiteral("发送"))},
                          parent) {}

ForgetViewController::ForgetViewController(SharedContext* sharedContext, QObject* parent)
    : PasswordResetScreen(sharedContext, QStringLiteral("ForgetView"), {false, mlxTr(QStringLiteral("重新发送"))},
                          parent) {
    setTitle(mlxTr(QStringLiteral("重置密码")));
}
