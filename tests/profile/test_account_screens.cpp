// The account-safety and profile screens over a recording service: the hub and where its rows
// lead, the phone change's SMS countdown and guards, both password forms in their check orders,
// the bindings' patterns, the profile centre's rows, the field editors and the avatar flow.
#include "AccountFixture.h"

#include "profile/AccountSafetyScreens.h"
#include "profile/BindScreens.h"
#include "profile/PasswordScreens.h"
#include "profile/UserEditScreens.h"
#include "profile/UserViewController.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/routes/SignInRoutes.h"
#include "support/RouteRecorder.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace profile;

namespace profiletest {
namespace {

using Binding = AccountService::Binding;
using Field = AccountService::Field;

// ---- the hub ----

TEST_F(AccountTest, TheHubShowsTheSignInValuesAndOpensItsThreeScreens) {
    // The phone number comes from the user settings under "mobile", while the account number comes
    // from the service's record. The test therefore sets only the first, and "alice01" is what the
    // fixture's record already holds.
    UserDefaults::setValue(QStringLiteral("mobile"), QStringLiteral("13800000001"));
    auto* hub = push(new AccountsafetyViewController(account_));
    EXPECT_EQ(hub->title(), QStringLiteral("账户与安全"));
    EXPECT_EQ(hub->chatid(), QStringLiteral("alice01"));
    EXPECT_EQ(hub->mobile(), QStringLiteral("13800000001"));

    hub->didSelectRow(0);
    EXPECT_EQ(top(), hub);  // the account number opens nothing
    const struct {
        int row;
        const char* screen;
    } rows[] = {{1, "ChangeNumberViewController"}, {2, "SetingttmsgViewController"}, {3, "MoreSafesetViewController"}};
    // Each pass pops the opened screen, so the next row is again chosen with the hub on top. The
    // class name that Qt reports includes the namespace, hence the "profile::" prefix on the
    // expected side.
    for (const auto& r : rows) {
        hub->didSelectRow(r.row);
        EXPECT_EQ(QString::fromLatin1(top()->metaObject()->className()), QStringLiteral("profile::") + r.screen);
        stack_.nav->popViewControllerAnimated(false);
    }
}

// Both sources are emptied here, the setting and the record. The hub must pass the empty text
// through with no placeholder, and row 1 must still lead to the phone change, since a user with no
// number stored has to be able to enter one.
TEST_F(AccountTest, AnEmptyPhoneSettingGivesAnEmptyDetailAndTheRowStillOpens) {
    UserDefaults::setValue(QStringLiteral("mobile"), QString());
    account_->record.chatid.clear();
    auto* hub = push(new AccountsafetyViewController(account_));
    EXPECT_EQ(hub->mobile(), QString());
    EXPECT_EQ(hub->chatid(), QString());
    hub->didSelectRow(1);
    EXPECT_TRUE(qobject_cast<ChangeNumberViewController*>(top()));
}

// ---- the phone change ----

class PhoneChange : public AccountTest {
protected:
    // Each test gets its own screen, pushed on the navigation stack rather than just constructed,
    // because the countdown depends on whether the screen is on top.
    ChangeNumberViewController* open() { return push(new ChangeNumberViewController(account_)); }
};

// The label shown after n ticks is 61 - n seconds: tick 1 shows 60, tick 2 shows 59 and tick 60
// shows 1. Tick 61 brings back the first label and stops the timer. The button is therefore held
// for 61 seconds in all, not 60.
TEST_F(PhoneChange, TheButtonCountsFromSixtyToOneOnTheClockThenOffersACodeAgain) {
    auto* screen = open();
    screen->setPhone(QStringLiteral("13912345678"));
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("获取验证码"));
    screen->sendClick();
    // The hold has to start with the click itself. If it started with the first tick, this second
    // click in the same instant would request another code.
    screen->sendClick();  // before the first tick: nothing more
    EXPECT_EQ(account_->count(QStringLiteral("requestSmsCode")), 1);
    EXPECT_EQ(account_->lastArgs(QStringLiteral("requestSmsCode")), (QStringList{"86", "13912345678"}));
    EXPECT_FALSE(screen->sendEnabled());
    // A granted request only raises the toast. The countdown began at the click and goes on
    // undisturbed, so the first tick below still reads 60.
    account_->answer(QStringLiteral("requestSmsCode"), true);
    EXPECT_EQ(toasts().last(), QStringLiteral("短信已发送"));

    QStringList labels;
    // Sixty-one steps cover the whole countdown and the tick that ends it. Index i in the list
    // holds the label after tick i + 1, which is why index 59 is the one that reads 1.
    for (int second = 0; second < 61; ++second) {
        clock_->advance(1000);
        labels << screen->sendLabel();
        // The last pass, second 60, must neither expect a held button nor tap it: the button is
        // free by then, and a tap would send a second request and spoil the count checked at the
        // end.
        if (second < 60) {
            EXPECT_FALSE(screen->sendEnabled()) << second;
            screen->sendClick();
        }
    }
    ASSERT_EQ(labels.size(), 61);
    EXPECT_EQ(labels.first(), QStringLiteral("已发送(60s)"));
    EXPECT_EQ(labels.at(1), QStringLiteral("已发送(59s)"));
    EXPECT_EQ(labels.at(59), QStringLiteral("已发送(1s)"));
    EXPECT_EQ(labels.last(), QStringLiteral("获取验证码"));
    EXPECT_TRUE(screen->sendEnabled());
    EXPECT_FALSE(screen->timerRunning());
    EXPECT_EQ(account_->count(QStringLiteral("requestSmsCode")), 1);  // however many taps
}

// There are two ways out of the normal countdown. An empty number is stopped by the screen itself
// and starts no timer, while a refusal by the service ends a countdown that is already running.
TEST_F(PhoneChange, ARefusedRequestFreesTheButtonAtOnceAndAnEmptyNumberSendsNothing) {
    auto* screen = open();
    screen->sendClick();
    EXPECT_EQ(toasts().last(), QStringLiteral("请输入手机号"));
    EXPECT_EQ(account_->count(QStringLiteral("requestSmsCode")), 0);

    // Only emptiness is checked, so this odd text with a plus and a space is accepted and sent
    // unchanged. The calling code is kept separately and is not taken out of the number.
    screen->setPhone(QStringLiteral("+86 139"));
    screen->sendClick();
    // Three ticks give 61 - 3 = 58. The refusal then arrives in the middle of the countdown, and
    // the following click must send at once without waiting for the other 58 seconds.
    clock_->advance(3000);
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("已发送(58s)"));
    account_->answer(QStringLiteral("requestSmsCode"), false);
    EXPECT_TRUE(screen->sendEnabled());
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("获取验证码"));
    EXPECT_FALSE(screen->timerRunning());
    screen->sendClick();
    EXPECT_EQ(account_->count(QStringLiteral("requestSmsCode")), 2);
    EXPECT_EQ(account_->lastArgs(QStringLiteral("requestSmsCode")).last(), QStringLiteral("+86 139"));  // as typed
}

// The seconds left are counted in ticks, not worked out from a fixed end time. Ten ticks give 61 -
// 10 = 51. The thirty seconds under another screen take nothing off, and the first tick after the
// return gives 50. With an end time the label would have dropped to about 21.
TEST_F(PhoneChange, TheCountdownStopsWhileCoveredAndResumesWithTheSecondsLeft) {
    auto* screen = open();
    screen->setPhone(QStringLiteral("13912345678"));
    screen->sendClick();
    clock_->advance(10000);
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("已发送(51s)"));
    stack_.nav->pushViewController(new BaseViewController(), false);  // the calling-code picker covers it
    clock_->advance(30000);
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("已发送(51s)"));
    stack_.nav->popViewControllerAnimated(false);
    clock_->advance(1000);
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("已发送(50s)"));
}

// The recorder takes the route in place of a real picker, and the test then calls the route's
// chosen callback as a picker would. The screen keeps "+852" for display and removes the plus only
// when it builds the request, so areaCode() and the sent value differ on purpose.
TEST_F(PhoneChange, ThePickedCallingCodeIsSentWithoutItsPlus) {
    testsupport::RouteRecorder<Routes::Area> opened;
    auto* screen = open();
    screen->areaClick();
    ASSERT_EQ(opened.count<Routes::Area>(), 1u);
    opened.last<Routes::Area>().chosen(QStringLiteral("+852"));
    EXPECT_EQ(screen->areaCode(), QStringLiteral("+852"));
    screen->setPhone(QStringLiteral("91234567"));
    screen->sendClick();
    EXPECT_EQ(account_->lastArgs(QStringLiteral("requestSmsCode")).first(), QStringLiteral("852"));
}

// The number is checked before the code, so the first click complains about the number although
// both fields are empty. A click refused by these checks does not start the one-second hold: the
// third click comes at the same clock time as the first two and still sends.
TEST_F(PhoneChange, ConfirmChecksItsFieldsSendsOnceAndLeavesOnSuccess) {
    auto* screen = open();
    screen->loginClick();
    screen->setPhone(QStringLiteral("13912345678"));
    screen->loginClick();
    EXPECT_EQ(toasts(), (QStringList{"请输入手机号", "请输入验证码"}));
    screen->setSmsCode(QStringLiteral("123456"));
    screen->loginClick();
    screen->loginClick();  // the same second
    EXPECT_EQ(account_->count(QStringLiteral("changePhone")), 1);
    // Unlike the request for a code, the change carries just the number and the code, without the
    // calling code.
    EXPECT_EQ(account_->lastArgs(QStringLiteral("changePhone")), (QStringList{"13912345678", "123456"}));

    // The hold is measured from the click that sent, not from the answer. A refusal that comes
    // back quickly therefore does not reopen the button, and only the full 1000 ms on the clock
    // does.
    account_->answer(QStringLiteral("changePhone"), false);  // refused: the screen stays with its input
    EXPECT_EQ(top(), screen);
    screen->loginClick();  // still within the second
    EXPECT_EQ(account_->count(QStringLiteral("changePhone")), 1);
    clock_->advance(1000);
    screen->loginClick();
    EXPECT_EQ(account_->count(QStringLiteral("changePhone")), 2);
    account_->answer(QStringLiteral("changePhone"), true);
    EXPECT_EQ(toasts().last(), QStringLiteral("更换手机号成功"));
    EXPECT_EQ(depth(), 1);
}

// ---- the password forms ----

TEST_F(AccountTest, TheAccountSafetyPasswordFormChecksInItsOrder) {
    // An empty refusal means that the input is accepted. The row with "old", "" and "x" settles
    // the order: the new password is missing and also differs from the confirmation, and the
    // missing one is reported. "neW" shows that the comparison minds upper and lower case.
    const struct {
        const char *oldText, *newText, *confirm, *refusal;
    } cases[] = {
        {"", "", "", "请输入旧密码"},
        {"   ", "", "", "请输入新密码"},  // blanks are a password here
        {"old", "", "x", "请输入新密码"},
        {"old", "new", "", "请输入确认密码"},
        {"old", "new", "neW", "两次密码不一致,请重新输入"},
        {"old", "a", "a", ""},        // one character is sent
        {"same", "same", "same", ""}, // so is the old one again
    };
    // check is static and takes the three texts directly, so the rules are tried without a screen
    // or a request. The texts are streamed on failure because the rows have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(SetingttmsgViewController::check(c.oldText, c.newText, c.confirm), QString::fromUtf8(c.refusal))
            << c.oldText << "/" << c.newText << "/" << c.confirm;
}

// This form is stricter than the one above and must not share its rules. Blanks count as empty
// here, so three spaces as the old password are refused even with a valid new pair. Five
// characters are too few and six are enough, and a new password equal to the old one is turned
// down.
TEST_F(AccountTest, TheEditorsPasswordFormChecksInItsOrder) {
    const struct {
        const char *oldText, *newText, *confirm, *refusal;
    } cases[] = {
        {"", "", "", "旧密码不可为空！"},
        {"   ", "abcdef", "abcdef", "旧密码不可为空！"},
        {"old", " ", "", "新密码不可为空！"},
        {"old", "abcdef", "  ", "确认密码不可为空！"},
        {"old", "abcdef", "abcdeg", "确认密码与新密码不相符，请再次输入！"},
        {"old", "abcde", "abcde", "密码不能少于6个字符！"},
        {"abcdef", "abcdef", "abcdef", "新密码和旧密码相同，请输入不同的密码！"},
        {"old", "abcdef", "abcdef", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserEditPasswordViewController::check(c.oldText, c.newText, c.confirm), QString::fromUtf8(c.refusal))
            << c.oldText << "/" << c.newText << "/" << c.confirm;
}

TEST_F(AccountTest, BothPasswordFormsSendTheTextsAsTypedAndActOnTheAnswer) {
    auto* form = push(new SetingttmsgViewController(account_));
    EXPECT_EQ(form->chatid(), QStringLiteral("alice01"));
    // The leading space must reach the service, as the expected arguments show. Trimming it would
    // change the password and lock out a user whose password really begins with a space.
    form->setOldText(QStringLiteral(" old pw"));
    form->setNewText(QStringLiteral("n"));
    form->setConfirmText(QStringLiteral("n"));
    form->submitClick();
    // What blocks this click is the unanswered request, not the clock. The refusal below frees the
    // form, and the next submit goes out although no time has passed, in contrast to the
    // one-second hold of the phone change.
    form->submitClick();  // one on its way
    EXPECT_EQ(account_->count(QStringLiteral("changePassword")), 1);
    EXPECT_EQ(account_->lastArgs(QStringLiteral("changePassword")), (QStringList{" old pw", "n"}));
    account_->answer(QStringLiteral("changePassword"), false);
    EXPECT_EQ(top(), form);
    form->submitClick();
    account_->answer(QStringLiteral("changePassword"), true);
    EXPECT_EQ(toasts().last(), QStringLiteral("设置成功"));
    EXPECT_EQ(depth(), 1);

    auto* editor = push(new UserEditPasswordViewController(account_));
    // The size is asserted first because first() on an empty list is undefined in Qt.
    ASSERT_EQ(editor->navigationItem()->rightItems().size(), 1);
    editor->setOldText(QStringLiteral("oldpass"));
    editor->setNewText(QStringLiteral("newpass1"));
    editor->setConfirmText(QStringLiteral("newpass1"));
    // The first save goes through the bar button and the retry calls doSave directly. Both have to
    // end in the same request, otherwise answering it would not give the editor's own failure and
    // success toasts.
    editor->navigationItem()->rightItems().first()->trigger();
    account_->answer(QStringLiteral("changePassword"), false);
    EXPECT_EQ(toasts().last(), QStringLiteral("保存失败，可能是网络原因导致，您可稍后重试！"));
    EXPECT_EQ(top(), editor);
    editor->doSave();
    account_->answer(QStringLiteral("changePassword"), true);
    EXPECT_EQ(toasts().last(), QStringLiteral("保存成功"));
    EXPECT_EQ(depth(), 1);
}

TEST_F(AccountTest, TheForgotButtonsOpenThePasswordReset) {
    // Both forms post the same route, so one recorder counts two. Neither form needs any input
    // first.
    testsupport::RouteRecorder<Routes::ForgetPassword> opened;
    push(new SetingttmsgViewController(account_))->forgetClick();
    push(new UserEditPasswordViewController(account_))->forgetClick();
    EXPECT_EQ(opened.count<Routes::ForgetPassword>(), 2u);
}

// ---- the bindings ----

TEST_F(AccountTest, EachBindingMatchesItsPatternWhole) {
    // The rows sit on the edges of each pattern. A QQ number has 6 to 12 digits and no leading
    // zero, so 5 and 13 digits fail. A WeChat name starts with a letter: "a12345" passes with six
    // characters and "abcde" fails with five. The last part of a mail address may have four
    // letters, as in "info", but not five.
    const struct {
        Binding binding;
        const char* input;
        const char* refusal;
    } cases[] = {
        {Binding::QQ, "", "请输入QQ号"},
        {Binding::QQ, "12345", "请输入正确的QQ号"},
        {Binding::QQ, "123456", ""},
        {Binding::QQ, "123456789012", ""},
        {Binding::QQ, "1234567890123", "请输入正确的QQ号"},
        {Binding::QQ, "012345", "请输入正确的QQ号"},
        {Binding::QQ, " 123456", "请输入正确的QQ号"},
        {Binding::QQ, "123456 ", "请输入正确的QQ号"},
        {Binding::WeChat, "", "请输入微信号"},
        {Binding::WeChat, "abcde", "请输入正确的微信号"},
        {Binding::WeChat, "a12345", ""},
        {Binding::WeChat, "1abcdef", "请输入正确的微信号"},
        {Binding::WeChat, "a_b-c9", ""},
        {Binding::WeChat, " a12345", "请输入正确的微信号"},
        {Binding::Mail, "", "请输入邮箱号"},
        {Binding::Mail, "bob@example.com", ""},
        {Binding::Mail, "bob@example.abcde", "请输入正确的邮箱号"},
        {Binding::Mail, "bob@example.info", ""},
        {Binding::Mail, "bob@example.com ", "请输入正确的邮箱号"},
        {Binding::Mail, "bob@example.com\nx@y.zz", "请输入正确的邮箱号"},
    };
    // Nothing is trimmed before matching, so a space at either end is a refusal. The mail row with
    // a line break guards the anchors: a pattern that matched line by line, or only a part of the
    // text, would accept the good address on the first line.
    for (const auto& c : cases)
        EXPECT_EQ(BindViewController::check(c.binding, QString::fromUtf8(c.input)), QString::fromUtf8(c.refusal))
            << c.input;
}

TEST_F(AccountTest, TheListShowsTheBoundValuesAndABindSavesOnceThenShowsOnReturn) {
    // One value is bound and two are empty, so the list has to show both forms. The settings hold
    // an empty text for an unbound account, and the list turns that into its own wording.
    UserDefaults::setValue(QStringLiteral("qqNumber"), QStringLiteral("10086001"));
    UserDefaults::setValue(QStringLiteral("wxNumber"), QString());
    UserDefaults::setValue(QStringLiteral("mailboxUrl"), QString());
    auto* list = push(new MoreSafesetViewController(account_));
    EXPECT_EQ(list->values(), (QStringList{"10086001", "未绑定", "未绑定"}));

    list->didSelectRow(1);
    auto* bind = qobject_cast<BindViewController*>(top());
    ASSERT_TRUE(bind);
    EXPECT_EQ(bind->title(), QStringLiteral("微信绑定"));
    EXPECT_EQ(bind->placeholder(), QStringLiteral("输入微信号"));
    EXPECT_EQ(bind->text(), QString());  // the current value is not filled in
    // This refusal stays inside the screen. The count of 1 checked after the valid save shows that
    // no request went out for the short name.
    bind->setText(QStringLiteral("abcde"));
    bind->bindClick();
    EXPECT_EQ(toasts().last(), QStringLiteral("请输入正确的微信号"));
    bind->setText(QStringLiteral("alice_wx"));
    bind->bindClick();
    EXPECT_TRUE(bind->saving());
    // While saving() is true a click is ignored. The flag falls with the answer, also with a
    // refusal, or the retry below could never be sent.
    bind->bindClick();
    EXPECT_EQ(account_->count(QStringLiteral("bind")), 1);
    // The first argument is the settings key itself. It is the same "wxNumber" that the list
    // reads, so the name sent and the name shown have to stay in step.
    EXPECT_EQ(account_->lastArgs(QStringLiteral("bind")), (QStringList{"wxNumber", "alice_wx"}));
    account_->answer(QStringLiteral("bind"), false);
    EXPECT_FALSE(bind->saving());
    EXPECT_EQ(top(), bind);
    bind->bindClick();
    // The recording service stores nothing, so the test writes the value in its place. It has to
    // happen before the answer: a granted bind closes the screen, and the list reads its values
    // again as it returns.
    UserDefaults::setValue(QStringLiteral("wxNumber"), QStringLiteral("alice_wx"));  // what the service stores
    account_->answer(QStringLiteral("bind"), true);
    EXPECT_EQ(toasts().last(), QStringLiteral("微信绑定成功"));
    EXPECT_EQ(top(), list);
    EXPECT_EQ(list->values(), (QStringList{"10086001", "alice_wx", "未绑定"}));
}

// ---- the profile centre ----

TEST_F(AccountTest, TheProfileCentreShowsTheRecordAndTheCodeRowOnlyWithACode) {
    // Only 1 is shown as 男. Both 0 and 2 are shown as 女, so the text is chosen by a test for 1 and
    // not by a table. A signature made of blanks counts as none and gets the prompt text.
    const struct {
        const char* code;
        const char* signature;
        qint64 sex;
        bool inviteRow;
        const char* shownSignature;
        const char* shownSex;
    } cases[] = {
        {"", "", 1, false, "说点什么...", "男"},
        {"IMDEMO1", "   ", 0, true, "说点什么...", "女"},
        {"X1", "今天也要元气满满", 2, true, "今天也要元气满满", "女"},
    };
    // The record is filled before each centre is made, and the centres pile up on the stack. That
    // does no harm here because each pass asks only the one it has just pushed.
    for (const auto& c : cases) {
        account_->record.selfInviteCode = QString::fromUtf8(c.code);
        account_->record.whatSUp = QString::fromUtf8(c.signature);
        account_->record.userSex = c.sex;
        auto* centre = push(new UserViewController(account_));
        EXPECT_EQ(centre->title(), QStringLiteral("个人中心"));
        EXPECT_EQ(centre->hasInviteRow(), c.inviteRow) << c.code;
        EXPECT_EQ(centre->signature(), QString::fromUtf8(c.shownSignature));
        EXPECT_EQ(centre->sexText(), QString::fromUtf8(c.shownSex));
        EXPECT_EQ(centre->nickname(), QStringLiteral("Alice"));
        EXPECT_EQ(centre->chatid(), QStringLiteral("alice01"));
    }
}

TEST_F(AccountTest, TheProfileCentreOpensItsScreensAndCopiesTheCode) {
    testsupport::RouteRecorder<Routes::ChangeAvatar, Routes::QRCode> opened;
    // Row 5 is the code row, which the centre has only when the record holds a code. Without this
    // line the copy at the end would have nothing to act on.
    account_->record.selfInviteCode = QStringLiteral("IMDEMO1");
    account_->address = QStringLiteral("http://a.test/user/1001/1001.png?timestamp=5");
    auto* centre = push(new UserViewController(account_));
    // The avatar and the QR code leave by routes, so the recorder catches them and the stack does
    // not change. The address is handed over whole, with its timestamp query.
    centre->clickAvatar();
    EXPECT_EQ(opened.last<Routes::ChangeAvatar>().avatarUrl, account_->address);
    centre->didSelectRow(2);
    EXPECT_EQ(opened.last<Routes::QRCode>().type, QStringLiteral("user"));
    centre->didSelectRow(0);
    EXPECT_EQ(top(), centre);
    const struct {
        int row;
        const char* editor;
    } rows[] = {{1, "UserEditNicknameViewController"}, {3, "UserEditSexViewController"}, {4, "UserEditSignViewController"}};
    for (const auto& r : rows) {
        centre->didSelectRow(r.row);
        EXPECT_EQ(QString::fromLatin1(top()->metaObject()->className()), QStringLiteral("profile::") + r.editor);
        stack_.nav->popViewControllerAnimated(false);
    }
    centre->didSelectRow(5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("IMDEMO1"));
    EXPECT_EQ(toasts().last(), QStringLiteral("邀请码复制成功"));
}

TEST_F(AccountTest, ASavedValueShowsInTheProfileCentreOnReturn) {
    auto* centre = push(new UserViewController(account_));
    centre->didSelectRow(1);
    auto* editor = qobject_cast<UserEditFieldViewController*>(top());
    ASSERT_TRUE(editor);
    // The blanks are removed on saving, so "  Bob " is sent as "Bob".
    editor->edit(QStringLiteral("  Bob "));
    editor->doSave();
    EXPECT_EQ(account_->lastArgs(QStringLiteral("updateField")), (QStringList{"nickName", "Bob"}));
    // The record has to change before the answer arrives. The granted save pops the editor, and
    // the centre takes the nickname from the record when it comes back on top.
    account_->record.nickname = QStringLiteral("Bob");  // what the service records
    account_->answer(QStringLiteral("updateField"), true);
    EXPECT_EQ(toasts().last(), QStringLiteral("保存成功"));
    EXPECT_EQ(top(), centre);
    EXPECT_EQ(centre->nickname(), QStringLiteral("Bob"));
}

// ---- the editors ----

TEST_F(AccountTest, TheEditorsSaveTrimRefuseOrCloseAsTheirRulesSay) {
    // These values are the yardstick for Unchanged. Description is left as a null text, which plan
    // tells apart from a stored empty one.
    account_->record.nickname = QStringLiteral("Alice");
    account_->record.userSex = 1;
    account_->record.whatSUp = QStringLiteral("hello");
    account_->record.userDesc = QString();
    using Plan = UserEditFieldViewController::Plan;
    // The text is trimmed first and compared afterwards, so " Alice " equals the stored "Alice"
    // and is Unchanged. The value has two uses: for Send and Unchanged it is the trimmed text, and
    // for Refuse it is the message to show.
    const struct {
        Field field;
        const char* input;
        Plan::Kind kind;
        const char* value;
    } cases[] = {
        {Field::Nickname, "  Bob ", Plan::Send, "Bob"},
        {Field::Nickname, "   ", Plan::Refuse, "昵称不能为空"},
        {Field::Nickname, " Alice ", Plan::Unchanged, "Alice"},
        {Field::Sex, "1", Plan::Unchanged, "1"},
        {Field::Sex, "0", Plan::Send, "0"},
        {Field::Signature, " hello ", Plan::Unchanged, "hello"},
        {Field::Signature, "", Plan::Send, ""},  // a cleared signature is sent
        {Field::Signature, " hi ", Plan::Send, "hi"},
        {Field::Description, "", Plan::Send, ""},  // none stored: even an empty text is sent
        {Field::Description, " about ", Plan::Send, "about"},
    };
    // plan is static and only works out what a save would do, so every rule can be tried without
    // pushing an editor or answering a request.
    for (const auto& c : cases) {
        const Plan p = UserEditFieldViewController::plan(c.field, QString::fromUtf8(c.input), account_->record);
        EXPECT_EQ(p.kind, c.kind) << c.input;
        EXPECT_EQ(p.value, QString::fromUtf8(c.value)) << c.input;
    }
}

// Lengths are counted in UTF-16 units, in which the emoji takes two. The nickname keeps its former
// text if an edit would pass 30: 29 + 2 = 31, so the thirty letters stay. The text areas accept
// the edit and shorten it.
TEST_F(AccountTest, TheNicknameRefusesAnEditPastThirtyUnitsWholeAndTheTextAreasCutAtACharacter) {
    auto* nickname = push(new UserEditNicknameViewController(account_));
    EXPECT_EQ(nickname->text(), QStringLiteral("Alice"));
    const QString thirty(30, QLatin1Char('x'));
    nickname->edit(thirty);
    EXPECT_EQ(nickname->text(), thirty);
    nickname->edit(thirty + QStringLiteral("y"));
    EXPECT_EQ(nickname->text(), thirty);  // refused whole
    nickname->edit(QString(29, QLatin1Char('x')) + QStringLiteral("😀"));  // 31 units
    EXPECT_EQ(nickname->text(), thirty);
    nickname->delClick();
    EXPECT_EQ(nickname->text(), QString());

    auto* sign = push(new UserEditSignViewController(account_));
    EXPECT_EQ(sign->limit(), 60);
    const QString fiftyNine(59, QLatin1Char('a'));
    // Cutting while an input method is still composing would break the unfinished input, so 59 + 2
    // = 61 units may stand for the moment. Once composing ends, a plain cut at 60 would fall
    // between the two halves of the emoji, so the whole character goes and 59 remain.
    sign->edit(fiftyNine + QStringLiteral("😀"), true);  // composing: nothing is cut
    EXPECT_EQ(sign->text().size(), 61);
    sign->edit(fiftyNine + QStringLiteral("😀"), false);
    EXPECT_EQ(sign->text(), fiftyNine);  // never half a surrogate pair
    auto* other = push(new UserEditOtherViewController(account_));
    EXPECT_EQ(other->limit(), 250);
    other->edit(QString(300, QLatin1Char('b')));
    EXPECT_EQ(other->text().size(), 250);
}

TEST_F(AccountTest, AFailedSaveKeepsTheEditorAndChangesNothingARetrySendsAgain) {
    account_->record.userSex = 1;
    auto* sex = push(new UserEditSexViewController(account_));
    EXPECT_EQ(sex->selectedRow(), 0);
    // The stored sex is 1, which is row 0, and nothing else was chosen. The save then counts as
    // done: the editor closes, nothing is sent and no toast appears.
    sex->navigationItem()->rightItems().first()->trigger();  // unchanged: closes without a request
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(account_->count(QStringLiteral("updateField")), 0);
    EXPECT_TRUE(toasts().isEmpty());

    sex = push(new UserEditSexViewController(account_));
    // Choosing a row only moves the selection and sends nothing. Row 1 stands for the value 0, so
    // row numbers and stored values must not be mixed up.
    sex->chooseClick(1);
    EXPECT_EQ(sex->selectedRow(), 1);
    sex->doSave();
    EXPECT_EQ(account_->lastArgs(QStringLiteral("updateField")), (QStringList{"sex", "0"}));
    account_->answer(QStringLiteral("updateField"), false);
    EXPECT_EQ(toasts().last(), QStringLiteral("保存失败，请稍后再试！"));
    EXPECT_EQ(top(), sex);
    // The editor must not write the new value into the record before the service agrees. If it
    // did, the retry below would find nothing changed and close without sending.
    EXPECT_EQ(account_->record.userSex, 1);
    sex->doSave();
    EXPECT_EQ(account_->count(QStringLiteral("updateField")), 2);

    // This editor lies on top of the sex editor, whose second request is still unanswered. The
    // blank nickname is refused locally, so the count stays at 2, and cancelling returns to the
    // screen below.
    auto* nickname = push(new UserEditNicknameViewController(account_));
    nickname->edit(QStringLiteral("   "));
    nickname->doSave();
    EXPECT_EQ(toasts().last(), QStringLiteral("昵称不能为空"));
    EXPECT_EQ(account_->count(QStringLiteral("updateField")), 2);
    nickname->navigationItem()->leftItems().first()->trigger();  // "取消"
    EXPECT_EQ(top(), sex);
}

// ---- the avatar ----

class FakePicker : public MLImagePickerWrapper {
public:
    // Records the photo and album calls in order, so one comparison shows both which source was
    // used and that a cancelled sheet used none.
    QStringList taken;
    void takePhoto() override { taken << QStringLiteral("camera"); }
    void takeVideo() override {}
    void takeAlbum(int) override { taken << QStringLiteral("album"); }
    void takeAlbumVideo() override {}
    void setAllowPickingGif(bool) override {}
    bool allowPickingGif() const override { return false; }
    bool enableCrop() const override { return true; }
};

TEST_F(AccountTest, APickedPictureIsPreparedUploadedNamedAndTheScreenCloses) {
    // This pointer only looks at the fake, whose ownership passes to the screen through the maker.
    // It must not be used once the screen has closed. The maker is set before the push because the
    // picker already exists when push returns.
    FakePicker* picker = nullptr;
    auto* screen = new ProfileAvatarViewController(account_, QString());
    screen->setPickerMaker([&picker](ProfileAvatarViewController*) {
        auto p = std::make_unique<FakePicker>();
        picker = p.get();
        return p;
    });
    push(screen);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(screen->navigationItem()->barHidden());
    screen->changeAvator();
    EXPECT_TRUE(screen->sheetOpen());
    screen->sheetCancelled();
    EXPECT_TRUE(picker->taken.isEmpty());
    // The sheet has to be opened again for each choice. Entry 0 leads to the camera and entry 1 to
    // the album.
    screen->changeAvator();
    screen->sheetChose(0);
    screen->changeAvator();
    screen->sheetChose(1);
    EXPECT_EQ(picker->taken, (QStringList{"camera", "album"}));

    // A null image is how a failed pick arrives. It has to stop before the preparing step, or an
    // empty picture would go on to the upload.
    screen->processImagePickerComplete(QImage(), MLImagePickerWrapper::kTagAlbum);
    EXPECT_EQ(toasts().last(), QStringLiteral("头像选择失败!"));
    EXPECT_EQ(account_->prepared, 0);

    QImage picture(80, 80, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The steps run one after another, each started by the answer to the one before: prepare the
    // picture, upload the prepared file, then set the avatar with the address and number the
    // upload returned. The number 77 reaches the last request as the text "77".
    screen->processImagePickerComplete(picture, MLImagePickerWrapper::kTagAlbum);
    EXPECT_EQ(account_->lastArgs(QStringLiteral("uploadAvatar")), (QStringList{"1001_prepared.jpg"}));
    account_->uploaded(QStringLiteral("http://f.test/download/abc/1001_prepared.jpg"), 77);
    EXPECT_EQ(toasts().last(), QStringLiteral("上传成功"));
    EXPECT_EQ(account_->lastArgs(QStringLiteral("setAvatar")),
              (QStringList{"http://f.test/download/abc/1001_prepared.jpg", "77"}));
    // The upload has worked but the saving has not. The screen stays open, and a later pick begins
    // again from the preparing step.
    account_->answer(QStringLiteral("setAvatar"), false);
    EXPECT_EQ(toasts().last(), QStringLiteral("保存失败"));
    EXPECT_EQ(top(), screen);

    // Three picks are needed in a row: one fails at saving, one at uploading, and the third
    // succeeds. None of the failures may leave the screen blocked, and only the saved avatar
    // closes it.
    screen->processImagePickerComplete(picture, MLImagePickerWrapper::kTagCamera);
    account_->uploadFailed();
    EXPECT_EQ(toasts().last(), QStringLiteral("头像上传失败，可能是您的网络不稳定！"));
    screen->processImagePickerComplete(picture, MLImagePickerWrapper::kTagCamera);
    account_->uploaded(QStringLiteral("http://f.test/download/def/1001_prepared.jpg"), 78);
    account_->answer(QStringLiteral("setAvatar"), true);
    EXPECT_EQ(depth(), 1);
}

}  // namespace
}  // namespace profiletest
