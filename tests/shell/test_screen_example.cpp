// The smallest complete screen, as src/ui/README.md shows it: a controller whose view binds to it,
// reading a service from the screen context when it loads, a bar button, its route, and its test
// on a stack whose environment holds the recording fakes. Kept compiling and passing so that the
// example to copy stays true.
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/services/GroupsService.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

namespace {

// ---- the controller (a subsystem's GroupNoticeViewController.h/.cpp) ----

class GroupNoticeViewController : public BaseViewController {
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    explicit GroupNoticeViewController(Routes::GroupNoticeArgs args) : args_(std::move(args)) {
        setTitle(mlxTr(QStringLiteral("群公告")));
        navigationItem()->addRightItem(QStringLiteral("copyButton"), QStringLiteral("复制"), [this] { copy(); });
    }
    // In a subsystem the view is found by name: BaseViewController("GroupNoticeView", "Groups").
    QUrl viewUrl() const override {
        return QUrl::fromLocalFile(QStringLiteral(IMCLIENT_SOURCE_DIR "/tests/shell/ExampleNoticeView.qml"));
    }
    QString notice() const { return notice_; }

    void viewDidLoad() override {
        // The group as the device knows it now, else as the screen was opened with it.
        GroupEntityPtr group = args_.datas;
        if (auto groups = context().service<GroupsService>(); groups && group)
            if (auto latest = groups->getGroupInfoByGid(group->g_id)) group = latest;
        setNotice(group ? group->g_notice : QString());
    }

signals:
    void noticeChanged();

private:
    void copy() {
        QGuiApplication::clipboard()->setText(notice_);
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("复制成功")));
    }
    void setNotice(const QString& text) {
        if (text == notice_) return;
        notice_ = text;
        emit noticeChanged();
    }

    Routes::GroupNoticeArgs args_;
    QString notice_;
};

// ---- the registration (one line in the subsystem's install()) ----

void install() {
    ViewControllerFactory::route<Routes::GroupNotice>(
        [](const Routes::GroupNoticeArgs& args, const ScreenEnvironment&) {
            return new GroupNoticeViewController(args);
        });
}

// ---- the test ----

GroupEntityPtr group(const QString& gid, const QString& notice) {
    auto g = std::make_shared<GroupEntity>();
    g->g_id = gid;
    g->g_notice = notice;
    return g;
}

class GroupNoticeScreen : public ::testing::Test {
protected:
    GroupNoticeScreen() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        install();
        // In a subsystem, QML_ELEMENT puts the controller into the module of its view.
        static const int type = qmlRegisterUncreatableType<GroupNoticeViewController>(
            "IMClient.Example", 1, 0, "GroupNoticeViewController", QStringLiteral("made in C++"));
        (void)type;
    }
    ~GroupNoticeScreen() override { MLXLanguage::setSystemPreferredLanguagesForTesting({}); }

    // The screen of the route on a stack with the fakes, shown (viewDidLoad, will and did appear).
    GroupNoticeViewController* show(const GroupEntityPtr& opened) {
        stack.window = &window;
        return stack.show(qobject_cast<GroupNoticeViewController*>(
            ViewControllerFactory::create<Routes::GroupNotice>({opened}, stack.environment())));
    }

    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    UIWindow window;
    testsupport::ScreenStack stack;
    std::shared_ptr<testsupport::FakeGroupsService>& groups = stack.groups;
};

TEST_F(GroupNoticeScreen, ShowsTheDevicesLatestNoticeElseTheOneItWasOpenedWith) {
    struct Case {
        const char* what;
        QString stored;  // the device's group record; empty: none
        QString expected;
    };
    const Case cases[] = {
        {"a newer record on the device", QStringLiteral("新公告"), QStringLiteral("新公告")},
        {"no record on the device", QString(), QStringLiteral("旧公告")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        groups->groups.clear();
        if (!c.stored.isEmpty()) groups->groups.insert(QStringLiteral("g1"), group(QStringLiteral("g1"), c.stored));
        GroupNoticeViewController* screen = show(group(QStringLiteral("g1"), QStringLiteral("旧公告")));
        ASSERT_TRUE(screen) << "the route opened a placeholder";
        EXPECT_EQ(screen->notice(), c.expected);
    }
}

TEST_F(GroupNoticeScreen, TheBarButtonCopiesTheNoticeWithACheckMark) {
    GroupNoticeViewController* screen = show(group(QStringLiteral("g1"), QStringLiteral("周五停机维护")));
    ASSERT_EQ(screen->navigationItem()->rightItems().size(), 1);
    screen->navigationItem()->rightItems().first()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("周五停机维护"));
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("复制成功")});
}

TEST_F(GroupNoticeScreen, TheViewShowsTheNoticeAsPlainText) {
    GroupNoticeViewController* screen = show(group(QStringLiteral("g1"), QStringLiteral("<b>不是粗体</b>")));
    testsupport::QmlHarness h;
    ASSERT_TRUE(h.load(screen->viewUrl(), {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(screen)}}));
    QQuickItem* text = h.find(QStringLiteral("noticeText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("<b>不是粗体</b>"));
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(h.warnings(), QStringList());
}

}  // namespace

#include "test_screen_example.moc"
