// The account's handling of what the server sends: data events (chat, action, friend, read and
// conversation packets), system messages and delivery events.
#include "engine/Account.h"

#include "engine/ContactManager.h"
#include "engine/ConversationManager.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "server/HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/ChatKinds.h"
#include "storage/MyDataBase.h"
#include "transport/ClientCoreSDK.h"

namespace {

// Turns a null string into an empty, non-null one and passes other strings through unchanged.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// The sender part of a fingerprint "<time>-<sender>-iOS<n>".
QString fingerprintSender(const QString& fp) { return fp.section(QLatin1Char('-'), 1, 1); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Data events

void Account::updateContactOnline(bool online, const QString& uid) {
    if (contactMgr_) contactMgr_->updateOnline(online, uid);
}

void Account::processACKMsg(const ChatMessagePtr& packet) {
    // A seq of 0 or below gives no position to acknowledge, so such a packet goes no further.
    if (!packet || packet->seq <= 0) return;
    if (auto cm = conversationManager()) cm->processReceiptSeq(packet->ack, packet->seq);
}

void Account::processCommonMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    if (packet->type == ChatType::kSingle)
        queryFriedInfoAndInsertSingleChatMessage(packet);
    else if (packet->type == ChatType::kGroup)
        queryGroupInfoAndInsertChatMessage(packet);
    else
        IMLOG(QStringLiteral("未知的聊天类型 %1，消息未保存 fp=%2").arg(packet->type).arg(packet->fp));
    bool numeric = false;
    // The avatar counts as a version only if the whole text is a decimal number: "12" gives 12,
    // while an empty text or "a.png" leaves numeric false and the contact's version as it was.
    const qint64 avatar = packet->avatar.toLongLong(&numeric);
    if (contactMgr_ && numeric) contactMgr_->updateAvatarVersion(avatar, packet->fid);
    // Sequence gaps are recorded where the packet is filed (insertion below), never in the
    // conversation it merely names.
}

// Files and stores a one-to-one message. With the peer in the roster this is done before
// returning; otherwise the peer is looked up first and the rest happens in the callback. Agreed
// friend requests come through here as well.
void Account::queryFriedInfoAndInsertSingleChatMessage(const ChatMessagePtr& packet) {
    const bool fromMe = isCurrentUser(packet->fid);
    // A message with the user's own fid was sent by this user, so the other party is in tid. For
    // user 42, fid 42 and tid 7 give peer 7, and so do fid 7 and tid 42.
    const QString peer = fromMe ? packet->tid : packet->fid;
    if (peer.isEmpty()) {
        IMLOG(QStringLiteral("单聊消息缺少对方id，已忽略 fp=%1").arg(packet->fp));
        return;
    }
    const bool tone = !fromMe;
    if (auto friendEntity = rosterByUid(peer)) {
        const PacketFiling::Decision d = fileOneToOne(*packet, PacketFiling::Kind::Message);
        if (!d.accepted()) return;
        // The gId must be settled before the conversation manager sees the packet, because both
        // calls below work from the packet itself.
        packet->gId = d.gId;
        // A friend is named as the roster names them, not as their packet says (a recall notice
        // shows the name).
        if (!fromMe) {
            const QString name = friendEntity->tempName();
            packet->name = name.trimmed().isEmpty() ? peer : name;
        }
        if (auto cm = conversationManager()) {
            cm->recordNotReceivedMsg(packet);
            // The tone needs both conditions: the message is from the other party and that friend
            // is not muted.
            cm->addChatMessageData(packet, tone && !friendEntity->mute, false);
        }
        return;
    }
    if (!contactMgr_) return;
    // The answer may come after the account is gone. The weak pointer lets the callback notice
    // that and stop, without keeping the account alive; the packet is held by the callback.
    std::weak_ptr<Account> weak = weak_from_this();
    contactMgr_->queryFriendInfoWithUid(peer, [weak, packet, peer, tone, fromMe](bool, RosterElementEntityPtr found) {
        auto a = weak.lock();
        if (!a) return;
        // The roster is read again because it may have gained the peer while the query ran. A
        // roster record is preferred to the one the query returned.
        RosterElementEntityPtr user = a->rosterByUid(peer);
        if (!user) user = found;
        // The conversation follows from the peer; the server's record of the peer may name it.
        const PacketFiling::Decision d =
            a->fileOneToOne(*packet, PacketFiling::Kind::Message, user ? user->gId : QString());
        if (!d.accepted()) return;
        packet->gId = d.gId;
        bool muted = false;
        if (user) {
            // For the user's own messages the name and avatar stay as sent, since the record found
            // describes the peer and not the sender.
            if (!fromMe) {
                const QString name = user->tempName();
                packet->name = name.isEmpty() ? peer : name;
                packet->avatar = QString::number(user->avatarVersion);
            }
            muted = user->mute;
        } else if (!fromMe) {
            // The receipt has gone out: keep the message under the sender's id.
            IMLOG(QStringLiteral("查询发送者信息失败，以id保存消息 uid=%1").arg(peer));
            if (packet->name.isEmpty()) packet->name = peer;
        }
        if (auto cm = a->conversationManager()) {
            cm->recordNotReceivedMsg(packet);
            cm->addChatMessageData(packet, tone && !muted, false);
        }
    });
}

// Finds the group's record, on the device or else from the server, and hands it to
// insertGroupChatMessage, which does the filing and storing. Group notices among the system
// messages use this path too.
void Account::queryGroupInfoAndInsertChatMessage(const ChatMessagePtr& packet) {
    if (packet->gId.isEmpty()) {
        IMLOG(QStringLiteral("群消息缺少群id，已忽略 fp=%1").arg(packet->fp));
        return;
    }
    if (auto group = getGroupInfoByGid(packet->gId)) {
        insertGroupChatMessage(packet, group);
        return;
    }
    if (!qunProvider_) return;
    std::weak_ptr<Account> weak = weak_from_this();
    qunProvider_->queryGroupInfoToServer(packet->gId, [weak, packet](bool inGroup, GroupEntityPtr group) {
        auto a = weak.lock();
        if (!a) return;
        // The server relays group messages to members only: a group it does not confirm is not
        // one of this user's.
        if (!inGroup || !group) {
            IMLOG(QStringLiteral("不在该群或群信息获取失败，群消息未保存 gId=%1").arg(packet->gId));
            return;
        }
        a->insertGroupChatMessage(packet, group);
    });
}

void Account::refreshGroupAndInsertChatMessage(const ChatMessagePtr& packet) {
    // The notice of a changed owner or role: the cached record (with this user's role) is read
    // again from the server before the notice is stored; the cached one serves when that fails.
    const GroupEntityPtr cached = packet->gId.isEmpty() ? nullptr : getGroupInfoByGid(packet->gId);
    // Without a cached record there is nothing to fall back on, and the ordinary path asks the
    // server anyway.
    if (!cached || !qunProvider_) {
        queryGroupInfoAndInsertChatMessage(packet);
        return;
    }
    std::weak_ptr<Account> weak = weak_from_this();
    qunProvider_->queryGroupInfoToServer(packet->gId, [weak, packet, cached](bool inGroup, GroupEntityPtr group) {
        // Only an answer that both confirms membership and brings a record replaces the cached
        // one. With inGroup true and a null group, for instance, the cached record is used.
        if (auto a = weak.lock()) a->insertGroupChatMessage(packet, inGroup && group ? group : cached);
    });
}

// Shared last step for group messages and notices. Its work runs inside afterSenderLookUp, so the
// message may not be stored yet when this returns.
void Account::insertGroupChatMessage(const ChatMessagePtr& packet, const GroupEntityPtr& group) {
    if (!group) return;
    std::weak_ptr<Account> weak = weak_from_this();
    afterSenderLookUp(packet, [weak, packet, group] {
        auto a = weak.lock();
        if (!a) return;
        // The list is read again after the wait, as the record may have been replaced meanwhile.
        // The record passed in serves only if the group is not listed.
        const GroupEntityPtr listed = a->getGroupInfoByGid(packet->gId);
        const GroupEntityPtr g = listed ? listed : group;
        // Filing has to come after the sender look-up, because the decision draws on the member
        // records that the look-up may just have read.
        if (!a->fileInGroup(*packet, PacketFiling::Kind::Message).accepted()) return;
        packet->name = a->senderNameInGroup(*packet, *g);
        // Messages for managers stay hidden unless the user's role is plainly a manager's.
        const bool hidden = packet->showCus && !GroupRole::isManager(g->roleOf(a->uid_));
        const bool tone = !a->isCurrentUser(packet->fid);
        if (auto cm = a->conversationManager()) {
            cm->recordNotReceivedMsg(packet);
            cm->addChatMessageData(packet, tone, hidden);
        }
    });
}

// Keeps the two lists of open conversations, one for kSingle and one for all other types, under
// listsMutex_. An id is added once however often "in" arrives, so a single "out" closes it; any
// other action changes nothing.
void Account::addgId(const QString& gid, const QString& action, quint64 type) {
    std::lock_guard<std::mutex> lock(listsMutex_);
    QStringList& list = type == ChatType::kSingle ? inChatRoomIds_ : inGroupChatRoomIds_;
    if (action == QLatin1String("in")) {
        if (!list.contains(gid)) list.append(gid);
    } else if (action == QLatin1String("out")) {
        list.removeAll(gid);
    }
}

void Account::processActionMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // The marks say which conversations this user has open (here or on another device), so
    // that their messages are not counted unread: only the user's own actions set them. A
    // peer's or another member's "in" would silence this user's unread counts.
    if (!isCurrentUser(packet->fid)) {
        IMLOG(QStringLiteral("chat action of another user ignored fid=%1 type=%2").arg(packet->fid).arg(packet->type));
        return;
    }
    // An action changes only the conversation with its sender, or a group the sender is in.
    if (!fileByChatType(*packet, PacketFiling::Kind::Action)) return;
    // Filing may have replaced packet->gId, so the mark and the clearing below apply to the
    // conversation decided on, not necessarily the one named. addgId releases its lock before the
    // session manager is called.
    addgId(packet->gId, packet->action, packet->type);
    if (packet->action == QLatin1String("in") && sessionsMgr_)
        sessionsMgr_->clearMessageAlarmFlagNum(packet->gId, qint64(packet->type));
}

void Account::processAddFriendMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // Looked up before the fetch, so that the fetch cannot influence the answer. A repeated
    // request from a sender already listed is fetched again but raises no further alarm.
    const bool known = addFriendsReqs().contains(packet->fid);
    fetchOfflineFriendRequest();
    if (!known && sessionsMgr_) sessionsMgr_->addAddFriendReqMergeAlarm(text(packet->name), packet->time, 1, true, true);
}

void Account::processAgreeFriendRequest(const ChatMessagePtr& packet) {
    if (!packet) return;
    // The packet's text is replaced by the sender's name and a greeting, and the packet is then
    // stored like any one-to-one message, so the new friendship shows up as a line in the
    // conversation.
    packet->txt = text(packet->name) + mlxTr(QStringLiteral("已经是好友,开始聊天吧!"));
    queryFriedInfoAndInsertSingleChatMessage(packet);
    fetchOfflineFriendRequest();
}

void Account::processDidReadMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // A read mark marks messages of the conversation with its sender (or of a group it is in).
    if (!fileByChatType(*packet, PacketFiling::Kind::ReadMark)) return;
    if (auto cm = conversationManager()) cm->messageDidRead(packet);
}

void Account::processConversationMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    // Only the user's own other devices may change this user's conversations.
    if (!isCurrentUser(packet->fid)) {
        IMLOG(QStringLiteral("会话操作不是来自当前用户，已忽略 msgType=%1 fid=%2").arg(packet->msgType).arg(packet->fid));
        return;
    }
    if (!sessionsMgr_) return;
    const qint64 type = qint64(packet->type);
    switch (packet->msgType) {
    case MsgType::kClearUnread:
        // An empty gId means all conversations here. For pinning, deleting and muting it means
        // nothing to act on, and the packet has no effect.
        if (!packet->gId.isEmpty()) {
            sessionsMgr_->resetMessageAlarmFlagNum(packet->gId, 0, type);
            sessionsMgr_->clearMessageAlarmFlagNum(packet->gId, type);
        } else {
            sessionsMgr_->clearUnreadMessages();
        }
        break;
    case MsgType::kPin: {
        if (packet->gId.isEmpty()) break;
        // The row carries just the id and the chat type that identify the conversation; its other
        // fields keep their defaults.
        MessageDto row;
        row.gId = packet->gId;
        row.type = qint32(type);
        sessionsMgr_->setAlwaysTop(packet->pin, row);
        break;
    }
    case MsgType::kDeleteConversation:
        if (!packet->gId.isEmpty()) sessionsMgr_->deleteMessageDtoWithGId(packet->gId, type);
        break;
    case MsgType::kMute:
        if (packet->gId.isEmpty()) break;
        if (packet->type == ChatType::kGroup) {
            if (qunProvider_) qunProvider_->updateGroupUnnotify(packet->mute, packet->gId);
        } else if (contactMgr_) {
            // A friend's mute setting is changed by user id, while the packet names a
            // conversation, so the roster translates one to the other. If no friend has this gId,
            // no setting changes.
            if (auto f = contactMgr_->rosterByGId(packet->gId)) contactMgr_->updateFriendUnnotify(packet->mute, f->user_uid);
        }
        sessionsMgr_->loadSessions();
        break;
    default:
        break;
    }
}

void Account::onErrorResponse(int code, const QString& message) {
    IMLOG(QStringLiteral("【ChatTransDataEventImpl】收到服务端错误消息，errorCode=%1, errorMsg=%2").arg(code).arg(message));
}

void Account::recordOffLineMsgTime() {
    if (auto cm = conversationManager()) cm->recordOffLineMsgTime();
}

void Account::imLoginSuccess() {
    onLoginProgress_.onSuccess();
    if (auto cm = conversationManager()) {
        cm->continueToSendmsg();
        cm->queryHistoryOfflineSessions();
    }
}

// ---------------------------------------------------------------------------------------------
// System messages

bool Account::acceptsSystemMessage(const ChatMessagePtr& p) const {
    const quint64 t = p->msgType;
    // No sender, or the user's own id as sender, counts as the server's word. For user 42, fid ""
    // and "42" qualify and "7" does not.
    const bool fromServer = p->fid.isEmpty() || isCurrentUser(p->fid);
    // Logs the reason and yields false, so a check can return it directly. In "fromServer ||
    // reject(...)" it runs, and logs, only when the first part fails.
    auto reject = [&](const QString& why) {
        IMLOG(QStringLiteral("系统消息不属于当前用户，已忽略 msgType=%1 fid=%2：%3").arg(t).arg(p->fid, why));
        return false;
    };
    switch (t) {
    case MsgType::kFriendRemoved:
    case MsgType::kFriendRemovedToo: {
        // A friendship ends between the user and one other user, in their one-to-one conversation.
        if (p->type != ChatType::kSingle) return reject(QStringLiteral("not a one-to-one conversation"));
        // The user must be one of the two parties and the other must be someone else. For user 42,
        // fid 42 with tid 7 passes with other 7; fid 42 with tid 42 is refused as having no other
        // user.
        if (!isCurrentUser(p->fid) && !isCurrentUser(p->tid)) return reject(QStringLiteral("not a party"));
        const QString other = isCurrentUser(p->fid) ? p->tid : p->fid;
        if (other.isEmpty() || isCurrentUser(other)) return reject(QStringLiteral("no other user"));
        return true;
    }
    case MsgType::kAvatarChanged:
        // A user announces their own avatar; this user's own record changes only from the server
        // or the user's own devices.
        if (p->tid.isEmpty()) return reject(QStringLiteral("no tid"));
        // Which rule applies depends on whose avatar it is. For user 42, tid 42 sent by 7 is
        // refused, tid 7 sent by 7 or without a sender is accepted, and tid 7 sent by 42 is
        // refused.
        if (isCurrentUser(p->tid) ? !fromServer : !(p->fid.isEmpty() || p->fid == p->tid))
            return reject(QStringLiteral("avatar of another user"));
        return true;
    case MsgType::kRejected:
    case MsgType::kMutedNotice:
        // The notice must answer a message of this user: a sourceFp of "1000-42-iOS1" yields
        // sender 42. Without a sourceFp this check is skipped and the sender check below decides
        // alone.
        if (!p->sourceFp.isEmpty() && !isCurrentUser(fingerprintSender(p->sourceFp)))
            return reject(QStringLiteral("rejected message is not ours"));
        if (!fromServer) return reject(QStringLiteral("sent by a user"));
        return true;
    case MsgType::kSessionExpired:
        if (!fromServer || !isCurrentUser(p->tid)) return reject(QStringLiteral("not for this user"));
        return true;
    default:
        break;
    }
    // Group notices: only for a group this user is in.
    if (p->gId.isEmpty()) return reject(QStringLiteral("no group"));
    const GroupEntityPtr group = getGroupInfoByGid(p->gId);
    // The group's own words come from the server; the group is checked on insertion.
    if (t == MsgType::kGroupNotice || t == MsgType::kGroupChanged || t == MsgType::kGroupNoticeToo)
        return fromServer || reject(QStringLiteral("sent by a user"));
    // Recalls pass without a group record, since they may concern a one-to-one conversation.
    // processCommonMsg then files them by chat type like a chat message.
    if (t == MsgType::kRecall) return true;
    if (!group) return reject(QStringLiteral("not in the group"));
    if (t == MsgType::kRemovedFromGroup && !fromServer) return reject(QStringLiteral("sent by a user"));
    if (t == MsgType::kMemberRemoved || t == MsgType::kGroupDismissed) {
        // The owner is taken from the group record on the device, not from the packet. Removal of
        // a member and dismissal are accepted from the owner as well as from the server.
        const bool byOwner = !p->fid.isEmpty() && p->fid == group->g_owner_user_uid;
        if (!fromServer && !byOwner) return reject(QStringLiteral("not by the owner"));
    }
    return true;
}

// Tells whether gid is the one-to-one conversation with uid, first by the roster and then by the
// stored session row, which can still answer when the roster has no such friend. Empty ids are
// refused at once, so they cannot match a record with blank fields.
bool Account::isConversationWith(const QString& gid, const QString& uid) {
    if (gid.isEmpty() || uid.isEmpty()) return false;
    if (const auto f = rosterByUid(uid); f && f->gId == gid) return true;
    if (!sessionsMgr_) return false;
    const MessageDtoPtr row = sessionsMgr_->syncFindMessageDto(gid, ChatType::kSingle);
    return row && row->tid == uid;
}

// Carries out a system message in a fixed order: adjust the time, check acceptance, drop outdated
// member records, then act by msgType.
void Account::processSystemMsg(const ChatMessagePtr& packet) {
    if (!packet) return;
    if (!packet->sourceFp.isEmpty()) {
        bool ok = false;
        const qint64 t = packet->sourceFp.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        // Puts the notice after the message it refers to. With sourceFp "1000-42-iOS1", a packet
        // time of 990 or 1000 becomes 1001, while 1005 stays. A fingerprint that does not start
        // with a number leaves the time alone.
        if (ok && t >= packet->time) packet->time = t + 1;
    }
    if (!acceptsSystemMessage(packet)) return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QString gid = packet->gId;
    // Membership or roles changed: the member records are read again when next needed.
    if (members_ && !gid.isEmpty() &&
        (packet->msgType == MsgType::kGroupNotice || packet->msgType == MsgType::kGroupNoticeToo ||
         packet->msgType == MsgType::kMemberRemoved || packet->msgType == MsgType::kRemovedFromGroup ||
         packet->msgType == MsgType::kGroupDismissed))
        members_->forget(gid);
    // The member records are forgotten before this switch because several cases insert the notice
    // as a group message. The sender look-up on that path then reads the members anew instead of
    // naming and filing by outdated ones.
    switch (packet->msgType) {
    case MsgType::kFriendRemoved:
    case MsgType::kFriendRemovedToo: {
        const QString other = isCurrentUser(packet->fid) ? packet->tid : packet->fid;
        // Only the conversation with that user goes, whatever conversation the packet names.
        if (sessionsMgr_ && isConversationWith(gid, other))
            sessionsMgr_->deleteMessageDtoWithGId(gid, qint64(packet->type));
        else if (!gid.isEmpty())
            IMLOG(QStringLiteral("会话不属于 %1，未删除 gId=%2").arg(other, gid));
        if (contactMgr_) {
            contactMgr_->deleteContactWithUid1(other);
            refreshRosterDisposable_->set(contactMgr_->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
        }
        center.post(NotificationCenter::deleteFriend, other);
        break;
    }
    case MsgType::kAvatarChanged: {
        bool numeric = false;
        const qint64 version = packet->avatar.toLongLong(&numeric);
        if (contactMgr_) {
            if (numeric) contactMgr_->updateAvatarVersion(version, packet->tid);
            refreshRosterDisposable_->set(contactMgr_->refreshRoster().start([](const QList<RosterElementEntityPtr>&) {}));
        }
        center.post(NotificationCenter::K_MsgType_UPDATE_AVATAR, packet->tid);
        // The user's own avatar is also kept in the login record, which is updated and archived
        // here so that it agrees with the contact's version.
        if (isCurrentUser(packet->tid) && numeric) {
            {
                // The inner block ends the lock before archiveNetworkModel is called, so that call
                // does not start with userMutex_ held.
                std::lock_guard<std::mutex> lock(userMutex_);
                loginUser_.avatarVersion = packet->avatar;
            }
            archiveNetworkModel();
        }
        break;
    }
    case MsgType::kRejected:
        if (auto cm = conversationManager()) cm->processSystemMsg_90_91_92(packet);
        break;
    case MsgType::kMutedNotice: {
        center.post(NotificationCenter::MUTEDNOTICE, QVariant::fromValue(packet));
        const GroupEntityPtr group = getGroupInfoByGid(gid);
        // A notice that answers a sent message, or reaches a user whose role in the group is "2",
        // is handled with the rejections. Otherwise it is stored as an ordinary chat message.
        if (!packet->sourceFp.isEmpty() || (group && group->role == QLatin1String("2"))) {
            if (auto cm = conversationManager()) cm->processSystemMsg_90_91_92(packet);
        } else {
            processCommonMsg(packet);
        }
        break;
    }
    case MsgType::kRemovedFromGroup:
        center.post(NotificationCenter::NC_For_NotInGroup, gid, {{QStringLiteral("alert"), mlxTr(QStringLiteral("您已不在本群"))}});
        if (auto cm = conversationManager()) {
            // Deletion comes first, so it cannot take away anything the next call may store for
            // this group.
            cm->deleteGroupMsgInfo(gid);
            cm->processSystemMsg_90_91_92(packet);
        }
        break;
    case MsgType::kGroupNotice:
        queryGroupInfoAndInsertChatMessage(packet);
        break;
    case MsgType::kGroupNoticeToo:
        // Unlike kGroupNotice, this type has the group record read from the server again even if
        // one is cached, because the user's role decides whether the message is hidden.
        refreshGroupAndInsertChatMessage(packet);
        break;
    case MsgType::kGroupChanged:
        // Name and avatar are optional and independent: an empty one leaves the stored value
        // untouched. The new name goes to both the session row and the group record, and the
        // notice itself is inserted in either case.
        if (!packet->gName.isEmpty()) {
            if (sessionsMgr_) sessionsMgr_->updateChatName(packet->gName, gid, ChatType::kGroup);
            center.post(NotificationCenter::editGroupName, QVariant::fromValue(packet));
            if (qunProvider_) qunProvider_->updateGroupName(packet->gName, gid);
        }
        if (!packet->avatar.isEmpty() && qunProvider_) qunProvider_->updateGroupAvatar(packet->avatar, gid);
        queryGroupInfoAndInsertChatMessage(packet);
        break;
    case MsgType::kMemberRemoved:
        NotificationCenterFactory::resetGroupAvatarCache_POST(gid);
        // packet->uid is the member who was removed. Only if that is this user are the group and
        // its messages taken away and the screens told.
        if (isCurrentUser(packet->uid)) {
            if (qunProvider_) qunProvider_->remove2(gid);
            if (auto cm = conversationManager()) cm->deleteGroupMsgInfo(gid);
            center.post(NotificationCenter::QuitOrDismissGroupComplete, gid,
                        {{QStringLiteral("alert"), mlxTr(QStringLiteral("您已不在本群"))}});
        }
        {
            std::lock_guard<std::mutex> lock(listsMutex_);
            inGroupChatRoomIds_.removeAll(gid);
        }
        queryGroupInfoAndInsertChatMessage(packet);
        break;
    case MsgType::kGroupDismissed:
        if (qunProvider_) qunProvider_->remove2(gid);
        if (sessionsMgr_) sessionsMgr_->deleteMessageDtoWithGId(gid, qint64(packet->type));
        // Posted after the group and its conversation row have been dealt with, so listeners react
        // to the finished change. The dismissal notice itself is not stored as a message.
        center.post(NotificationCenter::QuitOrDismissGroupComplete, gid,
                    {{QStringLiteral("alert"), mlxTr(QStringLiteral("群已经解散"))}});
        break;
    case MsgType::kRecall:
        // On the ordinary chat path a group recall also waits in afterSenderLookUp behind earlier
        // packets of its group.
        processCommonMsg(packet);
        break;
    case MsgType::kSessionExpired:
        signOutForExpiredSession();
        break;
    default:
        IMLOG(QStringLiteral("未处理的系统消息类型 %1").arg(packet->msgType));
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Delivery events

void Account::messagesLost(const QList<MessagePtr>& lost) {
    IMLOG(QStringLiteral("【QoS丢包通知】收到系统的未实时送达消息通知，当前共有%1个包QoS保证机制结束，判定为【无法实时送达】！")
              .arg(lost.size()));
    ChatSoundPlayer::playMessageSentAlert();
    // The conversation manager is called only with at least one lost message.
    if (!lost.isEmpty())
        if (auto cm = conversationManager()) cm->messagesLosted(lost);
}

void Account::messagesBeReceived(const MessagePtr& packet, const QString& fp) {
    if (auto cm = conversationManager()) cm->processMessagesBeReceived(packet, fp);
}
