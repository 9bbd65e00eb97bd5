// The registration and password reset screens and the sign-in service: check orders, the input
// filter, the bodies sent, the countdowns and the image-code address.
#include "SignInFixture.h"

#include "signin/ResetPassWordViewController.h"
#include "signin/SignUpController.h"

namespace signintest {
namespace {

// One filled-in registration form. The two switches decide which of the fields are required, so a
// row may leave a field empty without expecting a warning.
struct SignUpCase {
    const char* name;
    bool phoneMode;
    bool invite;
    const char* user;
    const char* password;
    const char* inviteCode;
    const char* nickname;
    const char* vCode;
    const char* imgCode;
    const char* warning;  // nullptr: the registration goes out
};

class SignUpChecks : public SignInTest, public ::testing::WithParamInterface<SignUpCase> {};

TEST_P(SignUpChecks, FirstFailingCheckGivesExactlyOneWarning) {
    const SignUpCase& c = GetParam();
    // Both switches go into the shared context before the screen is built, so that it starts with
    // the row's settings.
    context_.ip->useMobileRegister = c.phoneMode;
    context_.ip->inviteSwitch = c.invite;
    SignUpController screen(service_, nullptr);
    screen.setUserName(QString::fromUtf8(c.user));
    screen.setPassword(QString::fromUtf8(c.password));
    screen.setInviteCode(QString::fromUtf8(c.inviteCode));
    screen.setNickname(QString::fromUtf8(c.nickname));
    screen.setVCode(QString::fromUtf8(c.vCode));
    screen.setGraphicsCode(QString::fromUtf8(c.imgCode));
    screen.doRegister();
    if (c.warning) {
        // The complete list is compared, so several empty fields must still lead to one warning,
        // that of the first failing check.
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_TRUE(context_.rest().calls.isEmpty());
    } else {
        EXPECT_EQ(warnings(), QStringList());
        EXPECT_EQ(context_.rest().paths(), QStringList{QStringLiteral("api/auth/addUser")});
    }
}

// The order shown is user name, password, invitation code, then the fields of the mode. In the row
// with invitation on, code and nickname are both empty and only the code is asked for. Account
// mode then needs a nickname; phone mode needs the SMS code first and the image code second.
// PhonePasses has no nickname and still goes out, so phone mode does not require one.
INSTANTIATE_TEST_SUITE_P(
    Form, SignUpChecks,
    ::testing::Values(SignUpCase{"PhoneNoUser", true, true, "", "", "", "", "", "", "请输入手机号"},
                      SignUpCase{"AccountNoUser", false, false, "", "p", "", "n", "", "", "请输入账号-注册"},
                      SignUpCase{"NoPassword", true, false, "138", "", "", "", "1", "1", "请输入密码"},
                      SignUpCase{"InviteOnEmptyCodeBeforeNickname", false, true, "abc", "p", "", "", "", "", "请输入邀请码"},
                      SignUpCase{"InviteOffEmptyCodePasses", false, false, "abc", "p", "", "n", "", "", nullptr},
                      SignUpCase{"AccountNoNickname", false, false, "abc", "p", "", "", "", "", "请输入昵称"},
                      SignUpCase{"PhoneBothCodesEmpty", true, false, "138", "p", "", "", "", "", "请输入短信验证码"},
                      SignUpCase{"PhoneNoImageCode", true, false, "138", "p", "", "", "1", "", "请输入图形码"},
                      SignUpCase{"PhonePasses", true, true, "138", "p", "i", "", "1", "2", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One edit of the user name: the text before it and the whole text it would produce, not just the
// typed character.
struct FilterCase {
    const char* name;
    bool phoneMode;
    const char* before;
    const char* after;
    bool accepted;
    bool warned;
};

class SignUpFilter : public SignInTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SignUpFilter, UserNameTakesDigitsOrLettersAndDigits) {
    const FilterCase& c = GetParam();
    context_.ip->useMobileRegister = c.phoneMode;
    SignUpController screen(service_, nullptr);
    screen.setUserName(QString::fromUtf8(c.before));
    // A refused edit must leave the old text in place, so the result and the stored name are
    // checked together.
    EXPECT_EQ(screen.userNameEdited(QString::fromUtf8(c.after)), c.accepted);
    EXPECT_EQ(screen.userName(), QString::fromUtf8(c.accepted ? c.after : c.before));
    EXPECT_EQ(warnings(), c.warned ? QStringList{QStringLiteral("请输入字母或数字")} : QStringList());
}

// Account mode takes letters and digits and warns about anything else, as with "ab-". Phone mode
// takes digits only and refuses silently. A paste is taken or refused as a whole: "13 80" leaves
// "13" and is not cleaned to "1380". A deletion is checked like any other edit, so "abc" to "ac"
// passes.
INSTANTIATE_TEST_SUITE_P(
    Input, SignUpFilter,
    ::testing::Values(FilterCase{"AccountHyphenRefused", false, "ab", "ab-", false, true},
                      FilterCase{"AccountLetterTaken", false, "ab", "abC1", true, false},
                      FilterCase{"PhoneLetterRefusedSilently", true, "13", "13a", false, false},
                      FilterCase{"PhoneDigitsTaken", true, "13", "1380", true, false},
                      FilterCase{"PastedSpaceRefusedWhole", true, "13", "13 80", false, false},
                      FilterCase{"DeletionTaken", false, "abc", "ac", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The inputs carry spaces on purpose to show which fields are cleaned. "+ 62" is sent as "62" and
// "ab c" as "abc", while the password "p w" and the nickname "N n" go out as typed.
TEST_F(SignInTest, RegistrationBodyAndAccountModeCallback) {
    context_.ip->useMobileRegister = false;
    context_.ip->inviteSwitch = false;
    QStringList back;
    SignUpController screen(service_, [&](const QString& a, const QString& n, const QString& p) { back << a << n << p; });
    screen.changeAreaCode(QStringLiteral("+ 62"));
    screen.setUserName(QStringLiteral("ab c"));
    screen.setPassword(QStringLiteral("p w"));
    screen.setNickname(QStringLiteral("N n"));
    screen.setInviteCode(QStringLiteral("I 1"));
    screen.doRegister();
    ASSERT_EQ(context_.rest().calls.size(), 1);
    const QVariantMap body = context_.rest().calls[0].params;
    EXPECT_EQ(body.value("mobile"), QStringLiteral("abc"));
    EXPECT_EQ(body.value("areaCode"), QStringLiteral("62"));
    EXPECT_EQ(body.value("password"), QStringLiteral("p w"));
    EXPECT_EQ(body.value("nickname"), QStringLiteral("N n"));
    // A code was typed, so this shows that the switch and not the empty field decides. The key
    // must be absent, not just empty.
    EXPECT_FALSE(body.contains("invitationCode"));  // the switch is off
    context_.rest().answer(true, QVariantMap{{"userUid", 9}});
    // The callback receives the cleaned calling code and name, the same values the server got, so
    // that the sign-in form is filled with the registered name.
    EXPECT_EQ(back, (QStringList{"62", "abc", "p w"}));
    EXPECT_TRUE(toast().kinds().contains(Toast::CheckMark));
}

// A successful reply alone is not enough: without userUid the screen neither calls back nor shows
// the check mark.
TEST_F(SignInTest, RegistrationReplyWithoutUserIdCallsNothing) {
    context_.ip->useMobileRegister = false;
    int calls = 0;
    SignUpController screen(service_, [&](const QString&, const QString&, const QString&) { ++calls; });
    screen.setUserName(QStringLiteral("abc"));
    screen.setPassword(QStringLiteral("p"));
    screen.setNickname(QStringLiteral("n"));
    screen.doRegister();
    context_.rest().answer(true, QVariantMap{{"nickname", "n"}});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(toast().kinds().contains(Toast::CheckMark));
}

// Spaces are removed from the invitation code and the SMS code, inside as well as at the ends: " I
// 1 " becomes "I1". The image code "a b" is sent unchanged.
TEST_F(SignInTest, InvitationCodeSentWithSpacesRemovedWhileTheSwitchIsOn) {
    context_.ip->useMobileRegister = true;
    context_.ip->inviteSwitch = true;
    SignUpController screen(service_, nullptr);
    screen.setUserName(QStringLiteral("138"));
    screen.setPassword(QStringLiteral("p"));
    screen.setInviteCode(QStringLiteral(" I 1 "));
    screen.setVCode(QStringLiteral("1 2"));
    screen.setGraphicsCode(QStringLiteral("a b"));
    screen.doRegister();
    ASSERT_EQ(context_.rest().calls.size(), 1);
    EXPECT_EQ(context_.rest().calls[0].params.value("invitationCode"), QStringLiteral("I1"));
    EXPECT_EQ(context_.rest().calls[0].params.value("mobileCode"), QStringLiteral("12"));
    EXPECT_EQ(context_.rest().calls[0].params.value("imgCode"), QStringLiteral("a b"));
}

// Unlike the countdown of the sign-in screen, this one begins with the successful reply. "100 s"
// shows at once, "99 s" after one second and the send title after 100 seconds in all.
TEST_F(SignInTest, RegistrationCountdownRunsOneHundredSecondsAfterSuccess) {
    context_.ip->useMobileRegister = true;
    SignUpController screen(service_, nullptr);
    screen.setUserName(QStringLiteral("13800000000"));
    screen.getSmsCode();
    // The image code is required before an SMS is requested, so the first tap only warns and sends
    // nothing.
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("请输入图形码")});
    screen.setGraphicsCode(QStringLiteral("x"));
    screen.getSmsCode();
    screen.getSmsCode();  // blocked while the request runs
    ASSERT_EQ(context_.rest().calls.size(), 1);
    EXPECT_EQ(context_.rest().calls[0].params.value("language"), QStringLiteral("zh"));
    // The button is blocked as soon as the request leaves, before any countdown exists. That is
    // what stops the second tap.
    EXPECT_FALSE(screen.sendEnabled());
    context_.rest().answer(true, QVariantMap());
    EXPECT_EQ(toast().kinds().count(Toast::Sms), 1);
    EXPECT_EQ(screen.sendTitle(), QStringLiteral("100 s"));
    clock_->advance(1000);
    EXPECT_EQ(screen.sendTitle(), QStringLiteral("99 s"));
    clock_->advance(99'000);
    EXPECT_EQ(screen.sendTitle(), QStringLiteral("发送"));
    EXPECT_TRUE(screen.sendEnabled());
    // The counter is back at its full value, so the next run starts from 100 again.
    EXPECT_EQ(screen.seconds(), 100);
}

// The block set while the request runs has to be lifted on failure too, without a countdown, or
// the user could not ask again.
TEST_F(SignInTest, FailedSmsRequestUnblocksAtOnce) {
    context_.ip->useMobileRegister = true;
    SignUpController screen(service_, nullptr);
    screen.setUserName(QStringLiteral("13800000000"));
    screen.setGraphicsCode(QStringLiteral("x"));
    screen.getSmsCode();
    context_.rest().answer(false, QVariantMap());
    EXPECT_TRUE(screen.sendEnabled());
    EXPECT_EQ(screen.sendTitle(), QStringLiteral("发送"));
}

// One filled-in reset form; psw2 is the repeated password, and a null warning means that the
// request goes out.
struct ResetCase {
    const char* name;
    const char* phone;
    const char* img;
    const char* code;
    const char* psw;
    const char* psw2;
    const char* warning;
};

class ResetChecks : public SignInTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetChecks, FirstFailingCheckGivesExactlyOneWarningOnBothScreens) {
    const ResetCase& c = GetParam();
    ResetPassWordViewController reset(service_);
    ForgetViewController forget(service_);
    // Both screens are driven through their common base, so one set of rows covers both. The casts
    // give the list a single element type, which the two different pointers would not have.
    for (PasswordResetScreen* screen : {static_cast<PasswordResetScreen*>(&reset), static_cast<PasswordResetScreen*>(&forget)}) {
        // Both screens use the same toasts and request record. Without clearing them, the first
        // screen's warning or request would be counted for the second.
        clearToasts();
        context_.rest().calls.clear();
        screen->setPhone(QString::fromUtf8(c.phone));
        screen->setGraphicsCode(QString::fromUtf8(c.img));
        screen->setVCode(QString::fromUtf8(c.code));
        screen->setPassword(QString::fromUtf8(c.psw));
        screen->setPasswordConfirm(QString::fromUtf8(c.psw2));
        screen->doForgetPwd();
        if (c.warning) {
            EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(c.warning)});
            EXPECT_TRUE(context_.rest().calls.isEmpty());
        } else {
            EXPECT_EQ(warnings(), QStringList());
            EXPECT_EQ(context_.rest().paths(), QStringList{QStringLiteral("api/general/resetPwd")});
        }
    }
}

// The checks run in the order phone, image code, SMS code, password, repeated password, and only
// then equality. An empty second password therefore asks for confirmation and is not reported as a
// mismatch. "a b" in both fields passes, so a space is allowed.
INSTANTIATE_TEST_SUITE_P(
    Form, ResetChecks,
    ::testing::Values(ResetCase{"NoPhone", "", "", "", "", "", "请输入手机号"},
                      ResetCase{"NoImageCode", "138", "", "1", "a", "a", "请输入图形码"},
                      ResetCase{"NoSmsCode", "138", "x", "", "a", "a", "请输入短信验证码"},
                      ResetCase{"NoPassword", "138", "x", "1", "", "a", "请输入密码"},
                      ResetCase{"NoSecondPassword", "138", "x", "1", "a", "", "请确认密码"},
                      ResetCase{"PasswordsDiffer", "138", "x", "1", "a", "b", "两次密码不一致"},
                      ResetCase{"Passes", "138", "x", "1", "a b", "a b", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInTest, ResetCountdownsOfTheTwoScreens) {
    ResetPassWordViewController reset(service_);
    ForgetViewController forget(service_);
    // The two screens count alike but word it differently: "60 s" against "60s", and another title
    // at the end. Each row carries its own texts so that the loop can stay common.
    const struct {
        PasswordResetScreen* screen;
        const char* first;
        const char* next;
        const char* end;
    } rows[] = {{&reset, "60 s", "59 s", "发送"}, {&forget, "60s", "59s", "重新发送"}};
    for (const auto& r : rows) {
        context_.rest().calls.clear();
        r.screen->setPhone(QStringLiteral("13800000000"));
        r.screen->setGraphicsCode(QStringLiteral("x"));
        r.screen->changeAreaCode(QStringLiteral("+86"));
        r.screen->getSmsCode();
        ASSERT_EQ(context_.rest().calls.size(), 1);
        EXPECT_EQ(context_.rest().calls[0].params.value("areaCode"), QStringLiteral("86"));
        // The countdown begins with this reply and shows 60 at once, so the end comes after 1000 +
        // 59000 ms.
        context_.rest().answer(true, QVariantMap());
        EXPECT_EQ(r.screen->sendTitle(), QString::fromUtf8(r.first));
        EXPECT_TRUE(r.screen->counting());
        clock_->advance(1000);
        EXPECT_EQ(r.screen->sendTitle(), QString::fromUtf8(r.next));
        clock_->advance(59'000);
        EXPECT_EQ(r.screen->sendTitle(), QString::fromUtf8(r.end));
        EXPECT_TRUE(r.screen->sendEnabled());
        EXPECT_FALSE(r.screen->counting());
    }
}

// The phone text becomes one path segment of the address. A raw slash would add a segment, and a
// raw question mark or hash would begin the query or fragment, so each must be percent-encoded.
// Text outside ASCII is encoded byte by byte from UTF-8: the two characters of the last row give
// six escapes. The function is static and needs no fixture.
TEST(SignInService, ImageCodeAddressEncodesThePhoneText) {
    const struct {
        const char* phone;
        const char* url;
    } rows[] = {
        {"13800000000", "http://h/api/general/getImgCode/13800000000"},
        {"a/b?c", "http://h/api/general/getImgCode/a%2Fb%3Fc"},
        {"1 2#", "http://h/api/general/getImgCode/1%202%23"},
        {"用户", "http://h/api/general/getImgCode/%E7%94%A8%E6%88%B7"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(signin::SignInService::imageCodeUrl(QStringLiteral("http://h"), QString::fromUtf8(r.phone)),
                  QString::fromUtf8(r.url))
            << r.phone;
}

}  // namespace
}  // namespace signintest
