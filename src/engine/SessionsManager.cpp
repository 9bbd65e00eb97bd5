#include "engine/SessionsManager.h"

#include "engine/AccountDelegate.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/MessageTime.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QueuesManager.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/ChatKinds.h"
#include "storage/MyDataBase.h"
#include "transport/TransportEnvironment.h"

#include <algorithm>

namespace {
QString appendRemind(const QString& old, const QString& part) {
    return old.isEmpty() ? part : QStringLiteral("%1,%2").arg(old, part);
}
}  // namespace

SessionsManager::SessionsManager(QString accountId, std::shared_ptr<MyDataBase> db,
                                 std::shared_ptr<QueuesManager> queues, AccountDelegate* delegate)
    : accountId_(std::move(accountId)), db_(std::move(db)), queues_(std::move(queues)), delegate_(delegate) {
    std::weak_ptr<State> weak = st_;
    // Back in the foreground the list is read again (the clock may have moved the time texts on).
    std::weak_ptr<MyDataBase> weakDb = db_;
    std::weak_ptr<QueuesManager> weakQueues = queues_;
    foreground_ = NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::ApplicationWillEnterForeground, nullptr,
        [weak, weakDb, weakQueues, id = accountId_](const QVariant&, const QVariantMap&) {
            auto st = weak.lock();
            auto db = weakDb.lock();
            auto queues = weakQueues.lock();
            if (st && db && queues) requestLoad(st, db, queues, id);
        });
    loadSessions();
}

SessionsManager::~SessionsManager() {
    QObject::disconnect(foreground_);
}

qint64 SessionsManager::now() const { return TransportEnvironment::current().nowMs(); }

void SessionsManager::onDb(std::function<void(MyDataBase&)> work) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->dispatch([db, work = std::move(work)] { work(*db); });
}

void SessionsManager::onDbSync(const std::function<void(MyDataBase&)>& work) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->sync([db, &work] { work(*db); });
}

// ---------------------------------------------------------------------------------------------
// Publication

Signal<MessageDtoList> SessionsManager::subscribeSessionsListUpdate() const { return st_->sessions.get(); }

Signal<SessionsChanges> SessionsManager::subscribeSessionsChanges() const {
    std::weak_ptr<State> weak = st_;
    return Signal<SessionsChanges>([weak](const Signal<SessionsChanges>::SubscriberPtr& s) -> DisposablePtr {
        auto st = weak.lock();
        if (!st) return emptyDisposable();
        // The current rows and every later change, with no load in between.
        std::lock_guard<std::mutex> lock(st->publishMutex);
        const SessionsChanges current = changesBetween({}, st->published);
        if (!current.isEmpty()) s->putNext(current);
        return st->changesPipe.signal().start([s](const SessionsChanges& c) { s->putNext(c); });
    });
}

QString SessionsManager::keyOf(const MessageDtoPtr& entry) {
    return entry ? keyOf(entry->type, entry->gId) : QString();
}

bool SessionsManager::sameEntry(const MessageDto& a, const MessageDto& b) {
    for (const auto& f : MessageDto::fieldTable().fields())
        if (f.get(a) != f.get(b)) return false;
    return true;
}

SessionsChanges SessionsManager::changesBetween(const MessageDtoList& before, const MessageDtoList& after) {
    return listChanges<MessageDtoPtr>(
        before, after, [](const MessageDtoPtr& e) { return keyOf(e); },
        [](const MessageDtoPtr& a, const MessageDtoPtr& b) { return a == b || sameEntry(*a, *b); });
}

Signal<QList<qint64>> SessionsManager::allUnReadMessagesCountSignal() const {
    const SessionsManager* self = this;
    std::weak_ptr<const SessionsManager> weak = weak_from_this();
    return st_->unreadChangedPipe.signal().map([weak, self](const MessageDtoList& list) {
        auto keep = weak.lock();
        return keep ? self->getTotalFlagNum(list) : QList<qint64>{0, 0};
    });
}

void SessionsManager::loadSessions() {
    if (!db_ || !queues_) return;
    requestLoad(st_, db_, queues_, accountId_);
}

void SessionsManager::requestLoad(const std::shared_ptr<State>& st, const std::shared_ptr<MyDataBase>& db,
                                  const std::shared_ptr<QueuesManager>& queues, const QString& accountId) {
    // A request made while a load is queued and not yet started is served by that load.
    if (st->reloadPending.exchange(true)) return;
    queues->dbQueue()->async([st, db, accountId] { load(st, *db, accountId); });
}

Signal<MessageDtoList> SessionsManager::loadSesisonsSignal() const {
    std::weak_ptr<State> weakSt = st_;
    std::weak_ptr<MyDataBase> weakDb = db_;
    std::weak_ptr<QueuesManager> weakQueues = queues_;
    return Signal<MessageDtoList>([weakSt, weakDb, weakQueues](const Signal<MessageDtoList>::SubscriberPtr& s) {
        auto queues = weakQueues.lock();
        if (!queues) return emptyDisposable();
        queues->dbQueue()->async([weakSt, weakDb, s] {
            auto st = weakSt.lock();
            auto db = weakDb.lock();
            if (st && db) s->putNext(readSorted(st, *db));
        });
        return emptyDisposable();
    });
}

MessageDtoList SessionsManager::readSorted(const std::shared_ptr<State>& st, MyDataBase& db) {
    ChatListTable* table = db.chatListTable();
    MessageDtoList list = table->findHistory(1);
    list += table->findHistory(0);
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        if (st->hasFriendRequest) {
            auto entry = std::make_shared<MessageDto>();
            entry->type = ChatType::kFriendRequest;
            entry->name = mlxTr(QStringLiteral("确认提醒"));
            entry->msg = QStringLiteral("%1 %2").arg(st->friendRequest.summary, mlxTr(QStringLiteral("邀请您成为好友")));
            entry->time = st->friendRequest.time;
            entry->num = st->friendRequest.num;
            list.append(entry);
        }
    }
    // Rows written before times were bounded, and a friend request's own time, order and show as
    // at most a day ahead too.
    const qint64 now = TransportEnvironment::current().nowMs();
    for (const MessageDtoPtr& e : list) {
        if (!e) continue;
        e->time = MessageTime::bounded(e->time, now);
        e->draftTime = MessageTime::bounded(e->draftTime, now);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const MessageDtoPtr& a, const MessageDtoPtr& b) { return MessageDto::lessThan(*a, *b); });
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        st->allSession = list;
    }
    return list;
}

void SessionsManager::load(const std::shared_ptr<State>& st, MyDataBase& db, const QString&) {
    st->reloadPending.store(false);
    ++st->loads;
    const MessageDtoList list = readSorted(st, db);
    {
        std::lock_guard<std::mutex> lock(st->publishMutex);
        const SessionsChanges changes = changesBetween(st->published, list);
        st->published = list;
        if (!changes.isEmpty()) st->changesPipe.putNext(changes);
    }
    st->sessions.set(list);
    // Every load gives the totals, also when the list reads the same as before (an empty list
    // stays empty when the last friend request is handled): the friend-request badge counts the
    // account's request list, which may have changed without any row changing.
    st->unreadChangedPipe.putNext(list);
}

void SessionsManager::loadUnReadCount() { st_->unreadChangedPipe.putNext(allSession()); }

MessageDtoList SessionsManager::allSession() const {
    std::lock_guard<std::mutex> lock(st_->mutex);
    return st_->allSession;
}

QList<qint64> SessionsManager::getTotalFlagNum(const MessageDtoList& list) const {
    const QStringList muted = delegate_ ? delegate_->muteGIdRecords() : QStringList();
    qint64 total = 0, requests = 0;
    for (const auto& e : list) {
        if (!e) continue;
        if ((e->type == ChatType::kSingle || e->type == ChatType::kGroup) && !muted.contains(e->gId)) {
            total += std::max<qint64>(0, e->num);
        } else if (e->type == ChatType::kFriendRequest) {
            total += std::max<qint64>(0, e->num);
            requests += std::max<qint64>(0, e->num);
        }
    }
    return {total, requests};
}

// ---------------------------------------------------------------------------------------------
// Entry changes

void SessionsManager::saveAlarm(MyDataBase& db, const MessageDto& dto) {
    ChatListTable* table = db.chatListTable();
    const int count = table->existsChatListCount(dto.gId, dto.type);
    if (count < 0) return;
    const bool ok = count == 0 ? table->insertAlarmHistory(&dto) : table->updateAlarmHistory(&dto);
    if (!ok) IMLOG(QStringLiteral("AlarmsProvider-saveChatMessageAlarmToSqlite-insertAlarmHistoryForFriendChat"));
}

QString SessionsManager::conversationName(const ChatMessage& m) const {
    if (m.type == ChatType::kGroup) {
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
    auto self = shared_from_this();
    const ChatMessagePtr m = message;
    // The row orders the list: a time far ahead of the clock counts as a day ahead.
    const qint64 time = MessageTime::bounded(m->time, now());
    onDb([self, m, name, flagNumToAdd, time](MyDataBase& db) {
        const QString me = self->accountId_;
        MessageDtoPtr old = db.chatListTable()->findMessageDto(m->gId, qint32(m->type));
        MessageDto dto = old ? *old : MessageDto();
        // The row's last message never goes back in time: an older message (a late notice, a
        // repaired gap) changes only the counts, never the text, kind, sender or time shown.
        if (!old || time >= dto.effectiveTime()) {
            const QString text = ChatMessageHelpers::snapshotMessage(*m);
            dto.msg = text;
            dto.time = time;
            if (!m->name.isEmpty() && m->type == ChatType::kGroup && !ChatMessageHelpers::isSystmeMsg(*m) && m->fid != me)
                dto.msg = QStringLiteral("%1：%2").arg(m->name, text);
            dto.msgType = m->msgType;
            dto.fid = m->fid;
            dto.replyFp = m->fp;
        }
        dto.type = qint32(m->type);
        dto.seq = std::max(dto.seq, m->seq);
        dto.num = std::max<qint64>(0, std::max<qint64>(0, dto.num) + flagNumToAdd);
        dto.gId = m->gId;
        if (!name.isEmpty()) dto.name = name;
        if (!m->remind.isEmpty()) {
            const QStringList parts = m->remind.split(QLatin1Char(','));
            if (parts.contains(QStringLiteral("-1")))
                dto.remind = appendRemind(dto.remind, QStringLiteral("-1"));
            else if (m->tid == me)
                dto.remind = appendRemind(dto.remind, me);
        }
        dto.tid = m->type == ChatType::kGroup ? dto.gId : (m->fid == me ? m->tid : m->fid);
        dto.showCus = m->showCus ? 1 : 0;
        saveAlarm(db, dto);
        self->loadSessions();
    });
}

void SessionsManager::updateMessageRecallAlarm(const ChatMessagePtr& message, const QString& name,
                                               qint64 flagNumToAdd) {
    if (!message) return;
    auto self = shared_from_this();
    const ChatMessagePtr m = message;
    const qint64 time = MessageTime::bounded(m->time, now());
    onDb([self, m, name, flagNumToAdd, time](MyDataBase& db) {
        const QString me = self->accountId_;
        MessageDtoPtr old = db.chatListTable()->findMessageDto(m->gId, qint32(m->type));
        MessageDto dto = old ? *old : MessageDto();
        const QString text = ChatMessageHelpers::snapshotMessage(*m);
        dto.time = time;
        dto.msg = text;
        if (!m->name.isEmpty() && m->type == ChatType::kGroup && !ChatMessageHelpers::isSystmeMsg(*m) && m->fid != me)
            dto.msg = QStringLiteral("%1：%2").arg(m->name, text);
        dto.msgType = m->msgType;
        dto.type = qint32(m->type);
        dto.fid = m->fid;
        dto.num = std::max<qint64>(0, dto.num + flagNumToAdd);
        dto.gId = m->gId;
        if (!name.isEmpty()) dto.name = name;
        dto.replyFp = m->fp;
        if (!dto.remind.isEmpty()) {
            QStringList parts = dto.remind.split(QLatin1Char(','));
            if (!parts.contains(QStringLiteral("-1")) && !parts.contains(me)) {
                dto.remind.clear();
            } else if (parts.size() == 1) {
                dto.remind.clear();
            } else {
                const QStringList recalled = m->remind.split(QLatin1Char(','), Qt::SkipEmptyParts);
                parts.erase(std::remove_if(parts.begin(), parts.end(),
                                           [&](const QString& p) { return recalled.contains(p); }),
                            parts.end());
                dto.remind = parts.join(QLatin1Char(','));
            }
        }
        dto.tid = m->type == ChatType::kGroup ? dto.gId : (m->fid == me ? m->tid : m->fid);
        saveAlarm(db, dto);
        self->loadSessions();
    });
}

void SessionsManager::addChatMsgAlarmForLocal(const QString& gid, const QString& targetId, const QString& text,
                                              const QString& name, qint64 chatType, quint64 msgType) {
    if (text.isEmpty()) return;
    auto self = shared_from_this();
    const qint64 time = now();
    onDb([self, gid, targetId, text, name, chatType, msgType, time](MyDataBase& db) {
        MessageDtoPtr old = db.chatListTable()->findMessageDto(gid, qint32(chatType));
        MessageDto dto = old ? *old : MessageDto();
        dto.msgType = msgType;
        dto.type = qint32(chatType);
        dto.msg = text;
        dto.fid = self->accountId_;
        dto.gId = gid;
        dto.name = name;
        dto.time = time;
        dto.replyFp = QStringLiteral("");
        dto.remind = QStringLiteral("");
        dto.tid = targetId;
        saveAlarm(db, dto);
        self->loadSessions();
    });
}

void SessionsManager::updateChatDraft(const QString& draft, const QString& name, const QString& tid,
                                      const QString& gid, qint64 type) {
    bool changed = false;
    const qint64 time = now();
    const QString me = accountId_;
    onDbSync([&](MyDataBase& db) {
        ChatListTable* table = db.chatListTable();
        MessageDtoPtr row = table->findMessageDto(gid, qint32(type));
        if (row) {
            if ((row->edit.isEmpty() && draft.isEmpty()) || row->edit == draft) return;
            table->updateChatDraft(draft, gid, qint32(type));
            changed = true;
            return;
        }
        if (draft.isEmpty()) return;
        MessageDto dto;
        dto.msgType = MsgType::kText;
        dto.type = qint32(type);
        dto.msg = QStringLiteral("");
        dto.fid = me;
        dto.num = 0;
        dto.gId = gid;
        dto.name = name;
        dto.replyFp = QStringLiteral("");
        dto.remind = QStringLiteral("");
        dto.tid = tid;
        dto.edit = draft;
        dto.draftTime = time;
        if (!table->insertAlarmHistory(&dto)) IMLOG(QStringLiteral("草稿写入失败 gId=%1").arg(gid));
        changed = true;
    });
    if (changed) loadSessions();
}

QString SessionsManager::findChatDraft(const QString& gid, qint64 type) {
    QString draft = QStringLiteral("");
    onDbSync([&](MyDataBase& db) { draft = db.chatListTable()->findChatDraft(gid, qint32(type)); });
    return draft;
}

void SessionsManager::clearMessageAlarmFlagNum(const QString& gid, qint64 type) {
    onDbSync([&](MyDataBase& db) { db.chatListTable()->updateNum(gid, 0, qint32(type)); });
    loadSessions();
}

void SessionsManager::resetMessageAlarmFlagNum(const QString& gid, qint64 num, qint64 type) {
    onDbSync([&](MyDataBase& db) { db.chatListTable()->updateNum(gid, num, qint32(type)); });
}

void SessionsManager::clearUnreadMessages() {
    onDbSync([](MyDataBase& db) { db.chatListTable()->clearUnreadNum(); });
    loadSessions();
}

void SessionsManager::clearRemind(const QString& gid) {
    auto self = shared_from_this();
    onDb([self, gid](MyDataBase& db) {
        db.chatListTable()->clearRemind(gid);
        self->loadSessions();
    });
}

void SessionsManager::markReadOrUnread(const MessageDtoPtr& entry, bool hasRead) {
    if (!entry) return;
    if (entry->gId.isEmpty()) {
        std::lock_guard<std::mutex> lock(st_->mutex);
        entry->num = 0;
        if (entry->type == ChatType::kFriendRequest) st_->friendRequest.num = 0;
    } else {
        const QString gid = entry->gId;
        const qint32 type = entry->type;
        onDbSync([&](MyDataBase& db) { db.chatListTable()->updateNum(gid, hasRead ? 0 : 1, type); });
    }
    loadSessions();
}

void SessionsManager::setAlwaysTop(bool pin, const MessageDto& dto) {
    if (!ChatType::isChat(dto.type)) return;
    MessageDto row = dto;
    row.isTop = pin;
    auto self = shared_from_this();
    onDb([self, row](MyDataBase& db) {
        db.chatListTable()->updateAlwaysTop(&row);
        self->loadSessions();
    });
}

void SessionsManager::deleteMessageDtoWithGId(const QString& gid, qint64 type) {
    MessageDtoPtr row = syncFindMessageDto(gid, type);
    if (row) deleteMessageDto(row, true, true);
}

void SessionsManager::deleteMessageDto(const MessageDtoPtr& entry, bool deleteAlarm, bool deleteLocalData) {
    if (!entry) return;
    if (!deleteAlarm) {
        loadSessions();
        return;
    }
    if (!ChatType::isChat(entry->type)) {
        if (entry->type == ChatType::kFriendRequest) {
            std::lock_guard<std::mutex> lock(st_->mutex);
            st_->hasFriendRequest = false;
            st_->friendRequest = FriendRequestEntry();
        }
        loadSessions();
        return;
    }
    auto self = shared_from_this();
    const QString gid = entry->gId;
    const qint32 type = entry->type;
    onDb([self, gid, type, deleteLocalData](MyDataBase& db) {
        if (!db.chatListTable()->deleteChatHistory(gid, type))
            IMLOG(QStringLiteral("AlarmsProvider-removeAlarm(删除sqlite中的alarms)"));
        if (deleteLocalData)
            db.chatMsgHistoryTable()->deleteMessages(gid, type == ChatType::kGroup ? ChatType::kGroup : ChatType::kSingle);
        self->loadSessions();
    });
}

void SessionsManager::updateChatName(const QString& name, const QString& gid, qint64 type) {
    onDbSync([&](MyDataBase& db) { db.chatListTable()->updateChatName(name, gid, qint32(type)); });
}

// ---------------------------------------------------------------------------------------------
// Lookups

MessageDtoPtr SessionsManager::syncFindMessageDto(const QString& gid, qint64 type) {
    MessageDtoPtr row;
    onDbSync([&](MyDataBase& db) { row = db.chatListTable()->findMessageDto(gid, qint32(type)); });
    return row;
}

qint64 SessionsManager::getChatMessageFlagNum(const QString& gid, qint64 type) {
    MessageDtoPtr row = syncFindMessageDto(gid, type);
    return row ? row->num : 0;
}

MessageDtoPtr SessionsManager::getGroupMessageDto(const QString& gid) const {
    for (const auto& e : allSession())
        if (e && e->type == ChatType::kGroup && e->gId == gid) return e;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The friend-request entry

void SessionsManager::addAddFriendReqMergeAlarm(const QString& summary, qint64 time, qint64 numToAdd, bool,
                                                bool merge) {
    if (summary.isEmpty()) return;
    {
        std::lock_guard<std::mutex> lock(st_->mutex);
        st_->hasFriendRequest = true;
        st_->friendRequest.summary = summary;
        st_->friendRequest.time = time;
        st_->friendRequest.num = merge ? st_->friendRequest.num + numToAdd : numToAdd;
    }
    loadSessions();
}

void SessionsManager::resetAddFriendReqAlarmFlagNum() {
    {
        std::lock_guard<std::mutex> lock(st_->mutex);
        st_->friendRequest.num = 0;
        st_->hasFriendRequest = false;
    }
    loadSessions();
}

SessionsManager::FriendRequestEntry SessionsManager::friendRequestEntry() const {
    std::lock_guard<std::mutex> lock(st_->mutex);
    return st_->friendRequest;
}
