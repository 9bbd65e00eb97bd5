#pragma once
// What a route is: a screen's name (its class) and the arguments it is opened with. The routes
// themselves are declared by area in shell/routes/<Area>Routes.h, so a new route rebuilds only its
// area and the screens that open it:
//
//     struct GroupNoticeArgs { GroupEntityPtr datas; };
//     struct GroupNotice { static constexpr char name[] = "GroupNoticeViewController"; using Args = GroupNoticeArgs; };
//
// A screen's creator reads exactly its route's Args (ViewControllerFactory::route checks that at
// compile time). shell/routes/AllRoutes.h lists every route for the routes test.

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace Routes {

struct NoArgs {};

// A route: a name and default-constructible arguments.
template <class R>
concept Route = requires {
    { R::name[0] } -> std::convertible_to<char>;
    typename R::Args;
} && std::is_default_constructible_v<typename R::Args>;

namespace detail {
constexpr bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
}  // namespace detail

template <class... Rs>
struct RouteList {
    static constexpr std::size_t size = sizeof...(Rs);
    template <class R>
    static constexpr bool contains = (std::is_same_v<R, Rs> || ...);
    // Calls f.template operator()<R>() for every route, in order.
    template <class F>
    static void forEach(F&& f) {
        (f.template operator()<Rs>(), ...);
    }
    static constexpr bool namesDistinct() {
        const char* names[] = {Rs::name...};
        for (std::size_t i = 0; i < size; ++i)
            for (std::size_t j = i + 1; j < size; ++j)
                if (detail::sameName(names[i], names[j])) return false;
        return true;
    }
};

}  // namespace Routes
