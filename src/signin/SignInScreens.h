#pragma once
// What the application shell calls to use the sign-in screens: the screens registered with the
// screen factory, and the sign-in screen itself.

#include "shell/app/AppDelegate.h"
#include "signin/SignInViewController.h"

class QQmlEngine;

namespace signin {

// Registers the routes Routes::Authentication, Routes::ForgetPassword and Routes::QRcodeLogin
// with the screen factory, and the QML module. Once per process, before the window.
void install();
// Registers the QML module "IMClient.SignIn" (its views load with the screens' controllers).
void registerQmlTypes();
// The sign-in screen over the process's REST client (AppDelegate::Options::makeSignInScreen).
BaseViewController* makeSignInScreen(SharedContext* context, AppDelegate::LoginSuccess success);

}  // namespace signin
