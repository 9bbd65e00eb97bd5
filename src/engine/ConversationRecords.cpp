/*
 * Looks up which conversation belongs to a user and the reverse, whether a conversation is a group
 * and who is in it, and picks the name a group sender is shown under. The lookups ask the roster
 * or group list first and fall back to the conversation list. A store that was not supplied is
 * skipped, and an empty string, false or Unknown is the answer when no record matches. The name is
 * chosen from the records passed in, falling through from one blank candidate to the next.
 */
#include "engine/ConversationRecords.h"

#include "engine/ChatMessageHelpers.h"
#include "engine/ContactManager.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "storage/ChatKinds.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

namespace {

bool isOneToOneRow(const MessageDtoPtr& row) {
    return row && (row->type == ChatType::kSingle || row->type == ChatType::kTemporary);
}

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

ConversationRecords::ConversationRecords(std::shared_ptr<ContactManager> contacts, std::shared_ptr<QunProvider> groups,
                                         std::shared_ptr<SessionsManager> sessions,
                                         std::shared_ptr<GroupMemberDirectory> members)
    : contacts_(std::move(contacts)),
      groups_(std::move(groups)),
      sessions_(std::move(sessions)),
      members_(std::move(members)) {}

QString ConversationRecords::conversationWithUser(const QString& uid) const {
    if (uid.isEmpty()) return {};
    // A roster entry with an empty gId does not end the search, since a conversation row may still
    // name one.
    if (contacts_)
        if (const auto f = contacts_->rosterById(uid); f && !f->gId.isEmpty()) return f->gId;
    if (sessions_)
        for (const MessageDtoPtr& row : sessions_->allSession())
            if (isOneToOneRow(row) && row->tid == uid && !row->gId.isEmpty()) return row->gId;
    return {};
}

QString ConversationRecords::userOfConversation(const QString& gid) const {
    if (gid.isEmpty()) return {};
    if (contacts_)
        if (const auto f = contacts_->rosterByGId(gid)) return f->user_uid;
    if (!sessions_) return {};
    for (const MessageDtoPtr& row : sessions_->allSession())
        if (isOneToOneRow(row) && row->gId == gid) return row->tid;
    // The list in memory may not hold a row written a moment ago.
    for (qint64 type : {qint64(ChatType::kSingle), qint64(ChatType::kTemporary)})
        if (const MessageDtoPtr row = sessions_->syncFindMessageDto(gid, type)) return row->tid.isEmpty() ? gid : row->tid;
    return {};
}

bool ConversationRecords::isGroup(const QString& gid) const {
    if (gid.isEmpty()) return false;
    if (groups_ && groups_->getGroupInfoByGid(gid)) return true;
    // A group missing from the group list still counts as one while the conversation list has a
    // group row for it.
    if (sessions_)
        for (const MessageDtoPtr& row : sessions_->allSession())
            if (row && row->type == ChatType::kGroup && row->gId == gid) return true;
    return false;
}

PacketFiling::Membership ConversationRecords::membership(const QString& gid, const QString& uid) const {
    // Unknown must stay apart from NotMember: until the list is loaded, a failed lookup says
    // nothing about the user.
    if (!members_ || !members_->isLoaded(gid)) return PacketFiling::Membership::Unknown;
    return members_->member(gid, uid) ? PacketFiling::Membership::Member : PacketFiling::Membership::NotMember;
}

QString groupSenderName(const ChatMessage& packet, const GroupEntity& group, const GroupMemberDirectory* members,
                        const RosterElementEntity* friendRecord, const QString& me, const QString& myNickname) {
    const QString uid = packet.fid;
    if (uid.isEmpty()) return packet.name;  // the server's own notice
    // When both of the user's own names are blank, the search goes on below as for other senders.
    if (!me.isEmpty() && uid == me) {
        if (!blank(group.nickname_ingroup)) return group.nickname_ingroup;
        if (!blank(myNickname)) return myNickname;
    }
    const auto m = members ? members->member(group.g_id, uid) : std::nullopt;
    if (m && !blank(m->nicknameInGroup)) return m->nicknameInGroup;
    // The friend's remark comes between the two member names: with a blank group nickname, remark
    // "Ann" and nickname "ann88", the result is "Ann".
    if (friendRecord && !blank(friendRecord->buddyRemark)) return friendRecord->buddyRemark;
    if (m && !blank(m->nickname)) return m->nickname;
    if (friendRecord && !blank(friendRecord->nickname)) return friendRecord->nickname;
    if (uid == group.g_owner_user_uid && !blank(group.g_owner_name)) return group.g_owner_name;
    // Reached when no record gave a name; a system message then shows the uid even if the packet
    // carries a name.
    if (ChatMessageHelpers::isSystmeMsg(packet) || blank(packet.name)) return uid;
    return packet.name;
}
