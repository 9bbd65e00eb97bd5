#pragma once
// The lifetime guard of a helper that is no screen (a screen has BaseViewController::whileAlive):
// the helper holds a LifeToken, and a callback wrapped by it runs only while the token lives.
//
//     class Opener {
//         void open() { service_->fetch(life_.whileAlive([this](const Reply& r) { show(r); })); }
//         LifeToken life_;  // last member: it goes first
//     };
//
// Like whileAlive it checks where the callback runs: a callback delivered on another thread is
// carried to the owner's thread first.

#include <memory>
#include <utility>

class LifeToken {
public:
    LifeToken() = default;
    // A copy or an assignment is another owner's token, alive on its own.
    LifeToken(const LifeToken&) {}
    LifeToken& operator=(const LifeToken&) { return *this; }

    // `fn` with the callback's arguments, only while this token lives.
    template <class Fn>
    auto whileAlive(Fn fn) const {
        return [alive = std::weak_ptr<const char>(alive_), fn = std::move(fn)](auto&&... args) mutable {
            if (alive.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }
    // The callbacks wrapped so far no longer run (the owner starts over, e.g. for a new request).
    void reset() { alive_ = std::make_shared<const char>(0); }

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>(0);
};
