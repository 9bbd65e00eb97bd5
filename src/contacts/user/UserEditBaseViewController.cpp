/*
 * Gives the one-field editors their bar button, a profile save that reports by toast and closes
 * the screen, and a delegate that reads as null once its object is destroyed.
 */
#include "contacts/user/UserEditBaseViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "ui/Toast.h"

namespace contacts {

UserEditBaseViewController::UserEditBaseViewController(const QString& viewName, std::shared_ptr<PalService> service)
    : BaseViewController(viewName, QStringLiteral("Contacts")), service_(std::move(service)) {
    // The virtual call is resolved at the tap, so the subclass's doSave() runs although the button
    // is added in the base constructor.
    navigationItem()->addRightItem(QStringLiteral("saveButton"), QStringLiteral(MLX_KEY("保存")), [this] { doSave(); });
}

void UserEditBaseViewController::setDelegate(UserEditDelegate* delegate) {
    delegate_ = delegate;
    // UserEditDelegate is no QObject, so a cross-cast finds the QObject part of the same object. A
    // delegate without one gives null here, and delegate() then returns null.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
}

UserEditDelegate* UserEditBaseViewController::delegate() const { return delegateObject_ ? delegate_ : nullptr; }

void UserEditBaseViewController::submitUserinfoUid(const QString& uid, const QString& json,
                                                   std::function<void(const QVariant&)> complete) {
    if (!service_) return showError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
    service_->saveProfileFields(uid, json, whileAlive([this, complete](const std::optional<QVariant>& data) {
        if (!data) return showError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
        if (complete) complete(*data);
        showOk(mlxTr(QStringLiteral("保存成功")));
        doBack();
    }));
}

void UserEditBaseViewController::doBack() {
    // With another screen on top, a pop would remove that one instead.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

void UserEditBaseViewController::showOk(const QString& text) {
    if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(text);
}
void UserEditBaseViewController::showWarn(const QString& text) {
    if (Toast* toast = context().toast()) toast->showToastWarn(text);
}
void UserEditBaseViewController::showError(const QString& text) {
    if (Toast* toast = context().toast()) toast->showToastError(text);
}

}  // namespace contacts
