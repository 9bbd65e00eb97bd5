/*
 * Stands in for a sign-in screen by choosing one of two messages and passing a signed-in user on
 * to the callback it was given.
 */
#include "shell/app/SignInPlaceholderViewController.h"

#include "foundation/MLXLanguageManager.h"

SignInPlaceholderViewController::SignInPlaceholderViewController(SharedContext* context, LoginSuccess loginSuccess, QString configError,
                                           QObject* parent)
    : ShowNavBarViewController(QStringLiteral("SignInPlaceholderView"), QStringLiteral("Shell"), parent),
      context_(context), loginSuccess_(std::move(loginSuccess)), configError_(std::move(configError)) {
    setTitle(mlxTr(QStringLiteral("登录")));
}

// A non-empty configuration error selects the unreadable-configuration text; the error's own
// wording stays in configError().
QString SignInPlaceholderViewController::message() const {
    return configError_.isEmpty() ? mlxTr(QStringLiteral("该页面暂未开放"))
                                  : mlxTr(QStringLiteral("配置文件无法读取"));
}

// Without a callback the user is dropped silently.
void SignInPlaceholderViewController::loginSucceeded(const IMLoginUser& user) {
    if (loginSuccess_) loginSuccess_(user);
}
