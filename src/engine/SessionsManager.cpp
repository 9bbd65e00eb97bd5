#include "engine/SessionsManager.h"

#include "engine/AccountDelegate.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/QueuesManager.h"
#include "foundation/Log.h"
#include "storage/MyDataBase.h"

SessionsManager::SessionsManager(QString accountId, std::shared_ptr<MyDataBase> db,
                                 std::shared_ptr<QueuesManager> queues, AccountDelegate* delegate)
    : accountId_(std::move(accountId)), db_(std::move(db)), queues_(std::move(queues)), delegate_(delegate) {}

void SessionsManager::onDb(std::function<void(MyDataBase&)> work) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->dispatch([db, work = std::move(work)] { work(*db); });
}

QString SessionsManager::conversationName(const ChatMessage& m) const {
    if (m.type == 2) {
        if (delegate_)
            if (auto g = delegate_->getGroupInfoByGid(m.gId)) return g->g_name;
        return m.gName.isNull() ? QStringLiteral("") : m.gName;
    }
    const QString peer = m.fid == accountId_ ? m.tid : m.fid;
    if (delegate_)
        if (auto r = delegate_->rosterByUid(peer)) return r->tempName();
    if (m.fid != accountId_ && !m.name.isEmpty()) return m.name;
    return peer;
}

void SessionsManager::addChatMessageAlarm(const ChatMessagePtr& message, const QString& name, qint64 flagNumToAdd) {
    if (!message) return;
    const QString peer = message->fid == accountId_ ? message->tid : message->fid;
    const ChatMessagePtr m = message;
    onDb([m, name, peer, flagNumToAdd](MyDataBase& db) {
        ChatListTable* table = db.chatListTable();
        const qint32 type = qint32(m->type);
        MessageDtoPtr old = table->findMessageDto(m->gId, type);
        auto dto = std::make_shared<MessageDto>();
        if (old) *dto = *old;
        dto->type = type;
        dto->gId = m->gId;
        dto->msg = ChatMessageHelpers::snapshotMessage(*m);
        dto->msgType = m->msgType;
        dto->fid = m->fid;
        dto->name = name.isEmpty() ? (old ? old->name : m->gId) : name;
        dto->time = m->time;
        dto->replyFp = m->fp;
        dto->num = std::max<qint64>(0, (old ? old->num : 0) + flagNumToAdd);
        dto->tid = m->type == 2 ? m->gId : peer;
        dto->seq = m->seq;
        dto->showCus = m->showCus ? 1 : 0;
        if (!m->remind.isEmpty()) dto->remind = m->remind;
        if (!table->insertAlarmHistory(dto)) IMLOG(QStringLiteral("会话列表写入失败 gId=%1").arg(m->gId));
    });
}

void SessionsManager::clearMessageAlarmFlagNum(const QString& gid, qint64 type) {
    onDb([gid, type](MyDataBase& db) { db.chatListTable()->updateNum(gid, 0, qint32(type)); });
}

void SessionsManager::resetMessageAlarmFlagNum(const QString& gid, qint64 num, qint64 type) {
    onDb([gid, num, type](MyDataBase& db) { db.chatListTable()->updateNum(gid, num, qint32(type)); });
}

void SessionsManager::clearUnreadMessages() {
    onDb([](MyDataBase& db) { db.chatListTable()->clearUnreadNum(); });
}

void SessionsManager::setAlwaysTop(bool pin, const MessageDto& dto) {
    MessageDto row = dto;
    row.isTop = pin;
    onDb([row](MyDataBase& db) { db.chatListTable()->updateAlwaysTop(&row); });
}

void SessionsManager::deleteMessageDtoWithGId(const QString& gid, qint64 type) {
    onDb([gid, type](MyDataBase& db) { db.chatListTable()->deleteChatHistory(gid, qint32(type)); });
}

void SessionsManager::updateChatName(const QString& name, const QString& gid, qint64 type) {
    onDb([name, gid, type](MyDataBase& db) { db.chatListTable()->updateChatName(name, gid, qint32(type)); });
}

void SessionsManager::loadSessions() {
    // The rows are the list; nothing is held in memory yet.
    IMLOG(QStringLiteral("loadSessions"));
}

void SessionsManager::addAddFriendReqMergeAlarm(const QString& summary, qint64 time, qint64 numToAdd, bool,
                                                bool merge) {
    std::lock_guard<std::mutex> lock(mutex_);
    friendRequest_.summary = summary;
    friendRequest_.time = time;
    friendRequest_.num = merge ? friendRequest_.num + numToAdd : numToAdd;
}

void SessionsManager::resetAddFriendReqAlarmFlagNum() {
    std::lock_guard<std::mutex> lock(mutex_);
    friendRequest_.num = 0;
}

SessionsManager::FriendRequestEntry SessionsManager::friendRequestEntry() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return friendRequest_;
}
