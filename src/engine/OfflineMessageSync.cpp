/*
 * Catches up on messages that waited on the server while the device was offline, in two steps: a
 * stored time window yields a brief for each conversation, and a brief yields pages of messages.
 * Briefs are stored, bring the chat list's rows up to date and start page 1; queryOfflineMsg()
 * limits the requests under way, and pageArrived() takes each reply to the database queue. There
 * the messages are stored, holes are looked for and the next page is requested. The records of
 * windows and briefs carry the progress: a window is deleted after its reply was handled, and a
 * brief stays until its pages are done, so that a later pass can resume. Replies may come after
 * the object is gone and therefore lock a weak reference first.
 */
#include "engine/OfflineMessageSync.h"

#include "engine/AccountDelegate.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/LostMessageRepair.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Collections.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/ChatKinds.h"
#include "storage/ChatListTable.h"
#include "storage/MyDataBase.h"
#include "storage/OfflineMsgTimeTable.h"
#include "storage/ReceiverMessageLostTable.h"

namespace {

// A number from JSON may be held as a double, whose toString() can give exponent form and spoil an
// id or a time. It is turned into an integer first; one that cannot be converted becomes "0".
QString textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return QString::number(Json::integerOf<qint64>(v).value_or(0));
    return v.toString();
}

// Accepts the same field as text or as a number: "20" and 20 both give 20. What cannot be read as
// an integer counts as 0.
qint64 intOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return Json::leadingInteger(v.toString());
    return Json::integerOf<qint64>(v).value_or(0);
}

// The other user of a one-to-one conversation id ("<uid>_<uid>"); empty when the id names no
// other user.
QString peerOfConversation(const QString& gid, const QString& me) {
    // For user 42 the id "7_42" gives "7". An id with more or fewer than two parts, or one that
    // does not contain the user, gives an empty text.
    const QStringList parts = gid.split(QLatin1Char('_'));
    if (parts.size() != 2) return QString();
    if (parts[0] == me) return parts[1];
    if (parts[1] == me) return parts[0];
    return QString();
}

}  // namespace

OfflineMessageSync::OfflineMessageSync(Env env) : env_(std::move(env)) {}

OfflineMessageSync::~OfflineMessageSync() { stopped_ = true; }

// The task holds the database itself, not this object. Work that needs the object must lock a weak
// reference inside the task.
void OfflineMessageSync::onDb(std::function<void(MyDataBase&)> work) {
    if (!env_.db || !env_.queues) return;
    auto db = env_.db;
    env_.queues->dbQueue()->async([db, work = std::move(work)] { work(*db); });
}

// An unknown group gives an empty role, which does not equal "2", so the rules for ordinary
// members are not applied to it.
QString OfflineMessageSync::groupRole(const QString& gid) const {
    if (!env_.delegate) return QString();
    const GroupEntityPtr group = env_.delegate->getGroupInfoByGid(gid);
    return group ? group->role : QString();
}

GroupEntityPtr OfflineMessageSync::getGroupEntity(const QString& gid) const {
    if (!env_.delegate) return nullptr;
    GroupEntityPtr group = env_.delegate->getGroupInfoByGid(gid);
    // The list may be between two loads: ask once more.
    return group ? group : env_.delegate->getGroupInfoByGid(gid);
}

QString OfflineMessageSync::lastReadSessionsTime() {
    qint64 latest = 0;
    if (env_.db && env_.queues) {
        auto db = env_.db;
        // sync() waits for the task, which is why `latest` can be captured by reference and read
        // right after.
        env_.queues->dbQueue()->sync([&] { latest = db->chatMsgHistoryTable()->latestReceiveMsgTime(); });
    }
    // An empty text, not a null one: the window table matches it by value when it is deleted.
    return latest > 0 ? QString::number(latest) : QStringLiteral("");
}

// The window runs from the time of the latest stored message to the present plus a slack. The
// start is read at the moment of this call, so a newer message stored beforehand moves it forward.
// The write is synchronous: the window is in the table when the call returns, and
// queryHistoryOfflineSessions() will find it.
void OfflineMessageSync::recordOffLineMsgTime() {
    OfflineMsgTimeInfo window;
    window.accountId = env_.loginUid;
    window.readTime = lastReadSessionsTime();
    window.currTime = QString::number((env_.nowMs ? env_.nowMs() : 0) + kWindowSlackMs);
    if (!env_.db || !env_.queues) return;
    auto db = env_.db;
    env_.queues->dbQueue()->sync([&] { db->offlineMsgTimeTable()->insertOrUpdate(window); });
}

void OfflineMessageSync::queryHistoryOfflineSessions() {
    if (!env_.db || !env_.queues) return;
    QList<OfflineMsgBriefInfoPtr> unfinished;
    QList<OfflineMsgTimeInfoPtr> windows;
    auto db = env_.db;
    // Both lists are read before any request goes out. A brief created by a window's reply is
    // therefore not in `unfinished` and is not asked for twice in the same pass.
    env_.queues->dbQueue()->sync([&] {
        unfinished = db->offlineMsgBriefTable()->getLoadFaildData();
        windows = db->offlineMsgTimeTable()->queryOfflineMsgTime();
    });
    for (const OfflineMsgBriefInfoPtr& b : unfinished) {
        if (!b) continue;
        // An unfinished brief starts again at page 1 with its stored window and page size; the
        // last 0 is a fresh retry count.
        queryOfflineMsg(PageRequest{b->chatTypeValue(), b->readTime, b->gId, 1, b->pageSizeValue(), b->currTime,
                                    b->briefIdValue(), 0});
    }
    for (const OfflineMsgTimeInfoPtr& w : windows) {
        if (!w) continue;
        IMLOG(QStringLiteral("已读时间%1，当前时间%2").arg(w->readTime, w->currTime));
        syncOfflineSessions(w->readTime, w->currTime);
    }
}

void OfflineMessageSync::syncOfflineSessions(const QString& readTime, const QString& currTime) {
    if (!env_.postBrief) return;
    const QVariantMap body{{QStringLiteral("userUid"), env_.loginUid},
                           {QStringLiteral("readTime"), readTime},
                           {QStringLiteral("currTime"), currTime}};
    ++briefRequests_;
    std::weak_ptr<OfflineMessageSync> weak = weak_from_this();
    // The two times are captured as they were sent, because together they identify the window's
    // record when it is deleted at the end.
    env_.postBrief(body, [weak, readTime, currTime](const std::optional<QVariant>& reply) {
        auto self = weak.lock();
        if (!self || !reply || reply->typeId() != QMetaType::QVariantMap) return;  // the window is asked again
        const QVariantMap data = reply->toMap();
        const QVariantList entries = data.value(QStringLiteral("brief")).toList();
        const QVariantList blocked = data.value(QStringLiteral("blockOrDeleteFriends")).toList();
        // A reply without briefs is still a complete answer: nothing is stored, but the blocked
        // friends are handled and the window is deleted below.
        if (!entries.isEmpty()) {
            // The briefs carry the times the server returned, while the window's record is deleted
            // by the times that were sent.
            const QString rt = textOf(data.value(QStringLiteral("readTime")));
            const QString ct = textOf(data.value(QStringLiteral("currTime")));
            const qint64 pageSize = intOf(data.value(QStringLiteral("pageSize")));
            const QVariantList infoNumber = data.value(QStringLiteral("infoNumber")).toList();
            // This task is queued before the synchronous one below, on the same queue, so the
            // briefs are stored before their window is deleted. In the other order a process
            // killed in between would lose both.
            self->onDb([weak, entries, rt, ct, pageSize, infoNumber, blocked](MyDataBase&) {
                if (auto s = weak.lock())
                    s->storeSessionsAndLoadSyncOfflineMsg(entries, rt, ct, pageSize, infoNumber, blocked);
            });
        }
        auto db = self->env_.db;
        auto queues = self->env_.queues;
        if (!db || !queues) return;
        queues->dbQueue()->sync([&] {
            for (const QVariant& b : blocked) {
                const QVariantMap item = b.toMap();
                const QString gid = textOf(item.value(QStringLiteral("gId")));
                const QString friendId = textOf(item.value(QStringLiteral("friendId")));
                // The friend's id and the conversation's id are tested separately, so an entry
                // with just one of them still has that part cleaned up.
                if (self->env_.removeFriend && !friendId.isEmpty()) self->env_.removeFriend(friendId);
                if (self->env_.sessions && !gid.isEmpty())
                    self->env_.sessions->deleteMessageDtoWithGId(gid, ChatType::kSingle);
                if (self->env_.forgetReadSeq && !gid.isEmpty()) self->env_.forgetReadSeq(gid);
            }
            // A null text would be bound as SQL NULL, which equals no stored value, and the window
            // would never be deleted.
            db->offlineMsgTimeTable()->deleteWithRecordWithReadTime(readTime.isNull() ? QStringLiteral("") : readTime,
                                                                    currTime);
        });
    });
}

void OfflineMessageSync::storeSessionsAndLoadSyncOfflineMsg(const QVariantList& entries, const QString& readTime,
                                                            const QString& currTime, qint64 pageSize,
                                                            const QVariantList& infoNumber,
                                                            const QVariantList& blockOrDeleteFriends) {
    // Runs as a task of onDb(), which has already checked that there is a database.
    MyDataBase& db = *env_.db;
    QSet<QString> blocked;
    for (const QVariant& b : blockOrDeleteFriends) blocked.insert(textOf(b.toMap().value(QStringLiteral("gId"))));
    // Holds the sequence number the reply gives for each conversation; the unread count below is
    // measured from it.
    QHash<QString, qint64> knownSeq;
    for (const QVariant& n : infoNumber) {
        const QVariantMap item = n.toMap();
        knownSeq.insert(textOf(item.value(QStringLiteral("gId"))), intOf(item.value(QStringLiteral("seq"))));
    }
    std::weak_ptr<OfflineMessageSync> weak = weak_from_this();
    for (const QVariant& e : entries) {
        if (e.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap entry = e.toMap();
        const QString gid = textOf(entry.value(QStringLiteral("gId")));
        if (gid.isEmpty() || blocked.contains(gid)) continue;
        const qint64 chatType = intOf(entry.value(QStringLiteral("type")));
        const qint64 msgType = intOf(entry.value(QStringLiteral("msgType")));
        // A dismissed group, or one the user was removed from, is deleted on the device. It gets
        // no brief, so no pages are requested for it.
        if (msgType == MsgType::kGroupDismissed || msgType == MsgType::kMemberRemoved) {
            if (env_.deleteGroup) env_.deleteGroup(gid);
            continue;
        }
        const QString fid = textOf(entry.value(QStringLiteral("fid")));
        const QString tid = textOf(entry.value(QStringLiteral("tid")));
        // The third argument names the other user of a one-to-one chat: the addressee when the
        // user sent the last message, otherwise the sender. A group passes an empty text.
        if (env_.setMute && (chatType == ChatType::kGroup || chatType == ChatType::kSingle))
            env_.setMute(chatType, gid, chatType == ChatType::kGroup ? QString() : fid == env_.loginUid ? tid : fid,
                         Json::flagValue(entry.value(QStringLiteral("mute"))));
        // A cleared conversation starts at the clean time.
        QString entryReadTime = readTime;
        const qint64 cleanTime = intOf(entry.value(QStringLiteral("cleanTime")));
        if (cleanTime >= 1) {
            // A cleared conversation with a "size" of 0 has nothing to list: its row is removed,
            // and neither a brief nor a page request follows.
            if (intOf(entry.value(QStringLiteral("size"))) == 0) {
                if (env_.sessions) env_.sessions->deleteMessageDtoWithGId(gid, chatType);
                continue;
            }
            db.chatMsgHistoryTable()->deleteMessagesWithCleanTime(cleanTime, gid, chatType);
            if (cleanTime < Json::leadingInteger(readTime)) entryReadTime = QString::number(cleanTime);
        }
        OfflineMsgBriefInfo brief;
        brief.currTime = currTime;
        brief.readTime = entryReadTime;
        brief.pageSize = QString::number(pageSize);
        brief.gId = gid;
        brief.chatType = QString::number(chatType);
        brief.msgType = quint64(msgType);
        brief.gName = textOf(entry.value(QStringLiteral("gName")));
        db.offlineMsgBriefTable()->insertOrUpdate(brief);
        // The brief's id is read back because the page handling stores progress and deletes the
        // record by it. If none is found, 0 is passed on.
        const qint64 briefId = db.offlineMsgBriefTable()->findOfflineMsgBriefId(brief).value_or(0);
        if (msgType == MsgType::kGroupChanged) renameFromServer(gid);

        QVariantMap copy = entry;
        // A brief at 120 with a known number of 115 counts 5 unread messages; a conversation
        // missing from `knownSeq` counts 0. A negative difference is raised to 0 when the row is
        // written.
        copy.insert(QStringLiteral("num"), knownSeq.contains(gid)
                                               ? intOf(entry.value(QStringLiteral("seq"))) - knownSeq.value(gid)
                                               : 0);
        const PageRequest first{chatType, entryReadTime, gid, 1, pageSize, currTime, briefId, 0};
        // May run at once or much later, after a fetch, so it captures copies of the entry and the
        // request instead of the loop's variables.
        auto proceed = [weak, copy, first](bool ok, const QString& name) {
            auto self = weak.lock();
            if (!self || !ok) return;  // the brief keeps page 0 and is asked again by the next pass
            // The row's update is queued before the first page is requested. The page's messages
            // are stored through the same queue, so the row is written before them.
            self->onDb([weak, copy, name](MyDataBase& db) {
                if (auto s = weak.lock()) s->updateMessageDtoAndSyncMessagesWithBrief(copy, db, name);
            });
            self->queryOfflineMsg(first);
        };
        // The conversation's group or peer must be known before its row is made.
        queryGroupInfoOrFriendInfo(chatType, gid, fid, tid, proceed);
    }
    // Shows the conversations removed in the loop. Rows that wait for a group or user to be
    // fetched trigger their own reload later.
    if (env_.sessions) env_.sessions->loadSessions();
}

// Each path either calls `done` itself or hands it to one fetch, so the caller must be ready for
// an answer before this returns as well as long after. False means that the conversation is left
// out of this pass.
void OfflineMessageSync::queryGroupInfoOrFriendInfo(qint64 chatType, const QString& gid, const QString& fid,
                                                    const QString& tid,
                                                    std::function<void(bool, const QString&)> done) {
    if (chatType == ChatType::kGroup) {
        // A group already in the list is answered without a request. For any other the server's
        // reply decides, and a user who is not in the group gets no row and no pages.
        if (getGroupEntity(gid)) return done(true, QString());
        if (!env_.fetchGroup) return done(false, QString());
        env_.fetchGroup(gid, [done](bool inGroup, const GroupEntityPtr&) { done(inGroup, QString()); });
        return;
    }
    // A conversation known to the roster needs no fallback name, as the row's update looks the
    // user up there.
    if (env_.rosterHasConversation && env_.rosterHasConversation(gid)) return done(true, QString());
    if (!env_.fetchUser) return done(false, QString());
    const QString peer = tid == env_.loginUid ? fid : tid;
    // The server briefs only the user's own conversations: one with a user who is no friend (or
    // whose look-up failed) is listed too, under the name the server gives, else the id, so its
    // messages are not fetched without a row to show them.
    env_.fetchUser(peer, [done, peer](bool, const RosterElementEntityPtr& user) {
        const QString name = user ? user->tempName() : QString();
        done(true, name.isEmpty() ? peer : name);
    });
}

// Takes the name from a fresh fetch and not from the local list, which may still hold the old one.
// When the fetch brings no group the present name stays.
void OfflineMessageSync::renameFromServer(const QString& gid) {
    if (!env_.fetchGroup || gid.isEmpty()) return;
    std::weak_ptr<OfflineMessageSync> weak = weak_from_this();
    env_.fetchGroup(gid, [weak, gid](bool, const GroupEntityPtr& group) {
        auto self = weak.lock();
        if (!self || !group || !self->env_.sessions) return;
        self->env_.sessions->updateChatName(group->g_name, gid, ChatType::kGroup);
        self->env_.sessions->loadSessions();
    });
}

void OfflineMessageSync::updateMessageDtoAndSyncMessagesWithBrief(const QVariantMap& entry, MyDataBase& db,
                                                                  const QString& fallbackName) {
    const QString me = env_.loginUid;
    const qint64 chatType = intOf(entry.value(QStringLiteral("type")));
    const QString gid = textOf(entry.value(QStringLiteral("gId")));
    const quint64 msgType = quint64(intOf(entry.value(QStringLiteral("msgType"))));
    // Any type other than group is looked up as a one-to-one chat.
    const MessageDtoPtr stored = db.chatListTable()->findMessageDto(gid, chatType == ChatType::kGroup ? ChatType::kGroup : ChatType::kSingle);
    // Starting from the stored row keeps the fields the brief does not set. Without a stored row a
    // default one is filled.
    MessageDto dto = stored ? *stored : MessageDto();
    const QString previousName = dto.name;

    dto.fid = textOf(entry.value(QStringLiteral("fid")));
    const QString tid = textOf(entry.value(QStringLiteral("tid")));
    dto.tid = tid;
    dto.gId = gid;
    dto.isTop = Json::flagValue(entry.value(QStringLiteral("pin")));
    dto.seq = intOf(entry.value(QStringLiteral("seq")));
    dto.type = qint32(chatType);
    // The row's `tid` must name the other user, but a message they sent is addressed to the
    // account itself. For user 42 in "7_42" the 42 is replaced by 7; if the id names no other
    // user, the sender is used.
    if (chatType != ChatType::kGroup && tid == me) {
        const QString peer = peerOfConversation(gid, me);
        dto.tid = peer.isEmpty() ? dto.fid : peer;
    }
    // The brief carries the whole count: it replaces the stored one, so a brief applied twice
    // does not count its messages twice.
    dto.num = std::max<qint64>(0, intOf(entry.value(QStringLiteral("num"))));
    dto.msgType = msgType;
    dto.remind = textOf(entry.value(QStringLiteral("remind")));
    // A brief older than the row's last message keeps the row's text (it never goes back in time).
    const bool older = stored && intOf(entry.value(QStringLiteral("time"))) < stored->time;
    // The time only moves forward, so a late brief cannot push the conversation down the list.
    dto.time = std::max(dto.time, intOf(entry.value(QStringLiteral("time"))));
    dto.msg = ChatMessageHelpers::messageContentForShow(entry);

    QString name;
    if (chatType == ChatType::kGroup) {
        if (auto group = getGroupEntity(gid)) name = group->g_name;
        const QString sender = textOf(entry.value(QStringLiteral("name")));
        // Group texts show who wrote them, as in "Ann：hello". System notices and the user's own
        // messages go without the name.
        if (!sender.isEmpty() && !ChatMessageHelpers::isSystmeMsg(msgType) && dto.fid != me)
            dto.msg = QStringLiteral("%1：%2").arg(sender, dto.msg);
        // Ordinary members get an empty text for such an entry. With an unknown role the
        // comparison fails and the text stays.
        if (intOf(entry.value(QStringLiteral("showCus"))) == 1 && groupRole(gid) == QLatin1String("2"))
            dto.msg = QString();
    } else {
        if (env_.delegate)
            if (auto user = env_.delegate->rosterByUid(tid == me ? dto.fid : tid)) name = user->tempName();
        // The text is made here from the friend's name, then used for the row and also stored as a
        // message, so the open chat shows the same line. An entry without an `fp` changes the row
        // only.
        if (msgType == MsgType::kFriendAccepted) {
            dto.msg = name + mlxTr(QStringLiteral("已经是好友,开始聊天吧!"));
            ChatMessage notice;
            ChatMessage::fieldTable().fill(notice, entry);
            notice.txt = dto.msg;
            // Stored as received (or delivered, from another device): never as one still to send.
            notice.sendStatus = notice.fid == me ? 1 : 3;
            if (!notice.fp.isEmpty()) db.chatMsgHistoryTable()->insertMessage(notice);
        }
    }
    // The name comes from the group list or the roster first, then from the stored row, and last
    // from the fetched user or the id.
    if (name.isEmpty()) name = !previousName.isEmpty() ? previousName : fallbackName;
    // A null text is turned into an empty one, since Qt binds a null string as SQL NULL.
    dto.name = name.isNull() ? QStringLiteral("") : name;
    if (msgType == MsgType::kAvatarChanged) {
        // In a one-to-one chat `dto.tid` already names the other user here, because of the
        // replacement above.
        if (env_.updateAvatar) env_.updateAvatar(dto.tid, textOf(entry.value(QStringLiteral("avatar"))));
        dto.msg = QString();
    }
    // Has to follow all the branches that set the text. Message text, type and sender go back to
    // the stored ones, while the unread count, the pin, the reminder and the name still come from
    // the brief. With 50 stored and 48 in the brief the row keeps 50.
    if (older) {
        dto.msg = stored->msg;
        dto.msgType = stored->msgType;
        dto.fid = stored->fid;
        dto.seq = std::max(dto.seq, stored->seq);
    }
    SessionsManager::saveAlarm(db, dto);
    // The row may come after the list's reload (an unknown group or peer is fetched first).
    if (env_.sessions) env_.sessions->loadSessions();
}

QVariantMap OfflineMessageSync::pageBody(const PageRequest& r) const {
    return QVariantMap{{QStringLiteral("userUid"), env_.loginUid},
                       {QStringLiteral("chatType"), r.chatType},
                       {QStringLiteral("readTime"), r.readTime},
                       {QStringLiteral("gId"), r.gId},
                       {QStringLiteral("pageIndex"), r.page},
                       {QStringLiteral("pageSize"), r.pageSize},
                       {QStringLiteral("currTime"), r.currTime}};
}

void OfflineMessageSync::queryOfflineMsg(const PageRequest& request) {
    if (!env_.queues || !env_.postPage) return;
    std::weak_ptr<OfflineMessageSync> weak = weak_from_this();
    // The wait for a slot blocks its thread, so it is done on a queue of its own and not on the
    // main thread or the database queue.
    env_.queues->offlineMsgQueue()->async([weak, request] {
        // Waits for a free slot; gives up only when the account goes away.
        for (;;) {
            // The strong reference lasts for one round of at most 100 ms. Between rounds the
            // object can be destroyed, and the next lock() then ends the loop.
            auto self = weak.lock();
            if (!self || self->stopped_) return;
            if (self->inFlight_.tryAcquire(1, 100)) break;
        }
        auto self = weak.lock();
        // A slot taken just before needs no release here, since the semaphore is gone together
        // with the object.
        if (!self) return;
        ++self->pageRequests_;
        self->env_.postPage(self->pageBody(request), [weak, request](const std::optional<QVariant>& reply) {
            auto s = weak.lock();
            if (!s) return;
            // The slot is given back before the reply is looked at, whether the request succeeded
            // or failed. A path that missed this would lower the number of parallel requests for
            // good.
            s->inFlight_.release();
            if (reply && reply->typeId() == QMetaType::QVariantMap) {
                s->pageArrived(reply->toMap(), request);
                return;
            }
            ++s->failedPages_;
            // A retry goes through the queue again and waits for a new slot. With `kPageRetries`
            // used up the page is given up for now; the brief's record is left in place, so the
            // next pass can ask again.
            if (request.retryCount < kPageRetries) {
                PageRequest again = request;
                ++again.retryCount;
                s->queryOfflineMsg(again);
            } else {
                IMLOG(QStringLiteral("离线消息拉取失败 gId=%1 page=%2").arg(request.gId).arg(request.page));
            }
        });
    });
}

// Goes out at once, with neither the slot limit nor the retries of queryOfflineMsg(), and marks
// its body with "type" 2. A failed request ends here without a trace; a good reply takes the same
// way as any other page.
void OfflineMessageSync::loadOfflineMsgFromServer(const PageRequest& request) {
    if (!env_.postPage) return;
    QVariantMap body = pageBody(request);
    body.insert(QStringLiteral("type"), 2);
    ++pageRequests_;
    std::weak_ptr<OfflineMessageSync> weak = weak_from_this();
    env_.postPage(body, [weak, request](const std::optional<QVariant>& reply) {
        auto s = weak.lock();
        if (!s || !reply || reply->typeId() != QMetaType::QVariantMap) return;
        s->pageArrived(reply->toMap(), request);
    });
}

void OfflineMessageSync::pageArrived(const QVariantMap& data, const PageRequest& request) {
    std::weak_ptr<OfflineMessageSync> weak = weak_from_this();
    onDb([weak, data, request](MyDataBase& db) {
        auto self = weak.lock();
        if (!self) return;
        // The key is tested first because a missing one would be read as 0.
        if (request.chatType == ChatType::kSingle && self->env_.raiseReadSeq &&
            data.contains(QStringLiteral("friendReadSeq")))
            self->env_.raiseReadSeq(request.gId, intOf(data.value(QStringLiteral("friendReadSeq"))));
        self->asyncProcessMessages(data, request, db);
    });
}

void OfflineMessageSync::asyncProcessMessages(const QVariantMap& data, const PageRequest& request, MyDataBase& db) {
    const qint64 total = intOf(data.value(QStringLiteral("total")));
    // Rounds up: 41 messages at 20 a page give (41 + 19) / 20 = 3 pages, and 40 give 2. A page
    // size of 0 or less would divide by zero, so there any messages at all count as one page.
    const qint64 pages = request.pageSize > 0 ? (total + request.pageSize - 1) / request.pageSize : (total > 0);
    if (pages > 0)
        db.offlineMsgBriefTable()->updateSunPageWithID(request.briefId, pages);
    else
        db.offlineMsgBriefTable()->deleteWithID(request.briefId);

    // Looked up once for the whole page. One-to-one chats have no role, and the test for "2" below
    // fails for them.
    const QString role = request.chatType == ChatType::kGroup ? groupRole(request.gId) : QString();
    ChatMessagePtr oldest;
    for (const QVariant& item : data.value(QStringLiteral("content")).toList()) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        auto m = std::make_shared<ChatMessage>();
        ChatMessage::fieldTable().fill(*m, item.toMap());
        if (m->msgType == MsgType::kRecall) {
            // The recalled message is deleted by its own `fp`. The recall notice is then stored
            // like a message, except for ordinary members of a group, who do not get to see it.
            if (!m->sourceFp.isEmpty()) db.chatMsgHistoryTable()->deleteMessageWihtFp(m->sourceFp);
            if (m->type == ChatType::kGroup && role == QLatin1String("2")) continue;
        } else if (m->msgType == MsgType::kGroupChanged) {
            // The locally known name is applied at once, and the server's follows when the fetch
            // below completes. The notice itself goes on to be stored.
            if (env_.sessions)
                if (auto group = getGroupEntity(request.gId))
                    env_.sessions->updateChatName(group->g_name, request.gId, ChatType::kGroup);
            renameFromServer(request.gId);
        } else if (m->msgType == MsgType::kGroupDismissed) {
            // A dismissed group ends the page at once: the remaining messages are skipped, the
            // brief is deleted and checkHasMore() is not reached, so no further page is requested.
            if (env_.deleteGroup) env_.deleteGroup(m->gId);
            db.offlineMsgBriefTable()->deleteWithID(request.briefId);
            return;
        } else if (m->msgType == MsgType::kAvatarChanged) {
            // An avatar change is applied but not stored as a message.
            if (request.chatType == ChatType::kSingle && env_.updateAvatar) env_.updateAvatar(m->tid, m->avatar);
            continue;
        }
        if (m->fp.isEmpty()) continue;
        m->sendStatus = m->fid == env_.loginUid ? 1 : 3;
        // Notes with each message the brief and the page that brought it.
        m->offlinemsgbriefId = QString::number(request.briefId);
        m->offlinemsgCurrentPage = qint32(request.page);
        db.chatMsgHistoryTable()->insertMessage(*m);
        // The number may be open as a hole; closing it keeps the repair from asking for a message
        // that has just arrived.
        db.receiverMessageLostTable()->deleteMsg(*m);
        db.chatMsgHistoryTable()->updateMessageSendStatus(*m);
        // Keeps the lowest positive number of this page. A message without a number says nothing
        // about holes and is passed over.
        if (m->seq > 0 && (!oldest || m->seq < oldest->seq)) oldest = m;
    }
    const bool isEnd = intOf(data.value(QStringLiteral("last"))) != 0;
    // A text lost on the link just before these waited offline lies below the oldest of them.
    // Pages run from the newest back: once the last one is in, look for holes there as for a
    // text arriving over the link.
    if (oldest && (isEnd || request.page >= pages)) {
        // The search covers the numbers below the one given, so adding 1 brings the oldest message
        // itself into it. With 90 and 95 stored around the gap, the call with 96 sees both and
        // records 91 to 94.
        LostMessageRepair::recordHolesBelow(db, oldest->gId, oldest->seq + 1);
        if (env_.bridgeGap) env_.bridgeGap(db, *oldest);
    }
    // From page `kAutoPages` on the following page is not requested automatically, though its
    // number is still recorded in the brief.
    checkHasMore(request, pages, isEnd, request.page < kAutoPages, db);
    // An open chat is refreshed for the first page alone, which holds the newest messages.
    if (request.page <= 1 && env_.reload) env_.reload(request.gId, request.chatType);
}

void OfflineMessageSync::checkHasMore(const PageRequest& request, qint64 pages, bool isEnd, bool autoNext,
                                      MyDataBase& db) {
    IMLOG(QStringLiteral("拉去完成确认参数 一个gId=%1会话完成--%2").arg(request.gId).arg(request.page));
    // The end is taken from the server's "last" flag, not from the page count. It deletes the
    // brief, so later passes no longer ask for this conversation.
    if (isEnd) {
        db.offlineMsgBriefTable()->deleteWithID(request.briefId);
        return;
    }
    // Records the page to come, not the one just stored. This is done before the next request, so
    // the progress is kept even if that request is never answered.
    db.offlineMsgBriefTable()->updatePageWithID(request.briefId, request.page + 1);
    if (request.page < pages && autoNext) {
        PageRequest next = request;
        ++next.page;
        // Failures are counted for each page separately, so retries used on this page do not
        // shorten those of the next.
        next.retryCount = 0;
        queryOfflineMsg(next);
    }
}
