#pragma once
// Routes for tests; the registrations as they were come back when the object goes.
//
// RouteRecorder: stand-ins for screens. Each listed route opens a placeholder and records the
// arguments and the services of the stack it was opened on.
//
//     testsupport::RouteRecorder<Routes::Chat, Routes::Web> screens;
//     tab.selectRow(0);
//     ASSERT_EQ(screens.count<Routes::Chat>(), 1u);
//     EXPECT_EQ(screens.last<Routes::Chat>().ree->user_uid, "2002");
//
// InstalledRoutes: the real screens of the listed routes only, as a subsystem's install()
// registers them.
//
//     testsupport::InstalledRoutes<Routes::Findings> registered{shell::install};
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"

#include <QSet>
#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

namespace testsupport {

template <class... Rs>
class RouteRecorder {
public:
    RouteRecorder() { (record<Rs>(), ...); }

    // Every opening of R, oldest first.
    template <class R>
    const std::vector<typename R::Args>& opened() const {
        return std::get<indexOf<R>()>(seen_);
    }
    template <class R>
    std::size_t count() const {
        return opened<R>().size();
    }
    // The latest opening of R; the test checks count<R>() first.
    template <class R>
    const typename R::Args& last() const {
        return opened<R>().back();
    }
    // The services of the stack of the latest opening of any listed route (null: none).
    std::shared_ptr<const ServiceRegistry> lastServices() const { return lastServices_; }

private:
    template <class R>
    static constexpr std::size_t indexOf() {
        constexpr std::array<bool, sizeof...(Rs)> matches{std::is_same_v<R, Rs>...};
        for (std::size_t i = 0; i < matches.size(); ++i)
            if (matches[i]) return i;
        return sizeof...(Rs);
    }

    template <class R>
    void record() {
        ViewControllerFactory::route<R>(
            [this](const typename R::Args& args, const ScreenEnvironment& env) -> BaseViewController* {
                std::get<indexOf<R>()>(seen_).push_back(args);
                lastServices_ = env.services;
                return new PlaceholderViewController(QString::fromLatin1(R::name));
            });
    }

    ViewControllerFactory::ScopedRoutes restore_;  // first made, last gone
    std::tuple<std::vector<typename Rs::Args>...> seen_;
    std::shared_ptr<const ServiceRegistry> lastServices_;
};

template <class... Rs>
class InstalledRoutes {
public:
    explicit InstalledRoutes(void (*install)()) {
        QSet<QString> before;
        for (const auto& r : ViewControllerFactory::registrations()) before.insert(r.name);
        install();
        const QSet<QString> kept{QString::fromLatin1(Rs::name)...};
        for (const auto& r : ViewControllerFactory::registrations())
            if (!kept.contains(r.name) && !before.contains(r.name)) ViewControllerFactory::unroute(r.name);
    }

private:
    ViewControllerFactory::ScopedRoutes restore_;
};

}  // namespace testsupport
