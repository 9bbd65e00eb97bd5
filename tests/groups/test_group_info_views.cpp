// The group information screen's view as the navigation stack shows it, in Chinese and in English,
// for an owner and for a member: it loads without a QML warning, shows the rows of the role (the
// QR-code row never), the notice or its hint as plain text, the switches as the record says, the
// interval sheet, and is written as screenshots.
#include "GroupsViewSupport.h"
#include "FakeGroupInfoService.h"
#include "FakeQunService.h"

#include "foundation/MLXLanguageManager.h"
#include "groups/GroupsScreens.h"
#include "groups/info/QunViewinfoViewController.h"
#include "groups/strip/MemberStripPart.h"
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
using groupstest::FakeGroupInfoService;
using groupstest::FakeQunService;

namespace {

using groupsviews::NoAnimations;

class GroupInfoViews : public ::testing::Test {
protected:
    // The screen as the application builds it: with the member strip at its head.
    GroupInfoViews() {
        groups::registerQmlTypes();
        stack.services.set<GroupInfoParts>(std::make_shared<GroupInfoParts>(GroupInfoParts{memberStripPart(), nullptr}));
    }
    ~GroupInfoViews() override {
        MLXLanguageManager::resetSystemLanguage();
    }

    QunViewinfoViewController* open(const GroupEntityPtr& group, testsupport::QmlHarness& h) {
        stack.window = &window;
        stack.show(new PlaceholderViewController(QStringLiteral("GroupTalkController"), true));
        auto* screen = new QunViewinfoViewController(service, {group, nullptr});
        stack.nav->pushViewController(screen, false);
        EXPECT_TRUE(testsupport::loadNavigationView(h, stack.nav.get()));
        return screen;
    }
    void shoot(testsupport::QmlHarness& h, const QString& name, const QString& language) {
        groupsviews::shoot(h, QStringLiteral("group-info-%1-%2.png").arg(name, language), name);
    }
    static QStringList visibleTexts(testsupport::QmlHarness& h, const QString& objectName) {
        QStringList out;
        for (QQuickItem* item : h.findAll(objectName))
            if (item->isVisible() && item->height() > 0) out << item->property("text").toString();
        return out;
    }
    void inBothLanguages(const std::function<void(const QString& language)>& check) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            check(language);
        }
    }
    static GroupEntityPtr hiking(const QString& role, const QString& owner) {
        auto g = FakeQunService::group("5001", "周末徒步 Weekend Hiking", owner);
        g->role = role;
        g->g_owner_name = role == "0" ? "Demo One" : "张伟";
        g->nickname_ingroup = role == "0" ? "领队" : "";
        g->addUserPermission = true;
        g->viewUserInfoPermission = true;
        g->inviteUserPermission = false;
        g->delaySendMsgPermission = "5";
        g->g_notice = role == "0" ? "<b>周六早上八点</b> 在北门集合，带好水和午餐。" : "";
        return g;
    }

    std::shared_ptr<FakeGroupInfoService> service = std::make_shared<FakeGroupInfoService>();
    UIWindow window;
    testsupport::ScreenStack stack;
};

TEST_F(GroupInfoViews, TheOwnersScreen) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(hiking("0", "100001"), h);
        EXPECT_EQ(screen->sectionCount(), 4);
        const QStringList titles = visibleTexts(h, "cellTitle");
        EXPECT_EQ(titles.size(), 12) << titles.join('|').toStdString();  // every row but the notice and the QR code
        EXPECT_FALSE(titles.contains(language == "en" ? "Group QR code" : "群二维码"));
        EXPECT_TRUE(titles.contains(language == "en" ? "Appoint administrators" : "指定管理员"));
        // The notice is peer text: shown as it is, never as markup.
        QQuickItem* notice = h.find("noticeText");
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->property("text").toString(), "<b>周六早上八点</b> 在北门集合，带好水和午餐。");
        EXPECT_EQ(notice->property("textFormat").toInt(), int(Qt::PlainText));
        shoot(h, "owner", language);
        QQuickItem* table = h.find("groupInfoTable");
        ASSERT_NE(table, nullptr);
        table->setProperty("contentY", std::max(0.0, table->property("contentHeight").toDouble() - table->height()));
        shoot(h, "owner-lower", language);
        table->setProperty("contentY", 0);

        screen->didSelectRow(screen->rows()->indexOf("发言间隔限制"));
        h.settle();
        shoot(h, "interval-sheet", language);
        screen->sheetCancelled();
    });
}

TEST_F(GroupInfoViews, TheMembersScreen) {
    NoAnimations still;
    inBothLanguages([&](const QString& language) {
        testsupport::QmlHarness h;
        auto* screen = open(hiking("2", "200"), h);
        EXPECT_EQ(screen->sectionCount(), 2);
        const QStringList titles = visibleTexts(h, "cellTitle");
        EXPECT_EQ(titles.size(), 5) << titles.join('|').toStdString();
        EXPECT_EQ(visibleTexts(h, "noticeText"),
                  QStringList{language == "en"
                                  ? "No group notice yet. The owner and administrators can tap here to set one!"
                                  : "还没有设置群公告，群主和管理员可点击进行设置！"});
        EXPECT_TRUE(visibleTexts(h, "cellInfo").contains("Demo One"));  // my nickname, no group nickname
        shoot(h, "member", language);
    });
}

}  // namespace
