// The membership screens' views as the navigation stack shows them, in Chinese and in English: the
// mute list with its badges, marks and sheet of choices, the owner transfer with a marked member,
// and the footer of the information screen with its leave sheet and dissolve dialog. They load
// without a QML warning, bind to their controllers, take taps, and are written as screenshots.
#include "GroupsViewSupport.h"
#include "FakeGroupManageService.h"

#include "foundation/MLXLanguageManager.h"
#include "groups/GroupsScreens.h"
#include "groups/manage/GroupExitFooter.h"
#include "groups/manage/GroupMuteViewController.h"
#include "groups/manage/TransferGroupOwnerViewController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/ScreenStack.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <functional>
#include <gtest/gtest.h>

using namespace groups;
using groupstest::FakeGroupManageService;

namespace {

using groupsviews::NoAnimations;

// The information screen's stand-in: a few rows and the footer (ExitFooterHostView.qml).
class FooterHost : public BaseViewController {
    Q_OBJECT
    Q_PROPERTY(QObject* footer READ footer CONSTANT)

public:
    // The title is translated once, here, so the language has to be set before the host is built,
    // as inBothLanguages does.
    FooterHost(std::shared_ptr<GroupManageService> service, GroupEntityPtr group) {
        setTitle(mlxTr(QStringLiteral("群聊信息")));
        footer_ = new GroupExitFooter(this, std::move(service), std::move(group), nullptr);
    }
    QUrl viewUrl() const override {
        return QUrl::fromLocalFile(QStringLiteral(IMCLIENT_SOURCE_DIR "/tests/groups/ExitFooterHostView.qml"));
    }
    // One object under two types: QML reads the property as a QObject, while the tests need the
    // class. It is set in the constructor and not replaced, as a CONSTANT property requires.
    QObject* footer() const { return footer_; }
    GroupExitFooter* exitFooter() const { return footer_; }

private:
    GroupExitFooter* footer_ = nullptr;
};

class ManageViews : public ::testing::Test {
protected:
    ManageViews() { groups::registerQmlTypes(); }
    ~ManageViews() override {
        // The destructor's body runs before the members are destroyed, so completions still held
        // are dropped while the stack exists. The language is global state that inBothLanguages
        // leaves at English, so it is reset for the tests that follow.
        service->dropCompletions();
        MLXLanguageManager::resetSystemLanguage();
    }

    // Puts the screen above a placeholder, as a pushed screen and not the root, and then loads the
    // whole navigation view into the harness. The screen is returned so that a caller can create,
    // open and keep it in one expression.
    template <class Screen>
    Screen* open(Screen* screen, testsupport::QmlHarness& h) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("QunViewinfoViewController"), true));
        stack.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        return screen;
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        groupsviews::shoot(h, QStringLiteral("groups-%1-%2.png").arg(name, language), name);
    }
    // isVisible is false for an item inside a hidden parent too, so this counts what is shown and
    // not the items that merely exist.
    static int visibleCount(testsupport::QmlHarness& h, const QString& objectName) {
        int n = 0;
        for (QQuickItem* item : h.findAll(objectName)) n += item->isVisible();
        return n;
    }
    // The check runs once per language and has to build its own harness and screen; the service
    // and its log carry over from the first run to the second.
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
    // The owner (the user), an administrator, a muted member and plain members.
    QList<GroupMemberEntityPtr> members() const {
        // The counts in the tests come from these six rows: one with role 0, one with role 1, and
        // two, 3 and 6, passed false, which carry the muted mark. The first has the user's own
        // uid, so it shows the owner and me badges together, and the transfer screen leaves it out
        // and offers 5.
        return {FakeGroupManageService::member(service->me.user_uid, QStringLiteral("0"), QStringLiteral("Demo One")),
                FakeGroupManageService::member(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("张伟")),
                FakeGroupManageService::member(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("Li Na"), false),
                FakeGroupManageService::member(QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("王芳")),
                FakeGroupManageService::member(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("Chen Jing")),
                FakeGroupManageService::member(QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("刘洋"), false)};
    }

    std::shared_ptr<FakeGroupManageService> service = std::make_shared<FakeGroupManageService>();
    // Declared before the stack, which keeps a pointer to it: members are destroyed in reverse
    // order, so the stack goes first.
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(ManageViews, TheMuteListAndItsSheet) {
    NoAnimations still;
    service->addGroup(QStringLiteral("g1"), service->me.user_uid, QStringLiteral("0"));
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new GroupMuteViewController(service, QStringLiteral("g1")), h);
        // The rows arrive here and not during open, so whatever counts or taps a row has to come
        // after this line.
        service->answerPage(true, members());
        shoot(h, "mute-list", language);
        EXPECT_EQ(visibleCount(h, "muteName"), 6);
        EXPECT_EQ(visibleCount(h, "ownerBadge"), 1);
        EXPECT_EQ(visibleCount(h, "managerBadge"), 1);
        EXPECT_EQ(visibleCount(h, "meBadge"), 1);
        EXPECT_EQ(visibleCount(h, "mutedMark"), 2);
        EXPECT_EQ(screen->title(), language == "en" ? QStringLiteral("Select member") : QStringLiteral("选择群成员"));

        ASSERT_TRUE(h.click(QStringLiteral("muteRow")));
        EXPECT_TRUE(screen->sheetOpen());
        h.settle();
        EXPECT_EQ(h.find(QStringLiteral("actionSheetItem7"))->isVisible(), true);
        shoot(h, "mute-sheet", language);
        ASSERT_TRUE(h.click(QStringLiteral("actionSheetItem2")));
        // The log still holds the calls of the first language's run, so the newest one is read:
        // the tap on item 2, which asks for 60 minutes.
        const auto sent = service->log->callsOf(QStringLiteral("muteMember"));
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.last().value("minutes"), "60");
        // Answers the mute as failed, so that it is not left waiting when the next language
        // starts.
        service->bannedDone(false);
    });
}

TEST_F(ManageViews, TheTransferScreen) {
    NoAnimations still;
    service->addGroup(QStringLiteral("g1"), service->me.user_uid, QStringLiteral("0"));
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(new TransferGroupOwnerViewController(service, QStringLiteral("g1")), h);
        service->answerPage(true, members());
        // Picked by uid through the controller: the screenshot needs a marked row, and the done
        // button a choice to confirm.
        screen->selectMember(QStringLiteral("4"));
        shoot(h, "transfer", language);
        EXPECT_EQ(visibleCount(h, "contactMsgName"), 5) << "the user is not offered";
        EXPECT_EQ(screen->title(), language == "en" ? QStringLiteral("Choose new owner") : QStringLiteral("选择新群主"));
        ASSERT_TRUE(h.click(QStringLiteral("transferDoneButton")));
        EXPECT_NE(window.alerts()->top(), nullptr) << "the confirmation";
    });
}

TEST_F(ManageViews, TheFooterAndTheDissolveDialog) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        {
            // This harness ends with the inner block, before the member's host is shown on the
            // same stack.
            testsupport::QmlHarness h;
            auto* owner = open(new FooterHost(service, service->addGroup(QStringLiteral("g1"), service->me.user_uid,
                                                                          QStringLiteral("0"))),
                               h);
            // Role 0 gets the transfer button and no leave button, as the owner cannot leave; the
            // member below, with role 2 in a group owned by 9, gets the leave button.
            EXPECT_EQ(visibleCount(h, "transferGroupButton"), 1);
            EXPECT_EQ(visibleCount(h, "exitGroupButton"), 0);
            ASSERT_TRUE(h.click(QStringLiteral("dissolveGroupButton")));
            EXPECT_TRUE(owner->exitFooter()->dissolveDialogOpen());
            h.settle();
            shoot(h, "dissolve-dialog", language);
            ASSERT_TRUE(h.click(QStringLiteral("dissolveCancel")));
            EXPECT_FALSE(owner->exitFooter()->dissolveDialogOpen());
            // The log spans both runs, so in the English one an empty result covers the Chinese
            // one too: cancelling sent no request to dissolve.
            EXPECT_TRUE(service->log->callsOf(QStringLiteral("dismissGroup")).isEmpty());
        }
        testsupport::QmlHarness member;
        auto* plain = open(new FooterHost(service, service->addGroup(QStringLiteral("g2"), QStringLiteral("9"),
                                                                      QStringLiteral("2"))),
                           member);
        EXPECT_EQ(visibleCount(member, "exitGroupButton"), 1);
        ASSERT_TRUE(member.click(QStringLiteral("exitGroupButton")));
        EXPECT_TRUE(plain->exitFooter()->exitSheetOpen());
        member.settle();
        shoot(member, "leave-sheet", language);
    });
}

}  // namespace

#include "test_group_manage_views.moc"
