// The user screens' views as the navigation stack shows them, in Chinese and in English: each
// loads without a QML warning, binds to its screen and is written as a screenshot; the remark and
// greeting fields cut committed text to the limit and leave an open composition alone.
#include "FakePalService.h"

#include "contacts/ContactsScreens.h"
#include "contacts/user/FindPalController.h"
#include "contacts/user/PalProcessController.h"
#include "contacts/user/PalReqSendController.h"
#include "contacts/user/PersonalinfoViewController.h"
#include "contacts/user/UserAlbumViewController.h"
#include "contacts/user/UserEditRemarkViewController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlNavigation.h"
#include "support/QmlHarness.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <functional>

using namespace contacts;

namespace contactstest {
namespace {

using testsupport::NoAnimations;

// The friend id "1001_" + uid is passed only when isFriend is "1"; otherwise it is an empty
// string. Every user gets the same chatid, so a test that checks an id on screen expects lilei2026
// whoever the user is.
RosterElementEntityPtr richUser(const QString& uid, const QString& nickname, const QString& isFriend) {
    auto u = user(uid, nickname, isFriend, isFriend == "1" ? "1001_" + uid : QString());
    u->chatid = QStringLiteral("lilei2026");
    u->register_time = QStringLiteral("2025-03-08 09:12:44");
    u->latest_login_time = QStringLiteral("2026-12-17 08:30:02");
    u->user_sex = QStringLiteral("1");
    u->isCert = QStringLiteral("1");
    u->whatsUp = QStringLiteral("Hello, world");
    u->liveStatus = 1;
    return u;
}

// Each test builds a controller on the fixture's service_, opens it on the navigation stack and
// then works on both ends: the QML items, found by object name through the harness, and the
// controller's own state. Calls to the service are answered by the test itself, which decides when
// a reply arrives.
class UserViews : public UserScreensTest {
protected:
    // Runs before the test body, so the types are registered by the time open() loads the first
    // view.
    UserViews() { contacts::registerQmlTypes(); }

    // Puts a placeholder at the root first, so the screen under test is a pushed one. The caller
    // gets its typed pointer back to read controller state, and must not delete it, since the
    // stack was handed the same object. A failed load is recorded but does not stop the test.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        stack_.show(new PlaceholderViewController(QStringLiteral("ContactViewController"), true));
        stack_.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack_.nav.get()));
        return screen;
    }
    // Settles before the grab so that pending changes are in the picture. The warnings are checked
    // last, which makes each call also an assertion that the harness has collected none up to that
    // point.
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        h.settle();
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/contacts-%1-%2.png").arg(name, language)));
        EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
    }
    static QString textOf(testsupport::QmlHarness& h, const QString& objectName) {
        QQuickItem* item = h.find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // An absent item and a hidden one both count as not shown. isVisible() also takes the
    // ancestors into account, so a row inside a hidden parent is not shown either.
    static bool shown(testsupport::QmlHarness& h, const QString& objectName) {
        QQuickItem* item = h.find(objectName);
        return item && item->isVisible();
    }
    // The language is set before the check runs, and each check creates its own harness and
    // screen, so the view is loaded afresh in that language. English stays set on return.
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
    // Sends preedit text with no commit string, which is the state of an input method while the
    // person is still choosing characters. A text input keeps preedit out of its text property.
    static void compose(QQuickItem* input, const QString& preedit) {
        QInputMethodEvent e(preedit, {});
        QCoreApplication::sendEvent(input, &e);
    }
    // The event carries an empty preedit, so it closes an open composition and inserts the
    // committed text in one step.
    static void commit(QQuickItem* input, const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(input, &e);
    }
};

TEST_F(UserViews, InformationOfAFriend) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto u = richUser("2", "李雷", "1");
        u->buddyRemark = QStringLiteral("雷哥");
        open(new PersonalinfoViewController({u, true, false, false}, service_), h);
        // The user has the remark 雷哥 as well, so this tells the two names apart: the item must
        // hold the nickname.
        EXPECT_EQ(textOf(h, "infoNickname"), QStringLiteral("李雷"));
        EXPECT_TRUE(shown(h, "chatFooter"));
        EXPECT_FALSE(shown(h, "addFooter"));
        EXPECT_TRUE(shown(h, "blacklistRow"));
        EXPECT_TRUE(shown(h, "reminderRow"));
        EXPECT_TRUE(shown(h, "momentsRow"));
        shoot(h, "info-friend", language);
        // A failed ASSERT inside the lambda leaves only the lambda, so the other language is still
        // checked.
        ASSERT_TRUE(h.click(QStringLiteral("deleteButton")));
        h.settle();
        shoot(h, "info-friend-delete-sheet", language);
    });
}

TEST_F(UserViews, InformationOfAStrangerToAdd) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto u = richUser("3", "韩梅梅", "0");
        u->user_sex = QStringLiteral("2");
        // richUser fills in the certification, so it is cleared here for the infoCert check below.
        u->isCert = QString();
        u->liveStatus = 0;
        u->whatsUp = QString();
        open(new PersonalinfoViewController({u, true, true, false}, service_), h);
        EXPECT_TRUE(shown(h, "addFooter"));
        EXPECT_FALSE(shown(h, "chatFooter"));
        EXPECT_FALSE(shown(h, "blacklistRow"));
        EXPECT_FALSE(shown(h, "infoCert"));
        shoot(h, "info-stranger-add", language);
    });
}

TEST_F(UserViews, InformationOfOneself) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto u = richUser("1001", "演示一", "0");
        u->liveStatus = 0;
        open(new PersonalinfoViewController({u, false, false, true}, service_), h);
        EXPECT_FALSE(shown(h, "reminderRow"));
        EXPECT_FALSE(shown(h, "momentsRow"));
        EXPECT_EQ(textOf(h, "infoOnline").isEmpty(), true);  // the badge is a box; its text is inside
        shoot(h, "info-self", language);
    });
}

TEST_F(UserViews, RemarkEditorCutsCommittedTextOnly) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* editor = open(new UserEditRemarkViewController(service_, richUser("2", "李雷", "1"), 0), h);
        QQuickItem* input = h.find(QStringLiteral("remarkField"));
        ASSERT_TRUE(input);
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("李雷"));
        input->forceActiveFocus();
        input->setProperty("text", QString(198, QChar(0x4E2D)));
        // The 11 preedit letters would bring 198 to 209, past the limit of 200. The remark must
        // stay at 198, because cutting now would break the composition.
        compose(input, QStringLiteral("zhongguoren"));
        h.settle();
        EXPECT_EQ(editor->remark().size(), 198);
        // 198 + 3 committed characters make 201, so the last one is dropped. Both the controller
        // and the field are checked, since a cut in only one would leave them out of step.
        commit(input, QStringLiteral("中国人"));
        h.settle();
        EXPECT_EQ(editor->remark().size(), 200);
        EXPECT_EQ(input->property("text").toString().size(), 200);
        // Replaces the 200 characters so that the screenshot shows an ordinary remark.
        input->setProperty("text", QStringLiteral("雷哥"));
        shoot(h, "remark-editor", language);
    });
}

TEST_F(UserViews, FinderIdleAndNotFound) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* finder = open(new FindPalController(service_), h);
        EXPECT_TRUE(shown(h, "finderMyId"));
        // Checked before any search, so that its appearance at the end can be put down to the
        // reply.
        EXPECT_FALSE(shown(h, "finderNotFound"));
        shoot(h, "finder-idle", language);
        // The field is still untouched here: the click only switches the screen to searching, and
        // the search itself starts with textFieldShouldReturn() below.
        ASSERT_TRUE(h.click(QStringLiteral("finderSearchButton")));
        h.settle();
        EXPECT_TRUE(finder->searching());
        QQuickItem* input = h.find(QStringLiteral("finderField"));
        ASSERT_TRUE(input);
        input->setProperty("text", QStringLiteral("nobody"));
        finder->textFieldShouldReturn();
        // The reply comes when the test gives it; std::nullopt is the result without a user, which
        // must bring up the not-found item.
        ASSERT_TRUE(service_->answer("find", std::nullopt));
        h.settle();
        EXPECT_TRUE(shown(h, "finderNotFound"));
        shoot(h, "finder-not-found", language);
    });
}

TEST_F(UserViews, SendingARequest) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new PalReqSendController({richUser("3", "韩梅梅", "0")}, service_), h);
        QQuickItem* greeting = h.find(QStringLiteral("greetingField"));
        ASSERT_TRUE(greeting);
        greeting->forceActiveFocus();
        // Sizes are in UTF-16 units and each emoji takes two, so 98 + 2 = 100 lets the first emoji
        // fit exactly. The cut must fall between the surrogate pairs.
        greeting->setProperty("text", QString(98, 'a'));
        commit(greeting, QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"));  // 102 units: the second emoji goes
        h.settle();
        EXPECT_EQ(screen->greeting().size(), 100);
        greeting->setProperty("text", QStringLiteral("我是李雷，我们在读书会见过"));
        QQuickItem* remark = h.find(QStringLiteral("sendRemarkField"));
        ASSERT_TRUE(remark);
        remark->setProperty("text", QStringLiteral("梅梅"));
        // Read without settling first: the field's change has to reach the controller at once.
        EXPECT_EQ(screen->remark(), QStringLiteral("梅梅"));
        shoot(h, "send-request", language);
    });
}

TEST_F(UserViews, ProcessingARequest) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto r = richUser("5", "张三", "0");
        r->beDesc = QStringLiteral("我是张三，加个好友吧");
        open(new PalProcessController({r}, service_), h);
        EXPECT_EQ(textOf(h, "requestWords"), QStringLiteral("我是张三，加个好友吧"));
        // The label differs by language: English has "ID: " with a space, Chinese the full-width
        // colon without one, giving ID：lilei2026.
        EXPECT_EQ(textOf(h, "requesterId"), QStringLiteral("ID: lilei2026").replace("ID: ", language == "en" ? "ID: " : "ID："));
        shoot(h, "process-request", language);
    });
}

TEST_F(UserViews, AlbumRows) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        open(new UserAlbumViewController({richUser("2", "李雷", "1")}, service_), h);
        // Loading the view must already have asked for the counts. The assertion also guards
        // takeFirst(), which needs a non-empty list.
        ASSERT_FALSE(service_->countReplies.isEmpty());
        service_->countReplies.takeFirst()(true, 12, 3);
        h.settle();
        QStringList infos;
        for (QQuickItem* item : h.findAll(QStringLiteral("userCellInfo"))) infos << item->property("text").toString();
        // The list is compared in order, so the first count belongs to the first cell found and
        // the second to the next.
        EXPECT_EQ(infos, (QStringList{"12", "3"}));
        shoot(h, "album-rows", language);
    });
}

}  // namespace
}  // namespace contactstest
