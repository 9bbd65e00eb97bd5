#pragma once
// The base of a service implemented over the signed-in account. It holds the account weakly: a
// screen may keep the service past a sign-out, and then every call finds no account and gives
// its fallback (an empty answer, a failed completion) instead of touching a released engine.
//
//     class AccountGroupsService final : public GroupsService, AccountBound {
//         GroupEntityPtr getGroupInfoByGid(const QString& gid) const override {
//             return withAccount(GroupEntityPtr(), [&](Account& a) { return a.getGroupInfoByGid(gid); });
//         }
//     };
//
// Calls run on the main thread, as the account is released there.

#include <memory>
#include <type_traits>
#include <utility>

class Account;

class AccountBound {
public:
    virtual ~AccountBound() = default;

protected:
    explicit AccountBound(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    // The account, null once signed out.
    std::shared_ptr<Account> account() const { return account_.lock(); }

    // fn(account) while signed in; `otherwise` after a sign-out.
    template <class R, class Fn>
    R withAccount(R otherwise, Fn&& fn) const {
        if (const std::shared_ptr<Account> a = account_.lock()) return std::forward<Fn>(fn)(*a);
        return otherwise;
    }
    // fn(account) while signed in, nothing after a sign-out.
    template <class Fn>
    void withAccount(Fn&& fn) const {
        if (const std::shared_ptr<Account> a = account_.lock()) std::forward<Fn>(fn)(*a);
    }
    // fn(account) while signed in; after a sign-out the completion is told it failed
    // (done(failure...)), so a caller always hears back.
    template <class Done, class Fn, class... Failure>
    void withAccountOrFail(Done& done, Fn&& fn, Failure&&... failure) const {
        if (const std::shared_ptr<Account> a = account_.lock())
            std::forward<Fn>(fn)(*a);
        else if (done)
            done(std::forward<Failure>(failure)...);
    }

private:
    std::weak_ptr<Account> account_;
};
