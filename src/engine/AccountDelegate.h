#pragma once
// What the engine's managers need of their owning account, beyond what the REST facade needs.

#include "server/HttpRestHelper.h"
#include "storage/ChatMessage.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QString>
#include <memory>

class ContactManager;
class GroupMemberDirectory;
class QueuesManager;
class QunProvider;
class QX_HttpRestHelper;

class AccountDelegate : public IMDataCommunicationDelegate {
public:
    // The signed-in user's id as decimal text.
    virtual QString currentLoginUserId() const = 0;
    virtual std::shared_ptr<QueuesManager> queues() const = 0;
    // The per-account REST facade and the process-wide REST client.
    virtual HttpRestHelper* httpRestHelper() const = 0;
    virtual QX_HttpRestHelper* restClient() const = 0;
    // Adds (mute) or removes every occurrence of (unmute) the conversation id in the muted list.
    virtual void muteGid(const QString& gid, bool mute) = 0;
    // The muted conversation ids (their unread counts stay out of the totals).
    virtual QStringList muteGIdRecords() const = 0;
    virtual RosterElementEntityPtr rosterByUid(const QString& uid) const = 0;
    virtual GroupEntityPtr getGroupInfoByGid(const QString& gid) const = 0;
    // True while an action "in" marks the conversation open on screen (chat type 0 or other).
    virtual bool isInChatRoom(const QString& gid, quint64 chatType) const = 0;
    // Takes the group out of the group list (with notification) and its table row.
    virtual void removeGroupFromList(const QString& gid) = 0;
    // The roster and the group list; null where the account has none (headless stand-ins).
    virtual std::shared_ptr<ContactManager> contactMgr() const { return nullptr; }
    virtual std::shared_ptr<QunProvider> qunProvider() const { return nullptr; }
    // The member records of the user's groups; null where the account has none.
    virtual std::shared_ptr<GroupMemberDirectory> groupMembers() const { return nullptr; }
};
