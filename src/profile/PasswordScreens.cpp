/*
 * Two change-password screens over one shared form. Each checks the three fields with its own
 * rules, warns with the first refusal, and otherwise calls PasswordForm::send(), which allows one
 * request at a time and reports back through a callback. On success both show a toast and go back;
 * on failure they stay open.
 */
#include "profile/PasswordScreens.h"

#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/SignInRoutes.h"

namespace profile {

namespace {

// Nothing but white space, or nothing at all.
bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

void PasswordForm::forgetClick() { ViewControllerFactory::open<Routes::ForgetPassword>(context().navigation(), {}); }

void PasswordForm::send(std::function<void(bool ok)> done) {
    // In this case `done` is never called, so callers cannot count on an answer to every send().
    if (submitting_ || !service_) return;
    submitting_ = true;
    emit formChanged();
    service_->changePassword(old_, new_, whileAlive([this, done = std::move(done)](bool ok) {
        // Cleared before `done` runs, so the form is usable again when the caller handles the
        // result, which may be to leave the screen.
        submitting_ = false;
        emit formChanged();
        if (done) done(ok);
    }));
}

// ---- from the account-safety screen ----

SetingttmsgViewController::SetingttmsgViewController(std::shared_ptr<AccountService> service, QObject* parent)
    : PasswordForm(QStringLiteral("SetingttmsgView"), MLX_KEY(QStringLiteral("修改密码")), std::move(service), parent) {
    if (service_) chatid_ = service_->me().chatid;
}

// Returns the text key of the first rule broken, or an empty string. Only truly empty fields are
// refused: a password of spaces passes here, while the editors' variant turns it down.
QString SetingttmsgViewController::check(const QString& oldText, const QString& newText, const QString& confirmText) {
    if (oldText.isEmpty()) return MLX_KEY(QStringLiteral("请输入旧密码"));
    if (newText.isEmpty()) return MLX_KEY(QStringLiteral("请输入新密码"));
    if (confirmText.isEmpty()) return MLX_KEY(QStringLiteral("请输入确认密码"));
    if (confirmText != newText) return MLX_KEY(QStringLiteral("两次密码不一致,请重新输入"));
    return QString();
}

void SetingttmsgViewController::submitClick() {
    const QString refusal = check(oldText(), newText(), confirmText());
    // warn() is handed the bare key, whereas ok() below gets text that is already translated.
    if (!refusal.isEmpty()) return warn(refusal);
    send([this](bool done) {
        if (!done) return;
        ok(mlxTr(QStringLiteral("设置成功")));
        back();
    });
}

// ---- the profile editors' variant ----

UserEditPasswordViewController::UserEditPasswordViewController(std::shared_ptr<AccountService> service,
                                                               QObject* parent)
    : PasswordForm(QStringLiteral("UserEditPasswordView"), MLX_KEY(QStringLiteral("修改密码")), std::move(service), parent) {
    // Saving hangs on a navigation bar button, so this screen has no submit method for the page to
    // call.
    navigationItem()->addRightItem(QStringLiteral("saveButton"), MLX_KEY(QStringLiteral("保存")), [this] { doSave(); });
}

// The order decides which message shows: a short new password that also equals the old one is
// reported as too short, and a wrong confirmation comes before both.
QString UserEditPasswordViewController::check(const QString& oldText, const QString& newText,
                                              const QString& confirmText) {
    if (isBlank(oldText)) return MLX_KEY(QStringLiteral("旧密码不可为空！"));
    if (isBlank(newText)) return MLX_KEY(QStringLiteral("新密码不可为空！"));
    if (isBlank(confirmText)) return MLX_KEY(QStringLiteral("确认密码不可为空！"));
    if (confirmText != newText) return MLX_KEY(QStringLiteral("确认密码与新密码不相符，请再次输入！"));
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two.
    if (newText.size() < kMinLength) return MLX_KEY(QStringLiteral("密码不能少于6个字符！"));
    if (newText == oldText) return MLX_KEY(QStringLiteral("新密码和旧密码相同，请输入不同的密码！"));
    return QString();
}

void UserEditPasswordViewController::doSave() {
    const QString refusal = check(oldText(), newText(), confirmText());
    if (!refusal.isEmpty()) return warn(refusal);
    send([this](bool done) {
        // Unlike the other screen, this one reports a failed save; the fields stay as typed for
        // another try.
        if (!done) return error(MLX_KEY(QStringLiteral("保存失败，可能是网络原因导致，您可稍后重试！")));
        ok(mlxTr(QStringLiteral("保存成功")));
        back();
    });
}

}  // namespace profile
