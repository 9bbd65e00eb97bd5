#pragma once
// The base of the screens that edit one field: the signed-in user's nickname, sex, signature,
// "other" text and password, and a friend's remark. It puts "保存" into the bar (the subclass's
// doSave()), saves profile fields with the common toasts and closes the screen, and holds the
// user whose field is edited and the delegate told about a saved remark.

#include "contacts/user/PalService.h"
#include "shell/navigation/BaseViewController.h"

#include <QPointer>
#include <functional>

namespace contacts {

// Told about a saved remark.
class UserEditDelegate {
public:
    virtual ~UserEditDelegate() = default;
    virtual void modificationText(const QString& text) = 0;
};

class UserEditBaseViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    UserEditBaseViewController(const QString& viewName, std::shared_ptr<PalService> service);

    RosterElementEntityPtr friendInfo() const { return friendInfo_; }
    void setFriendInfo(RosterElementEntityPtr info) { friendInfo_ = std::move(info); }
    // The delegate is a screen (a QObject); it is not called once it is gone.
    void setDelegate(UserEditDelegate* delegate);
    UserEditDelegate* delegate() const;

    // The bar button's action.
    Q_INVOKABLE virtual void doSave() {}
    // Saves profile fields: {"userUid": uid} plus every entry of the JSON text, to
    // "api/auth/updateUser". Success: `complete` with the reply, "保存成功", the screen closes.
    // Failure: "保存失败，请稍后再试！" and the screen stays; `complete` is not called.
    void submitUserinfoUid(const QString& uid, const QString& json, std::function<void(const QVariant&)> complete);
    Q_INVOKABLE void doBack();

protected:
    PalService* service() const { return service_.get(); }
    std::shared_ptr<PalService> servicePtr() const { return service_; }
    // Toasts on the screen's window; the texts are looked up already.
    void showOk(const QString& text);
    void showWarn(const QString& text);
    void showError(const QString& text);

private:
    std::shared_ptr<PalService> service_;
    RosterElementEntityPtr friendInfo_;
    QPointer<QObject> delegateObject_;
    UserEditDelegate* delegate_ = nullptr;
};

}  // namespace contacts
