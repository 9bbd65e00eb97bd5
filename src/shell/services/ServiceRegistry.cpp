/*
 * Keeps one process-wide list of service makers behind a mutex and builds registries from it. Each
 * interface type has at most one entry, so a second registration replaces the first. A registry
 * takes its services from the list as it stands when make() runs; later registrations don't reach
 * it.
 */
#include "shell/services/ServiceRegistry.h"

#include "foundation/Log.h"

#include <QMutex>

namespace {

struct Entry {
    std::type_index type;
    QString typeName;
    QString registrant;
    std::function<std::shared_ptr<void>(const std::shared_ptr<Account>&)> make;
};

QMutex& providersMutex() {
    static QMutex m;
    return m;
}
// Touch the list only while holding providersMutex(); the reference itself gives no protection.
QList<Entry>& entries() {
    static QList<Entry> list;
    return list;
}

// Cuts a build path down to its last source root: "/home/x/src/shell/A.cpp" gives
// "src/shell/A.cpp". A path with neither root is kept whole.
QString registrantOf(const char* file) {
    QString path = QString::fromUtf8(file);
    for (const char* root : {"/src/", "/tests/"}) {
        const qsizetype at = path.lastIndexOf(QLatin1String(root));
        if (at >= 0) return path.mid(at + 1);
    }
    return path;
}

}  // namespace

struct ServiceRegistry::ScopedProviders::Saved {
    QList<Entry> entries;
};

ServiceRegistry::ScopedProviders::ScopedProviders(Start start) : saved_(std::make_unique<Saved>()) {
    QMutexLocker lock(&providersMutex());
    saved_->entries = entries();
    if (start == Empty) entries().clear();
}

ServiceRegistry::ScopedProviders::~ScopedProviders() {
    QMutexLocker lock(&providersMutex());
    entries() = std::move(saved_->entries);
}

void ServiceRegistry::addProvider(std::type_index type, const char* typeName, const char* file, Maker make) {
    const QString registrant = registrantOf(file);
    QMutexLocker lock(&providersMutex());
    for (Entry& e : entries()) {
        if (e.type != type) continue;
        if (e.registrant != registrant)
            IMLOG(QStringLiteral("service %1 provided by %2 and again by %3")
                      .arg(QString::fromLatin1(typeName), e.registrant, registrant));
        e.registrant = registrant;
        e.make = std::move(make);
        return;
    }
    entries().append(Entry{type, QString::fromLatin1(typeName), registrant, std::move(make)});
}

std::shared_ptr<ServiceRegistry> ServiceRegistry::make(const std::shared_ptr<Account>& account) {
    QList<Entry> list;
    {
        // The lock covers only the copy. The makers run without it, because QMutex is not
        // recursive and a maker that reached provide() or providers() would deadlock.
        QMutexLocker lock(&providersMutex());
        list = entries();
    }
    auto registry = std::make_shared<ServiceRegistry>();
    // A maker that gives null leaves no entry, so get() returns null for that type.
    for (const Entry& e : list)
        if (std::shared_ptr<void> service = e.make(account)) registry->services_[e.type] = std::move(service);
    return registry;
}

QList<ServiceRegistry::Provider> ServiceRegistry::providers() {
    QMutexLocker lock(&providersMutex());
    QList<Provider> out;
    for (const Entry& e : entries()) out.append(Provider{e.typeName, e.registrant});
    return out;
}
