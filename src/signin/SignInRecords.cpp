/*
 * Holds one administrator login name for the whole process behind a mutex and compares users with
 * it. Readers get a copy of the name, so the lock is not held during the comparison.
 */
#include "signin/SignInRecords.h"

#include <mutex>

namespace signin {
namespace {

std::mutex& adminMutex() {
    static std::mutex m;
    return m;
}
QString& adminSlot() {
    static QString name;
    return name;
}

}  // namespace

bool User2::isSuperMan() const {
    const QString admin = administratorLoginName();
    return !admin.isEmpty() && !loginName.isEmpty() && loginName == admin;
}

QString User2::administratorLoginName() {
    std::lock_guard<std::mutex> lock(adminMutex());
    return adminSlot();
}

void User2::setAdministratorLoginName(const QString& name) {
    std::lock_guard<std::mutex> lock(adminMutex());
    adminSlot() = name;
}

}  // namespace signin
