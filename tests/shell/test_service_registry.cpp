// The services by type: what a registry holds and gives, how providers make one per account, and
// that a screen's creator and the screen itself reach the services of the stack it opens on
// (pushed, presented, by name), never another stack's.
#include "shell/navigation/BaseViewController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/services/ServiceRegistry.h"

#include <gtest/gtest.h>

namespace test_service_registry {
namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual QString greet() const = 0;
};
struct Hello : Greeter {
    QString greet() const override { return QStringLiteral("你好"); }
};
struct Counter {
    int value = 0;
};

TEST(ServiceRegistry, GivesEachServiceByTheInterfaceItWasSetAs) {
    ServiceRegistry registry;
    EXPECT_TRUE(registry.isEmpty());
    EXPECT_EQ(registry.get<Greeter>(), nullptr);
    auto hello = std::make_shared<Hello>();
    registry.set<Greeter>(hello);
    ASSERT_TRUE(registry.get<Greeter>());
    EXPECT_EQ(registry.get<Greeter>()->greet(), QStringLiteral("你好"));
    EXPECT_EQ(registry.get<Hello>(), nullptr);  // by the interface only
    // A copy shares the services; setting null takes one out.
    ServiceRegistry copy = registry;
    copy.set<Greeter>(nullptr);
    EXPECT_EQ(copy.get<Greeter>(), nullptr);
    EXPECT_EQ(registry.get<Greeter>(), hello);
}

TEST(ServiceRegistry, ProvidersMakeOneRegistryPerAccountAndSkipWhatTheyCannotMake) {
    ServiceRegistry::ScopedProviders scope(ServiceRegistry::ScopedProviders::Empty);
    int made = 0;
    ServiceRegistry::provide<Greeter>([&](const std::shared_ptr<Account>&) {
        ++made;
        return std::make_shared<Hello>();
    });
    // An account-bound service: none without an account.
    ServiceRegistry::provide<Counter>(
        [](const std::shared_ptr<Account>& a) { return a ? std::make_shared<Counter>() : nullptr; });
    const auto signedOut = ServiceRegistry::make(nullptr);
    EXPECT_TRUE(signedOut->get<Greeter>());
    EXPECT_EQ(signedOut->get<Counter>(), nullptr);
    const auto again = ServiceRegistry::make(nullptr);
    EXPECT_NE(again->get<Greeter>(), signedOut->get<Greeter>());  // each registry its own
    EXPECT_EQ(made, 2);
    // Provided again by the same file: one provider, the later.
    ServiceRegistry::provide<Greeter>([](const std::shared_ptr<Account>&) { return nullptr; });
    EXPECT_EQ(ServiceRegistry::providers().size(), 2);
    EXPECT_EQ(ServiceRegistry::make(nullptr)->get<Greeter>(), nullptr);
    for (const auto& p : ServiceRegistry::providers())
        EXPECT_EQ(p.registrant, QStringLiteral("tests/shell/test_service_registry.cpp"));
}

TEST(ServiceRegistry, ProvidersComeBackAsTheyWereAfterAScope) {
    const qsizetype before = ServiceRegistry::providers().size();
    {
        ServiceRegistry::ScopedProviders scope;
        ServiceRegistry::provide<Counter>([](const std::shared_ptr<Account>&) { return std::make_shared<Counter>(); });
        EXPECT_EQ(ServiceRegistry::providers().size(), before + 1);
    }
    EXPECT_EQ(ServiceRegistry::providers().size(), before);
}

// A screen that reads a service when it loads.
class Reader : public BaseViewController {
public:
    void viewDidLoad() override {
        const auto greeter = context().service<Greeter>();
        read = greeter ? greeter->greet() : QStringLiteral("none");
    }
    QString read;
};

std::shared_ptr<ServiceRegistry> registryWith(const QString& words) {
    struct Says : Greeter {
        QString words;
        QString greet() const override { return words; }
    };
    auto says = std::make_shared<Says>();
    says->words = words;
    auto r = std::make_shared<ServiceRegistry>();
    r->set<Greeter>(says);
    return r;
}

TEST(ServiceRegistry, CreatorsAndScreensReachTheServicesOfTheStackTheyOpenOn) {
    ViewControllerFactory::ScopedRoutes routes(ViewControllerFactory::ScopedRoutes::Empty);
    QString creatorSaw;
    ViewControllerFactory::route<Routes::Chat>([&](const Routes::ChatArgs&, const ScreenEnvironment& env) {
        const auto greeter = env.service<Greeter>();
        creatorSaw = greeter ? greeter->greet() : QStringLiteral("none");
        return new Reader();
    });
    NavigationController first(new PlaceholderViewController(QStringLiteral("Root"), true));
    ScreenEnvironment one;
    one.services = registryWith(QStringLiteral("one"));
    first.setEnvironment(one);
    first.setShown(true);
    NavigationController second(new PlaceholderViewController(QStringLiteral("Root"), true));
    ScreenEnvironment two;
    two.services = registryWith(QStringLiteral("two"));
    second.setEnvironment(two);

    // Pushed: the creator and the screen see the stack's services.
    auto* pushed = static_cast<Reader*>(ViewControllerFactory::open<Routes::Chat>(&first, {}));
    EXPECT_EQ(creatorSaw, QStringLiteral("one"));
    EXPECT_EQ(pushed->read, QStringLiteral("one"));
    ViewControllerFactory::open<Routes::Chat>(&second, {});
    EXPECT_EQ(creatorSaw, QStringLiteral("two"));
    // Presented over a stack: the presenting stack's.
    auto* presented = static_cast<Reader*>(ViewControllerFactory::present<Routes::Chat>(&first, {}, false));
    ASSERT_TRUE(presented);
    EXPECT_EQ(creatorSaw, QStringLiteral("one"));
    EXPECT_EQ(presented->read, QStringLiteral("one"));
    // Made for no stack: none.
    std::unique_ptr<BaseViewController> alone(ViewControllerFactory::create<Routes::Chat>({}));
    EXPECT_EQ(creatorSaw, QStringLiteral("none"));
}

}  // namespace
}  // namespace test_service_registry
