/*
 * Gives account screens a shared service, a translated title and short helpers for toasts and
 * navigation. The title is kept as a key and translated again at each language change. The helpers
 * look up the toast or navigation controller when called and do without it if there is none.
 */
#pragma once
// The base of the account-safety and profile screens: the account service, a title that follows
// the language, and the window's toasts by text key.

#include "foundation/MLXLanguageManager.h"
#include "profile/AccountService.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "ui/Toast.h"

#include <memory>

namespace profile {

class AccountScreen : public BaseViewController {
    Q_OBJECT
    QML_ANONYMOUS

public:
    AccountScreen(const QString& viewName, const QString& titleKey, std::shared_ptr<AccountService> service,
                  QObject* parent = nullptr)
        : BaseViewController(viewName, QStringLiteral("Profile"), parent), service_(std::move(service)) {
        setTitleKey(titleKey);
        // The key is read when the language changes, so a key set later through setTitleKey is the
        // one translated.
        connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
                [this] { setTitle(titleKey_.isEmpty() ? QString() : mlxTr(titleKey_)); });
    }
    AccountService* service() const { return service_.get(); }

protected:
    void setTitleKey(const QString& key) {
        titleKey_ = key;
        setTitle(key.isEmpty() ? QString() : mlxTr(key));
    }
    // Toasts on the screen's window, by text key.
    void warn(const QString& key) {
        if (Toast* t = context().toast()) t->showToastWarn(mlxTr(key));
    }
    void error(const QString& key) {
        if (Toast* t = context().toast()) t->showToastError(mlxTr(key));
    }
    // Takes finished text, unlike warn and error, which translate a key.
    void ok(const QString& text) {
        if (Toast* t = context().toast()) t->showUserDefineToast_OK(text);
    }
    void back() {
        if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
    }
    // Takes over a newly created screen: without a navigation controller it is deleted here, so
    // the caller must not use the pointer afterwards.
    void push(BaseViewController* screen) {
        if (NavigationController* nav = context().navigation()) nav->pushViewController(screen, true);
        else delete screen;
    }

    std::shared_ptr<AccountService> service_;

private:
    QString titleKey_;
};

}  // namespace profile
