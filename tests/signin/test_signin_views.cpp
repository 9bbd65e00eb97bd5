// The views of the sign-in screens: each loads without QML warnings, the sign-in is driven once
// through the items (type, tap) against the local server, and the sign-in and registration
// screens are written as screenshots in Chinese and English.
#include "SignInFixture.h"

#include "foundation/UserDefaults.h"
#include "signin/AreaViewController.h"
#include "signin/AuthenticationViewController.h"
#include "signin/QRcodeLoginViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInScreens.h"
#include "signin/SignInViewController.h"
#include "signin/SignUpController.h"
#include "signin/TreatyController.h"
#include "support/QmlHarness.h"
#include "support/Wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>

using signin::SignInViewController;

namespace signintest {
namespace {

// Loads the sign-in views over live controllers and judges them in three ways: by the QML warnings
// collected, by tapping and typing as a user would, and by grabbed pictures. Mode and language are
// shared settings, set before the controllers are built. Every load gets its own QmlHarness,
// declared after the controller it shows, so the view is destroyed first and the warnings belong
// to one view. type() sends keys to the window, which passes them to the focused item, so a field
// must be given focus before it is called.
class SignInViews : public SignInTest {
protected:
    SignInViews() { signin::registerQmlTypes(); }
    static QUrl view(const char* name) { return testsupport::QmlHarness::moduleUrl(QString::fromUtf8(name), "IMClient.SignIn"); }
    static QVariantMap with(QObject* controller) { return {{QStringLiteral("controller"), QVariant::fromValue(controller)}}; }

    // Types ASCII text into the focused item of the window.
    static void type(QQuickWindow& window, const QString& text) {
        for (const QChar c : text) {
            // The key code is 0, so the text carried by the event is what the field has to go by.
            // sendEvent delivers at once and takes no ownership, so the events can live on the
            // stack.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(&window, &press);
            QGuiApplication::sendEvent(&window, &release);
        }
    }
};

TEST_F(SignInViews, EveryViewLoadsWithoutWarnings) {
    const auto access = signin::SignInService::over(&context_, QStringLiteral("1"));
    // Two passes cover both settings of the mode and invite switches; the same flag also builds
    // the real-name screen and the agreement page in both their variants.
    for (bool phoneMode : {true, false}) {
        context_.ip->useMobileRegister = phoneMode;
        context_.ip->inviteSwitch = phoneMode;
        SignInViewController signIn(service_, nullptr);
        SignUpController signUp(service_, nullptr);
        ResetPassWordViewController reset(service_);
        ForgetViewController forget(service_);
        AreaViewController area(service_);
        AuthenticationViewController gate(access, QStringLiteral("n"), QString(), phoneMode);
        QRcodeLoginViewController qr(access, QStringLiteral("qrcodelogin?uuid=1"));
        TreatyController treaty(service_, phoneMode);
        const QList<QPair<const char*, QObject*>> views{{"SignInView", &signIn},  {"SignUpView", &signUp},
                                                        {"ResetPassWordView", &reset}, {"ForgetView", &forget},
                                                        {"AreaView", &area},      {"AuthenticationView", &gate},
                                                        {"QRcodeLoginView", &qr}, {"TreatyView", &treaty}};
        for (const auto& [name, controller] : views) {
            testsupport::QmlHarness h;
            EXPECT_TRUE(h.load(view(name), with(controller))) << name << h.warnings().join('\n').toStdString();
            // The clock moves with the view loaded, so warnings from anything it sets off are
            // collected before the check.
            clock_->advance(1000);
            h.settle();
            EXPECT_EQ(h.warnings(), QStringList()) << name;
        }
    }
}

TEST_F(SignInViews, SignInDrivenThroughTheItems) {
    connectToDevServer(context_);
    context_.ip->useMobileRegister = false;
    // Declared before the screen whose callback writes to it, so it outlives that callback.
    IMLoginUserPtr user;
    SignInViewController screen(service_, [&](IMLoginUserPtr u) { user = u; });
    testsupport::QmlHarness h;
    ASSERT_TRUE(h.load(view("SignInView"), with(&screen)));
    QQuickItem* name = h.find(QStringLiteral("phoneNOTF"));
    QQuickItem* password = h.find(QStringLiteral("psdTF"));
    ASSERT_TRUE(name && password);

    ASSERT_TRUE(h.click(QStringLiteral("loginButton")));
    // Name and password are still empty too, yet the one warning is about the agreement: that
    // check comes first.
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("请阅读并同意用户协议和隐私政策")});
    ASSERT_TRUE(h.click(QStringLiteral("agreementBox")));
    EXPECT_TRUE(screen.agreed());

    name->forceActiveFocus();
    type(h.window(), QStringLiteral("demo1"));
    password->forceActiveFocus();
    type(h.window(), QStringLiteral("demo-pass-1"));
    EXPECT_EQ(screen.userName(), QStringLiteral("demo1"));
    EXPECT_EQ(screen.password(), QStringLiteral("demo-pass-1"));

    ASSERT_TRUE(h.click(QStringLiteral("loginButton")));
    // click() reports that the tap was delivered, not that it had an effect; the single login path
    // checked below shows that one request went out.
    ASSERT_TRUE(h.click(QStringLiteral("loginButton")));  // the second tap is dropped
    ASSERT_TRUE(testsupport::waitUntil([&] { return user != nullptr; }));
    // The exact list also proves that the tap made before the agreement was ticked sent nothing.
    EXPECT_EQ(context_.rest().paths(), QStringList{QStringLiteral("api/auth/login")});
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_F(SignInViews, ScreenshotsInChineseAndEnglish) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    UserDefaults::setValue(QStringLiteral("firstLaunch"), true);
    context_.ip->useMobileRegister = true;
    context_.ip->inviteSwitch = true;
    QStringList written;
    for (const QString& code : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        MLXLanguageManager::setUserLanguage(code);
        SignInViewController signIn(service_, nullptr);
        SignUpController signUp(service_, nullptr);
        const QList<QPair<QString, QObject*>> shots{{QStringLiteral("signin"), &signIn}, {QStringLiteral("signup"), &signUp}};
        for (const auto& [file, controller] : shots) {
            testsupport::QmlHarness h;
            ASSERT_TRUE(h.load(view(file == u"signin" ? "SignInView" : "SignUpView"), with(controller)));
            // The two-value arg() fills both places in one pass: "signin" and "en" give
            // signin-en.png.
            const QString path = QStringLiteral(SCREENSHOT_DIR "/%1-%2.png").arg(file, code);
            ASSERT_TRUE(h.grabToFile(path)) << qPrintable(path);
            // The file is read back, so an unreadable or empty picture fails here as well as one
            // of the wrong size.
            EXPECT_EQ(QImage(path).size(), QSize(375, 667));
            written << path;
            EXPECT_EQ(h.warnings(), QStringList());
        }
    }
    // written holds zh-Hans sign-in, zh-Hans sign-up, en sign-in, en sign-up, so 0 and 2 are the
    // same screen in two languages.
    EXPECT_NE(QImage(written[0]), QImage(written[2]));  // the language shows
}

}  // namespace
}  // namespace signintest
