// The account-safety and profile screens' views as the navigation stack shows them, in Chinese and
// in English: each loads without a QML warning, binds to its screen, and is written as a
// screenshot (account-safety-*.png, profile-centre-*.png).
#include "AccountFixture.h"

#include "profile/AccountSafetyScreens.h"
#include "profile/BindScreens.h"
#include "profile/PasswordScreens.h"
#include "profile/ProfileScreens.h"
#include "profile/UserEditScreens.h"
#include "profile/UserViewController.h"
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

class AccountViews : public AccountTest {
protected:
    // All values are set here, before any screen exists, because the tests below rely on them.
    // WeChat stays empty so that the binding list has an unbound row, the invite code makes row 5
    // of the centre appear, and the signature of eight characters gives the count "8/60".
    AccountViews() {
        profile::registerQmlTypes();
        account_->record.nickname = QStringLiteral("Alice 王");
        account_->record.chatid = QStringLiteral("alice01");
        account_->record.whatSUp = QStringLiteral("今天也要元气满满");
        account_->record.selfInviteCode = QStringLiteral("IMDEMO1");
        UserDefaults::setValue(QStringLiteral("mobile"), QStringLiteral("13800000001"));
        UserDefaults::setValue(QStringLiteral("qqNumber"), QStringLiteral("10086001"));
        UserDefaults::setValue(QStringLiteral("wxNumber"), QString());
        UserDefaults::setValue(QStringLiteral("mailboxUrl"), QStringLiteral("alice@example.com"));
    }

    // Puts the screen above a root page, as in the running program, and then loads the real
    // NavigationView over that stack. The engine has to be set up before the load. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        stack_.show(new PlaceholderViewController(QStringLiteral("UserViewController"), true));
        stack_.nav->pushViewController(screen, false);
        shell::setupEngine(h.engine());
        h.window().resize(375, 667);
        EXPECT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                           {{QStringLiteral("navigation"), QVariant::fromValue(stack_.nav.get())}}));
        h.settle();
        return screen;
    }
    // Saves the window under the screen's name and language, so the two language runs do not
    // overwrite each other. The warnings are checked last and cover everything since the harness
    // was made, including the load and any clicks before the picture.
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/%1-%2.png").arg(name, language)));
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    // Returns the texts of all items that share an object name, since the rows of a list repeat
    // it. Callers can then look for a value without depending on its row.
    static QStringList texts(testsupport::QmlHarness& h, const QString& objectName) {
        QStringList out;
        for (QQuickItem* item : h.findAll(objectName)) out << item->property("text").toString();
        return out;
    }
    // The language is set before check runs, so each screen and engine is made in it from the
    // start. The check must therefore build its own harness and screen on each call and keep none
    // from the round before.
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
};

TEST_F(AccountViews, AccountSafetyAndPhone) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            // The braces end this harness before the next one is made, so each screen gets a fresh
            // window and engine and its own list of warnings.
            testsupport::QmlHarness h;
            open(new AccountsafetyViewController(account_), h);
            EXPECT_TRUE(texts(h, QStringLiteral("rowValue")).contains(QStringLiteral("13800000001")));
            EXPECT_TRUE(texts(h, QStringLiteral("rowValue")).contains(QStringLiteral("alice01")));
            shoot(h, QStringLiteral("account-safety"), language);
        }
        {
            testsupport::QmlHarness h;
            auto* screen = open(new ChangeNumberViewController(account_), h);
            shoot(h, QStringLiteral("account-safety-phone"), language);
            // The number has to be there before the click. With an empty one the screen only shows
            // a toast, and there would be no countdown to photograph.
            screen->setPhone(QStringLiteral("13912345678"));
            ASSERT_TRUE(h.click(QStringLiteral("sendArea")));
            // The first tick is the one that shows 60, so one second is enough to bring up the
            // countdown label.
            clock_->advance(1000);
            h.settle();
            EXPECT_EQ(h.find(QStringLiteral("sendLabel"))->property("text").toString(),
                      language == "en" ? QStringLiteral("Sent (60s)") : QStringLiteral("已发送(60s)"));
            shoot(h, QStringLiteral("account-safety-phone-countdown"), language);
        }
        testsupport::QmlHarness h;
        open(new PhoneNumberViewController(account_), h);
        shoot(h, QStringLiteral("account-safety-bound-phone"), language);
    });
}

TEST_F(AccountViews, PasswordForms) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            testsupport::QmlHarness h;
            auto* form = open(new SetingttmsgViewController(account_), h);
            form->setOldText(QStringLiteral("secret1"));
            h.settle();
            QQuickItem* old = h.find(QStringLiteral("oldInput"));
            // Inside the lambda a failed ASSERT leaves only the current language's run. The other
            // language is still tried.
            ASSERT_TRUE(old);
            // The numbers are those of the QML TextInput: 2 is Password, which shows a mask, and 0
            // is Normal, which shows the text.
            EXPECT_EQ(old->property("echoMode").toInt(), 2);  // masked
            // The first row's visibility button is the old password's: twice masks it again.
            ASSERT_TRUE(h.click(QStringLiteral("visibilityArea")));
            EXPECT_EQ(old->property("echoMode").toInt(), 0);
            ASSERT_TRUE(h.click(QStringLiteral("visibilityArea")));
            EXPECT_EQ(old->property("echoMode").toInt(), 2);
            shoot(h, QStringLiteral("account-safety-password"), language);
        }
        testsupport::QmlHarness h;
        open(new UserEditPasswordViewController(account_), h);
        shoot(h, QStringLiteral("account-safety-password-editor"), language);
    });
}

TEST_F(AccountViews, Bindings) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            testsupport::QmlHarness h;
            open(new MoreSafesetViewController(account_), h);
            // The bound QQ number appears as stored in both languages, while the wording for an
            // unbound account has to follow the language.
            const QStringList values = texts(h, QStringLiteral("rowValue"));
            EXPECT_TRUE(values.contains(QStringLiteral("10086001")));
            EXPECT_TRUE(values.contains(language == "en" ? QStringLiteral("Not bound") : QStringLiteral("未绑定")));
            shoot(h, QStringLiteral("account-safety-more"), language);
        }
        testsupport::QmlHarness h;
        auto* bind = open(new BindViewController(account_, AccountService::Binding::Mail), h);
        // The first picture shows the empty field with its placeholder, although the settings
        // already hold a mail address, because the binding screen does not fill in the current
        // value. The second picture shows the same field with text in it.
        shoot(h, QStringLiteral("account-safety-bind"), language);
        bind->setText(QStringLiteral("alice@example.com"));
        h.settle();
        shoot(h, QStringLiteral("account-safety-bind-typed"), language);
    });
}

TEST_F(AccountViews, ProfileCentreAvatarAndEditors) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            testsupport::QmlHarness h;
            open(new UserViewController(account_), h);
            EXPECT_TRUE(h.find(QStringLiteral("userRow5"))->isVisible());
            shoot(h, QStringLiteral("profile-centre"), language);
        }
        {
            testsupport::QmlHarness h;
            auto* screen = open(new ProfileAvatarViewController(account_, QString()), h);
            shoot(h, QStringLiteral("profile-centre-avatar"), language);
            // Opens the choice of picture source on the same screen, so the second picture shows
            // the sheet lying over the avatar.
            screen->changeAvator();
            shoot(h, QStringLiteral("profile-centre-avatar-menu"), language);
        }
        {
            testsupport::QmlHarness h;
            open(new UserEditNicknameViewController(account_), h);
            EXPECT_EQ(h.find(QStringLiteral("nicknameInput"))->property("text").toString(), QStringLiteral("Alice 王"));
            shoot(h, QStringLiteral("profile-centre-nickname"), language);
        }
        {
            testsupport::QmlHarness h;
            open(new UserEditSexViewController(account_), h);
            // Exactly one row may carry the tick. Row 0 stands for the stored value 1, which the
            // record holds here without this class setting it.
            EXPECT_TRUE(h.find(QStringLiteral("sexTick0"))->isVisible());
            EXPECT_FALSE(h.find(QStringLiteral("sexTick1"))->isVisible());
            shoot(h, QStringLiteral("profile-centre-sex"), language);
        }
        {
            testsupport::QmlHarness h;
            open(new UserEditSignViewController(account_), h);
            // The count comes from the stored signature as soon as the editor opens, before any
            // typing: eight characters of the sixty allowed.
            EXPECT_EQ(h.find(QStringLiteral("textCount"))->property("text").toString(), QStringLiteral("8/60"));
            shoot(h, QStringLiteral("profile-centre-signature"), language);
        }
        testsupport::QmlHarness h;
        open(new UserEditOtherViewController(account_), h);
        // The class sets no description, so this editor opens empty and has to show its prompt.
        EXPECT_TRUE(h.find(QStringLiteral("textPlaceholder"))->isVisible());
        shoot(h, QStringLiteral("profile-centre-description"), language);
    });
}

}  // namespace
}  // namespace profiletest
