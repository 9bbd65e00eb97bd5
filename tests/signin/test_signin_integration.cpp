// The sign-in screens against the local server: registration by phone with the SMS code and by
// account name, sign-in by password and by SMS code, and a forgotten password reset.
#include "SignInFixture.h"

#include "foundation/UserDefaults.h"

#include "signin/ResetPassWordViewController.h"
#include "signin/SignInViewController.h"
#include "signin/SignUpController.h"
#include "support/Wait.h"

using signin::SignInViewController;

namespace signintest {
namespace {

// Runs the real screens against a local server, so the tests wait for visible results instead of
// playing in replies. The guard still runs on the fake clock, which has to be advanced by hand
// even though the replies arrive in real time.
class SignInIntegration : public SignInTest {
protected:
    void SetUp() override {
        connectToDevServer(context_);
        // Stored before any screen is built, so that sign-in is not stopped by the agreement
        // check, which comes before all others.
        UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    }

    // Signs in on a new sign-in screen; the user handed over, or null.
    IMLoginUserPtr signIn(bool phoneMode, const QString& name, const QString& password, const QString& smsCode = {}) {
        context_.ip->useMobileRegister = phoneMode;
        clock_->advance(1000);  // the tap guard of an earlier sign-in has run out
        IMLoginUserPtr user;
        int answers = 0;
        // The screen is declared after user and so is destroyed first; its callback cannot write
        // to a variable that is already gone.
        SignInViewController screen(service_, [&](IMLoginUserPtr u) { user = u; });
        screen.setUserName(name);
        // An empty smsCode selects password sign-in. Otherwise the screen is switched to type 1
        // and an SMS is requested first.
        if (smsCode.isEmpty()) {
            screen.setPassword(password);
        } else {
            screen.changeLogInType(1);
            screen.sendClick();
            EXPECT_TRUE(testsupport::waitUntil([&] { return toast().kinds().contains(Toast::Sms); }));
            screen.setSmsCode(smsCode);
        }
        // Counted just before the tap, so that the toasts of the SMS step do not end the wait
        // below. The wait ends with a user or with a new toast; if neither comes, the null user is
        // returned.
        const int before = int(context_.toasts.shown.size());
        screen.MX_beginLogin();
        testsupport::waitUntil([&] { return user || context_.toasts.shown.size() > before; });
        (void)answers;
        return user;
    }
};

TEST_F(SignInIntegration, DemoUserSignsInByPasswordAndAWrongPasswordIsRefused) {
    const IMLoginUserPtr user = signIn(false, QStringLiteral("demo1"), QStringLiteral("demo-pass-1"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->userUid.has_value());
    EXPECT_FALSE(user->accessToken.isEmpty());
    // The second sign-in uses a new screen and a new local user, so the success before it cannot
    // hide a refusal.
    EXPECT_FALSE(signIn(false, QStringLiteral("demo1"), QStringLiteral("wrong")));
    EXPECT_EQ(context_.toasts.shown.last(), QStringLiteral("账号或密码错误"));
}

TEST_F(SignInIntegration, NewUserRegistersByPhoneSignsInBySmsAndResetsThePassword) {
    const QString phone = QStringLiteral("13912340001");
    context_.ip->useMobileRegister = true;
    // A plain root screen keeps the depth at 1. Each pushed screen makes it 2, and the return to 1
    // is the sign that the screen has closed itself after success.
    NavigationController nav(new BaseViewController());
    auto* signUp = new SignUpController(service_, nullptr);
    nav.pushViewController(signUp, false);
    ASSERT_TRUE(signUp->userNameEdited(phone));
    signUp->setGraphicsCode(QStringLiteral("x"));
    signUp->getSmsCode();
    // The countdown starts only after a successful reply, so this title shows that the server
    // accepted the SMS request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return signUp->sendTitle() == u"100 s"; }));
    signUp->setVCode(kSmsCode);
    signUp->setPassword(QStringLiteral("first-pass"));
    signUp->doRegister();
    ASSERT_TRUE(testsupport::waitUntil([&] { return nav.depth() == 1; }));
    EXPECT_TRUE(toast().texts().contains(QStringLiteral("注册成功")));

    // The new account must work both ways, by the password chosen at registration and by SMS code.
    EXPECT_TRUE(signIn(true, phone, QStringLiteral("first-pass")));
    EXPECT_TRUE(signIn(true, phone, QString(), kSmsCode));

    auto* reset = new ResetPassWordViewController(service_);
    nav.pushViewController(reset, false);
    reset->setPhone(phone);
    reset->setGraphicsCode(QStringLiteral("x"));
    reset->getSmsCode();
    // The reset screen also counts only after a successful reply, so the code is filled in once
    // the server has taken the request.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reset->counting(); }));
    reset->setVCode(kSmsCode);
    reset->setPassword(QStringLiteral("second-pass"));
    reset->setPasswordConfirm(QStringLiteral("second-pass"));
    reset->doForgetPwd();
    ASSERT_TRUE(testsupport::waitUntil([&] { return nav.depth() == 1; }));
    EXPECT_TRUE(toast().texts().contains(QStringLiteral("修改成功")));

    // The old password must now fail and the new one work. The closing of the reset screen alone
    // would not prove that the server changed anything.
    EXPECT_FALSE(signIn(true, phone, QStringLiteral("first-pass")));
    EXPECT_TRUE(signIn(true, phone, QStringLiteral("second-pass")));
    testsupport::drainMainQueue();
}

TEST_F(SignInIntegration, NewUserRegistersByAccountNameAndReturnsToPasswordSignIn) {
    context_.ip->useMobileRegister = false;
    IMLoginUserPtr user;
    NavigationController nav(
        new SignInViewController(service_, [&](IMLoginUserPtr u) { user = u; }));
    auto* screen = qobject_cast<SignInViewController*>(nav.rootViewController());
    // The lambda keeps a plain pointer to the sign-in screen. That screen is the root of nav and
    // stays below the registration screen, so it is there when the callback runs.
    auto* signUp = new SignUpController(service_, [screen](const QString& a, const QString& n, const QString& p) {
        screen->registerSuccessBack(a, n, p);
    });
    nav.pushViewController(signUp, false);
    ASSERT_TRUE(signUp->userNameEdited(QStringLiteral("newAccount7")));
    signUp->setNickname(QStringLiteral("新用户"));
    signUp->setPassword(QStringLiteral("acct-pass"));
    signUp->doRegister();
    ASSERT_TRUE(testsupport::waitUntil([&] { return nav.depth() == 1; }));
    // The form was filled by registerSuccessBack and not by the test, so the sign-in below uses
    // exactly what registration handed back.
    EXPECT_EQ(screen->userName(), QStringLiteral("newAccount7"));
    EXPECT_EQ(screen->password(), QStringLiteral("acct-pass"));

    clock_->advance(1000);
    screen->MX_beginLogin();
    ASSERT_TRUE(testsupport::waitUntil([&] { return user != nullptr; }));
    // The nickname was typed only on the registration screen, so finding it here shows that it
    // went to the server and came back with the user.
    EXPECT_EQ(user->nickname, QStringLiteral("新用户"));
}

}  // namespace
}  // namespace signintest
