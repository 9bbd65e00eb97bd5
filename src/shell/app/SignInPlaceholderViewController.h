#pragma once
// The sign-in screen of the shell alone: the real one (account and password, SMS code, server
// line) comes with the sign-in subsystem, which the program installs. This one says that the
// screen is missing, or why the client cannot reach a server when its configuration file could
// not be read (then the client stays signed out). It holds the callback that makes a signed-in
// user the current one.

#include "shell/navigation/BaseViewController.h"
#include "storage/IMLoginUser.h"

#include <functional>

class SharedContext;

class SignInPlaceholderViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString configError READ configError CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    using LoginSuccess = std::function<void(const IMLoginUser& user)>;

    SignInPlaceholderViewController(SharedContext* context, LoginSuccess loginSuccess, QString configError = QString(),
                         QObject* parent = nullptr);

    SharedContext* sharedContext() const { return context_; }
    QString configError() const { return configError_; }
    QString message() const;
    // The sign-in worked: hands the user to the application.
    void loginSucceeded(const IMLoginUser& user);

private:
    SharedContext* context_;
    LoginSuccess loginSuccess_;
    QString configError_;
};
