// The signed-out screens as they run: no bar over the sign-in, registration, reset and real-name
// screens; the phone or account mode follows an app config that arrives after a screen was
// built; the captions and mode buttons line up; the agreement line's links open the agreement
// page, whose text comes from the server's agreement pages.
#include "SignInFixture.h"

#include "signin/AuthenticationViewController.h"
#include "signin/ResetPassWordViewController.h"
#include "signin/SignInScreens.h"
#include "signin/SignInViewController.h"
#include "signin/SignUpController.h"
#include "signin/TreatyController.h"
#include "support/QmlHarness.h"
#include "support/Wait.h"
#include "foundation/MLXLanguageManager.h"

#include <QDir>
#include <QQmlProperty>
#include <QQuickItem>

using signin::SignInViewController;

namespace signintest {
namespace {

// Checks the signed-out controllers together with their QML views: a test builds a controller over
// the fixture's service, hands it to a view loaded in a QmlHarness, then compares item positions
// and visibility with the controller's state. The shared state is context_.ip, whose mode switch
// is either set before a screen is built or changed under live screens through
// configureDefaultInfo. Controllers are declared before the harness that shows them, so the view
// is destroyed first. After a change, items need h.settle() before they are measured. Tests of the
// agreement text call viewDidLoad themselves and wait for loading() to end.
class SignInLook : public SignInTest {
protected:
    SignInLook() { signin::registerQmlTypes(); }
    static QUrl view(const char* name) { return testsupport::QmlHarness::moduleUrl(QString::fromUtf8(name), "IMClient.SignIn"); }
    // The variant stores the bare pointer and takes no ownership, so the controller must outlive
    // the view it is passed to.
    static QVariantMap with(QObject* controller) { return {{QStringLiteral("controller"), QVariant::fromValue(controller)}}; }

    // An app-config reply as the server sends it, with the given switch.
    static QVariantMap appConfig(int useMobileRegister) {
        return {{"apiUrl", QStringLiteral("http://127.0.0.1:9")}, {"useMobileRegister", useMobileRegister}};
    }
    // The x of an item's left edge in the root's coordinates.
    static qreal leftIn(QQuickItem* root, QQuickItem* item) { return item->mapToItem(root, QPointF(0, 0)).x(); }
    // "label" is looked up by name through the QML property system. A missing or non-item value
    // casts to nullptr, so callers assert on the result before measuring.
    static QQuickItem* labelOf(QQuickItem* button) {
        return qvariant_cast<QQuickItem*>(QQmlProperty::read(button, QStringLiteral("label")));
    }
};

// Only the constructors have run when the flags are read: no view is loaded and viewDidLoad isn't
// called here, so a screen that hid its bar later would fail.
TEST_F(SignInLook, TheSignedOutScreensHideTheBar) {
    const auto access = signin::SignInService::over(&context_, QStringLiteral("1"));
    SignInViewController signIn(service_, nullptr);
    SignUpController signUp(service_, nullptr);
    ResetPassWordViewController reset(service_);
    AuthenticationViewController gate(access, QStringLiteral("n"), QString(), true);
    const QList<QPair<const char*, BaseViewController*>> hidden{
        {"sign-in", &signIn}, {"registration", &signUp}, {"reset", &reset}, {"real-name", &gate}};
    for (const auto& [name, screen] : hidden) EXPECT_TRUE(screen->navigationItem()->barHidden()) << name;
    // The signed-in password screen keeps the bar of the screen that opened it.
    ForgetViewController forget(service_);
    EXPECT_FALSE(forget.navigationItem()->barHidden());
}

TEST_F(SignInLook, TheSignedInResetScreenIsBuiltFromTheTextFieldFactory) {
    for (const char* language : {"zh-Hans", "en"}) {
        SCOPED_TRACE(language);
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(language));
        ForgetViewController forget(service_);
        testsupport::QmlHarness h;
        ASSERT_TRUE(h.load(view("ForgetView"), with(&forget)));
        h.settle();
        // Five fields, each with its left icon, 54 apart from 34 down; the button 74 below the last.
        const QList<QQuickItem*> icons = h.findAll(QStringLiteral("textFieldIcon"));
        // The comparison of tops below is ordered, so findAll has to return the icons from top to
        // bottom.
        ASSERT_EQ(icons.size(), 5);
        QList<qreal> tops;
        for (QQuickItem* icon : icons) {
            EXPECT_TRUE(icon->isVisible());
            EXPECT_EQ(icon->size(), QSizeF(25, 20));
            // An icon sits 8 below the top of its field, so the field's top is the icon's y less
            // 8: an icon at 42 gives 34.
            tops << icon->mapToItem(h.root(), QPointF(0, 0)).y() - 8;
        }
        EXPECT_EQ(tops, (QList<qreal>{34, 88, 142, 196, 250}));
        QQuickItem* button = h.find(QStringLiteral("doneButtonArea"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->mapToItem(h.root(), QPointF(0, 0)).y(), 250 + 74);
        // The two password fields show their text while their toggle is on.
        ASSERT_TRUE(h.click(QStringLiteral("forgetShowPassword")));
        EXPECT_TRUE(forget.passwordVisible());
        ASSERT_TRUE(h.click(QStringLiteral("forgetShowPasswordConfirm")));
        EXPECT_TRUE(forget.passwordConfirmVisible());
        // mkpath also succeeds when the folder exists, so both passes can call it; the language in
        // the file name keeps the second picture from replacing the first.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/reset-password-%1.png").arg(QString::fromLatin1(language))));
        EXPECT_EQ(h.warnings(), QStringList());
    }
}

TEST_F(SignInLook, AnAppConfigArrivingLaterSwitchesTheMode) {
    context_.ip->useMobileRegister = false;
    SignInViewController signIn(service_, nullptr);
    SignUpController signUp(service_, nullptr);
    testsupport::QmlHarness h;
    ASSERT_TRUE(h.load(view("SignInView"), with(&signIn)));
    EXPECT_FALSE(h.find(QStringLiteral("vcodeBtn"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("forgetPasswordBtn"))->isVisible());

    context_.ip->configureDefaultInfo(appConfig(1));
    // No event loop runs between the config and these checks, so both controllers must have been
    // updated by the time configureDefaultInfo returns; the view's items are checked after
    // settle().
    EXPECT_TRUE(signIn.useMobileRegister());
    EXPECT_TRUE(signUp.useMobileRegister());
    h.settle();
    // SMS-code sign-in and "忘记密码" can be reached now.
    EXPECT_TRUE(h.find(QStringLiteral("vcodeBtn"))->isVisible());
    EXPECT_TRUE(h.find(QStringLiteral("forgetPasswordBtn"))->isVisible());
    ASSERT_TRUE(h.click(QStringLiteral("vcodeBtn")));
    EXPECT_EQ(signIn.loginType(), 1);

    context_.ip->configureDefaultInfo(appConfig(0));
    EXPECT_FALSE(signIn.useMobileRegister());
    EXPECT_FALSE(signUp.useMobileRegister());
    EXPECT_EQ(signIn.loginType(), 1);  // the switch keeps the sign-in mode
    EXPECT_EQ(h.warnings(), QStringList());
}

// The inner block ends the life of two screens before the config arrives. A subscription that
// outlived them would run on destroyed stack objects; the last check shows that the remaining
// screen is still reached after the others have gone.
TEST_F(SignInLook, AScreenThatIsGoneNoLongerFollowsTheSwitch) {
    context_.ip->useMobileRegister = false;
    {
        SignInViewController signIn(service_, nullptr);
        SignUpController signUp(service_, nullptr);
    }
    SignInViewController kept(service_, nullptr);
    context_.ip->configureDefaultInfo(appConfig(1));  // reaches only the screen that lives
    EXPECT_TRUE(kept.useMobileRegister());
}

TEST_F(SignInLook, CaptionAndSelectedModeButtonStartAtTheSameLeftEdge) {
    for (bool phoneMode : {false, true}) {
        SCOPED_TRACE(phoneMode ? "phone mode" : "account mode");
        context_.ip->useMobileRegister = phoneMode;
        SignInViewController screen(service_, nullptr);
        testsupport::QmlHarness h;
        ASSERT_TRUE(h.load(view("SignInView"), with(&screen)));
        QQuickItem* root = h.root();
        QQuickItem* caption = h.find(QStringLiteral("phoneLabel"));
        // Measures the text labels and not the buttons around them, since it is the visible text
        // that must line up with the caption.
        QQuickItem* psd = labelOf(h.find(QStringLiteral("psdBtn")));
        QQuickItem* vcode = labelOf(h.find(QStringLiteral("vcodeBtn")));
        ASSERT_TRUE(caption && psd && vcode);
        EXPECT_DOUBLE_EQ(leftIn(root, caption), 44);
        EXPECT_DOUBLE_EQ(leftIn(root, psd), 44);  // "密码" selected: under "账号"/"手机"
        if (!phoneMode) continue;
        // The unselected label ends 48 short of the right edge: with a root 375 wide, at 327.
        EXPECT_DOUBLE_EQ(leftIn(root, vcode) + vcode->width(), root->width() - 48);
        screen.changeLogInType(1);
        // The comparisons below allow rounding error and no more, so the swap of the two labels
        // has to be finished before they are measured.
        h.settle();
        EXPECT_DOUBLE_EQ(leftIn(root, vcode), 44);
        EXPECT_DOUBLE_EQ(leftIn(root, psd) + psd->width(), root->width() - 48);
    }
}

TEST_F(SignInLook, TheFirstLaunchGuideLeavesTheButtonsUncovered) {
    SignInViewController screen(service_, nullptr);
    clock_->advance(1000);
    // Asserted first, because with no guide on screen the overlap check would prove nothing.
    ASSERT_TRUE(screen.guideVisible());
    testsupport::QmlHarness h;
    ASSERT_TRUE(h.load(view("SignInView"), with(&screen)));
    h.settle();
    QQuickItem* root = h.root();
    QQuickItem* guide = h.find(QStringLiteral("signInGuide"));
    ASSERT_TRUE(guide);
    // The guide's caption is measured rather than the guide item itself, so the guide may span the
    // screen as long as its text stays off the buttons.
    auto* caption = qvariant_cast<QQuickItem*>(QQmlProperty::read(guide, QStringLiteral("caption")));
    ASSERT_TRUE(caption);
    const auto rectIn = [root](QQuickItem* item) { return QRectF(item->mapToItem(root, QPointF(0, 0)), item->size()); };
    for (const char* name : {"registerButton", "changeServerBtn"}) {
        QQuickItem* button = h.find(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_FALSE(rectIn(caption).intersects(rectIn(button))) << name;
    }
}

TEST_F(SignInLook, AgreementLinksOpenTheAgreementPage) {
    struct Case {
        const char* link;
        bool opens;
        bool isFuWu;
        const char* title;
    };
    // "-3" stands for a link the screens don't know: nothing is pushed. Its title is never
    // compared, because the loop goes on to the next case when no page opened.
    const Case cases[] = {{"-1", true, true, "《服务协议》"}, {"-2", true, false, "《隐私条款》"}, {"-3", false, false, ""}};
    for (bool registration : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(registration ? "registration " : "sign-in ") + c.link);
            // The cast gives the two branches a common type, as pointers to two sibling classes
            // can't be mixed in a conditional expression. A new stack for each case keeps a page
            // pushed earlier from being found on top.
            NavigationController nav(registration ? static_cast<BaseViewController*>(new SignUpController(service_, nullptr))
                                                  : new SignInViewController(service_, nullptr));
            if (registration)
                qobject_cast<SignUpController*>(nav.rootViewController())->openAgreementLink(QString::fromLatin1(c.link));
            else
                qobject_cast<SignInViewController*>(nav.rootViewController())->openAgreementLink(QString::fromLatin1(c.link));
            // With no page pushed the top is still the root screen, so the cast gives nullptr;
            // this is how opening and not opening are told apart.
            auto* page = qobject_cast<TreatyController*>(nav.topViewController());
            EXPECT_EQ(page != nullptr, c.opens);
            if (!page) continue;
            EXPECT_EQ(page->isFuWu(), c.isFuWu);
            EXPECT_EQ(page->title(), QString::fromUtf8(c.title));
        }
    }
}

TEST_F(SignInLook, TheAgreementPageShowsTheServersTextInTheUsersLanguage) {
    connectToDevServer(context_);
    struct Case {
        const char* language;
        bool isFuWu;
        const char* expected;
    };
    const Case cases[] = {{"zh-Hans", true, "欢迎使用本即时通讯服务"},
                          {"en", true, "Welcome to this instant-messaging service"},
                          {"zh-Hans", false, "隐私"},
                          {"en", false, "privacy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.isFuWu ? " service" : " privacy"));
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(c.language));
        NavigationController nav(new TreatyController(service_, c.isFuWu));
        auto* page = qobject_cast<TreatyController*>(nav.rootViewController());
        page->viewDidLoad();
        // loading() ends on success and failure alike, so failed() has to be checked after it.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !page->loading(); }));
        EXPECT_FALSE(page->failed());
        EXPECT_TRUE(page->text().contains(QString::fromUtf8(c.expected), Qt::CaseInsensitive)) << page->text().left(200).toStdString();
        EXPECT_FALSE(page->text().contains(u'<'));  // text, not the page's markup
        // The view and the picture are made for the service page alone: the file name holds just
        // the language, so a privacy picture would replace it.
        if (!c.isFuWu) continue;
        testsupport::QmlHarness h;
        ASSERT_TRUE(h.load(view("TreatyView"), with(page)));
        EXPECT_TRUE(h.find(QStringLiteral("treatyText"))->isVisible());
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/treaty-%1.png").arg(QString::fromLatin1(c.language))));
        EXPECT_EQ(h.warnings(), QStringList());
    }
}

TEST_F(SignInLook, AnAgreementPageThatCannotBeReadSaysSo) {
    context_.ip->BASE_URL = QStringLiteral("http://127.0.0.1:1");  // nothing listens there
    TreatyController page(service_, true);
    testsupport::QmlHarness h;
    // The view is loaded before the request starts, so the message must appear by itself when the
    // failure comes in.
    ASSERT_TRUE(h.load(view("TreatyView"), with(&page)));
    page.viewDidLoad();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page.loading(); }));
    EXPECT_TRUE(page.failed());
    h.settle();
    QQuickItem* message = h.find(QStringLiteral("treatyMessage"));
    ASSERT_TRUE(message && message->isVisible());
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("协议内容暂时无法加载，请稍后再试"));
    EXPECT_FALSE(h.find(QStringLiteral("treatyText"))->isVisible());

    // A service over a null context has nowhere to ask, so the failure must be set before
    // viewDidLoad returns: no wait follows.
    TreatyController unconfigured(signin::SignInService::over(nullptr), false);
    unconfigured.viewDidLoad();
    EXPECT_TRUE(unconfigured.failed());
    EXPECT_EQ(h.warnings(), QStringList());
}

}  // namespace
}  // namespace signintest
