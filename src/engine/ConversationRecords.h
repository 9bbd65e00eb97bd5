#pragma once
// The account's own records as the filing of received packets reads them (roster, group list,
// conversation list, member records), and the name a group message's sender is shown under.

#include "engine/PacketFiling.h"

#include <functional>
#include <memory>

class ContactManager;
class GroupMemberDirectory;
class QunProvider;
class SessionsManager;
struct GroupEntity;
struct RosterElementEntity;

class ConversationRecords final : public PacketFiling::Records {
public:
    ConversationRecords(std::shared_ptr<ContactManager> contacts, std::shared_ptr<QunProvider> groups,
                        std::shared_ptr<SessionsManager> sessions, std::shared_ptr<GroupMemberDirectory> members);

    QString conversationWithUser(const QString& uid) const override;
    QString userOfConversation(const QString& gid) const override;
    bool isGroup(const QString& gid) const override;
    PacketFiling::Membership membership(const QString& gid, const QString& uid) const override;

private:
    std::shared_ptr<ContactManager> contacts_;
    std::shared_ptr<QunProvider> groups_;
    std::shared_ptr<SessionsManager> sessions_;
    std::shared_ptr<GroupMemberDirectory> members_;
};

// The name a group message's sender is shown under, from the device's own records: the group
// nickname of the member records, the user's remark for a friend, the nickname of the member
// records or the roster, the group's owner name. The packet's own "name" only for a sender the device does not know; a notice such as a
// recall ("<name> 撤回一条消息") then names the sender by id, so that no packet words a notice.
// For the user's own message (from another device): the user's group nickname, else nickname.
QString groupSenderName(const ChatMessage& packet, const GroupEntity& group, const GroupMemberDirectory* members,
                        const RosterElementEntity* friendRecord, const QString& me, const QString& myNickname);
