// The editors' views as the navigation stack shows them, in Chinese and English: the name editor
// (owner, and read-only for an administrator), the notice editor with its counter, the nickname
// editor; an input method's composition runs past the limits in the field and is cut once
// committed; screenshots.
#include "GroupsViewSupport.h"
#include "test_group_edit_fakes.h"

#include "foundation/MLXLanguageManager.h"
#include "groups/GroupsScreens.h"
#include "groups/edit/EditGroupNickNameViewController.h"
#include "groups/edit/QunMsgEditController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_group_edit_views {

using namespace groups;
using groupstest::FakeGroupEditService;

namespace {

using groupsviews::NoAnimations;

// Builds a new entity on each call, so a test may change its copy without touching another's. Role
// "0" makes the signed-in user the owner; with any other role the group belongs to "200002".
GroupEntityPtr group(const QString& role) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = QStringLiteral("5001");
    g->g_name = QStringLiteral("产品讨论组 Product");
    g->g_notice = QStringLiteral("周五晚 22:00 停机维护，请提前保存工作。\nMaintenance on Friday 22:00.");
    g->nickname_ingroup = QStringLiteral("小一");
    // The signed-in user (the fake's "100001") owns the group when the role says so.
    g->g_owner_user_uid = role == u"0" ? QStringLiteral("100001") : QStringLiteral("200002");
    g->role = role;
    return g;
}

// Sends preedit text with no commit string, as an input method does in mid-composition: the item
// shows it, but its text property stays as it was.
void compose(QQuickItem* input, const QString& preedit) {
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(input, &event);
}
// The event carries an empty preedit, so committing also ends a running composition. With an empty
// text it simply cancels the composition and inserts nothing.
void commit(QQuickItem* input, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(input, &event);
}

class GroupEditViews : public ::testing::Test {
protected:
    GroupEditViews() { groups::registerQmlTypes(); }
    // The language is set process-wide by inBothLanguages, so without this reset the next test
    // would start in English.
    ~GroupEditViews() override { MLXLanguageManager::resetSystemLanguage(); }

    // Puts the editor above a placeholder root, then loads the stack's view into the harness. The
    // window and timers are handed to the stack before anything is shown. The load is checked with
    // EXPECT because ASSERT can't be used in a function that returns a value.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        stack.window = &window;
        stack.timers = clock;
        stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController"), true));
        stack.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        return screen;
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        groupsviews::shoot(h, QStringLiteral("groups-%1-%2.png").arg(name, language), name);
    }
    // Sets the language before each check, so the screens must be created inside the callback to
    // start in it. A failed ASSERT there leaves only that callback; the next language still runs.
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }

    // Each test gets a new fixture and so an empty log, but both language passes of one test share
    // this service.
    std::shared_ptr<FakeGroupEditService> service = std::make_shared<FakeGroupEditService>();
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    // Member order matters: the window is built from the clock above it, and the stack, which
    // holds a pointer to the window, is declared last so that it is destroyed first.
    UIWindow window{clock};
    testsupport::ScreenStack stack;
};

TEST_F(GroupEditViews, TheNameEditor) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new QunMsgEditController(service, {QunMsgEditController::kName, group("0")}), h);
        QQuickItem* field = h.find("editTextField");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("产品讨论组 Product"));
        EXPECT_FALSE(field->property("readOnly").toBool());
        EXPECT_EQ(h.find("editNote")->property("text").toString(),
                  QStringLiteral("* ") + mlxTr(QStringLiteral("群名称最多允许30个字符")));
        // The expectation above passes even for a missing translation, since both sides go through
        // mlxTr. This one catches that: the note must contain 群 in Chinese and must not in
        // English.
        EXPECT_EQ(language == "en", !h.find("editNote")->property("text").toString().contains(QStringLiteral("群")));
        EXPECT_EQ(screen->title(), language == "en" ? QStringLiteral("Group name") : QStringLiteral("群名称"));
        shoot(h, "edit-name", language);
    });
}

TEST_F(GroupEditViews, TheNameEditorIsReadOnlyForAnAdministrator) {
    NoAnimations still;
    testsupport::QmlHarness h;
    open(new QunMsgEditController(service, {QunMsgEditController::kName, group("1")}), h);
    EXPECT_TRUE(h.find("editTextField")->property("readOnly").toBool());
    EXPECT_EQ(h.warnings(), QStringList());
}

// Starts from 24 letters and composes 10 more, so the field shows 34, past 30, without being cut.
// Committing three Chinese characters then keeps only the first, leaving 25 characters.
TEST_F(GroupEditViews, ACompositionRunsPastTheLimitAndIsCutOnceCommitted) {
    NoAnimations still;
    testsupport::QmlHarness h;
    auto g = group("2");
    g->nickname_ingroup = QString(24, QLatin1Char('a'));
    auto* screen = open(new QunMsgEditController(service, {QunMsgEditController::kNickname, g}), h);
    QQuickItem* field = h.find("editTextField");
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    // Puts the cursor after the last letter, so the composition is appended and not inserted among
    // the existing letters.
    field->setProperty("cursorPosition", 24);
    compose(field, QStringLiteral("zhongwenzi"));
    h.settle();
    EXPECT_EQ(field->property("preeditText").toString(), QStringLiteral("zhongwenzi"));
    EXPECT_EQ(field->property("text").toString(), QString(24, QLatin1Char('a')));
    commit(field, QStringLiteral("中文字"));
    h.settle();
    EXPECT_EQ(screen->text(), QString(24, QLatin1Char('a')) + QStringLiteral("中"));
    // The cut has to reach the visible field too, not only the text the controller holds.
    EXPECT_EQ(field->property("text").toString(), screen->text());
    // A paste past 30 leaves the field as it was.
    field->setProperty("text", QString(31, QLatin1Char('b')));
    h.settle();
    // The paste is refused whole: none of the 31 letters stays, not even the first 30.
    EXPECT_EQ(field->property("text").toString(), QString(24, QLatin1Char('a')) + QStringLiteral("中"));
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_F(GroupEditViews, TheNoticeEditorCountsWhileComposing) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto g = group("1");
        auto* screen = open(new QunMsgEditController(service, {QunMsgEditController::kNotice, g}), h);
        QQuickItem* edit = h.find("editNotice");
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->property("text").toString(), g->g_notice);
        // QString::size() counts UTF-16 units, line break included. The sample notice has 52, so
        // the counter reads 52/800, then 54/800 while "ni" is being composed.
        const int length = int(g->g_notice.size());
        EXPECT_EQ(h.find("noticeCounter")->property("text").toString(), QStringLiteral("%1/800").arg(length));
        edit->forceActiveFocus();
        edit->setProperty("cursorPosition", length);
        compose(edit, QStringLiteral("ni"));
        h.settle();
        EXPECT_EQ(h.find("noticeCounter")->property("text").toString(), QStringLiteral("%1/800").arg(length + 2));
        commit(edit, QString());
        h.settle();
        // The empty commit dropped "ni", so the counted preedit must not have leaked into the
        // controller's text.
        EXPECT_EQ(screen->text(), g->g_notice);
        EXPECT_TRUE(h.find("noticeFoot")->isVisible());
        shoot(h, "edit-notice", language);
    });
}

TEST_F(GroupEditViews, ATapAnywhereInTheNoticeBoxPlacesTheCursorAndTheTextIsSaved) {
    NoAnimations still;
    testsupport::QmlHarness h;
    auto g = group("1");
    auto* screen = open(new QunMsgEditController(service, {QunMsgEditController::kNotice, g}), h);
    QQuickItem* box = h.find("noticeScroll");
    QQuickItem* edit = h.find("editNotice");
    ASSERT_TRUE(box && edit);
    h.settle();
    // Taps on the first line, on the second, and in the empty part of the box below the text.
    struct Tap {
        // y is measured from the top of the box; atEnd says whether the tap must put the cursor
        // after the last character.
        const char* where;
        qreal y;
        bool atEnd;
    } taps[] = {{"first line", 16, false}, {"below the text", box->height() - 12, true}, {"middle of the box", box->height() / 2, true}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.where);
        // Takes the focus away and moves the cursor to the start, so each tap has to do both jobs
        // itself and can't pass on what the previous one left.
        h.root()->forceActiveFocus();
        edit->setProperty("cursorPosition", 0);
        // Aims 4 units inside the right edge, and maps to scene coordinates because the event goes
        // to the window and not to the box.
        const QPointF at = box->mapToScene(QPointF(box->width() - 4, t.y));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event, so it is the left button on press
            // and none on release.
            QMouseEvent event(type, at, at, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&h.window(), &event);
        }
        h.settle();
        EXPECT_TRUE(edit->hasActiveFocus());
        if (t.atEnd) {
            EXPECT_EQ(edit->property("cursorPosition").toInt(), int(g->g_notice.size()));
        } else {
            // Only "moved from the start" is checked, because the index where the first line ends
            // depends on font and wrapping.
            EXPECT_GT(edit->property("cursorPosition").toInt(), 0);
        }
    }
    // What is typed there is what the first save sends.
    commit(edit, QStringLiteral("\n请带伞。"));
    // The last tap left the cursor at the end, so the committed line is appended; a new tap that
    // ends elsewhere must not go last in the table.
    h.settle();
    screen->doSave();
    const auto saved = service->log->callsOf("setNotice");
    // Has to be an ASSERT, since first() on an empty list is undefined.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().value("notice").toString(), g->g_notice + QStringLiteral("\n请带伞。"));
}

TEST_F(GroupEditViews, TheNicknameEditor) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new EditGroupNickNameViewController(service, {group("2")}), h);
        EXPECT_EQ(h.find("nicknameField")->property("text").toString(), QStringLiteral("小一"));
        EXPECT_EQ(screen->title(), language == "en" ? QStringLiteral("Group nickname") : QStringLiteral("群昵称"));
        shoot(h, "edit-nickname", language);
        EXPECT_TRUE(h.click("nicknameConfirmArea"));
        EXPECT_EQ(service->log->callsOf("setNicknameInGroup").size(), 1);
        // Finishes the pending save, then the log is cleared. Without clearing, the English pass
        // would count two calls where the check above expects one.
        service->saveDone(false);
        service->log->clear();
    });
}

}  // namespace

}  // namespace test_group_edit_views
