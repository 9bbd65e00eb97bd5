// The settings screens' views as the navigation stack shows them, in Chinese and in English: each
// loads without a QML warning, binds to its screen, and is written as a screenshot.
#include "AccountFixture.h"

#include "foundation/UserDefaults.h"
#include "profile/AboutmlxViewController.h"
#include "profile/AccountSafetyScreens.h"
#include "profile/BindScreens.h"
#include "profile/PasswordScreens.h"
#include "profile/UserEditScreens.h"
#include "profile/UserViewController.h"
#include "profile/AppIconSwitcher.h"
#include "profile/ChangeIconViewController.h"
#include "profile/ChooseLanguageViewController.h"
#include "profile/NewmsgNoticeViewController.h"
#include "profile/PrivacyViewController.h"
#include "profile/ProfileScreens.h"
#include "profile/SetFontSizeViewController.h"
#include "profile/SettingViewController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlHarness.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <functional>

using namespace profile;

namespace profiletest {
namespace {

using testsupport::NoAnimations;

// Fixture for the tests below. A pass normally builds a fresh harness, puts one screen up with
// open(), drives the controller or clicks an item, checks what the view then shows, and ends with
// shoot(), which also fails on any QML warning. The service, temporary directory and navigation
// stack are inherited from ProfileTest.
class SettingsViews : public ProfileTest {
protected:
    // GoogleTest builds a new fixture for each test, so this runs before every test body, and the
    // QML types are registered before any engine loads a view that names them.
    SettingsViews() { profile::registerQmlTypes(); }

    // The screen pushed over a root, as the me tab opens it; the navigation view loaded.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        // The placeholder is the stack's root, so the screen under test is shown as a pushed one.
        // Callers pass a newly made screen and never delete it; they only use the returned pointer
        // while the screen is on the stack.
        stack_.show(new PlaceholderViewController(QStringLiteral("UserViewController"), true));
        stack_.nav->pushViewController(screen, false);
        // The engine is prepared and the window sized before the load, because loading
        // instantiates the view and evaluates its bindings.
        shell::setupEngine(h.engine());
        h.window().resize(375, 667);
        // EXPECT rather than ASSERT: a fatal assertion can only be used in a function returning
        // void, and this one returns the screen. After a failed load the caller therefore carries
        // on with its own checks.
        EXPECT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                           {{QStringLiteral("navigation"), QVariant::fromValue(stack_.nav.get())}}));
        h.settle();
        return screen;
    }
    // Settles the view, grabs it, then checks the warnings, in that order, so that warnings raised
    // while drawing are caught too. With "settings" and "en" the image is profile-settings-en.png;
    // a name used twice in one language would overwrite the earlier picture.
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        h.settle();
        // SCREENSHOT_DIR is joined to the text by literal concatenation, so the build has to
        // define it as a quoted string.
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/profile-%1-%2.png").arg(name, language)));
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    // Gives one entry per item found, in the order findAll returns them. An item without a text
    // property still adds an empty string, so the size of the list is the number of items.
    static QStringList texts(testsupport::QmlHarness& h, const QString& objectName) {
        QStringList out;
        for (QQuickItem* item : h.findAll(objectName)) out << item->property("text").toString();
        return out;
    }
    // Runs the check in Chinese, then in English.
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        // The language is set before the check builds its harness, so the view loads in that
        // language. An ASSERT failing inside the check returns from that lambda only, and the
        // other language still runs. English stays selected afterwards.
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
};

TEST_F(SettingsViews, SettingList) {
    // A named object, so it lasts until the test ends; an unnamed temporary would be destroyed at
    // the semicolon.
    NoAnimations still;
    const QString caches = dir_.file(QStringLiteral("caches"));
    QDir().mkpath(caches);
    QFile f(caches + "/a");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 3 MiB plus 200 KiB is 3350528 bytes; divided by 1048576 that is 3.195, which the row shows
    // as 3.20MB. Growing the file with resize avoids writing the content.
    ASSERT_TRUE(f.resize(3 * 1024 * 1024 + 200 * 1024));
    f.close();
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new SettingViewController(service_, caches), h);
        // The cache size is empty until it has been worked out, so the row values can only be read
        // after this wait of up to 10 seconds.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !screen->cacheSize().isEmpty(); }, 10000));
        h.settle();
        const QStringList titles = texts(h, QStringLiteral("rowTitle"));
        // Fatal, so that first() below is never called on an empty list.
        ASSERT_EQ(titles.size(), 7);
        EXPECT_EQ(titles.first(), language == "en" ? QStringLiteral("Account and security") : QStringLiteral("账户与安全"));
        EXPECT_TRUE(texts(h, QStringLiteral("rowValue")).contains(QStringLiteral("3.20MB")));
        shoot(h, QStringLiteral("settings"), language);
        ASSERT_TRUE(h.click(QStringLiteral("logoutArea")));
        h.settle();
        EXPECT_TRUE(screen->sheetOpen());
        shoot(h, QStringLiteral("settings-signout-sheet"), language);
        // The sheet is closed before the dialog is opened, so the next picture is of the dialog
        // alone.
        screen->cancelSheet();
        screen->popDlgClick();
        shoot(h, QStringLiteral("settings-deletion-dialog"), language);
        ASSERT_TRUE(h.click(QStringLiteral("deletionCancel")));
        EXPECT_FALSE(screen->deletionOpen());
    });
}

TEST_F(SettingsViews, LanguageChooser) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new ChooseLanguageViewController(service_), h);
        // Only the first entry follows the interface language; the other names are the same in
        // both passes.
        EXPECT_EQ(texts(h, QStringLiteral("languageTitle")),
                  (QStringList{language == "en" ? "System" : "系统", "中文", "English", "Indonesia", "Tiếng Việt"}));
        int checks = 0;
        // Every row has a check item, so the visible ones are counted: each adds 1 or 0, and
        // exactly one language may be ticked.
        for (QQuickItem* c : h.findAll(QStringLiteral("languageCheck"))) checks += c->isVisible();
        EXPECT_EQ(checks, 1);
        shoot(h, QStringLiteral("language"), language);
    });
}

TEST_F(SettingsViews, FontSize) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new SetFontSizeViewController(service_), h);
        // The tap goes straight to the controller with fixed coordinates, and position 305 has to
        // select step 6.
        screen->tapAction(305, 305);
        h.settle();
        EXPECT_EQ(screen->coefficient(), 6);
        shoot(h, QStringLiteral("font-size"), language);
    });
}

TEST_F(SettingsViews, AboutAndSuggestions) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            // The inner block destroys this harness before the next one is made and another screen
            // is opened on the same stack.
            testsupport::QmlHarness h;
            open(new AboutmlxViewController(service_), h);
            EXPECT_EQ(h.find(QStringLiteral("aboutVersion"))->property("text").toString(), QStringLiteral("v1.0.0(1)"));
            shoot(h, QStringLiteral("about"), language);
        }
        testsupport::QmlHarness h;
        auto* form = open(new SuggestViewController(service_), h);
        EXPECT_TRUE(h.find(QStringLiteral("suggestPlaceholder"))->isVisible());
        shoot(h, QStringLiteral("suggest"), language);
        // The text is set on the controller, not typed, so the placeholder disappearing shows that
        // the view follows the controller.
        form->setText(language == "en" ? QStringLiteral("Please add a dark mode.") : QStringLiteral("希望增加夜间模式。"));
        h.settle();
        EXPECT_FALSE(h.find(QStringLiteral("suggestPlaceholder"))->isVisible());
        shoot(h, QStringLiteral("suggest-typed"), language);
    });
}

TEST_F(SettingsViews, NoticeAndDoNotDisturb) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            testsupport::QmlHarness h;
            auto* screen = open(new NewmsgNoticeViewController(), h);
            // The starting state is read, not assumed, since the first pass may have changed it.
            // The click only has to flip it.
            const bool before = screen->tonesOn();
            ASSERT_TRUE(h.click(QStringLiteral("switchArea")));
            EXPECT_NE(screen->tonesOn(), before);
            // Leaves the tones on for the picture whichever way they started: from on, the click
            // turned them off and this turns them back; from off, the click was enough.
            if (!screen->tonesOn()) screen->switchClick();
            shoot(h, QStringLiteral("new-message-notice"), language);
        }
        testsupport::QmlHarness h;
        auto* screen = open(new NodisturbViewController(), h);
        // Runs in both passes, so it also requires a new controller to start switched off after
        // the previous pass switched its own on.
        EXPECT_FALSE(h.find(QStringLiteral("nodisturbTimes"))->isVisible());
        screen->switchClick();
        h.settle();
        EXPECT_TRUE(h.find(QStringLiteral("nodisturbTimes"))->isVisible());
        shoot(h, QStringLiteral("do-not-disturb"), language);
    });
}

TEST_F(SettingsViews, PrivacyAndAddMeWays) {
    NoAnimations still;
    // Stored before any screen is built, and shared by both passes; the mobile number is the one
    // looked for among the row values.
    UserDefaults::setValue(QStringLiteral("friendVerification"), QStringLiteral("1"));
    UserDefaults::setValue(QStringLiteral("mobile"), QStringLiteral("13800000001"));
    UserDefaults::setValue(QStringLiteral("qqNumber"), QStringLiteral("123456789"));
    service_->user.chatid = QStringLiteral("demo1");
    inBothLanguages([&](const QString& language) {
        {
            testsupport::QmlHarness h;
            open(new PrivacyViewController(service_), h);
            EXPECT_TRUE(texts(h, QStringLiteral("rowValue")).contains(QStringLiteral("13800000001")));
            shoot(h, QStringLiteral("privacy"), language);
        }
        testsupport::QmlHarness h;
        auto* ways = open(new AddmeWayViewController(service_), h);
        // The reply is given by hand once the screen is open; its qrCodeType of "1" is what must
        // turn qrOn() on.
        service_->answer("getAddMethods", true, QVariantMap{{"mobileType", "1"}, {"qrCodeType", "1"}});
        EXPECT_TRUE(ways->qrOn());
        shoot(h, QStringLiteral("add-me-ways"), language);
    });
}

TEST_F(SettingsViews, AppIconChooser) {
    NoAnimations still;
    // Reports success at once and ignores the name, so the chooser can be shown without changing a
    // real icon.
    class Quiet : public AppIconSwitcher {
    public:
        void setAlternateIconName(const QString&, std::function<void(bool)> done) override { done(true); }
    };
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new ChangeIconViewController(std::make_shared<Quiet>()), h);
        ASSERT_TRUE(h.find(QStringLiteral("iconButton0")));
        shoot(h, QStringLiteral("app-icon"), language);
    });
    // The two icons themselves.
    for (const QString& name : alternateIconNames())
        EXPECT_TRUE(alternateIconImage(name, 256).save(QStringLiteral(SCREENSHOT_DIR "/profile-%1.png").arg(name)));
}

TEST_F(SettingsViews, EveryViewOfTheModuleLoads) {
    // The controllers are locals declared ahead of the map, which holds only pointers to them, so
    // they outlive the load at the end.
    SettingViewController setting(service_, dir_.file(QStringLiteral("caches")));
    ChooseLanguageViewController language(service_);
    SetFontSizeViewController font(service_);
    AboutmlxViewController about(service_);
    SuggestViewController suggest(service_);
    NewmsgNoticeViewController notice;
    NodisturbViewController nodisturb;
    // Built without a switcher, so loading the view must not depend on having one.
    ChangeIconViewController icon(nullptr);
    PrivacyViewController privacy(service_);
    AddmeWayViewController ways(service_);
    const auto account = std::make_shared<FakeAccountService>();
    AccountsafetyViewController safety(account);
    PhoneNumberViewController phone(account);
    ChangeNumberViewController change(account);
    SetingttmsgViewController password(account);
    UserEditPasswordViewController passwordEditor(account);
    MoreSafesetViewController more(account);
    BindViewController bind(account, profile::AccountService::Binding::QQ);
    UserViewController user(account);
    ProfileAvatarViewController avatar(account, QString());
    UserEditNicknameViewController nickname(account);
    UserEditSexViewController sex(account);
    UserEditSignViewController sign(account);
    NicknameViewController oldNickname(account);
    // Taking a QObject pointer converts every controller to the same type before it goes into the
    // variant, whatever its class.
    const auto with = [](QObject* controller) {
        return QVariantMap{{QStringLiteral("controller"), QVariant::fromValue(controller)}};
    };
    // Keys are view names, values the initial properties. UserEditTextView gets the sign
    // controller, as its name does not match a controller's. The last three are building blocks
    // without a controller, and SettingsRow is given a title.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("SettingView"), with(&setting)},
        {QStringLiteral("ChooseLanguageView"), with(&language)},
        {QStringLiteral("SetFontSizeView"), with(&font)},
        {QStringLiteral("AboutmlxView"), with(&about)},
        {QStringLiteral("SuggestView"), with(&suggest)},
        {QStringLiteral("NewmsgNoticeView"), with(&notice)},
        {QStringLiteral("NodisturbView"), with(&nodisturb)},
        {QStringLiteral("ChangeIconView"), with(&icon)},
        {QStringLiteral("PrivacyView"), with(&privacy)},
        {QStringLiteral("AddmeWayView"), with(&ways)},
        {QStringLiteral("AccountsafetyView"), with(&safety)},
        {QStringLiteral("PhoneNumberView"), with(&phone)},
        {QStringLiteral("ChangeNumberView"), with(&change)},
        {QStringLiteral("SetingttmsgView"), with(&password)},
        {QStringLiteral("UserEditPasswordView"), with(&passwordEditor)},
        {QStringLiteral("MoreSafesetView"), with(&more)},
        {QStringLiteral("BindView"), with(&bind)},
        {QStringLiteral("UserView"), with(&user)},
        {QStringLiteral("ProfileAvatarView"), with(&avatar)},
        {QStringLiteral("UserEditNicknameView"), with(&nickname)},
        {QStringLiteral("UserEditSexView"), with(&sex)},
        {QStringLiteral("UserEditTextView"), with(&sign)},
        {QStringLiteral("NicknameView"), with(&oldNickname)},
        {QStringLiteral("LineField"), {}},
        {QStringLiteral("SettingSwitch"), {}},
        {QStringLiteral("SettingsRow"), {{QStringLiteral("title"), QStringLiteral("隐私")}}},
    };
    // The lambda applies the same engine setup as open(), since these views are loaded on their
    // own and not through the navigation view.
    testsupport::expectEveryViewLoads(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/profile"), QStringLiteral("IMClient.Profile"),
                                      views, [](QQmlEngine& engine) { shell::setupEngine(engine); });
}

}  // namespace
}  // namespace profiletest
