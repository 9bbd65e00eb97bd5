#pragma once
// What the application shell calls to use the sign-in screens: the screens registered with the
// screen factory under their class names, the in-app web page for the agreement links, and the
// sign-in screen itself.

#include "signin/SignInViewController.h"

class QQmlEngine;

namespace signin {

// Registers "AuthenticationViewController" (values "name", "idCard", "canEdit"),
// "ForgetViewController" and "QRcodeLoginViewController" (value "webUrl") with the screen
// factory, and the factory's web page as the agreement links' opener. Once per process.
void registerScreens();
// Registers the QML module "IMClient.SignIn" (its views load with the screens' controllers).
void registerQmlTypes();

}  // namespace signin
