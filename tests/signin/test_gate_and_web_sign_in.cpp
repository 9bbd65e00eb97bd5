// The real-name gate with the face-verification stand-in, the web sign-in confirmation, the
// server-line chooser and the calling-code picker.
#include "SignInFixture.h"

#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/SignInRoutes.h"
#include "signin/AreaViewController.h"
#include "signin/AuthenticationViewController.h"
#include "signin/ChooseMeunAlertView.h"
#include "signin/FaceVerification.h"
#include "signin/QRcodeLoginViewController.h"
#include "support/Wait.h"

namespace signintest {
namespace {

// A root screen for navigation stacks.
BaseViewController* rootScreen() { return new BaseViewController(); }

// Adds to the sign-in fixture what the gate and web sign-in tests share: a service bound to user
// "42", a face verification whose result the test picks, and a count of logouts. Requests are held
// by the recording client, so each test plays the server through answer().
class GateTest : public SignInTest {
protected:
    // Each call builds a new service over the same context_, so requests from all of them land in
    // one call list. The logout callback captures the fixture, which therefore has to outlive the
    // service.
    std::shared_ptr<signin::SignInService> access() {
        return signin::SignInService::over(&context_, QStringLiteral("42"), [this] { ++logouts_; });
    }
    // Starts with result code 1000, the one the gate reports as success; setResponse() changes it
    // for later runs.
    std::shared_ptr<ChosenCodeFaceVerification> face_ = std::make_shared<ChosenCodeFaceVerification>(1000);
    int logouts_ = 0;
};

// The name is checked before the ID card, so the row with both empty warns about the name alone.
// Only an empty name is refused: two spaces pass and are sent untrimmed.
TEST_F(GateTest, ChecksNameThenIdCardAndSendsThemOnlyInTheCertifyRequest) {
    const struct {
        const char* name;
        const char* idCard;
        const char* warning;
    } rows[] = {{"", "1", "姓名不能为空"}, {"", "", "姓名不能为空"}, {"张三", "", "身份证号不能为空"}, {"  ", "1", nullptr}};
    for (const auto& r : rows) {
        // The toasts of the previous row must have expired, because warnings() is compared with a
        // whole list and a leftover would fail the next row.
        clearToasts();
        context_.rest().calls.clear();
        AuthenticationViewController gate(access(), QString::fromUtf8(r.name), QString::fromUtf8(r.idCard), false, face_);
        gate.getCertifyId();
        if (r.warning) {
            EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(r.warning)});
            EXPECT_TRUE(context_.rest().calls.isEmpty());
        } else {
            ASSERT_EQ(context_.rest().paths(), QStringList{QStringLiteral("api/ali/certifyId")});
            const QVariantMap body = context_.rest().calls[0].params;
            EXPECT_EQ(body.value("userUid"), QStringLiteral("42"));
            EXPECT_EQ(body.value("name"), QStringLiteral("  "));
            EXPECT_TRUE(body.value("mateInfo").toString().startsWith(u'{'));
            // Start stays blocked while the certify request is held, and a failed answer has to
            // unblock it or the user could not try again.
            EXPECT_FALSE(gate.startEnabled());
            context_.rest().answer(false, QVariantMap());
            EXPECT_TRUE(gate.startEnabled());
        }
    }
}

// Runs the gate from the certify request to the toast for each result code. Most rows expect a
// fixed text; 1002 instead shows the return code, so retCode 77 gives "认证失败 77". Success alone
// uses the check mark, sends a status report and leaves the screen.
TEST_F(GateTest, ResultCodesOfTheVerification) {
    const struct {
        int code;
        int retCode;
        Toast::Kind kind;
        const char* text;
    } rows[] = {
        {1001, 0, Toast::Text, "系统错误"},        {1003, 0, Toast::Text, "验证中断"},
        {2002, 0, Toast::Text, "网络错误"},        {2003, 0, Toast::Text, "客户端设备时间错误"},
        {2006, 0, Toast::Text, "刷脸失败"},        {1002, 77, Toast::Text, "认证失败 77"},
        {1000, 0, Toast::CheckMark, "认证成功"},
    };
    for (const auto& r : rows) {
        clearToasts();
        context_.rest().calls.clear();
        face_->setResponse(r.code, r.retCode);
        // A new stack for each row makes the depth predictable: 1 for the root, 2 once the gate is
        // pushed.
        NavigationController nav(rootScreen());
        auto* gate = new AuthenticationViewController(access(), QStringLiteral("n"), QStringLiteral("1"), true, face_);
        nav.pushViewController(gate, false);
        gate->getCertifyId();
        // The certify id in this answer is what the gate hands on to the face verification; the
        // drain then runs whatever was queued before the results are read.
        context_.rest().answer(true, QVariantMap{{"certifyId", "cid-1"}});
        testsupport::drainMainQueue();
        // face_ is shared by all rows and collects their ids, hence last().
        EXPECT_EQ(face_->certifyIds.last(), QStringLiteral("cid-1"));
        EXPECT_TRUE(gate->startEnabled());
        ASSERT_FALSE(toast().texts().isEmpty()) << r.code;
        EXPECT_EQ(toast().texts().last(), QString::fromUtf8(r.text));
        EXPECT_EQ(toast().kinds().last(), r.kind);
        if (r.code == 1000) {
            EXPECT_EQ(context_.rest().paths().last(), QStringLiteral("api/ali/authStatus"));
            EXPECT_EQ(context_.rest().calls.last().params.value("status"), QStringLiteral("1"));
            context_.rest().answer(false, QVariantMap());  // a failed report changes nothing
            EXPECT_EQ(nav.depth(), 2);
            // Advancing the fake clock by 2000 hides the toast, and only that takes the gate off
            // the stack, so the depth is checked on both sides of this step.
            clock_->advance(2000);
            EXPECT_EQ(nav.depth(), 1);  // left when the toast hid
        } else {
            EXPECT_EQ(nav.depth(), 2);
            // Any other result leaves the gate open for another try, so the test removes it
            // itself.
            nav.popViewControllerAnimated(false);
        }
        testsupport::drainMainQueue();
    }
}

// A successful answer without a certifyId is handled as an error: the gate warns, unblocks start
// and never begins the face verification.
TEST_F(GateTest, MissingCertifyIdWarnsAndUnblocks) {
    AuthenticationViewController gate(access(), QStringLiteral("n"), QStringLiteral("1"), true, face_);
    gate.getCertifyId();
    context_.rest().answer(true, QVariantMap());
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("身份信息错误")});
    EXPECT_TRUE(gate.startEnabled());
    EXPECT_TRUE(face_->certifyIds.isEmpty());
}

// "Once" means while a gate is on the stack: a second open returns null and adds nothing, but
// after the gate is popped it can be opened again. Leaving by swipe or back button is refused,
// while logout still reaches the service's callback.
TEST_F(GateTest, GateIsOpenedOnceAndOffersNoWayBack) {
    // Begins with no routes, so the gate can only come from the factory registered below, which
    // supplies the test's own service and face verification.
    ViewControllerFactory::ScopedRoutes routes(ViewControllerFactory::ScopedRoutes::Empty);
    ViewControllerFactory::route<Routes::Authentication>([this](const Routes::AuthenticationArgs& a, const ScreenEnvironment&) {
        return new AuthenticationViewController(access(), a.name, a.idCard, a.canEdit, face_);
    });
    auto openGate = [](NavigationController* nav) {
        return qobject_cast<AuthenticationViewController*>(
            ViewControllerFactory::openOnce<Routes::Authentication>(nav, {}, false));
    };
    NavigationController nav(rootScreen());
    AuthenticationViewController* gate = openGate(&nav);
    ASSERT_TRUE(gate);
    EXPECT_FALSE(openGate(&nav));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_FALSE(nav.gestureRecognizerShouldBegin());
    EXPECT_FALSE(gate->hasBackButton());
    gate->logout();
    EXPECT_EQ(logouts_, 1);
    nav.popViewControllerAnimated(false);
    testsupport::drainMainQueue();
    EXPECT_TRUE(openGate(&nav));
    nav.popViewControllerAnimated(false);
    testsupport::drainMainQueue();
}

// Digits and a final X in either case are accepted, and so is deleting ("123" to "13"). A refused
// edit such as "12a4" keeps the old text "12".
TEST_F(GateTest, IdCardFieldTakesDigitsAndX) {
    const struct {
        const char* before;
        const char* after;
        bool accepted;
    } rows[] = {{"", "11010119900307123X", true}, {"", "123456789012345678", true}, {"12", "12x", true},
                {"12", "12a4", false},         {"123", "13", true}};
    for (const auto& r : rows) {
        AuthenticationViewController gate(access(), QString(), QString::fromUtf8(r.before), true, face_);
        EXPECT_EQ(gate.idCardEdited(QString::fromUtf8(r.after)), r.accepted) << r.after;
        EXPECT_EQ(gate.idCard(), QString::fromUtf8(r.accepted ? r.after : r.before));
    }
    // With editing off even valid digits are refused, and setName() leaves the name as it was.
    AuthenticationViewController readOnly(access(), QStringLiteral("n"), QStringLiteral("1"), false);
    EXPECT_FALSE(readOnly.idCardEdited(QStringLiteral("12")));
    readOnly.setName(QStringLiteral("other"));
    EXPECT_EQ(readOnly.name(), QStringLiteral("n"));
}

// The ticket runs from the first "uuid=" to the next one or the end of the text. Other parameters
// are not cut off, so "abc&t=1" stays whole, and "uuid=a1&uuid=b2" gives "a1&" with its ampersand.
// Without the marker the ticket is empty.
TEST(WebSignIn, TicketIsThePieceAfterUuid) {
    const struct {
        const char* text;
        const char* uuid;
    } rows[] = {{"https://x/qrcodelogin?uuid=abc", "abc"},
                {"https://x/qrcodelogin?uuid=abc&t=1", "abc&t=1"},
                {"qrcodelogin?uuid=a1&uuid=b2", "a1&"},
                {"qrcodelogin", ""}};
    for (const auto& r : rows)
        EXPECT_EQ(QRcodeLoginViewController::uuidOf(QString::fromUtf8(r.text)), QString::fromUtf8(r.uuid)) << r.text;
}

// Text without the sign-in marker is declined and opens nothing. A matching one pushes the screen,
// which reports the scan at once, before the user confirms.
TEST_F(GateTest, RoutedPayloadReportsTheScanAndConfirms) {
    NavigationController nav(rootScreen());
    EXPECT_FALSE(QRcodeLoginViewController::routeScannedText(QStringLiteral("https://example.com"), &nav, access()));
    ASSERT_TRUE(QRcodeLoginViewController::routeScannedText(QStringLiteral("im://qrcodelogin?uuid=T1"), &nav, access()));
    auto* screen = qobject_cast<QRcodeLoginViewController*>(nav.topViewController());
    ASSERT_TRUE(screen);
    ASSERT_EQ(context_.rest().paths(), QStringList{QStringLiteral("api/auth/doScan")});
    EXPECT_EQ(context_.rest().calls[0].params, (QVariantMap{{"userUid", "42"}, {"uuid", "T1"}}));
    // Kept to show that the SCANNED and VERIFIED replies leave the text alone even though they
    // carry a message.
    const QString warning = screen->descriText();
    context_.rest().answer(true, QVariantMap{{"status", "SCANNED"}, {"message", "m"}});
    EXPECT_EQ(screen->descriText(), warning);

    screen->qRdoLogin();
    context_.rest().answer(true, QVariantMap{{"status", "VERIFIED"}, {"message", "wait"}});
    EXPECT_EQ(screen->descriText(), warning);
    EXPECT_EQ(nav.depth(), 2);
    // Every confirmation sends a new request, and answer() replies to the newest. EXPIRED puts the
    // server's message both on the screen and in a warning, and the screen stays open for another
    // attempt.
    screen->qRdoLogin();
    context_.rest().answer(true, QVariantMap{{"status", "EXPIRED"}, {"message", "已过期"}});
    EXPECT_EQ(screen->descriText(), QStringLiteral("已过期"));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("已过期")});
    // SUCCESS closes the screen, so the pointer is not used after this answer.
    screen->qRdoLogin();
    context_.rest().answer(true, QVariantMap{{"status", "SUCCESS"}, {"message", ""}});
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(toast().texts().last(), QStringLiteral("登录成功"));
    testsupport::drainMainQueue();
}

// Each reply field holds its own marker text, so a failing check names the field that reached the
// log. Only the status may appear, with a different prefix for the scan report and the
// confirmation.
TEST_F(GateTest, WebSignInLogsTheStatusAndNotTheReply) {
    NavigationController nav(rootScreen());
    ASSERT_TRUE(QRcodeLoginViewController::routeScannedText(QStringLiteral("im://qrcodelogin?uuid=T1"), &nav, access()));
    auto* screen = qobject_cast<QRcodeLoginViewController*>(nav.topViewController());
    ASSERT_TRUE(screen);
    // Capturing starts before the first answer, so the handling of both replies is covered.
    testsupport::LogCapture log;
    context_.rest().answer(true, QVariantMap{{"status", "SCANNED"}, {"message", "scan-note"}, {"webSession", "ws-one"}});
    screen->qRdoLogin();
    context_.rest().answer(true, QVariantMap{{"status", "SUCCESS"},
                                             {"message", "done-note"},
                                             {"webSession", "ws-two"},
                                             {"user", QVariantMap{{"nickname", "网页用户"}}}});
    EXPECT_TRUE(log.contains(QStringLiteral("二维码状态 status = SCANNED"))) << log.all().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("二维码登录 status = SUCCESS"))) << log.all().toStdString();
    for (const char* part : {"scan-note", "done-note", "ws-one", "ws-two", "网页用户"})
        EXPECT_FALSE(log.contains(QString::fromUtf8(part))) << part;
    testsupport::drainMainQueue();
}

// A payload with the marker but no ticket still opens the screen. Neither the scan report nor the
// confirmation is sent then, and cancelling just goes back.
TEST_F(GateTest, CancelSendsNothingAndNoTicketSendsNothing) {
    NavigationController nav(rootScreen());
    ASSERT_TRUE(QRcodeLoginViewController::routeScannedText(QStringLiteral("qrcodelogin"), &nav, access()));
    auto* screen = qobject_cast<QRcodeLoginViewController*>(nav.topViewController());
    screen->qRdoLogin();
    screen->cancelClick();
    EXPECT_TRUE(context_.rest().calls.isEmpty());
    EXPECT_EQ(nav.depth(), 1);
    testsupport::drainMainQueue();
}

NetWorkingConfigInfo threeLines() {
    NetWorkingConfigInfo info;
    for (const char* n : {"a", "b", "c"}) {
        ServerConfigInfo line;
        line.name = QString::fromUtf8(n);
        line.zhname = QStringLiteral("线路") + line.name;
        line.enname = QStringLiteral("Line ") + line.name;
        line.apiUrl = QStringLiteral("http://") + line.name;
        info.server << line;
    }
    info.defaultApiUrl = QStringLiteral("http://a");
    return info;
}

// Picking and confirming are separate steps: a pick is archived at once as the default, while the
// callback runs only on confirmation. The device language is Chinese, so rows show zhname.
TEST_F(SignInTest, ChooserMarksTheDefaultArchivesAPickAndConfirmsTheDefault) {
    QList<std::optional<ServerConfigInfo>> confirmed;
    ChooseMeunAlertView chooser(QStringLiteral("t"), QStringLiteral("s"),
                                [&](const std::optional<ServerConfigInfo>& l) { confirmed << l; });
    chooser.setConfigInfo(threeLines());
    EXPECT_EQ(chooser.panelHeight(), 275);
    EXPECT_TRUE(chooser.data(chooser.index(0), ChooseMeunAlertView::SelectedRole).toBool());
    EXPECT_EQ(chooser.data(chooser.index(1), ChooseMeunAlertView::NameRole), QStringLiteral("线路b"));

    chooser.showInVC();
    chooser.selectRow(2);
    EXPECT_EQ(NetWorkingConfigInfo::unarchive()->defaultApiUrl, QStringLiteral("http://c"));
    chooser.dismiss();
    EXPECT_TRUE(confirmed.isEmpty());  // closing applies nothing

    chooser.showInVC();
    chooser.confirmAction();
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0]->apiUrl, QStringLiteral("http://c"));
    EXPECT_FALSE(chooser.shown());

    chooser.setConfigInfo(NetWorkingConfigInfo());
    chooser.confirmAction();  // no lines: nothing to apply
    EXPECT_EQ(confirmed.size(), 1);
}

// Requests stay held until the end, so the test can follow what each kind of input sends. The
// first one goes out when the screen is pushed, with an empty country.
TEST_F(SignInTest, CallingCodePickerAsksTheServerForEachSearch) {
    AreaModel chosen;
    NavigationController nav(rootScreen());
    auto* picker = new AreaViewController(service_);
    picker->setAreaBlock([&](const AreaModel& m) { chosen = m; });
    nav.pushViewController(picker, false);
    ASSERT_EQ(context_.rest().calls.size(), 1);
    EXPECT_EQ(context_.rest().calls[0].params, (QVariantMap{{"country", ""}}));
    picker->selectRow(0);  // an empty list: nothing happens
    EXPECT_EQ(nav.depth(), 2);

    // Typing searches with the trimmed text, while the search button sends the text as typed,
    // spaces included. Blank input becomes an empty country and is still sent.
    picker->textFieldDidChangeSelection(QStringLiteral(" 中国 "));
    EXPECT_EQ(context_.rest().calls.last().params.value("country"), QStringLiteral("中国"));
    picker->clickSearch();
    EXPECT_EQ(context_.rest().calls.last().params.value("country"), QStringLiteral(" 中国 "));
    picker->textFieldDidChangeSelection(QStringLiteral("  "));
    EXPECT_EQ(context_.rest().calls.last().params.value("country"), QStringLiteral(""));
    // The return key sends nothing more, so the count must not move.
    const int sent = int(context_.rest().calls.size());
    EXPECT_FALSE(picker->textFieldShouldReturn());
    EXPECT_EQ(context_.rest().calls.size(), sent);

    // Answers the newest request, the blank search. The row title joins country and code without a
    // space.
    context_.rest().answer(true, QVariantList{QVariantMap{{"country", "中国"}, {"intervalCode", "+86"}, {"id", 1}}});
    EXPECT_EQ(picker->datas()->data(picker->datas()->index(0), AreaListModel::TitleRole), QStringLiteral("中国+86"));
    // With a row present, selecting it hands the area to the block and closes the picker.
    picker->selectRow(0);
    EXPECT_EQ(chosen.intervalCode, QStringLiteral("+86"));
    EXPECT_EQ(nav.depth(), 1);
    testsupport::drainMainQueue();
}

}  // namespace
}  // namespace signintest
