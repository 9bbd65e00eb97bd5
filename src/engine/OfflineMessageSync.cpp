#include "engine/OfflineMessageSync.h"

#include "engine/AccountDelegate.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Collections.h"
#include "foundation/Log.h"
#include "storage/MyDataBase.h"
#include "storage/OfflineMsgTimeTable.h"
#include "storage/ReceiverMessageLostTable.h"

namespace {

QString textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return QString::number(qint64(v.toDouble()));
    return v.toString();
}

qint64 intOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return Json::leadingInteger(v.toString());
    return v.toLongLong();
}

}  // namespace

OfflineMessageSync::OfflineMessageSync(Env env) : env_(std::move(env)) {}

OfflineMessageSync::~OfflineMessageSync() { stopped_ = true; }

void OfflineMessageSync::onDb(std::function<void(MyDataBase&)> work) {
    if (!env_.db || !env_.queues) return;
    auto db = env_.db;
    env_.queues->dbQueue()->async([db, work = std::move(work)] { work(*db); });
}

QString OfflineMessageSync::groupRole(const QString& gid) const {
    if (!env_.delegate) return QString();
    const GroupEntityPtr group = env_.delegate->getGroupInfoByGid(gid);
    return group ? group->role : QString();
}

QString OfflineMessageSync::lastReadSessionsTime() {
    qint64 latest = 0;
    if (env_.db && env_.queues) {
        auto db = env_.db;
        env_.queues->dbQueue()->sync([&] { latest = db->chatMsgHistoryTable()->latestReceiveMsgTime(); });
    }
    // An empty text, not a null one: the window table matches it by value when it is deleted.
    return latest > 0 ? QString::number(latest) : QStringLiteral("");
}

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
    env_.queues->dbQueue()->sync([&] {
        unfinished = db->offlineMsgBriefTable()->getLoadFaildData();
        windows = db->offlineMsgTimeTable()->queryOfflineMsgTime();
    });
    for (const OfflineMsgBriefInfoPtr& b : unfinished) {
        if (!b) continue;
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
    env_.postBrief(body, [weak, readTime, currTime](const std::optional<QVariant>& reply) {
        auto self = weak.lock();
        if (!self || !reply || reply->typeId() != QMetaType::QVariantMap) return;  // the window is asked again
        const QVariantMap data = reply->toMap();
        const QVariantList entries = data.value(QStringLiteral("brief")).toList();
        const QVariantList blocked = data.value(QStringLiteral("blockOrDeleteFriends")).toList();
        if (!entries.isEmpty()) {
            const QString rt = textOf(data.value(QStringLiteral("readTime")));
            const QString ct = textOf(data.value(QStringLiteral("currTime")));
            const qint64 pageSize = intOf(data.value(QStringLiteral("pageSize")));
            const QVariantList infoNumber = data.value(QStringLiteral("infoNumber")).toList();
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
                if (self->env_.removeFriend) self->env_.removeFriend(textOf(item.value(QStringLiteral("friendId"))));
                if (self->env_.sessions && !gid.isEmpty()) self->env_.sessions->deleteMessageDtoWithGId(gid, 0);
                if (self->env_.forgetReadSeq && !gid.isEmpty()) self->env_.forgetReadSeq(gid);
            }
            db->offlineMsgTimeTable()->deleteWithRecordWithReadTime(readTime.isNull() ? QStringLiteral("") : readTime,
                                                                    currTime);
        });
    });
}

void OfflineMessageSync::storeSessionsAndLoadSyncOfflineMsg(const QVariantList& entries, const QString& readTime,
                                                            const QString& currTime, qint64 pageSize,
                                                            const QVariantList& infoNumber,
                                                            const QVariantList& blockOrDeleteFriends) {
    MyDataBase& db = *env_.db;
    QSet<QString> blocked;
    for (const QVariant& b : blockOrDeleteFriends) blocked.insert(textOf(b.toMap().value(QStringLiteral("gId"))));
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
        if (msgType == 97 || msgType == 95) {
            if (env_.deleteGroup) env_.deleteGroup(gid);
            continue;
        }
        const QString fid = textOf(entry.value(QStringLiteral("fid")));
        const QString tid = textOf(entry.value(QStringLiteral("tid")));
        if (env_.setMute && entry.contains(QStringLiteral("mute"))) {
            const bool mute = intOf(entry.value(QStringLiteral("mute"))) != 0;
            if (chatType == 2) env_.setMute(2, gid, mute);
            else if (chatType == 0) env_.setMute(0, fid == env_.loginUid ? tid : fid, mute);
        }
        // A cleared conversation starts at the clean time.
        QString entryReadTime = readTime;
        const qint64 cleanTime = intOf(entry.value(QStringLiteral("cleanTime")));
        if (cleanTime >= 1) {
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
        const qint64 briefId = db.offlineMsgBriefTable()->findOfflineMsgBriefId(brief).value_or(0);
        if (msgType == 94 && env_.sessions && !brief.gName.isEmpty())
            env_.sessions->updateChatName(brief.gName, gid, 2);

        QVariantMap copy = entry;
        copy.insert(QStringLiteral("num"), knownSeq.contains(gid)
                                               ? intOf(entry.value(QStringLiteral("seq"))) - knownSeq.value(gid)
                                               : 0);
        const PageRequest first{chatType, entryReadTime, gid, 1, pageSize, currTime, briefId, 0};
        auto proceed = [weak, copy, first](bool ok) {
            auto self = weak.lock();
            if (!self || !ok) return;  // the brief keeps page 0 and is asked again by the next pass
            self->onDb([weak, copy](MyDataBase& db) {
                if (auto s = weak.lock()) s->updateMessageDtoAndSyncMessagesWithBrief(copy, db);
            });
            self->queryOfflineMsg(first);
        };
        // The conversation's group or peer must be known before its row is made.
        bool known = true;
        QString peer = chatType == 2 ? gid : (tid == env_.loginUid ? fid : tid);
        if (env_.delegate)
            known = chatType == 2 ? env_.delegate->getGroupInfoByGid(gid) != nullptr
                                  : env_.delegate->rosterByUid(peer) != nullptr;
        if (known || !env_.fetchInfo)
            proceed(true);
        else
            env_.fetchInfo(chatType, peer, proceed);
    }
    if (env_.sessions) env_.sessions->loadSessions();
}

void OfflineMessageSync::updateMessageDtoAndSyncMessagesWithBrief(const QVariantMap& entry, MyDataBase&) {
    if (!env_.sessions) return;
    auto m = std::make_shared<ChatMessage>();
    ChatMessage::fieldTable().fill(*m, entry);
    m->type = quint64(intOf(entry.value(QStringLiteral("type"))));
    m->gId = textOf(entry.value(QStringLiteral("gId")));
    m->seq = intOf(entry.value(QStringLiteral("seq")));
    m->time = intOf(entry.value(QStringLiteral("time")));
    m->txt = ChatMessageHelpers::messageContentForShow(entry);
    const qint64 msgType = intOf(entry.value(QStringLiteral("msgType")));
    QString name;
    if (m->type == 2) {
        if (env_.delegate)
            if (auto group = env_.delegate->getGroupInfoByGid(m->gId)) name = group->g_name;
        if (entry.value(QStringLiteral("showCus")).toInt() == 1 && groupRole(m->gId) == QLatin1String("2"))
            m->txt = QString();
    } else {
        const QString peer = m->tid == env_.loginUid ? m->fid : m->tid;
        if (env_.delegate)
            if (auto user = env_.delegate->rosterByUid(peer)) name = user->tempName();
    }
    if (msgType == 40) {
        if (env_.updateAvatar) env_.updateAvatar(m->tid, textOf(entry.value(QStringLiteral("avatar"))));
        m->txt = QString();
    }
    env_.sessions->addChatMessageAlarm(m, name, std::max<qint64>(0, intOf(entry.value(QStringLiteral("num")))));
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
    env_.queues->offlineMsgQueue()->async([weak, request] {
        // Waits for a free slot; gives up only when the account goes away.
        for (;;) {
            auto self = weak.lock();
            if (!self || self->stopped_) return;
            if (self->inFlight_.tryAcquire(1, 100)) break;
        }
        auto self = weak.lock();
        if (!self) return;
        ++self->pageRequests_;
        self->env_.postPage(self->pageBody(request), [weak, request](const std::optional<QVariant>& reply) {
            auto s = weak.lock();
            if (!s) return;
            s->inFlight_.release();
            if (reply && reply->typeId() == QMetaType::QVariantMap) {
                s->pageArrived(reply->toMap(), request);
                return;
            }
            ++s->failedPages_;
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
        if (request.chatType == 0 && self->env_.raiseReadSeq && data.contains(QStringLiteral("friendReadSeq")))
            self->env_.raiseReadSeq(request.gId, intOf(data.value(QStringLiteral("friendReadSeq"))));
        self->asyncProcessMessages(data, request, db);
    });
}

void OfflineMessageSync::asyncProcessMessages(const QVariantMap& data, const PageRequest& request, MyDataBase& db) {
    const qint64 total = intOf(data.value(QStringLiteral("total")));
    const qint64 pages = request.pageSize > 0 ? (total + request.pageSize - 1) / request.pageSize : (total > 0);
    if (pages > 0)
        db.offlineMsgBriefTable()->updateSunPageWithID(request.briefId, pages);
    else
        db.offlineMsgBriefTable()->deleteWithID(request.briefId);

    const QString role = request.chatType == 2 ? groupRole(request.gId) : QString();
    for (const QVariant& item : data.value(QStringLiteral("content")).toList()) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        auto m = std::make_shared<ChatMessage>();
        ChatMessage::fieldTable().fill(*m, item.toMap());
        if (m->msgType == 98) {
            if (!m->sourceFp.isEmpty()) db.chatMsgHistoryTable()->deleteMessageWihtFp(m->sourceFp);
            if (m->type == 2 && role == QLatin1String("2")) continue;
        } else if (m->msgType == 94) {
            if (env_.sessions && env_.delegate)
                if (auto group = env_.delegate->getGroupInfoByGid(request.gId))
                    env_.sessions->updateChatName(group->g_name, request.gId, 2);
        } else if (m->msgType == 97) {
            if (env_.deleteGroup) env_.deleteGroup(m->gId);
            db.offlineMsgBriefTable()->deleteWithID(request.briefId);
            return;
        } else if (m->msgType == 40) {
            if (request.chatType == 0 && env_.updateAvatar) env_.updateAvatar(m->tid, m->avatar);
            continue;
        }
        if (m->fp.isEmpty()) continue;
        m->sendStatus = m->fid == env_.loginUid ? 1 : 3;
        m->offlinemsgbriefId = QString::number(request.briefId);
        m->offlinemsgCurrentPage = qint32(request.page);
        db.chatMsgHistoryTable()->insertMessage(*m);
        db.receiverMessageLostTable()->deleteMsg(*m);
        db.chatMsgHistoryTable()->updateMessageSendStatus(*m);
    }
    checkHasMore(request, pages, intOf(data.value(QStringLiteral("last"))) != 0, request.page < kAutoPages, db);
    if (request.page <= 1 && env_.reload) env_.reload(request.gId, request.chatType);
}

void OfflineMessageSync::checkHasMore(const PageRequest& request, qint64 pages, bool isEnd, bool autoNext,
                                      MyDataBase& db) {
    IMLOG(QStringLiteral("拉去完成确认参数 一个%1会话完成--%2").arg(request.gId).arg(request.page));
    if (isEnd) {
        db.offlineMsgBriefTable()->deleteWithID(request.briefId);
        return;
    }
    db.offlineMsgBriefTable()->updatePageWithID(request.briefId, request.page + 1);
    if (request.page < pages && autoNext) {
        PageRequest next = request;
        ++next.page;
        next.retryCount = 0;
        queryOfflineMsg(next);
    }
}
