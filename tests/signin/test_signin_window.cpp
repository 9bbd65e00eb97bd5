// The signed-out window as the program runs it (the application against the local server, in its
// own window): the sign-in screen in phone mode once the server's app config has arrived, in
// account mode, and the registration screen, without a bar above them; written as screenshots
// in Chinese and English.
#include "shell/ShellFixture.h"

#include "foundation/UserDefaults.h"
#include "server/SharedContext.h"
#include "shell/app/AppWindow.h"
#include "shell/app/AppSharedContext.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInScreens.h"
#include "signin/SignInViewController.h"
#include "signin/SignUpController.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <algorithm>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>

namespace {

class SignedOutWindow : public shelltest::ShellTest {
protected:
    // A pushed screen is in place at once, so the grab shows it and not the start of its slide.
    SignedOutWindow() { UiSettings::setAnimationsEnabled(false); }
    ~SignedOutWindow() override {
        UiSettings::setAnimationsEnabled(true);
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    }

    void run(const QString& language);

    static QList<QQuickItem*> named(shell::AppWindow& window, const QString& name) {
        QList<QQuickItem*> out;
        for (QQuickItem* item : window.view().rootObject()->findChildren<QQuickItem*>())
            if (item->objectName() == name) out << item;
        return out;
    }
    static bool anyVisible(const QList<QQuickItem*>& items) {
        return std::any_of(items.begin(), items.end(), [](QQuickItem* i) { return i->isVisible(); });
    }
    // Lets the window lay out and draw what changed, then writes it.
    static void shoot(shell::AppWindow& window, const QString& file) {
        testsupport::drainMainQueue();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        const QString path = QStringLiteral(SCREENSHOT_DIR "/") + file;
        ASSERT_TRUE(window.grabToPng(path)) << path.toStdString();
        EXPECT_FALSE(QImage(path).isNull());
    }
};

// The window in one language: phone mode, account mode, registration.
void SignedOutWindow::run(const QString& language) {
    startServer();
    if (::testing::Test::HasFatalFailure()) return;
    UserDefaults::setValue(QStringLiteral("firstLaunch"), true);
    MLXLanguageManager::setUserLanguage(language);
    launch(QString(), &signin::makeSignInScreen);
    auto window = std::make_unique<shell::AppWindow>(*app);
    ASSERT_TRUE(window->isReady());
    window->show();
    auto* screen = qobject_cast<signin::SignInViewController*>(app->signInScreen());
    ASSERT_TRUE(screen);
    // The local server's app config turns phone mode on after the screen was built.
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->useMobileRegister(); }));
    testsupport::drainMainQueue();
    EXPECT_FALSE(anyVisible(named(*window, QStringLiteral("navigationBar"))));
    EXPECT_TRUE(anyVisible(named(*window, QStringLiteral("vcodeBtn"))));
    EXPECT_TRUE(anyVisible(named(*window, QStringLiteral("forgetPasswordBtn"))));
    const QList<QQuickItem*> line = named(*window, QStringLiteral("agreementLine"));
    ASSERT_EQ(line.size(), 1);
    EXPECT_EQ(line.first()->property("text").toString().contains(QStringLiteral("User Agreement")), language == u"en");
    shoot(*window, QStringLiteral("window-signin-phone-%1.png").arg(language));

    QVariantMap accountMode{{"apiUrl", app->sharedContext()->ipServer()->BASE_URL}, {"useMobileRegister", 0}};
    app->sharedContext()->ipServer()->configureDefaultInfo(accountMode);
    EXPECT_FALSE(screen->useMobileRegister());
    testsupport::drainMainQueue();
    EXPECT_FALSE(anyVisible(named(*window, QStringLiteral("vcodeBtn"))));
    shoot(*window, QStringLiteral("window-signin-account-%1.png").arg(language));

    accountMode[QStringLiteral("useMobileRegister")] = 1;
    app->sharedContext()->ipServer()->configureDefaultInfo(accountMode);
    screen->doRegister();
    ASSERT_TRUE(qobject_cast<SignUpController*>(app->signInNavigation()->topViewController()));
    testsupport::drainMainQueue();
    EXPECT_FALSE(anyVisible(named(*window, QStringLiteral("navigationBar"))));
    shoot(*window, QStringLiteral("window-signup-%1.png").arg(language));
    window.reset();
}

TEST_F(SignedOutWindow, InChinese) { run(QStringLiteral("zh-Hans")); }
TEST_F(SignedOutWindow, InEnglish) { run(QStringLiteral("en")); }

}  // namespace
