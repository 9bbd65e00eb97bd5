// The sign-in screen: the check order, the parameters, the tap guard, the SMS countdown, the
// last login name, the agreement flag, the server-line chooser and the hand-over.
#include "SignInFixture.h"

#include "foundation/AppPaths.h"
#include "foundation/UserDefaults.h"
#include "signin/SignInViewController.h"
#include "signin/AreaViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignUpController.h"
#include "support/Wait.h"
#include "storage/UserDefaultsToolKits.h"

#include <QFile>

using signin::SignInViewController;

namespace signintest {
namespace {

// Common base of the sign-in screen tests. A test picks the mode through makeScreen, drives the
// screen through its setters and taps, then reads the recorded warnings, requests and handed-over
// users. Time moves when the test advances clock_, so the guard and countdown tests need no real
// waiting.
class SignInScreenTest : public SignInTest {
protected:
    // The mode is written to the shared context_.ip before the constructor runs, so the screen
    // starts in that mode. The value stays there for screens built later in the same test. The
    // callback captures this, so a screen must not outlive the fixture.
    std::unique_ptr<SignInViewController> makeScreen(bool phoneMode = true) {
        context_.ip->useMobileRegister = phoneMode;
        return std::make_unique<SignInViewController>(service_, [this](IMLoginUserPtr u) { signedIn_.append(u); });
    }
    // Users handed over by the screens of this test, in order of arrival. An empty list means that
    // the callback never ran.
    QList<IMLoginUserPtr> signedIn_;
};

// One row is one filled-in form and its expected outcome. The texts are UTF-8 and pass through
// QString::fromUtf8, because the expected warnings are Chinese.
struct CheckCase {
    const char* name;
    // True stores the agreement before the screen is built. False leaves the stored flag
    // untouched, which counts as not agreed.
    bool agreed;
    bool phoneMode;
    // 0 is sign-in by password and 1 is sign-in by SMS code, as the rows below show by the field
    // that each one requires.
    int loginType;
    const char* user;
    const char* password;
    const char* code;
    const char* warning;  // nullptr: the request goes out
};

class SignInChecks : public SignInScreenTest, public ::testing::WithParamInterface<CheckCase> {};

// Fills every field from the row, taps sign-in once and compares the complete lists of warnings
// and request paths. A second warning, or a request sent in spite of a warning, therefore fails
// the test.
TEST_P(SignInChecks, FirstFailingCheckGivesExactlyOneWarning) {
    const CheckCase& c = GetParam();
    // The stored text "0" means agreed, which is easy to read the wrong way round. It has to be
    // stored before makeScreen so that the new screen finds it.
    if (c.agreed) UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    auto screen = makeScreen(c.phoneMode);
    screen->changeLogInType(c.loginType);
    screen->setUserName(QString::fromUtf8(c.user));
    screen->setPassword(QString::fromUtf8(c.password));
    screen->setSmsCode(QString::fromUtf8(c.code));
    screen->MX_beginLogin();
    if (c.warning) {
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_TRUE(context_.rest().calls.isEmpty());
        EXPECT_FALSE(SignInViewController::loginDebounceSet());  // a failed check does not arm the guard
    } else {
        EXPECT_EQ(warnings(), QStringList());
        EXPECT_EQ(context_.rest().paths(), QStringList{QStringLiteral("api/auth/login")});
    }
}

// The rows fix the order of the checks. With nothing agreed and all fields empty, only the
// agreement warning appears, so that check comes first. The two rows with one secret empty and the
// other filled show that only the field of the chosen way counts: type 0 with code "1234" but no
// password still asks for the password. The row name becomes the test name, so it must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Form, SignInChecks,
    ::testing::Values(CheckCase{"NotAgreedEverythingEmpty", false, true, 0, "", "", "", "请阅读并同意用户协议和隐私政策"},
                      CheckCase{"NotAgreedEverythingFilled", false, true, 0, "13800000000", "p", "1", "请阅读并同意用户协议和隐私政策"},
                      CheckCase{"PhoneModeNoUser", true, true, 0, "", "p", "", "请输入手机号"},
                      CheckCase{"AccountModeNoUser", true, false, 0, "", "p", "", "请输入账号"},
                      CheckCase{"PasswordEmptyCodeFilled", true, true, 0, "13800000000", "", "1234", "请输入密码"},
                      CheckCase{"CodeEmptyPasswordFilled", true, true, 1, "13800000000", "p", "", "请输入验证码"},
                      CheckCase{"PasswordSignInPasses", true, false, 0, "demo1", "p", "", nullptr},
                      CheckCase{"CodeSignInPasses", true, true, 1, "13800000000", "", "1234", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends one request in each way from the same filled form and compares the whole parameter map, so
// an extra key fails as surely as a wrong value.
TEST_F(SignInScreenTest, ParametersOfBothWaysCarryNoCallingCode) {
    UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    auto screen = makeScreen();
    // A calling code is chosen on purpose: if it leaked into the request, the map comparisons
    // below would fail.
    screen->changeAreaCode(QStringLiteral("+62"));
    screen->setUserName(QStringLiteral("13800000000"));
    screen->setPassword(QStringLiteral("secret"));
    screen->setSmsCode(QStringLiteral("4321"));
    screen->MX_beginLogin();
    ASSERT_FALSE(context_.rest().calls.isEmpty());
    // The screen's type 0 goes out as loginType "1". The SMS code "4321" was typed but there is no
    // mobileCode key, and the device token is empty text rather than absent.
    EXPECT_EQ(context_.rest().calls.last().params, (QVariantMap{{"loginType", "1"}, {"password", "secret"},
                                                                {"userName", "13800000000"}, {"umDeviceToken", ""}}));
    clock_->advance(1000);  // the repeated-tap guard
    screen->changeLogInType(1);
    // The token is stored after the screen was built and still reaches the second request, so it
    // is read at sign-in and not kept from construction.
    UserDefaults::setValue(QStringLiteral("Device_Toke"), QStringLiteral("tok"));
    screen->MX_beginLogin();
    ASSERT_EQ(context_.rest().calls.size(), 2);
    // The screen's type 1 goes out as loginType "3". The password field still holds "secret", yet
    // the password is sent empty.
    EXPECT_EQ(context_.rest().calls.last().params, (QVariantMap{{"loginType", "3"}, {"password", ""}, {"mobileCode", "4321"},
                                                                {"userName", "13800000000"}, {"umDeviceToken", "tok"}}));
}

// Checks the guard at its edge: a tap 999 ms after the first is dropped and one at 1000 ms goes
// out. The dropped tap at 999 ms does not restart the second, or the last tap would be blocked
// too. No reply is given in between, so the guard depends on time and not on the answer.
TEST_F(SignInScreenTest, DoubleTapSendsOneRequestAndTheGuardClearsAfterASecond) {
    UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    auto screen = makeScreen(false);
    screen->setUserName(QStringLiteral("demo1"));
    screen->setPassword(QStringLiteral("x"));
    screen->MX_beginLogin();
    screen->MX_beginLogin();
    EXPECT_EQ(context_.rest().calls.size(), 1);
    clock_->advance(999);
    screen->MX_beginLogin();
    EXPECT_EQ(context_.rest().calls.size(), 1);
    clock_->advance(1);
    screen->MX_beginLogin();
    EXPECT_EQ(context_.rest().calls.size(), 2);
}

TEST_F(SignInScreenTest, SignedInUserGoesToTheCallbackAndItsNameIsKept) {
    UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    auto screen = makeScreen(false);
    screen->setUserName(QStringLiteral("demo1"));
    screen->setPassword(QStringLiteral("x"));
    screen->MX_beginLogin();
    EXPECT_EQ(toast().kinds(), QList<Toast::Kind>{Toast::Loading});
    // The user record is expected under authed_info, not at the top level of the reply.
    context_.rest().answer(true, QVariantMap{{"authed_info", QVariantMap{{"userUid", 7}, {"accessToken", "t"}}}});
    ASSERT_EQ(signedIn_.size(), 1);
    EXPECT_EQ(signedIn_.first()->userUid, 7);
    EXPECT_EQ(UserDefaultsToolKits::getDefaultLoginName(), QStringLiteral("demo1"));

    // A later screen starts with that name.
    auto next = makeScreen(false);
    EXPECT_EQ(next->userName(), QStringLiteral("demo1"));
}

// After a refusal the user can correct the form and try again, so both fields must keep their text
// and the callback must stay silent.
TEST_F(SignInScreenTest, RefusedSignInKeepsTheFormAndCallsNothing) {
    UserDefaults::setValue(QStringLiteral("checkFlag"), QStringLiteral("0"));
    auto screen = makeScreen(false);
    screen->setUserName(QStringLiteral("demo1"));
    screen->setPassword(QStringLiteral("x"));
    screen->MX_beginLogin();
    context_.rest().answer(false, QVariantMap());
    EXPECT_TRUE(signedIn_.isEmpty());
    EXPECT_EQ(screen->userName(), QStringLiteral("demo1"));
    EXPECT_EQ(screen->password(), QStringLiteral("x"));
}

// Follows the button title through two countdowns. The first run shows "60 s" at 1 s, "1 s" at 60
// s and the send title again at 61 s. No reply is ever given, so this countdown does not wait for
// the server.
TEST_F(SignInScreenTest, CountdownRunsFromSixtyThenFromFiftyNineOnTheFakeClock) {
    auto screen = makeScreen();
    screen->sendClick();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("请输入手机号")});
    EXPECT_TRUE(context_.rest().calls.isEmpty());

    screen->setUserName(QStringLiteral("13800000000"));
    screen->changeAreaCode(QStringLiteral("+86"));
    screen->sendClick();
    ASSERT_EQ(context_.rest().calls.size(), 1);
    // The leading plus of "+86" is removed for the SMS request.
    EXPECT_EQ(context_.rest().calls[0].params.value("areaCode"), QStringLiteral("86"));
    EXPECT_EQ(context_.rest().calls[0].params.value("language"), QStringLiteral("zh"));
    EXPECT_EQ(context_.rest().calls[0].params.value("smsType"), QStringLiteral("1"));
    screen->sendClick();  // a second tap before the first tick sends nothing
    EXPECT_EQ(context_.rest().calls.size(), 1);

    clock_->advance(1000);
    // The tap itself does not change the number; the first title appears with the first tick, one
    // second later.
    EXPECT_EQ(screen->sendTitle(), QStringLiteral("60 s"));
    EXPECT_FALSE(screen->sendEnabled());
    clock_->advance(59'000);
    EXPECT_EQ(screen->sendTitle(), QStringLiteral("1 s"));
    clock_->advance(1000);
    EXPECT_EQ(screen->sendTitle(), QStringLiteral("发送"));
    EXPECT_TRUE(screen->sendEnabled());
    // Five more seconds without a change show that the timer has ended and does not go on below
    // zero.
    clock_->advance(5000);
    EXPECT_EQ(screen->sendTitle(), QStringLiteral("发送"));  // stopped

    screen->sendClick();
    clock_->advance(1000);
    // A later run on the same screen starts at 59, not 60. Code that shares this counter must keep
    // the difference between first and later runs.
    EXPECT_EQ(screen->sendTitle(), QStringLiteral("59 s"));
    EXPECT_EQ(context_.rest().calls.size(), 2);
}

// Switching between phone and account mode changes only the mode; the chosen way of signing in
// must survive it.
TEST_F(SignInScreenTest, ModeSwitchKeepsSmsSignIn) {
    auto screen = makeScreen(true);
    screen->changeLogInType(1);
    screen->updateUIWithUseMobileRegister(false);
    EXPECT_EQ(screen->loginType(), 1);
    EXPECT_FALSE(screen->useMobileRegister());
}

// The flag travels through UserDefaults: the sign-in screen stores it, the registration screen
// reads and clears it, and a newly built sign-in screen sees the cleared value. Building a new
// screen stands for the restart.
TEST_F(SignInScreenTest, AgreementIsSharedWithRegistrationAndSurvivesARestart) {
    auto screen = makeScreen();
    EXPECT_FALSE(screen->agreed());
    screen->checkPressed();
    EXPECT_EQ(UserDefaults::stringValue(QStringLiteral("checkFlag")), QStringLiteral("0"));
    SignUpController signUp(service_, nullptr);
    EXPECT_TRUE(signUp.agreed());
    signUp.checkPressed();
    EXPECT_FALSE(makeScreen()->agreed());
}

TEST_F(SignInScreenTest, RegistrationInAccountModeFillsPasswordSignIn) {
    auto screen = makeScreen(false);
    // Starts from SMS sign-in so that the return to type 0 is visible. The password "pw 1" must
    // come back with its space.
    screen->changeLogInType(1);
    screen->registerSuccessBack(QStringLiteral("86"), QStringLiteral("newname"), QStringLiteral("pw 1"));
    EXPECT_EQ(screen->loginType(), 0);
    EXPECT_EQ(screen->userName(), QStringLiteral("newname"));
    EXPECT_EQ(screen->password(), QStringLiteral("pw 1"));
    EXPECT_EQ(screen->areaCode(), QStringLiteral("86"));
}

TEST_F(SignInScreenTest, LoadingDeletesTheAdvertListAndShowsTheGuideOnFirstLaunch) {
    // An empty file is enough, since the test looks only at whether it exists. It must be there
    // before makeScreen, because building the screen is what deletes it.
    QFile ad(AppPaths::documentsDir() + QStringLiteral("/dic.plist"));
    ASSERT_TRUE(ad.open(QIODevice::WriteOnly));
    ad.close();
    auto screen = makeScreen();
    EXPECT_FALSE(ad.exists());
    EXPECT_FALSE(screen->guideVisible());
    // The guide is not visible at once; it appears within a second on the fake clock.
    clock_->advance(1000);
    EXPECT_TRUE(screen->guideVisible());
    EXPECT_TRUE(context_.rest().calls.isEmpty());  // no route file on the first launch
    screen->dismissGuide();
    EXPECT_TRUE(UserDefaults::value(QStringLiteral("firstLaunch")).toBool());
    EXPECT_FALSE(screen->chooser()->shown());  // no archived server list
}

}  // namespace
}  // namespace signintest

namespace signintest {
namespace {

TEST_F(SignInScreenTest, OpensRegistrationResetAndTheCallingCodePicker) {
    context_.ip->useMobileRegister = true;
    // release() gives up the unique_ptr's ownership, so the screen is handed to the navigation
    // controller and fetched back as a plain pointer, usable while nav holds it.
    NavigationController nav(makeScreen().release());
    auto* screen = qobject_cast<SignInViewController*>(nav.rootViewController());
    screen->doRegister();
    EXPECT_TRUE(qobject_cast<SignUpController*>(nav.topViewController()));
    nav.popViewControllerAnimated(false);
    screen->doForgetPassword();
    EXPECT_TRUE(qobject_cast<ResetPassWordViewController*>(nav.topViewController()));
    nav.popViewControllerAnimated(false);

    screen->doArea();
    auto* picker = qobject_cast<AreaViewController*>(nav.topViewController());
    ASSERT_TRUE(picker);
    // The picker has asked for its list by now. The reply must arrive before selectRow, or row 0
    // would not exist.
    context_.rest().answer(true, QVariantList{QVariantMap{{"country", "Indonesia"}, {"intervalCode", "+62"}}});
    picker->selectRow(0);
    // Here the code keeps its plus sign; the SMS request is where it is stripped.
    EXPECT_EQ(screen->areaCode(), QStringLiteral("+62"));
    EXPECT_EQ(nav.depth(), 1);
    // Lets work still queued on the main queue run while nav and its screens exist.
    testsupport::drainMainQueue();
}

// Each controller is built after its mode is set. The account screen leaves no warning, so the
// single warning at the end belongs to the phone screen, whose number is still empty.
TEST_F(SignInScreenTest, EndOfUserNameEditingAsksForTheImageCodeInPhoneModeOnly) {
    context_.ip->useMobileRegister = false;
    SignUpController account(service_, nullptr);
    account.userNameEditingFinished();
    EXPECT_EQ(warnings(), QStringList());
    context_.ip->useMobileRegister = true;
    SignUpController phone(service_, nullptr);
    phone.userNameEditingFinished();
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("请输入手机号")});
}

}  // namespace
}  // namespace signintest
