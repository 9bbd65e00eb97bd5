// The screen factory's routes. Checked when compiled: a screen's creator reads exactly its
// route's arguments, route names are distinct. Checked at run time: every route name stands for
// one argument type and one registrant; each operation opens its route with the values it was
// given; a screen nobody built opens a placeholder that says so in the user's language without
// its class name; every built screen is registered once installed.
//
// Compiled twice: into shell_tests (the shell alone) and, with IMCLIENT_ROUTES_ALL_SUBSYSTEMS,
// into routes_tests, which links every screen subsystem and installs them all as main() does.
#include "shell/app/AppWindow.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/app/ShellScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "support/RouteRecorder.h"
#include "support/TestSupport.h"

#ifdef IMCLIENT_ROUTES_ALL_SUBSYSTEMS
#include "app/Subsystems.h"
#else
#include "foundation/MLXLanguageManager.h"
#include "support/QmlHarness.h"
#endif

#include <QHash>
#include <QQmlEngine>
#include <QSet>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>
#include "shell/routes/AllRoutes.h"

namespace {

using Env = const ScreenEnvironment&;
using Factory = ViewControllerFactory;

// ---- at compile time ----

using ChatCreator = decltype([](const Routes::ChatArgs&, Env) -> BaseViewController* { return nullptr; });
using ChatByValue = decltype([](Routes::ChatArgs, Env) -> BaseViewController* { return nullptr; });
using WebCreator = decltype([](const Routes::WebArgs&, Env) -> BaseViewController* { return nullptr; });
using PlainCreator = decltype([](const Routes::NoArgs&, Env) -> BaseViewController* { return nullptr; });
using AnyArgs = decltype([](const auto&, Env) -> BaseViewController* { return nullptr; });
using NoScreen = decltype([](const Routes::ChatArgs&, Env) { return 1; });
// A plain function, so that the check below covers a function pointer as well as the lambda types.
// It is named only inside decltype and is not called.
BaseViewController* makeChat(const Routes::ChatArgs&, Env) { return nullptr; }
// Has a name but no Args, so isCreatorOf must answer false for it. The check only compiles if the
// missing member counts as a "no" and not as a hard error.
struct NoRoute {
    static constexpr char name[] = "NoRouteViewController";  // no Args
};
// Repeats the name that Routes::Chat carries, with the same argument type, to give namesDistinct()
// a list that it has to refuse.
struct SecondChat {
    static constexpr char name[] = "TalkViewController";
    using Args = Routes::ChatArgs;
};

// The accepted forms: arguments by const reference, by value, through a function pointer, and
// NoArgs for a route that takes none. Only the signatures matter here, since none of these
// creators runs.
static_assert(Factory::isCreatorOf<Routes::Chat, ChatCreator>);
static_assert(Factory::isCreatorOf<Routes::Chat, ChatByValue>);
static_assert(Factory::isCreatorOf<Routes::Chat, decltype(&makeChat)>);
static_assert(Factory::isCreatorOf<Routes::Messages, PlainCreator>);
// The refusals are written as negated conditions, so isCreatorOf has to stay a yes-or-no answer.
// If it failed to compile on a wrong creator, these lines could not be built at all.
static_assert(!Factory::isCreatorOf<Routes::Chat, WebCreator>, "another route's arguments");
static_assert(!Factory::isCreatorOf<Routes::Web, ChatCreator>, "another route's arguments");
static_assert(!Factory::isCreatorOf<Routes::Wallet, PlainCreator>, "no arguments for a route that has some");
// The generic lambda could be called with ChatArgs, so being callable is not enough to pass.
// Otherwise one such creator would fit every route and the match between route and arguments would
// go unchecked.
static_assert(!Factory::isCreatorOf<Routes::Chat, AnyArgs>, "a creator names the arguments it reads");
static_assert(!Factory::isCreatorOf<Routes::Chat, NoScreen>, "a creator gives a screen");
static_assert(!Factory::isCreatorOf<NoRoute, PlainCreator>, "only routes");
static_assert(Routes::All::namesDistinct());
// The counterpart of the line above, showing that the check can fail. The equal names stand first
// and third with Web between them, so comparing neighbours alone would miss them.
static_assert(!Routes::RouteList<Routes::Chat, Routes::Web, SecondChat>::namesDistinct());

// ---- run-time helpers ----

// The argument type of every route of the table, by name.
QHash<QString, const std::type_info*> routeTable() {
    // Inserting an existing key into a QHash replaces its value, so two routes of one name would
    // leave a single entry. The size comparison in the first test relies on this. The stored
    // pointers stay valid because type_info objects live until the program ends.
    QHash<QString, const std::type_info*> table;
    Routes::All::forEach([&]<class R>() { table.insert(QString::fromLatin1(R::name), &typeid(typename R::Args)); });
    return table;
}

// Every registration is a route of the table, read with that route's argument type, registered
// by a source file of the application, and no route was claimed twice.
void expectRegistrationsMatchTheTable() {
    // An ASSERT in this helper ends only the helper, and the calling test goes on. Call it while
    // just the application's own registrations are present, because those made by test code have a
    // path under tests/ and fail the registrant check.
    const auto table = routeTable();
    QSet<QString> seen;
    for (const Factory::Registration& r : Factory::registrations()) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_FALSE(seen.contains(r.name));
        seen.insert(r.name);
        // Has to stop here for an unknown name: value() would then return a null pointer, which
        // the next line dereferences.
        ASSERT_TRUE(table.contains(r.name));
        // Wrapping in type_index compares the types themselves, not the addresses of their
        // type_info objects, which need not be unique.
        EXPECT_TRUE(std::type_index(*table.value(r.name)) == r.args);
        EXPECT_TRUE(r.registrant.startsWith(QLatin1String("src/"))) << r.registrant.toStdString();
    }
    EXPECT_EQ(Factory::conflicts(), QStringList());
}

// The routes whose screen class is a QML type of one of the modules: the screens that are built.
QStringList builtScreens(const QStringList& modules) {
    // A screen counts as built when its QML type name equals the route name in version 1.0 of a
    // module. The modules' types must be registered before the call, or the list comes back empty.
    // A name found in two modules would be listed twice, which the callers' contains() checks
    // tolerate.
    QStringList built;
    Routes::All::forEach([&]<class R>() {
        // qmlTypeId gives -1 when the module has no such type, so zero and above mean found.
        for (const QString& uri : modules)
            if (qmlTypeId(uri.toUtf8().constData(), 1, 0, R::name) >= 0) built << QString::fromLatin1(R::name);
    });
    return built;
}

// Sorted, so a comparison does not depend on the order of registration. Duplicates are kept, so a
// route registered twice would make the list longer and show up.
QStringList registeredNames() {
    QStringList names;
    for (const Factory::Registration& r : Factory::registrations()) names << r.name;
    names.sort();
    return names;
}

#ifndef IMCLIENT_ROUTES_ALL_SUBSYSTEMS

// ---- the table and the registry ----

TEST(Routes, EveryRouteHasItsOwnScreenNameAndArgumentType) {
    // Equal sizes mean that no name was overwritten in the hash. With two routes of one name the
    // table would be one entry short of All::size.
    EXPECT_EQ(routeTable().size(), qsizetype(Routes::All::size));
    Routes::All::forEach([]<class R>() {
        const QString name = QString::fromLatin1(R::name);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains(QLatin1Char(' '))) << R::name;
        // Callers may pass {} for the arguments, as create<Routes::Chat>({}) does further down,
        // and that needs a default constructor.
        EXPECT_TRUE(std::is_default_constructible_v<typename R::Args>) << R::name;
    });
}

TEST(Routes, TheShellRegistersItsScreensOnceWithTheirRoutesArguments) {
    // Starts from an empty registry, so whatever other tests or start-up code registered cannot
    // add to the names compared below.
    Factory::ScopedRoutes empty(Factory::ScopedRoutes::Empty);
    shell::install();
    shell::install();  // again: the same registrant, no conflict
    // The expected names are in alphabetical order because registeredNames() sorts. Four names
    // after two installs show that the second added no entries. The extra parentheses keep the
    // commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(registeredNames(), (QStringList{"FindingsViewController", "MessageViewController", "MineViewController",
                                              "PersonalViewController"}));
    for (const Factory::Registration& r : Factory::registrations())
        EXPECT_EQ(r.registrant, QStringLiteral("src/shell/app/ShellScreens.cpp"));
    expectRegistrationsMatchTheTable();
}

TEST(Routes, EveryBuiltShellScreenIsRegisteredByTheShellsInstall) {
    Factory::ScopedRoutes empty(Factory::ScopedRoutes::Empty);
    QQmlEngine engine;
    shell::setupEngine(engine);
    shell::install();
    const QStringList built = builtScreens({QStringLiteral("IMClient.Shell")});
    // Without this an empty look-up would let the loop below pass having checked nothing.
    EXPECT_TRUE(built.contains(QStringLiteral("MessageViewController")));  // the look-up finds screens
    for (const QString& name : built) EXPECT_TRUE(Factory::isRegistered(name)) << name.toStdString();
}

TEST(Routes, ARouteClaimedBySecondRegistrantIsAConflictTheLaterCreatorWins) {
    Factory::ScopedRoutes empty(Factory::ScopedRoutes::Empty);
    // Counts the calls of the first creator, which tells the two registrants apart: 0 while the
    // recorder is in place, 1 after it has gone.
    int made = 0;
    // The registrant is the source file that makes the route() call, as the conflict text below
    // shows with this file's path and the recorder's.
    Factory::route<Routes::Chat>([&](const Routes::ChatArgs&, Env) -> BaseViewController* {
        ++made;
        return nullptr;
    });
    EXPECT_EQ(Factory::conflicts(), QStringList());
    {
        // The recorder claims its route on construction and gives it up on destruction, so the
        // inner block marks exactly how long the conflict lasts.
        testsupport::RouteRecorder<Routes::Chat> second;
        EXPECT_EQ(Factory::conflicts(),
                  QStringList{"TalkViewController: tests/shell/test_routes.cpp and tests/support/RouteRecorder.h"});
        // The caller owns what create() returns, hence the unique_ptr.
        std::unique_ptr<BaseViewController> screen(Factory::create<Routes::Chat>({}));
        EXPECT_EQ(second.count<Routes::Chat>(), 1u);
        EXPECT_EQ(made, 0);
    }
    // The registrations as they were before the recorder.
    EXPECT_EQ(Factory::conflicts(), QStringList());
    // The first creator answers again. It returns null, but the call is still counted, which is
    // what matters here.
    std::unique_ptr<BaseViewController> screen(Factory::create<Routes::Chat>({}));
    EXPECT_EQ(made, 1);
}

// ---- the operations ----

using Recorded =
    testsupport::RouteRecorder<Routes::Verifications, Routes::FriendReqProcess, Routes::ForgetPassword, Routes::Web,
                               Routes::Chat, Routes::FindFriend, Routes::FriendInfo, Routes::FriendReqSend, Routes::User,
                               Routes::GroupChat, Routes::GroupInfo, Routes::GroupNotice, Routes::GroupAllMembers,
                               Routes::GroupInfoEdit, Routes::GroupMembers, Routes::BigFileViewer, Routes::Wallet,
                               Routes::PayMoneyList, Routes::OpenRed, Routes::GroupList, Routes::ChangeAvatar>;

TEST(Routes, EachOperationOpensItsRouteWithTheValuesItWasGiven) {
    // Must exist before anything is opened, since its creators note the arguments. It lives
    // through the whole table, so counts add up over the cases: count() is compared with 1 only
    // for routes opened once, while routes with several cases are checked through last().
    Recorded screens;
    // The records are shared pointers and compare by identity, so the checks below require the
    // very object to be passed on, not an equal copy.
    auto friendRecord = std::make_shared<RosterElementEntity>();
    friendRecord->user_uid = QStringLiteral("2002");
    auto group = std::make_shared<GroupEntity>();
    group->g_id = QStringLiteral("g1");
    QObject delegate;
    int exits = 0;
    using F = ViewControllerFactory;

    // One operation and what it must lead to: the name of the opened screen, the animation flag
    // the navigation controller reports, and a check of the recorded arguments. The expected flag
    // is false for OpenHongCardController alone.
    struct Case {
        const char* route;
        bool animated;
        std::function<void(NavigationController*)> open;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"FicatiViController", true, [&](auto* n) { F::goVerificationsViewController(n); },
         [&] { EXPECT_EQ(screens.count<Routes::Verifications>(), 1u); }},
        {"PalProcessController", true, [&](auto* n) { F::goFriendReqProcessViewController(n, friendRecord); },
         [&] { EXPECT_EQ(screens.last<Routes::FriendReqProcess>().datas, friendRecord); }},
        {"ForgetViewController", true, [&](auto* n) { F::goForgetPasswordViewController(n); },
         [&] { EXPECT_EQ(screens.count<Routes::ForgetPassword>(), 1u); }},
        {"MX_WebViewController", true, [&](auto* n) { F::goWebViewController("http://h.test/faq", "帮助", n); },
         [&] {
             EXPECT_EQ(screens.last<Routes::Web>().webUrl, QStringLiteral("http://h.test/faq"));
             // The operation takes no type, so this is the value the arguments have when the
             // caller gives none.
             EXPECT_EQ(screens.last<Routes::Web>().type, 0u);
         }},
        {"TalkViewController", true, [&](auto* n) { F::goChatViewController(friendRecord, n); },
         [&] { EXPECT_EQ(screens.last<Routes::Chat>().ree, friendRecord); }},
        {"FindPalController", true, [&](auto* n) { F::goFindFriendViewController(n); },
         [&] { EXPECT_EQ(screens.count<Routes::FindFriend>(), 1u); }},
        {"PersonalinfoViewController", true, [&](auto* n) { F::goFriendInfoViewController(n, friendRecord, true); },
         [&] {
             const auto& a = screens.last<Routes::FriendInfo>();
             EXPECT_EQ(a.datas, friendRecord);
             EXPECT_TRUE(a.canOpenChat);
             EXPECT_FALSE(a.addFriend);
             EXPECT_FALSE(a.isFromGroup);
         }},
        {"PersonalinfoViewController", true,
         [&](auto* n) { F::goAddFriendViewController(n, friendRecord, false, true); },
         [&] {
             const auto& a = screens.last<Routes::FriendInfo>();
             // The call passes false, then true. The differing values fix the order of the two
             // flags: swapped, canOpenChat would be true and addFriend false.
             EXPECT_FALSE(a.canOpenChat);
             EXPECT_TRUE(a.addFriend);
             EXPECT_FALSE(a.isFromGroup);
         }},
        {"PersonalinfoViewController", true,
         [&](auto* n) { F::goFriendViewControllerFromGroup(n, friendRecord, true, true); },
         [&] {
             const auto& a = screens.last<Routes::FriendInfo>();
             EXPECT_TRUE(a.canOpenChat);
             EXPECT_TRUE(a.addFriend);
             // Not among the values passed in: the operation sets it itself, unlike the two above,
             // which leave it false.
             EXPECT_TRUE(a.isFromGroup);
         }},
        {"PalReqSendController", true, [&](auto* n) { F::goFriendReqSendViewController(n, friendRecord); },
         [&] { EXPECT_EQ(screens.last<Routes::FriendReqSend>().datas, friendRecord); }},
        {"UserViewController", true, [&](auto* n) { F::goUserViewController(n); },
         [&] { EXPECT_EQ(screens.count<Routes::User>(), 1u); }},
        {"GroupTalkController", true, [&](auto* n) { F::goGroupChattingViewController(n, "g1", "Group one"); },
         [&] {
             EXPECT_EQ(screens.last<Routes::GroupChat>().gid, QStringLiteral("g1"));
             EXPECT_EQ(screens.last<Routes::GroupChat>().gname, QStringLiteral("Group one"));
         }},
        {"QunViewinfoViewController", true, [&](auto* n) { F::goGroupInfoViewController(n, group, [&](bool b) { exits += b ? 1 : 10; }); },
         [&] {
             const auto& a = screens.last<Routes::GroupInfo>();
             EXPECT_EQ(a.datas, group);
             // Ends only this lambda if the block is empty, so that it is not called below.
             ASSERT_TRUE(a.exitObserverBlock);
             // Calling with true adds 1 and with false adds 10, so 11 means that each value
             // arrived once. Two trues would give 2 and two falses 20.
             a.exitObserverBlock(true);
             a.exitObserverBlock(false);
             EXPECT_EQ(exits, 11);
         }},
        {"GroupNoticeViewController", true, [&](auto* n) { F::goGroupNoticeViewController(n, group); },
         [&] { EXPECT_EQ(screens.last<Routes::GroupNotice>().datas, group); }},
        {"GroupAllMemController", true, [&](auto* n) { F::goGroupMemberController(n, group); },
         [&] { EXPECT_EQ(screens.last<Routes::GroupAllMembers>().datas, group); }},
        {"QunMsgEditController", true, [&](auto* n) { F::goGroupInfoEditViewController(n, 2, group); },
         [&] {
             EXPECT_EQ(screens.last<Routes::GroupInfoEdit>().changeType, 2);
             EXPECT_EQ(screens.last<Routes::GroupInfoEdit>().groupInfo, group);
         }},
        {"QunMemController", true, [&](auto* n) { F::goGroupMemberViewController(n, 1, "g1", true); },
         [&] {
             const auto& a = screens.last<Routes::GroupMembers>();
             EXPECT_EQ(a.usedFor, 1);
             EXPECT_EQ(a.gid, QStringLiteral("g1"));
             EXPECT_TRUE(a.isGroupOwner);
             // The overload that takes the owner flag leaves the delegate null.
             EXPECT_EQ(a.delegate, nullptr);
         }},
        {"QunMemController", true, [&](auto* n) { F::goGroupMemberViewController(n, 4, "g2", &delegate); },
         [&] {
             const auto& a = screens.last<Routes::GroupMembers>();
             EXPECT_EQ(a.usedFor, 4);
             // A pointer also converts to bool, so this check matters: had &delegate been taken
             // for the owner flag, isGroupOwner would be true and the delegate null.
             EXPECT_FALSE(a.isGroupOwner);
             EXPECT_EQ(a.delegate, &delegate);
         }},
        {"BigFileViewerController", true,
         [&](auto* n) { F::goBigFileViewerController(n, "a.pdf", "files", "md5", 5000000000LL, "http://f.test/a", true); },
         [&] {
             const auto& a = screens.last<Routes::BigFileViewer>();
             EXPECT_EQ(a.fileName, QStringLiteral("a.pdf"));
             EXPECT_EQ(a.fileDir, QStringLiteral("files"));
             EXPECT_EQ(a.fileMd5, QStringLiteral("md5"));
             // Larger than 32 bits can hold. Cut to 32 bits on the way, 5000000000 would arrive as
             // 705032704.
             EXPECT_EQ(a.fileLength, 5000000000LL);
             EXPECT_EQ(a.fileUrl, QStringLiteral("http://f.test/a"));
             EXPECT_TRUE(a.canDownload);
         }},
        {"MyWalletViewController", true, [&](auto* n) { F::goUserMoneyViewController(n); },
         [&] { EXPECT_TRUE(screens.last<Routes::Wallet>().avatarpath.isEmpty()); }},
        {"ModifyListController", true, [&](auto* n) { F::gopayMoneyListViewController(n); },
         [&] { EXPECT_EQ(screens.count<Routes::PayMoneyList>(), 1u); }},
        {"OpenHongCardController", false, [&](auto* n) { F::goOpenRedViewController(n, {{"id", "9"}}); },
         [&] { EXPECT_EQ(screens.last<Routes::OpenRed>().redDic.value("id"), QStringLiteral("9")); }},
        {"QunsController", true, [&](auto* n) { F::goGroupListController(n); },
         [&] { EXPECT_EQ(screens.count<Routes::GroupList>(), 1u); }},
        {"ProfileAvatarViewController", true, [&](auto* n) { F::goChangeAvatorController(n, "http://a.test/1.png"); },
         [&] { EXPECT_EQ(screens.last<Routes::ChangeAvatar>().avatarUrl, QStringLiteral("http://a.test/1.png")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        // A new stack for each case, with one root screen, so the depth after the operation is 1 +
        // 1 = 2 whatever the earlier cases opened.
        NavigationController nav(new PlaceholderViewController(QStringLiteral("Root"), true));
        c.open(&nav);
        // Stops the test if nothing was pushed, because the top screen would then be the root and
        // the checks after this would describe the wrong screen.
        ASSERT_EQ(nav.depth(), 2);
        EXPECT_EQ(Factory::screenClassOf(nav.topViewController()), QString::fromLatin1(c.route));
        EXPECT_EQ(nav.lastAnimated(), c.animated);
        c.check();
    }
}

TEST(Routes, OpenOnceKeepsASingleScreenOfTheRouteOnTheStack) {
    testsupport::RouteRecorder<Routes::Authentication> screens;
    NavigationController nav(new PlaceholderViewController(QStringLiteral("Root"), true));
    EXPECT_TRUE(Factory::openOnce<Routes::Authentication>(&nav, {QStringLiteral("A"), QStringLiteral("1"), false},
                                                          false));
    // The second call passes empty arguments. The name "A" found below shows that the screen
    // already open kept its own, and the count of 1 that no second screen was made and dropped.
    EXPECT_FALSE(Factory::openOnce<Routes::Authentication>(&nav, {}, false));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_FALSE(nav.lastAnimated());
    ASSERT_EQ(screens.count<Routes::Authentication>(), 1u);
    EXPECT_EQ(screens.last<Routes::Authentication>().name, QStringLiteral("A"));
    EXPECT_FALSE(screens.last<Routes::Authentication>().canEdit);
}

TEST(Routes, ByNameOnlyRoutesWithoutArgumentsOpen) {
    testsupport::RouteRecorder<Routes::Emoji, Routes::Wallet> screens;
    struct Case {
        const char* name;
        // Totals since the recorder was made, not calls per case. Emoji therefore stays at 1 in
        // the second and third rows, which call no creator.
        std::size_t emoji, wallet;
    };
    // A route with arguments, or no route at all, gives the placeholder and calls no creator.
    const Case cases[] = {{"EmojiViewController", 1, 0}, {"MyWalletViewController", 1, 0}, {"NoSuchController", 1, 0}};
    for (const Case& c : cases) {
        std::unique_ptr<BaseViewController> screen(Factory::create(QString::fromLatin1(c.name)));
        EXPECT_EQ(screens.count<Routes::Emoji>(), c.emoji) << c.name;
        EXPECT_EQ(screens.count<Routes::Wallet>(), c.wallet) << c.name;
        // Holds for placeholders too: they answer with the name that was asked for, so this line
        // does not tell a real screen from a missing one.
        EXPECT_EQ(Factory::screenClassOf(screen.get()), QString::fromLatin1(c.name));
    }
}

// ---- screens not built yet ----

class PlaceholderTest : public ::testing::Test {
protected:
    // Clears the language override so that later tests do not inherit it, then tells listeners to
    // read the language again. The members are destroyed after this body, so the data directory
    // and the empty registry are still in place while the signal is handled.
    ~PlaceholderTest() override {
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
        emit LanguageNotifier::instance()->languageChanged();
    }
    // Sets the override first and emits second: a listener that reads the language on the signal
    // has to find the new one.
    static void setLanguage(const char* code) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QString::fromLatin1(code)});
        emit LanguageNotifier::instance()->languageChanged();
    }

    testsupport::ScopedDataDir dataDir;
    // With no creators registered, every route opened in these tests leads to a placeholder,
    // unless the test registers a creator itself. Braces, because a default member initialiser
    // does not allow parentheses.
    Factory::ScopedRoutes empty{Factory::ScopedRoutes::Empty};
};

TEST_F(PlaceholderTest, AScreenNobodyBuiltSaysSoInTheUsersLanguageWithoutItsClassName) {
    struct Case {
        const char* language;
        const char* title;
        const char* message;
    };
    const Case cases[] = {{"zh-Hans-CN", "敬请期待", "该页面暂未开放"},
                          {"en-US", "Coming soon", "This page is not available yet"},
                          {"id-ID", "Segera hadir", "Halaman ini belum tersedia"},
                          {"vi-VN", "Sắp ra mắt", "Trang này chưa có"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(c.language);
        NavigationController nav(new PlaceholderViewController(QStringLiteral("Root"), true));
        // Reaches the placeholder through an ordinary operation, as a user would, and not by
        // constructing it directly.
        ViewControllerFactory::goGroupChattingViewController(&nav, QStringLiteral("g1"), QStringLiteral("G"));
        auto* placeholder = qobject_cast<PlaceholderViewController*>(nav.topViewController());
        ASSERT_TRUE(placeholder);
        // The expected texts are UTF-8 in the source. Reading them as Latin-1 would garble the
        // Chinese and Vietnamese ones.
        EXPECT_EQ(placeholder->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(placeholder->message(), QString::fromUtf8(c.message));
        // Kept for logs and tests.
        EXPECT_EQ(placeholder->missingScreen(), QStringLiteral("GroupTalkController"));
        EXPECT_EQ(Factory::screenClassOf(placeholder), QStringLiteral("GroupTalkController"));

        // Declared after the navigation controller, so it is destroyed first and the view is gone
        // before the stack that holds its controller.
        testsupport::QmlHarness harness;
        shell::setupEngine(harness.engine());
        ASSERT_TRUE(harness.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("PlaceholderView"),
                                                                    QStringLiteral("IMClient.Shell")),
                                 {{QStringLiteral("controller"), QVariant::fromValue(placeholder)}}));
        harness.settle();
        QQuickItem* message = harness.find(QStringLiteral("placeholderMessage"));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->property("text").toString(), QString::fromUtf8(c.message));
        // Looks at all items found below the root, not just the message, so a class name shown in
        // a title or label would be caught too. An item without a text property yields an empty
        // string and passes.
        for (QQuickItem* item : harness.root()->findChildren<QQuickItem*>()) {
            const QString text = item->property("text").toString();
            EXPECT_FALSE(text.contains(QLatin1String("Controller"))) << text.toStdString();
        }
        EXPECT_EQ(harness.warnings(), QStringList());
    }
}

TEST_F(PlaceholderTest, ItsOwnTitleFollowsTheLanguageAnOpenersTitleStays) {
    setLanguage("zh-Hans-CN");
    NavigationController nav(new PlaceholderViewController(QStringLiteral("Root"), true));
    ViewControllerFactory::goUserViewController(&nav);
    // Stays usable after the next push, which puts the web screen on top and leaves this one on
    // the stack below it.
    BaseViewController* own = nav.topViewController();
    ViewControllerFactory::goWebViewController(QStringLiteral("http://h.test/"), QStringLiteral("帮助"), &nav);
    BaseViewController* titled = nav.topViewController();
    // Makes sure that both screens are placeholders, so the difference in behaviour below comes
    // from the title the opener gave and not from another class.
    ASSERT_TRUE(qobject_cast<PlaceholderViewController*>(titled));

    // Both screens are already open when the language changes, so the new title has to come from
    // the change signal.
    setLanguage("en-US");
    EXPECT_EQ(own->title(), QStringLiteral("Coming soon"));
    EXPECT_EQ(titled->title(), QStringLiteral("帮助"));
    // Switching back shows that the title keeps following the language, beyond the first change.
    setLanguage("zh-Hans-CN");
    EXPECT_EQ(own->title(), QStringLiteral("敬请期待"));
}

TEST_F(PlaceholderTest, ACreatorThatCannotMakeItsScreenGivesThePlaceholder) {
    // A type local to this test that nothing provides as a service, so the look-up in the creator
    // comes back null.
    struct Needed {};
    Factory::route<Routes::Chat>([](const Routes::ChatArgs&, Env env) -> BaseViewController* {
        return env.service<Needed>() ? new BaseViewController() : nullptr;
    });
    // No environment is passed, so the creator runs but returns null. The factory then supplies
    // the placeholder, and callers still get a screen to show.
    std::unique_ptr<BaseViewController> screen(Factory::create<Routes::Chat>({}));
    auto* placeholder = qobject_cast<PlaceholderViewController*>(screen.get());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->missingScreen(), QStringLiteral("TalkViewController"));
}

#else  // IMCLIENT_ROUTES_ALL_SUBSYSTEMS

// ---- every subsystem installed, as main() does ----

const QStringList kModules = {
    QStringLiteral("IMClient.Shell"),   QStringLiteral("IMClient.SignIn"),     QStringLiteral("IMClient.Media"),
    QStringLiteral("IMClient.Chat"),    QStringLiteral("IMClient.Contacts"),   QStringLiteral("IMClient.Groups"),
    QStringLiteral("IMClient.ChatExtras"), QStringLiteral("IMClient.Profile"), QStringLiteral("IMClient.Moments"),
    QStringLiteral("IMClient.Wallet"),
};

TEST(InstalledRoutes, EveryBuiltScreenIsRegisteredOnceWithItsRoutesArguments) {
    // Each test in this part installs into its own empty registry, so neither depends on the other
    // having run.
    Factory::ScopedRoutes empty(Factory::ScopedRoutes::Empty);
    QQmlEngine engine;
    shell::setupEngine(engine);
    installSubsystems();
    // Also rules out a route claimed by two subsystems, which the name comparisons below would not
    // show by themselves.
    expectRegistrationsMatchTheTable();

    // The loops below check both directions, built screens against registered ones and the
    // reverse, so together they require the two sets to be equal.
    const QStringList built = builtScreens(kModules);
    // The look-up finds the screens of each installed module.
    for (const char* screen : {"MessageViewController", "AuthenticationViewController", "MX_WebViewController"})
        EXPECT_TRUE(built.contains(QString::fromLatin1(screen))) << screen;
    // The factory never shows a placeholder for a built screen.
    for (const QString& name : built) EXPECT_TRUE(Factory::isRegistered(name)) << name.toStdString();
    // And registers nothing that is not built.
    for (const QString& name : registeredNames()) EXPECT_TRUE(built.contains(name)) << name.toStdString();
}

TEST(InstalledRoutes, InstallingTwiceChangesNothing) {
    Factory::ScopedRoutes empty(Factory::ScopedRoutes::Empty);
    installSubsystems();
    // A snapshot to compare with after the second install. The list keeps duplicates, so a
    // repeated entry would make the two differ.
    const QStringList once = registeredNames();
    installSubsystems();
    EXPECT_EQ(registeredNames(), once);
    // Checked separately, because a route taken over by another registrant could leave the list of
    // names as it was.
    EXPECT_EQ(Factory::conflicts(), QStringList());
}

#endif

}  // namespace
