// The group name, nickname and notice editor and the group nickname editor against a recording
// service: the limits while typing, pasting and composing; an unchanged text sends nothing; only
// the owner saves a name; the saved notice's record and its announcement (cut to 450 units, the
// sender's name, the result handed back to the opener); failures; the nickname editor's rules.
#include "test_group_edit_fakes.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/TimeTool.h"
#include "groups/edit/EditGroupNickNameViewController.h"
#include "groups/edit/EditLimits.h"
#include "groups/edit/QunMsgEditController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/routes/GroupsRoutes.h"
#include "support/FakeClock.h"
#include "support/ScreenStack.h"
#include "ui/Alerts.h"

#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeGroupEditService;

namespace {

// ---- the limits ----

struct LimitCase {
    const char* name;
    // The text before the edit. It is what remains when the edit is refused, and its length tells
    // a deletion from an insertion.
    QString previous;
    QString edited;
    // While an input method is composing, the edit passes unchanged, whatever its length.
    bool composing;
    // The edit that ends a composition. It is cut to the limit even where a plain edit of that
    // length would be refused, so the user does not lose the whole phrase.
    bool committing;
    FieldLimits limits;
    QString kept;
};

// A text of exactly `n` UTF-16 units, the measure the limits use. A second letter tells pasted
// text from what was there before.
QString units(int n, QChar c = QLatin1Char('a')) { return QString(n, c); }

TEST(GroupEditLimits, FieldEditsAreCutRefusedOrLeftWhileComposing) {
    // The first number is the length past which a growing edit is refused whole, the second the
    // length an accepted edit is cut to. With {30, 25} a text of 26 to 30 units is accepted and
    // cut to 25, while 31 leaves the previous text. With {30, 30} the cut matters only for a text
    // that was already too long: going from 35 to 34 is a deletion, so it is accepted and then cut
    // to 30.
    const FieldLimits name{30, 30}, nickname{30, 25};
    // After 24 letters the pair takes units 25 and 26. A cut at 25 would leave half of it, so the
    // whole emoji is dropped and 24 units remain.
    const QString emoji = QStringLiteral("😀");  // two units
    const LimitCase cases[] = {
        {"name: 30 typed", units(29), units(30), false, false, name, units(30)},
        {"name: the 31st refused", units(30), units(31), false, false, name, units(30)},
        {"name: a paste past 30 refused whole", units(10), units(10) + units(25, 'b'), false, false, name, units(10)},
        {"nickname: 26 kept as 25", units(25), units(26), false, false, nickname, units(25)},
        {"nickname: a paste to 30 cut to 25", units(5), units(30), false, false, nickname, units(25)},
        {"nickname: a paste past 30 refused whole", units(5), units(31), false, false, nickname, units(5)},
        {"nickname: composing runs past the limits", units(25), units(33), true, false, nickname, units(33)},
        {"nickname: a commit is cut, not refused", units(25), units(33), false, true, nickname, units(25)},
        {"nickname: an emoji is not split", units(24), units(24) + emoji, false, false, nickname, units(24)},
        {"name: deleting from a longer text is not refused", units(35), units(34), false, false, name, units(30)},
    };
    for (const LimitCase& c : cases)
        EXPECT_EQ(limitFieldEdit(c.previous, c.edited, c.composing, c.committing, c.limits), c.kept) << c.name;
}

// ---- the editor ----

GroupEntityPtr group(const QString& role) {
    // A group with every field the editors read. Role "0" makes the signed-in user its owner,
    // while any other role gives it a foreign owner, so role and owner agree unless a test changes
    // one of them.
    auto g = std::make_shared<GroupEntity>();
    g->g_id = QStringLiteral("5001");
    g->g_name = QStringLiteral("产品讨论组");
    g->g_notice = QStringLiteral("周五停机维护");
    g->nickname_ingroup = QStringLiteral("小一");
    // The signed-in user (the fake's "100001") owns the group when the role says so.
    g->g_owner_user_uid = role == u"0" ? QStringLiteral("100001") : QStringLiteral("200002");
    g->role = role;
    return g;
}

class GroupEditor : public ::testing::Test {
protected:
    GroupEditor() {
        // The saved notice is stamped with the current time, so the time is fixed to let a test
        // compare the stamp exactly.
        TimeTool::setNowProvider([] { return QDateTime::fromMSecsSinceEpoch(1700000123456LL); });
    }
    // The provider is set statically and outlives the fixture; without the reset, later tests in
    // the process would keep the frozen time.
    ~GroupEditor() override { TimeTool::setNowProvider(nullptr); }

    template <class Screen>
    Screen* push(Screen* screen) {
        stack.window = &window;
        stack.timers = clock;
        // Takes the place of the screen that opened the editor, so that leaving the editor shows
        // as a pop back to it.
        stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController")));
        stack.nav->pushViewController(screen, false);
        return screen;
    }
    QunMsgEditController* editor(int type, const GroupEntityPtr& g) {
        Routes::GroupInfoEditArgs args{type, g};
        // Keeps what the editor hands back to its opener as (request, result) pairs. An empty list
        // means that the opener was told nothing.
        args.resultBack = [this](int request, int result) { results << QPair<int, int>(request, result); };
        return push(new QunMsgEditController(service, args));
    }
    bool onTop(BaseViewController* screen) const { return stack.nav->topViewController() == screen; }
    // Null when no alert is up, so tests that go on to tap an action need one to be there.
    UIAlertController* alert() const { return qobject_cast<UIAlertController*>(window.alerts()->top()); }

    // Declared before the window, whose initializer uses it. The stack gets the same clock, so
    // both run on one fake time.
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    std::shared_ptr<FakeGroupEditService> service = std::make_shared<FakeGroupEditService>();
    QList<QPair<int, int>> results;
};

TEST_F(GroupEditor, TheNicknameTypeCutsTo25AndRefusesPastesPast30) {
    auto* screen = editor(QunMsgEditController::kNickname, group("2"));
    EXPECT_TRUE(screen->editable());
    screen->editText(units(26));
    EXPECT_EQ(screen->text(), units(25));
    // 25 units plus 6 make 31, past the refusal length of 30, so the edit is dropped and the
    // earlier text stays.
    screen->editText(units(25) + units(6, 'b'));
    EXPECT_EQ(screen->text(), units(25));
}

TEST_F(GroupEditor, NothingIsCutWhileAnInputMethodComposes) {
    auto* screen = editor(QunMsgEditController::kNickname, group("2"));
    screen->editText(units(24));
    // The second argument is the text still being composed. A non-empty one marks the composition
    // as open and is not counted into `text()`.
    screen->editText(units(24), QStringLiteral("zhong"));       // the preedit is not text yet
    screen->editText(units(24) + QStringLiteral("中文字"), QStringLiteral("x"));  // part committed, still composing
    // 27 units stand although the limit is 25: cutting now would disturb the input method while it
    // is still working on the text.
    EXPECT_EQ(screen->text(), units(24) + QStringLiteral("中文字"));
    // The same text without a preedit is the commit, and the limit applies again: 24 + 3 = 27
    // units are cut to 25, which leaves one of the three characters.
    screen->editText(units(24) + QStringLiteral("中文字"));      // the composition ends
    EXPECT_EQ(screen->text(), units(24) + QStringLiteral("中"));
}

TEST_F(GroupEditor, TheNoticeIsCutAt800WithACounterThatCountsTheComposition) {
    auto* screen = editor(QunMsgEditController::kNotice, group("1"));
    EXPECT_EQ(screen->counterText(), QStringLiteral("6/800"));
    screen->editText(units(799), QStringLiteral("ni"));
    // The counter adds the 2 preedit units to the 799 of the text, so it can pass the limit for a
    // while. The text itself is still 799 long.
    EXPECT_EQ(screen->counterText(), QStringLiteral("801/800"));
    screen->editText(units(799) + QStringLiteral("你好"), QStringLiteral("x"));
    EXPECT_EQ(screen->text().size(), 801);  // not while composing
    // With the composition over, the 801 units are cut to 800 and the second character is lost.
    screen->editText(units(799) + QStringLiteral("你好"));
    EXPECT_EQ(screen->text(), units(799) + QStringLiteral("你"));
    EXPECT_EQ(screen->counterText(), QStringLiteral("800/800"));
}

TEST_F(GroupEditor, AnUnchangedTextSendsNothingAndLeaves) {
    for (int type : {QunMsgEditController::kName, QunMsgEditController::kNickname, QunMsgEditController::kNotice}) {
        SCOPED_TRACE(type);
        // The owner's role, so that each of the three types is editable and an unsent save cannot
        // be put down to missing rights.
        auto g = group("0");
        if (type == QunMsgEditController::kNickname) g->nickname_ingroup.clear();  // empty stays empty
        auto* screen = editor(type, g);
        // The nickname becomes two blanks here, which trim to empty and so equal the cleared
        // original: the editor leaves without a warning.
        screen->editText(screen->text() + QStringLiteral("  "));  // trimmed back to the same
        screen->doSave();
        EXPECT_EQ(service->saves(), 0);
        EXPECT_FALSE(onTop(screen));
        // Leaving without a change is not reported as a save. The toasts and the save count add up
        // over the loop, so the last round speaks for the earlier ones too.
        EXPECT_EQ(window.toast()->texts(), QStringList());
    }
}

TEST_F(GroupEditor, OnlyTheOwnerMaySaveANewName) {
    // An owner's role in someone else's group is read as nobody's.
    auto forged = group("0");
    // The role still says owner but the owner's uid is not the signed-in "100001". The editor
    // checks both, and the mismatch takes away the right to edit the notice as well as the name.
    forged->g_owner_user_uid = QStringLiteral("200002");
    EXPECT_FALSE(editor(QunMsgEditController::kName, forged)->editable());
    EXPECT_FALSE(editor(QunMsgEditController::kNotice, forged)->editable());
    for (const QString& role : {QStringLiteral("1"), QStringLiteral("2")}) {
        auto* screen = editor(QunMsgEditController::kName, group(role));
        EXPECT_FALSE(screen->editable()) << role.toStdString();
        EXPECT_TRUE(screen->navigationItem()->rightItems().isEmpty());
        // A read-only editor ignores the edit itself, so nothing unsaved can build up behind the
        // missing button.
        screen->editText(QStringLiteral("新名字"));
        EXPECT_EQ(screen->text(), QStringLiteral("产品讨论组"));
        // Called directly, because without the bar button a user has no way to reach it.
        screen->doSave();
        EXPECT_EQ(service->saves(), 0);
    }
    auto g = group("0");
    auto* screen = editor(QunMsgEditController::kName, g);
    ASSERT_EQ(screen->navigationItem()->rightItems().size(), 1);
    screen->editText(QStringLiteral("  新名字 "));
    // Goes through the bar button this time, which also shows that the button leads to the save.
    screen->navigationItem()->rightItems().first()->trigger();
    ASSERT_EQ(service->log->callsOf("renameGroup").size(), 1);
    EXPECT_EQ(service->log->callsOf("renameGroup").first().value("name"), QStringLiteral("新名字"));
    EXPECT_TRUE(screen->saving());
    // The button is disabled while the request runs, and `doSave()` has its own guard for calls
    // that do not come from the button.
    EXPECT_FALSE(screen->navigationItem()->rightItems().first()->isEnabled());
    screen->doSave();  // no second request while one runs
    EXPECT_EQ(service->saves(), 1);
    service->saveDone(true);
    // The editor writes the new name into the very entity it was opened with, so the opener sees
    // the change without loading the group again.
    EXPECT_EQ(g->g_name, QStringLiteral("新名字"));
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("保存成功")});
    EXPECT_FALSE(onTop(screen));
}

TEST_F(GroupEditor, AnEmptyNameWarnsAndAFailedSaveStays) {
    auto g = group("0");
    auto* screen = editor(QunMsgEditController::kName, g);
    // Blanks trim to an empty name, which is refused with a warning before any request; a notice,
    // by contrast, may be cleared.
    screen->editText(QStringLiteral("   "));
    screen->doSave();
    EXPECT_EQ(service->saves(), 0);
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("群名称不能为空!")});
    screen->editText(QStringLiteral("B"));
    screen->doSave();
    service->saveDone(false);
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("保存失败，请稍后再试！")));
    // The record changes only after a successful reply, so a failure has nothing to roll back.
    EXPECT_EQ(g->g_name, QStringLiteral("产品讨论组"));
    EXPECT_TRUE(onTop(screen));
    // The busy state has to end on failure too, or the user could not try again.
    EXPECT_FALSE(screen->saving());
}

TEST_F(GroupEditor, AMemberSeesTheNoticeReadOnly) {
    // Role "2" may read the notice but not change it, while role "1" may edit it, as the tests
    // around this one use it.
    auto* screen = editor(QunMsgEditController::kNotice, group("2"));
    EXPECT_FALSE(screen->editable());
    EXPECT_TRUE(screen->navigationItem()->rightItems().isEmpty());
    screen->editText(QStringLiteral("x"));
    EXPECT_EQ(screen->text(), QStringLiteral("周五停机维护"));
}

TEST_F(GroupEditor, ASavedNoticeUpdatesTheRecordInMillisecondsAndOffersTheAnnouncement) {
    int posted = 0;
    QObject guard;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("editGroupNoticeCompletion"), &guard,
                                                    [&](const QVariant&, const QVariantMap&) { ++posted; });
    // Role "1" does not own the group, so the updater recorded below is the signed-in user and not
    // the owner.
    auto g = group("1");
    auto* screen = editor(QunMsgEditController::kNotice, g);
    screen->editText(QStringLiteral("下周一例会"));
    screen->doSave();
    ASSERT_EQ(service->log->callsOf("setNotice").size(), 1);
    service->saveDone(true);
    EXPECT_EQ(g->g_notice, QStringLiteral("下周一例会"));
    EXPECT_EQ(g->g_notice_updateuid, QStringLiteral("100001"));
    EXPECT_EQ(g->g_notice_updatenick, QStringLiteral("Demo One"));
    // Milliseconds since the epoch as a decimal string, equal to the fixture's fixed time; seconds
    // would give 1700000123.
    EXPECT_EQ(g->g_notice_updatetime, QStringLiteral("1700000123456"));
    // Posted once the notice is saved, before the user has answered the alert, so observers do not
    // depend on that choice.
    EXPECT_EQ(posted, 1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), QStringLiteral("通知确认"));
    EXPECT_EQ(alert()->actionTitles(), (QStringList{QStringLiteral("取消"), QStringLiteral("通知")}));
    alert()->tapAction(0);  // 取消: leaves without a toast or an announcement
    EXPECT_FALSE(onTop(screen));
    EXPECT_TRUE(service->log->callsOf("announce").isEmpty());
    // Without an announcement the editor alone closes; the opener is handed no result and stays.
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(GroupEditor, TheAnnouncementCarries450UnitsByTheGroupNicknameAndClosesTheOpenerToo) {
    auto g = group("0");
    auto* screen = editor(QunMsgEditController::kNotice, g);
    // 449 + 2 + 349 units fill the notice limit of 800 exactly, and the emoji is placed across the
    // announcement's cut at 450.
    const QString notice = units(449) + QStringLiteral("😀") + units(349, 'c');  // 800 units
    screen->editText(notice);
    screen->doSave();
    service->saveDone(true);
    EXPECT_EQ(g->g_notice, notice);  // saved whole
    ASSERT_TRUE(alert());
    alert()->tapAction(1);
    const auto sent = service->log->callsOf("announce");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("gid"), QStringLiteral("5001"));
    EXPECT_EQ(sent.first().value("sender"), QStringLiteral("小一"));
    // The emoji at units 450-451 would be split: the cut falls before it.
    EXPECT_EQ(sent.first().value("text"), QStringLiteral("@所有人\n【群公告】") + units(449));
    EXPECT_FALSE(onTop(screen));
    // One result is handed back, and only after the announcement went out; it is the opener's
    // signal to close as well.
    EXPECT_EQ(results, (QList<QPair<int, int>>{{4, -1}}));
}

TEST_F(GroupEditor, TheAnnouncementsSenderIsTheOwnNicknameWithoutAGroupNicknameAndAFailureStays) {
    auto g = group("0");
    // With no nickname in the group, the announcement falls back to the user's own nickname, "Demo
    // One" in the fake.
    g->nickname_ingroup.clear();
    // Makes the fake report that the announcement failed, while the save before it still succeeds.
    service->announceCode = 2;
    auto* screen = editor(QunMsgEditController::kNotice, g);
    screen->editText(units(500));
    screen->doSave();
    service->saveDone(true);
    alert()->tapAction(1);
    const auto sent = service->log->callsOf("announce");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("sender"), QStringLiteral("Demo One"));
    // Plain letters take one unit each, so here the cut falls exactly at 450 of the 500.
    EXPECT_EQ(sent.first().value("text").toString(), QStringLiteral("@所有人\n【群公告】") + units(450));
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("公告消息没有成功送出")));
    EXPECT_TRUE(onTop(screen));
    EXPECT_TRUE(results.isEmpty());
    // The notice is saved: the same text again only leaves.
    screen->doSave();
    // Still one request: after the save the editor compares against the saved notice, so the same
    // text counts as unchanged. This gives the user a way out after a failed announcement without
    // saving twice.
    EXPECT_EQ(service->log->callsOf("setNotice").size(), 1);
    EXPECT_FALSE(onTop(screen));
}

TEST_F(GroupEditor, AClearedNoticeIsSavedWithoutAnAnnouncement) {
    auto g = group("0");
    auto* screen = editor(QunMsgEditController::kNotice, g);
    screen->editText(QString());
    screen->doSave();
    ASSERT_EQ(service->log->callsOf("setNotice").size(), 1);
    // The empty text is sent, since clearing a notice is a change like any other.
    EXPECT_EQ(service->log->callsOf("setNotice").first().value("notice"), QString());
    service->saveDone(true);
    // There is nothing to announce, so the question is skipped and the editor goes straight to the
    // toast and leaves.
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("保存成功")});
    EXPECT_FALSE(onTop(screen));
}

TEST_F(GroupEditor, TheNicknameTypeSavesAndShowsTheNickname) {
    auto g = group("2");
    auto* screen = editor(QunMsgEditController::kNickname, g);
    screen->editText(QStringLiteral("一号"));
    screen->doSave();
    service->saveDone(true);
    EXPECT_EQ(g->nickname_ingroup, QStringLiteral("一号"));
    // Compares the whole list of operations, so a nickname save that also touched the notice or
    // announced something would fail.
    EXPECT_EQ(service->log->ops(), (QStringList{"setNicknameInGroup"}));
    EXPECT_FALSE(onTop(screen));
}

// ---- the nickname editor ----

TEST_F(GroupEditor, TheNicknameEditorRefusesThe31stUnitAndAnEmptyNickname) {
    auto* screen = push(new EditGroupNickNameViewController(service, {group("2")}));
    EXPECT_EQ(screen->text(), QStringLiteral("小一"));
    screen->editText(units(30));
    // This editor keeps all 30 units, where the nickname type of the other editor would cut them
    // to 25.
    EXPECT_EQ(screen->text(), units(30));
    screen->editText(units(31));
    // The 31st unit is refused as a whole edit, so the text stays as it was.
    EXPECT_EQ(screen->text(), units(30));
    // Tabs are trimmed like blanks. The result is empty, and this editor answers with a warning
    // instead of a request.
    screen->editText(QStringLiteral(" \t "));
    screen->doSaveForNicknameInGroup();
    EXPECT_EQ(service->saves(), 0);
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("请输入群昵称")});
}

TEST_F(GroupEditor, TheNicknameEditorSendsEvenUnchangedTrimsAndTakesOneRequestAtATime) {
    auto g = group("2");
    auto* screen = push(new EditGroupNickNameViewController(service, {g}));
    // Nothing was edited, yet the request goes out: unlike the other editor, this one does not
    // compare with the old nickname.
    screen->doSaveForNicknameInGroup();
    ASSERT_EQ(service->log->callsOf("setNicknameInGroup").size(), 1);
    screen->doSaveForNicknameInGroup();  // busy
    EXPECT_EQ(service->saves(), 1);
    // The failure ends the busy state, which is what lets the second save below through.
    service->saveDone(false);
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("保存失败，请稍后再试！")));
    EXPECT_TRUE(onTop(screen));
    screen->editText(QStringLiteral("  小 一  "));
    screen->doSaveForNicknameInGroup();
    // The failed request and this one; the call made while busy left no trace.
    ASSERT_EQ(service->saves(), 2);
    // Trimming takes the outer blanks and keeps the one inside the nickname.
    EXPECT_EQ(service->log->callsOf("setNicknameInGroup").last().value("nickname"), QStringLiteral("小 一"));
    service->saveDone(true);
    EXPECT_EQ(g->nickname_ingroup, QStringLiteral("小 一"));
    EXPECT_TRUE(window.toast()->texts().contains(QStringLiteral("保存成功")));
    EXPECT_FALSE(onTop(screen));
}

}  // namespace
