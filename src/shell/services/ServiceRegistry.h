#pragma once
// The services screens reach, by type:
//
//     auto groups = context().service<GroupsService>();   // null when the stack has none
//
// Each subsystem's install() says how its services are made (provide<T>), once at start; the
// application makes one registry per signed-in account from every provider (make()), and the
// sign-in stack one without an account. A test fills a stack's registry with its recording fakes
// (set<T>), so a new area adds its service without touching any shared header.
//
// A service is looked up by the interface it was provided as, never by its implementation.

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <source_location>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

class Account;

class ServiceRegistry {
public:
    // ---- the services of one registry ----
    template <class T>
    std::shared_ptr<T> get() const {
        const auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    // set<GroupsService>(fake): the interface is named, never deduced from the argument.
    template <class T>
    void set(std::type_identity_t<std::shared_ptr<T>> service) {
        if (service)
            services_[std::type_index(typeid(T))] = std::move(service);
        else
            services_.erase(std::type_index(typeid(T)));
    }
    bool isEmpty() const { return services_.empty(); }

    // ---- how services are made (install()) ----
    // `make` gets the signed-in account, null on the sign-in stack, and gives the service or null
    // (an account-bound service without an account). A type provided again by the same source file
    // keeps one provider; by another file, the later one is used.
    template <class T, class Make>
    static void provide(Make make, std::source_location where = std::source_location::current()) {
        addProvider(std::type_index(typeid(T)), typeid(T).name(), where.file_name(),
                    [make = std::move(make)](const std::shared_ptr<Account>& account) -> std::shared_ptr<void> {
                        std::shared_ptr<T> service = make(account);
                        return service;
                    });
    }
    // A registry holding every provided service for the account (null: signed out).
    static std::shared_ptr<ServiceRegistry> make(const std::shared_ptr<Account>& account);

    struct Provider {
        QString type;        // the compiler's name of the interface
        QString registrant;  // the source file of the provide() call
    };
    static QList<Provider> providers();

    // Keeps the providers as they were when made and puts them back when it goes (tests).
    class ScopedProviders {
    public:
        enum Start { Kept, Empty };
        explicit ScopedProviders(Start start = Kept);
        ~ScopedProviders();
        ScopedProviders(const ScopedProviders&) = delete;
        ScopedProviders& operator=(const ScopedProviders&) = delete;

    private:
        struct Saved;
        std::unique_ptr<Saved> saved_;
    };

private:
    using Maker = std::function<std::shared_ptr<void>(const std::shared_ptr<Account>&)>;
    static void addProvider(std::type_index type, const char* typeName, const char* file, Maker make);

    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};
