#pragma once
// Friends and users: the roster, avatar versions and the pending friend requests. Implemented once
// over the signed-in account; tests use the recording fake in tests/support.

#include "storage/RosterElementEntity.h"

#include <QString>
#include <memory>

class Account;

class ContactsService {
public:
    virtual ~ContactsService() = default;

    // The friend with the id; null when not in the roster.
    virtual RosterElementEntityPtr rosterById(const QString& uid) const = 0;
    // The user's avatar version (0 when none is known).
    virtual qint64 avatarVersion(const QString& uid) const = 0;
    // The number of pending friend requests.
    virtual qint64 friendRequestCount() const = 0;

    static std::shared_ptr<ContactsService> overAccount(const std::shared_ptr<Account>& account);
};
