#pragma once
// The signed-in user's groups, and the mute state of chats (kept by conversation id for one-to-one
// chats and groups alike). Implemented once over the signed-in account; tests use the recording
// fake in tests/support.

#include "storage/GroupEntity.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Account;

class GroupsService {
public:
    virtual ~GroupsService() = default;

    // The group with the id; null when the user is not in it.
    virtual GroupEntityPtr getGroupInfoByGid(const QString& gid) const = 0;

    // ---- mute ----
    // The ids of the muted conversations.
    virtual QStringList muteGIdRecords() const = 0;
    // Tells the server; the completion runs whatever the outcome.
    virtual void submitMuteInfo(const QString& gId, int type, bool mute, std::function<void(bool)> complete) = 0;
    // The mute state on the device.
    virtual void updateGroupUnnotify(bool mute, const QString& gid) = 0;

    // Drops the account's stored avatar of a group.
    virtual void clearGroupAvatarCache(const QString& gid) = 0;

    static std::shared_ptr<GroupsService> overAccount(const std::shared_ptr<Account>& account);
};
