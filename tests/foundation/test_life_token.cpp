// The lifetime guard of helpers: a wrapped callback runs while its token lives, never after it
// went or was reset; copies are tokens of their own.
#include "foundation/LifeToken.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace test_life_token {
namespace {

TEST(LifeToken, ACallbackRunsOnlyWhileItsTokenLives) {
    int runs = 0;
    std::function<void(int)> later;
    {
        auto token = std::make_unique<LifeToken>();
        later = token->whileAlive([&](int n) { runs += n; });
        later(2);
        EXPECT_EQ(runs, 2);
        // A copy is another owner's: it does not keep the first alive.
        LifeToken copy = *token;
        std::function<void()> copied = copy.whileAlive([&] { runs += 10; });
        token.reset();
        later(5);
        EXPECT_EQ(runs, 2);
        copied();
        EXPECT_EQ(runs, 12);
    }
}

TEST(LifeToken, AResetDropsTheCallbacksWrappedBefore) {
    LifeToken token;
    int runs = 0;
    auto before = token.whileAlive([&] { ++runs; });
    token.reset();
    auto after = token.whileAlive([&] { ++runs; });
    before();
    after();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace test_life_token
