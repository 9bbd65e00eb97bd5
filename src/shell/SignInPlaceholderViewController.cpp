/*
 * Builds a sign-in screen that says why signing in is unavailable, and passes a signed-in user on
 * to the callback given at construction.
 */
#include "shell/SignInViewController.h"

#include "foundation/MLXLanguageManager.h"

SignInViewController::SignInViewController(SharedContext* context, LoginSuccess loginSuccess, QString configError,
                                           QObject* parent)
    : ShowNavBarViewController(QStringLiteral("SignInView"), QStringLiteral("Shell"), parent),
      context_(context), loginSuccess_(std::move(loginSuccess)), configError_(std::move(configError)) {
    setTitle(mlxTr(QStringLiteral("登录")));
}

// Any non-empty configuration error selects the fixed configuration notice; the error's own text
// stays out of the message.
QString SignInViewController::message() const {
    return configError_.isEmpty() ? mlxTr(QStringLiteral("该页面暂未开放"))
                                  : mlxTr(QStringLiteral("配置文件无法读取"));
}

void SignInViewController::loginSucceeded(const IMLoginUser& user) {
    if (loginSuccess_) loginSuccess_(user);
}
