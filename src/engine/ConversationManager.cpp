#include "engine/ConversationManager.h"

#include "engine/AccountDelegate.h"
#include "engine/NeighbourServices.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Log.h"
#include "storage/MyDataBase.h"
#include "transport/QoS4SendDaemon.h"

ConversationManager::ConversationManager(QString loginUid, std::shared_ptr<MyDataBase> db,
                                         std::shared_ptr<QueuesManager> queues,
                                         std::shared_ptr<SessionsManager> sessions, AccountDelegate* delegate)
    : loginUid_(std::move(loginUid)), db_(std::move(db)), queues_(std::move(queues)), sessions_(std::move(sessions)),
      delegate_(delegate) {}

void ConversationManager::onDb(std::function<void(MyDataBase&)> work) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->async([db, work = std::move(work)] { work(*db); });
}

qint64 ConversationManager::unreadIncrement(const ChatMessage& m, bool hidden) const {
    if (hidden || m.fid == loginUid_ || m.msgType == 10) return 0;
    if (delegate_ && delegate_->isInChatRoom(m.gId, m.type)) return 0;
    return 1;
}

void ConversationManager::addChatMessageData(const ChatMessagePtr& message, bool playAudio, bool hidden) {
    if (!message) return;
    if (playAudio) ChatSoundPlayer::playMessageReceivedSound();
    const qint64 increment = unreadIncrement(*message, hidden);
    auto sessions = sessions_;
    const ChatMessagePtr m = message;
    const QString name = sessions ? sessions->conversationName(*m) : QString();
    onDb([m, hidden, increment, sessions, name](MyDataBase& db) {
        if (!db.chatMsgHistoryTable()->insertMessage(*m))
            IMLOG(QStringLiteral("消息写入失败 fp=%1").arg(m->fp));
        if (!sessions) return;
        if (!hidden) {
            sessions->addChatMessageAlarm(m, name, m->msgType == 98 ? 0 : increment);
        } else if (m->msgType == 93) {
            auto listed = std::make_shared<ChatMessage>(*m);
            listed->txt = QStringLiteral("");
            sessions->addChatMessageAlarm(listed, name, 0);
        }
    });
}

void ConversationManager::processSystemMsg_90_91_92(const ChatMessagePtr& notice) {
    if (!notice) return;
    if (!notice->sourceFp.isEmpty()) {
        QoS4SendDaemon::sharedInstance().remove(notice->sourceFp);
        const QString fp = notice->sourceFp;
        onDb([fp](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessages({fp}, 2); });
    }
    if (notice->msgType != 90) addChatMessageData(notice, true, notice->type == 2 ? notice->showCus : false);
}

void ConversationManager::messageDidRead(const ChatMessagePtr& receipt) {
    if (!receipt) return;
    const QString fp = receipt->readFp;
    const QString gid = receipt->gId;
    onDb([fp, gid](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessageDidRead(fp, gid); });
    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_DIDREAD);
}

void ConversationManager::deleteGroupMsgInfo(const QString& gid) {
    if (sessions_) sessions_->deleteMessageDtoWithGId(gid, 2);
    if (delegate_) delegate_->removeGroupFromList(gid);
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->sync([db, gid] { db->chatMsgHistoryTable()->deleteMessages(gid, 2); });
}

void ConversationManager::deleteConversation(const QString& gid, qint64 chatType) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->sync([db, gid, chatType] { db->chatMsgHistoryTable()->deleteMessages(gid, chatType); });
}

void ConversationManager::processMessagesBeReceived(const MessagePtr&, const QString& fp) {
    if (fp.isEmpty()) return;
    onDb([fp](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessages({fp}, 1); });
}

void ConversationManager::messagesLosted(const QList<MessagePtr>& lost) {
    QStringList fps;
    for (const auto& p : lost)
        if (p && !p->fp.isEmpty()) fps << p->fp;
    if (fps.isEmpty()) return;
    onDb([fps](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessages(fps, 2); });
}
