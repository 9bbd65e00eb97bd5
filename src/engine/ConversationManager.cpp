/*
 * Carries chat messages between the UDP transport, the history table and the conversation list,
 * and tells registered handlers about each change. An outgoing call builds a message, stores its
 * row, uploads media where needed and hands the packet to the sender; receipts, losses and
 * refusals later settle the row's sendStatus (0 sending, 1 delivered, 2 failed), found by the
 * fingerprint fp. Incoming messages, notices and recalls meet in addChatMessageData. Table work
 * runs on the database queue, while most media messages are built on the message queue. Two
 * read-sequence maps, guarded by seqMutex_, are mirrored in the user defaults.
 */
#include "engine/ConversationManager.h"

#include "engine/AccountDelegate.h"
#include "engine/ChatMessageHelpers.h"
#include "engine/GroupMemberDirectory.h"
#include "engine/NeighbourServices.h"
#include "engine/NotificationCenterFactory.h"
#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "storage/ChatKinds.h"
#include "storage/FaSoundHelper.h"
#include "storage/FileManager.h"
#include "storage/IMLoginUser.h"
#include "storage/MyDataBase.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/QoS4SendDaemon.h"
#include "transport/TransportEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// User-default key of the map from conversation id to the highest sequence number reported read;
// messageDidRead raises it for single chats.
const QString kMaxSeqDictKey = QStringLiteral("maxSeqDict");
// A separate map with its own key: raiseOwnReadSeq writes it, and deleteMaxReadSeqWithGid leaves
// it alone.
const QString kOwnReadSeqDictKey = QStringLiteral("ownReadSeqDict");

// Returns the first non-empty text among the keys, tried in the order given. A reply that is no
// map converts to an empty one, so it ends in an empty string just like a missing key; the upload
// callbacks test for that one case.
QString mapText(const QVariant& data, std::initializer_list<const char*> keys) {
    const QVariantMap map = data.toMap();
    for (const char* k : keys) {
        const QString v = map.value(QLatin1String(k)).toString();
        if (!v.isEmpty()) return v;
    }
    return QString();
}
}  // namespace

// faSoundHelper_ is built from the member fm_, because the parameter fm has been moved from by
// then; fm_ must therefore be declared before faSoundHelper_ in the class. The object has to be
// owned by a shared_ptr, since the asynchronous methods call shared_from_this. The services may be
// null: each use here is guarded.
ConversationManager::ConversationManager(QString loginUid, std::shared_ptr<MyDataBase> db,
                                         std::shared_ptr<QueuesManager> queues,
                                         std::shared_ptr<SessionsManager> sessions, AccountDelegate* delegate,
                                         std::shared_ptr<FileManager> fm)
    : loginUid_(std::move(loginUid)), db_(std::move(db)), queues_(std::move(queues)), sessions_(std::move(sessions)),
      delegate_(delegate), fm_(std::move(fm)), faSoundHelper_(std::make_shared<FaSoundHelper>(fm_)) {}

// ---------------------------------------------------------------------------------------------
// Plumbing

void ConversationManager::onDb(std::function<void(MyDataBase&)> work) {
    // Without a database or queues the work is dropped silently.
    if (!db_ || !queues_) return;
    // The task holds its own reference to the database, so queued work can still run after this
    // manager is gone. Work that also needs the manager must capture it itself.
    auto db = db_;
    queues_->dbQueue()->async([db, work = std::move(work)] { work(*db); });
}

// Blocks until the work has run, which is why callers may capture locals by reference and read the
// results on the next line. If the database or queues are missing the work does not run, and those
// locals keep their initial values, for example a null message.
void ConversationManager::onDbSync(const std::function<void(MyDataBase&)>& work) {
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->sync([db, &work] { work(*db); });
}

void ConversationManager::onMessageQueue(std::function<void()> work) {
    // Without queues the work is dropped, together with any completion it captured.
    if (!queues_) return;
    queues_->messageQueue()->dispatch(std::move(work));
}

// The signed-in user's avatar version as text, stamped into outgoing messages; "0" when there is
// no delegate to ask.
QString ConversationManager::avatar() const {
    if (!delegate_) return QStringLiteral("0");
    return QString::number(delegate_->loginRostoer().avatarVersion);
}

// Message times and the resend window both use the transport's clock, so that their difference in
// reSendMessage is meaningful.
qint64 ConversationManager::now() const { return TransportEnvironment::current().nowMs(); }

DisposablePtr ConversationManager::updateMessages(UpdateMessageHandle h) {
    return updateMessageHandles_.add(std::move(h));
}
DisposablePtr ConversationManager::updateSendStautsMesssage(UpdateMessageStatusHandle h) {
    return updateMessageStatusHandles_.add(std::move(h));
}
DisposablePtr ConversationManager::updateDidReadStautsMesssage(UpdateDidReadHandle h) {
    return updateMessageDidReadStatusHandles_.add(std::move(h));
}
DisposablePtr ConversationManager::reloadMsgData(ReloadMsgHandle h) { return relaodMsgHandles_.add(std::move(h)); }
DisposablePtr ConversationManager::removeMessageHandleMessages(RemoveMessageHandle h) {
    return removeMessageHandles_.add(std::move(h));
}

// ---------------------------------------------------------------------------------------------
// Outgoing

void ConversationManager::sendMessage(const ChatMessagePtr& message, bool needSaveToSql, SendResult done) {
    // A null message is ignored and done is not called. Pass needSaveToSql as false when the row
    // already exists, as after an upload or on a resend, or when no row is wanted, as in withDraw;
    // the handlers and the conversation row are then left alone too.
    if (!message) return;
    // The row goes in first, so that a receipt arriving at once finds it, and is committed before
    // the packet leaves: a message the user saw go out survives the process being killed.
    if (needSaveToSql) {
        const ChatMessage row = *message;
        onDbSync([&row](MyDataBase& db) {
            if (!db.chatMsgHistoryTable()->insertMessage(row)) IMLOG(QStringLiteral("消息写入失败 fp=%1").arg(row.fp));
            db.commitPendingWrites();
        });
    }
    // Zero means that the sender took the packet, not that the peer has it. Delivery is reported
    // later through processMessagesBeReceived, which sets the status to 1.
    const int code = LocalUDPDataSender::sharedInstance().sendCommonData(message);
    if (code != 0) {
        message->sendStatus = 2;
        if (needSaveToSql) {
            const QString fp = message->fp;
            onDbSync([&fp](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessages({fp}, 2); });
        }
        if (done) done(kSendRefused);
    } else if (done) {
        done(kSendOk);
    }
    // This comes after the send, so the handlers already see status 2 if the packet was refused.
    // The unread count is raised by 0, since the message is the user's own.
    if (needSaveToSql && !message->revoked) {
        callUpdate(message, QString());
        addChatMessageAlarm(message, 0);
    }
}

void ConversationManager::saveAndRefreshUI(const ChatMessagePtr& message) {
    // Used for media: the bubble appears before the upload starts, and the row is committed before
    // this returns. uploadAndSend relies on that row, because its later steps update it and do not
    // insert one.
    if (!message) return;
    if (!message->revoked) {
        callUpdate(message, QString());
        addChatMessageAlarm(message, 0);
    }
    const ChatMessage row = *message;
    onDbSync([&row](MyDataBase& db) {
        if (!db.chatMsgHistoryTable()->insertMessage(row)) IMLOG(QStringLiteral("消息写入失败 fp=%1").arg(row.fp));
        db.commitPendingWrites();
    });
}

// Puts the message on its conversation's row under the name the sessions manager finds.
// flagNumToAdd is what the unread count grows by; messages sent from here pass 0.
void ConversationManager::addChatMessageAlarm(const ChatMessagePtr& message, qint64 flagNumToAdd) {
    if (!message || !sessions_) return;
    const QString name = sessions_->conversationName(*message);
    sessions_->addChatMessageAlarm(message, name, flagNumToAdd);
}

void ConversationManager::sendPlainText(const QString& to, const QString& assistName, const QString& text,
                                        const QString& gid, const QStringList& uids, quint64 chatType,
                                        SendResult done) {
    // An empty replyMessageFp marks a text that answers no earlier message.
    sendPlainText(to, assistName, text, gid, QString(), uids, chatType, std::move(done));
}

void ConversationManager::sendPlainText(const QString& to, const QString& assistName, const QString& text,
                                        const QString& gid, const QString& replyMessageFp, const QStringList& uids,
                                        quint64 chatType, SendResult done) {
    auto m = ChatMessageHelpers::createTextInfoWihtToId(to, gid, chatType, text, assistName, avatar(), uids,
                                                        replyMessageFp);
    sendMessage(m, true, std::move(done));
}

void ConversationManager::sendRedMsg(const QString& to, const QString& gid, const QString& senderName, qint64 redId,
                                     qint64 redPackType, const QString& text, quint64 chatType, SendResult done) {
    auto m = ChatMessageHelpers::createRedPackMsgWihtToId(to, gid, chatType, text, senderName, avatar(), redId,
                                                          redPackType);
    sendMessage(m, true, std::move(done));
}

// Sends a recall that names its target in sourceFp. It stores nothing and removes nothing locally:
// replacing the recalled row is the job of addChatMessageData.
void ConversationManager::withDraw(const QString& to, const QString& gid, const QString& sourceFp,
                                   const QString& senderName, quint64 chatType, SendResult done) {
    // The visible text is the sender's name, a space and the translated phrase for a recalled
    // message.
    const QString txt = QStringLiteral("%1 %2").arg(senderName, mlxTr(QStringLiteral("撤回一条消息")));
    auto m = ChatMessageHelpers::createWithdrawMsgWihtToId(to, gid, sourceFp, chatType, txt, senderName);
    sendMessage(m, false, std::move(done));
}

// The picture is prepared on the message queue, away from the caller. Capturing self keeps the
// manager alive until the task has run.
void ConversationManager::sendImage(const QImage& image, const QString& to, const QString& gid,
                                    const QString& assistName, quint64 chatType, SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, image, to, gid, assistName, chatType, done] {
        // If preparation fails the name is empty, yet the message is still shown and stored. The
        // upload step then receives no name, and the user sees the outcome on the bubble.
        const auto name = self->fm_ ? self->fm_->preparedImageForUpload(image, false) : std::nullopt;
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(to, gid, chatType, name.value_or(QString()), assistName,
                                                             self->avatar(), MsgType::kImage, image.width(),
                                                             image.height(), QString(), 0);
        self->saveAndRefreshUI(m);
        self->uploadAndSend(m, done);
    });
}

// Follows the path of sendImage, but the bytes are passed on undecoded, so the width and height
// have to come from the caller.
void ConversationManager::sendGifImageData(const QByteArray& gif, const QString& to, const QString& gid, qint64 width,
                                           qint64 height, const QString& assistName, quint64 chatType,
                                           SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, gif, to, gid, width, height, assistName, chatType, done] {
        const auto name = self->fm_ ? self->fm_->preparedGifImageForUpload(gif, false) : std::nullopt;
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(to, gid, chatType, name.value_or(QString()), assistName,
                                                             self->avatar(), MsgType::kImage, width, height,
                                                             QString(), 0);
        self->saveAndRefreshUI(m);
        self->uploadAndSend(m, done);
    });
}

void ConversationManager::sendFile(const QString& path, qint64 fileLength, const QString& tid, const QString& gid,
                                   const QString& senderName, quint64 chatType, SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, path, fileLength, tid, gid, senderName, chatType, done] {
        // The name passed for display is the last part of the path: /a/b/report.pdf gives
        // report.pdf.
        auto m = ChatMessageHelpers::createFileMsgWithPath(path, chatType, senderName, self->avatar(), tid, gid,
                                                           fileLength, QFileInfo(path).fileName());
        self->saveAndRefreshUI(m);
        self->uploadAndSend(m, done);
    });
}

// Unlike the other media calls, this prepares the video and its cover on the caller's thread; just
// the building, storing and uploading move to the message queue.
void ConversationManager::sendVideo(const QString& videoPath, const QImage& cover, const QString& tid,
                                    const QString& gid, const QString& senderName, quint64 chatType, SendResult done) {
    std::optional<QString> video, album;
    if (fm_) {
        video = fm_->preparedVideoForUpload(videoPath);
        if (!cover.isNull()) album = fm_->preparedImageForUpload(cover, false);
    }
    // Keeps the bare file name, because uploadAndSend puts the directory for sent videos in front
    // of it again. A failed preparation leaves it empty.
    const QString media = video ? QFileInfo(*video).fileName() : QString();
    // The cover supplies the picture size. A null cover counts as 0 by 0 and leaves the album name
    // empty.
    const qint64 width = cover.width(), height = cover.height();
    auto self = shared_from_this();
    onMessageQueue([self, media, album, width, height, tid, gid, senderName, chatType, done] {
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(tid, gid, chatType, media, senderName, self->avatar(),
                                                             MsgType::kVideo, width, height,
                                                             album.value_or(QString()), 0);
        self->saveAndRefreshUI(m);
        self->uploadAndSend(m, done);
    });
}

void ConversationManager::sendVoice(const QString& path, const QString& to, const QString& gid,
                                    const QString& senderName, quint64 chatType, SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, path, to, gid, senderName, chatType, done] {
        QString name = QFileInfo(path).fileName();
        const QString kept = FaSoundHelper::getSendVoiceSavedPath(name);
        // Brings a recording made elsewhere into the voice directory. The paths are compared first
        // because the next steps delete the destination: with source and destination the same
        // file, that would destroy the recording.
        if (!name.isEmpty() && QFileInfo(path).absoluteFilePath() != QFileInfo(kept).absoluteFilePath()) {
            QDir().mkpath(FaSoundHelper::getSendVoiceSavedDir());
            // QFile::copy does not overwrite, so an older file of the same name has to go first.
            QFile::remove(kept);
            if (!QFile::copy(path, kept)) IMLOG(QStringLiteral("【SendVoice】语音文件复制到语音目录失败：%1").arg(Log::content(name)));
        }
        // The duration is read from the copy in the voice directory, so this has to follow the
        // copying.
        const qint64 seconds = IMLoginUser::getVideoInfoWithSourcePath(kept);
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(to, gid, chatType, name, senderName, self->avatar(),
                                                             MsgType::kVoice, 0, 0, QString(), seconds);
        self->saveAndRefreshUI(m);
        self->uploadAndSend(m, done);
    });
}

// For a picture that already has an address: there is no upload, and sendMessage stores the row
// and sends in one go. sendFile1, sendVideo1 and sendVoice1 work the same way.
void ConversationManager::sendImageFile(const QString& url, const QString& to, const QString& gid,
                                        const QString& senderName, quint64 chatType, qint64 width, qint64 height,
                                        SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, url, to, gid, senderName, chatType, width, height, done] {
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(to, gid, chatType, url, senderName, self->avatar(),
                                                             MsgType::kImage, width, height, QString(), 0);
        self->sendMessage(m, true, done);
    });
}

void ConversationManager::sendFile1(const QString& url, qint64 fileLength, const QString& tid, const QString& gid,
                                    const QString& senderName, quint64 chatType, SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, url, fileLength, tid, gid, senderName, chatType, done] {
        auto m = ChatMessageHelpers::createFileMsgWithPath(url, chatType, senderName, self->avatar(), tid, gid,
                                                           fileLength, QFileInfo(url).fileName());
        self->sendMessage(m, true, done);
    });
}

void ConversationManager::sendVideo1(const QString& url, const QString& coverUrl, const QString& tid,
                                     const QString& gid, const QString& senderName, quint64 chatType, SendResult done) {
    auto self = shared_from_this();
    onMessageQueue([self, url, coverUrl, tid, gid, senderName, chatType, done] {
        // The size is given as 0 by 0, because the caller supplies addresses and no image to
        // measure.
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(tid, gid, chatType, url, senderName, self->avatar(),
                                                             MsgType::kVideo, 0, 0, coverUrl, 0);
        self->sendMessage(m, true, done);
    });
}

void ConversationManager::sendVoice1(const QString& url, qint64 mediaRuntime, const QString& to, const QString& gid,
                                     const QString& senderName, quint64 chatType, SendResult done) {
    auto self = shared_from_this();
    auto send = [self, url, mediaRuntime, to, gid, senderName, chatType, done] {
        auto m = ChatMessageHelpers::createMediaInfoWihtToId(to, gid, chatType, url, senderName, self->avatar(),
                                                             MsgType::kVoice, 0, 0, QString(), mediaRuntime);
        self->sendMessage(m, true, done);
    };
    if (!queues_) return;
    // Runs synchronously, unlike the other calls that send by address: when this returns, the row
    // is stored, the packet has been offered to the sender and done has been called.
    queues_->messageQueue()->sync(send);
}

// Adds a system line to the single chat on this device; nothing goes to the network. Returns the
// message that was stored and shown.
ChatMessagePtr ConversationManager::insertOpenRedPackLocalMessage(const QString& text, const QString& tid,
                                                                  const QString& gId) {
    auto m = std::make_shared<ChatMessage>();
    m->msgType = MsgType::kSystemNotice;
    m->type = ChatType::kSingle;
    m->fid = loginUid_;
    m->time = now();
    // The fingerprint is derived from the user id and the time, so the time has to be set first.
    m->fp = MessageFactory::genFingerPrint(loginUid_, double(m->time));
    m->isBot = false;
    m->name = QStringLiteral("");
    m->avatar = QStringLiteral("");
    m->tid = tid;
    m->gId = gId;
    m->route = QStringLiteral("2");
    m->txt = text;
    // Marked as delivered from the start: no receipt will ever come for a local line, and it must
    // not look like a message that is still being sent.
    m->sendStatus = 1;
    saveAndRefreshUI(m);
    return m;
}

void ConversationManager::sendAction(const QString& gid, const QString& tid, const QString& action,
                                     quint64 chatType) {
    // The server relays an action by its target: one without a target reaches nobody.
    if (tid.isEmpty() || gid.isEmpty()) return;
    // An action is sent and forgotten: no row, no handler call, and the sender's result is not
    // used.
    auto m = ChatMessageHelpers::createActionMsgStringWithAction(action, gid, tid, chatType);
    LocalUDPDataSender::sharedInstance().sendCommonData(m);
}

void ConversationManager::sendDidReadMsg(const QString& gid, const QString& fid, const QString& tid, qint64 seq,
                                         quint64 chatType) {
    // Captures plain values and not the manager, so a queued receipt does not depend on this
    // object's life. Read receipts have their own entry in the sender, apart from chat messages.
    onMessageQueue([gid, fid, tid, seq, chatType] {
        auto m = ChatMessageHelpers::createDidReadMsgStringWithReadFid(fid, tid, gid, seq, chatType);
        LocalUDPDataSender::sharedInstance().sendReadMessage(m);
    });
}

void ConversationManager::uploadFailed(const ChatMessagePtr& m, const SendResult& done) {
    // The common end of every failed upload. The object and the row both get status 2 before
    // callStatus, so a handler that reads the table again finds the same state. done is posted to
    // the main queue, whichever thread the upload reported on.
    m->sendStatus = 2;
    if (done) Queue::main()->async([done] { done(kUploadFailed); });
    const QString fp = m->fp;
    onDbSync([&fp](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessages({fp}, 2); });
    callStatus(m, false);
}

void ConversationManager::uploadAndSend(const ChatMessagePtr& m, SendResult done) {
    // Expects a message whose row exists already. Each branch uploads what the type needs, writes
    // the server's address into the shared message and ends in succeeded or failed.
    if (!fm_) {
        uploadFailed(m, done);
        return;
    }
    auto self = shared_from_this();
    // Call this only after m carries the server's address, since both the packet and the row take
    // it from there. The row is not inserted again, hence the false.
    auto succeeded = [self, m, done] {
        self->sendMessage(m, false, done);
        // The table is updated later on another queue, so it works from a snapshot and not from
        // the shared object. Once the stored media starts with http, a resend skips the upload.
        const ChatMessage row = *m;
        self->onDb([row](MyDataBase& db) { db.chatMsgHistoryTable()->updateMediaWithMessage(row); });
    };
    auto failed = [self, m, done] { self->uploadFailed(m, done); };
    switch (m->msgType) {
    case MsgType::kImage:
        // An empty name, left by a failed preparation, is passed on as no value.
        fm_->processImageUpload(
            m->media.isEmpty() ? std::nullopt : std::optional<QString>(m->media), false, [] {}, [](double) {}, failed,
            [m, succeeded, failed](const QVariant& data) {
                const QString name = mapText(data, {"fileName"});
                if (name.isEmpty()) return failed();
                m->media = name;
                succeeded();
            });
        break;
    case MsgType::kFile:
        fm_->uploadMsgFile(
            m->media, loginUid_, [failed](const std::optional<QString>&) { failed(); },
            [m, succeeded, failed](const QVariant& data) {
                const QVariantMap map = data.toMap();
                const QString url = map.value(QStringLiteral("fileUrl")).toString();
                // The address is checked before any field changes, so a failed upload leaves the
                // local path in the message and a resend can upload it again. The checksum and
                // size are not required.
                if (url.isEmpty()) return failed();
                m->mediaMd5 = map.value(QStringLiteral("fileMd5")).toString();
                m->mediaFileLength = Json::integerValue<qint64>(map.value(QStringLiteral("fileSize")));
                m->media = url;
                succeeded();
            });
        break;
    case MsgType::kVideo:
        // media holds just the file name at this point; the directory is added here.
        fm_->uploadMsgVideoFile(
            QStringLiteral("%1/%2").arg(FileManager::getSendVideoSavedDir(), m->media), loginUid_, [](double) {},
            [failed](const std::optional<QString>&) { failed(); },
            [self, m, succeeded, failed](const QVariant& data) {
                const QString url = mapText(data, {"fileUrl"});
                if (url.isEmpty()) return failed();
                const QString thumbnail = mapText(data, {"thumbnail"});
                const QString localCover = m->mediaAlbum;
                // One upload is enough in three cases: the server made a thumbnail, there is no
                // local cover, or the cover is already an http address. A local cover such as
                // a.jpg with no thumbnail in the reply falls through to the second upload below.
                if (!thumbnail.isEmpty() || localCover.isEmpty() || localCover.startsWith(QLatin1String("http"))) {
                    m->media = url;
                    // Skipped for an http cover without a server thumbnail: the message then keeps
                    // the cover it has.
                    if (!thumbnail.isEmpty() || localCover.isEmpty()) m->mediaAlbum = thumbnail;
                    return succeeded();
                }
                // The server made no cover: the one shown here goes up as a picture, so the peer
                // gets a cover too. The message takes both addresses only once both are up.
                self->fm_->processImageUpload(
                    localCover, false, [] {}, [](double) {}, failed,
                    [m, url, succeeded, failed](const QVariant& reply) {
                        const QString cover = mapText(reply, {"fileName"});
                        if (cover.isEmpty()) return failed();
                        m->media = url;
                        m->mediaAlbum = cover;
                        succeeded();
                    });
            });
        break;
    case MsgType::kVoice:
        faSoundHelper_->processVoiceUpload(
            m->media, FaSoundHelper::kChatVoice, nullptr, failed, [m, succeeded, failed](const QVariant& data) {
                const QString stored = mapText(data, {"sourceFile"});
                if (stored.isEmpty()) return failed();
                m->media = stored;
                succeeded();
            });
        break;
    // Other types have nothing to upload. Failing them settles the status and calls done, where
    // otherwise the message would stay in sending.
    default:
        failed();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Delivery outcomes and resend

void ConversationManager::processMessagesBeReceived(const MessagePtr& packet, const QString& fp) {
    // The fingerprint in the packet wins over the argument, which serves when the packet is null
    // or has none. With neither there is no row to find.
    const QString key = packet && !packet->fp.isEmpty() ? packet->fp : fp;
    if (key.isEmpty()) return;
    ChatMessagePtr found;
    onDbSync([&](MyDataBase& db) {
        db.chatMsgHistoryTable()->updateMessages({key}, 1);
        // The packet may be a plain protocol message without chat fields. The stored row is looked
        // up in that case, so that the handlers still get a full chat message.
        if (!std::dynamic_pointer_cast<ChatMessage>(packet)) found = db.chatMsgHistoryTable()->findHistroyMessage(key);
    });
    ChatMessagePtr m = std::dynamic_pointer_cast<ChatMessage>(packet);
    if (!m) m = found;
    // The table is settled in any case; this part just informs listeners. m is null when the
    // packet is no chat message and no row has that fingerprint.
    if (m && !updateMessageStatusHandles_.empty()) {
        m->sendStatus = 1;
        callStatus(m, false);
    }
}

void ConversationManager::processReceiptSeq(const QString& fp, qint64 seq) {
    // Sequence numbers count from above zero here; 0 or less means that the receipt brought none.
    if (fp.isEmpty() || seq <= 0) return;
    ChatMessagePtr found;
    onDbSync([&](MyDataBase& db) {
        found = db.chatMsgHistoryTable()->findHistroyMessage(fp);
        if (found && found->seq != seq) db.chatMsgHistoryTable()->updateSeq(seq, fp, found->type);
    });
    // found still holds the number read before the update, so this tells a change from a repeat.
    // With 17 stored, a second receipt for 17 ends here and no handler is called.
    if (!found || found->seq == seq) return;
    found->seq = seq;
    callStatus(found, false);
}

void ConversationManager::messagesLosted(const QList<MessagePtr>& lost) {
    if (lost.isEmpty()) return;
    auto self = shared_from_this();
    // Runs on the database queue, so each packet's stored status can be checked right before it is
    // declared failed.
    onDb([self, lost](MyDataBase& db) {
        QStringList failed;
        for (const auto& p : lost) {
            if (!p || p->fp.isEmpty()) continue;
            ChatMessagePtr m = std::dynamic_pointer_cast<ChatMessage>(p);
            if (!m) {
                // A plain packet is widened to a chat message by copying its base part; the chat
                // fields keep their defaults. Handlers should therefore rely on the fingerprint
                // and not on the content.
                m = std::make_shared<ChatMessage>();
                static_cast<Message&>(*m) = *p;
            }
            const ChatMessagePtr stored = db.chatMsgHistoryTable()->findHistroyMessage(m->fp);
            // A receipt may have been stored before the transport gave up on the packet. Delivered
            // wins: such a message is reported with status 1 and stays out of the failed list.
            if (stored && stored->sendStatus == 1) {
                m->sendStatus = 1;
            } else {
                m->sendStatus = 2;
                failed << m->fp;
            }
            self->callStatus(m, false);
        }
        // The failed rows are written together after the loop, in one table call.
        if (!failed.isEmpty()) db.chatMsgHistoryTable()->updateMessages(failed, 2);
    });
}

void ConversationManager::continueToSendmsg() {
    auto self = shared_from_this();
    onDb([self](MyDataBase& db) {
        // Picks up the rows still marked as sending, for example after the app was closed in the
        // middle of a send. They are resent on the main queue as automatic resends, so the age
        // limit in reSendMessage applies.
        const ChatMessageList sending = db.chatMsgHistoryTable()->fetchSendingStatus();
        if (sending.isEmpty()) return;
        Queue::main()->async([self, sending] {
            for (const auto& m : sending) self->reSendMessage(m, true);
        });
    });
}

void ConversationManager::reSendMessage(const ChatMessagePtr& message, bool isAuto, SendResult done) {
    if (!message) return;
    const qint64 t = now();
    // An automatic resend gives up on a message older than the window; one exactly as old as the
    // window is still sent. A resend the user asks for has no age limit.
    if (isAuto && t - message->time > kResendWindowMs) {
        onDbSync([&](MyDataBase& db) {
            const ChatMessagePtr stored = db.chatMsgHistoryTable()->findHistroyMessage(message->fp);
            // The row may have been confirmed since this object was read, so the table decides:
            // delivered is kept, anything else becomes failed.
            if (stored && stored->sendStatus == 1) {
                message->sendStatus = 1;
            } else {
                message->sendStatus = 2;
                db.chatMsgHistoryTable()->updateMessages({message->fp}, 2);
            }
        });
        callStatus(message, false);
        return;
    }
    // Works on a copy, because the caller's object may be in use elsewhere. The copy's fingerprint
    // is the key for the row updates below, so the resend reuses the existing row.
    ChatMessagePtr copy = ChatMessageHelpers::clone(*message);
    // A resend by the user is dated now, which moves the message to the present; an automatic one
    // leaves the time as it was.
    if (!isAuto) copy->time = t;
    copy->sendStatus = 0;
    callStatus(copy, true);
    {
        auto self = shared_from_this();
        // Taken before the send starts: copy is shared with the code below, which may change it
        // before the database queue gets to this work.
        const QString fp = copy->fp, gid = copy->gId;
        const qint64 time = copy->time;
        // Queued ahead of the send. If it were queued afterwards, this 0 could overwrite the
        // status that a quick receipt or refusal had just written.
        onDb([self, fp, gid, time, copy](MyDataBase& db) {
            db.chatMsgHistoryTable()->updateMessageTimeWithFp(fp, gid, time);
            db.chatMsgHistoryTable()->updateMessages({fp}, 0);
            self->addChatMessageAlarm(copy, 0);
        });
    }
    switch (copy->msgType) {
    case MsgType::kText:
    case MsgType::kRedPacket:
        sendMessage(copy, false, std::move(done));
        break;
    case MsgType::kImage:
        // An http address means that the picture was uploaded earlier and just the packet has to
        // go again. Anything else is a local name that must be uploaded first.
        if (copy->media.startsWith(QLatin1String("http")))
            sendMessage(copy, false, std::move(done));
        else
            uploadAndSend(copy, std::move(done));
        break;
    case MsgType::kFile:
    case MsgType::kVoice:
    case MsgType::kVideo:
        copy->time = now();
        if (copy->media.startsWith(QLatin1String("http")))
            sendMessage(copy, false, std::move(done));
        else
            uploadAndSend(copy, std::move(done));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Incoming

qint64 ConversationManager::unreadIncrement(const ChatMessage& m, bool hidden) const {
    // Returns 1 for a message that should raise the unread count, otherwise 0. Hidden messages,
    // the user's own and the accepted-friend notice do not count, nor does one for the
    // conversation now open on screen. addChatMessageData also uses it to judge whether a recalled
    // message had counted.
    if (hidden || m.fid == loginUid_ || m.msgType == MsgType::kFriendAccepted) return 0;
    if (delegate_ && delegate_->isInChatRoom(m.gId, m.type)) return 0;
    return 1;
}

// Decides whether the sender of a recall has the right to remove the target; addChatMessageData
// drops the whole recall when this says no.
bool ConversationManager::mayRecall(const ChatMessage& recall, const ChatMessage& target) const {
    // The two must belong to the same conversation, so a recall in one group cannot reach a
    // message in another. An empty sender is refused first, since it would otherwise equal a
    // target whose sender is empty too.
    if (target.gId != recall.gId || target.type != recall.type || recall.fid.isEmpty()) return false;
    // Its sender; in a group also the owner and the administrators.
    if (target.fid == recall.fid) return true;
    // In a single chat just the sender may recall, so the other side ends here.
    if (recall.type != ChatType::kGroup || !delegate_) return false;
    const GroupEntityPtr group = delegate_->getGroupInfoByGid(recall.gId);
    if (!group) return false;
    if (group->g_owner_user_uid == recall.fid) return true;
    // The user's own role comes from the group record, other people's from the member directory
    // below. Someone the directory does not know is refused.
    if (recall.fid == loginUid_) return GroupRole::isManager(group->roleOf(loginUid_));
    if (const auto members = delegate_->groupMembers())
        if (const auto m = members->member(recall.gId, recall.fid))
            return GroupRole::isManager(GroupRole::of(m->role, group->g_owner_user_uid, recall.fid));
    return false;
}

void ConversationManager::receivedWithDrawMessage(const ChatMessagePtr& recall) {
    // A recall takes the common incoming path, without a sound and not hidden; the rights check
    // happens there.
    addChatMessageData(recall, false, false);
}

void ConversationManager::addChatMessageData(const ChatMessagePtr& message, bool playAudio, bool hidden) {
    // The path for everything that arrives. Ordinary messages are shown at once, then the database
    // queue stores them and updates the conversation row; recalls wait for the rights check on
    // that queue before anything changes. hidden means that the message is stored but not shown to
    // this user.
    if (!message) return;
    if (playAudio) ChatSoundPlayer::playMessageReceivedSound();
    // Worked out on arrival and not inside the queued task, so it reflects the conversation that
    // was open when the message came in.
    const qint64 increment = unreadIncrement(*message, hidden);
    auto self = shared_from_this();
    auto sessions = sessions_;
    const ChatMessagePtr m = message;
    const QString name = sessions ? sessions->conversationName(*m) : QString();
    // A recall is left out because it may still be rejected once its target has been read from the
    // table.
    if (m->msgType != MsgType::kRecall && !hidden) callUpdate(m, QString());
    const QString gname = [&] {
        if (m->type != ChatType::kGroup || !delegate_) return name;
        // The group's own name is used for the recall row; without a group record the general
        // conversation name stands in.
        if (auto g = delegate_->getGroupInfoByGid(m->gId)) return g->g_name;
        return name;
    }();
    onDb([self, m, hidden, increment, sessions, name, gname](MyDataBase& db) {
        ChatMsgHistoryTable* history = db.chatMsgHistoryTable();
        ChatMessagePtr target;
        bool targetCounted = false;
        if (m->msgType == MsgType::kRecall) {
            // A missing target, because sourceFp is empty or the row is not stored, does not stop
            // the recall: it is still published and stored, with no rights check, as there is
            // nothing to check against.
            target = m->sourceFp.isEmpty() ? nullptr : history->findHistroyMessage(m->sourceFp);
            if (target && !self->mayRecall(*m, *target)) {
                IMLOG(QStringLiteral("撤回不被接受，已忽略 fp=%1 sourceFp=%2 fid=%3").arg(m->fp, m->sourceFp, m->fid));
                return;
            }
            if (target) {
                // Only a message that counted as unread lowers the count again.
                const bool targetHidden = target->showCus && self->delegate_ && [&] {
                    // A message flagged showCus is hidden from members who do not manage the
                    // group. With no group record the role is unknown, and the message is taken as
                    // hidden.
                    auto g = self->delegate_->getGroupInfoByGid(target->gId);
                    return !g || !GroupRole::isManager(g->roleOf(self->loginUid_));
                }();
                // True if the target still adds to the unread count: not recalled before, visible,
                // unread, and one that unreadIncrement would count. A message the user wrote gives
                // false, so recalling it never lowers the count.
                targetCounted = !target->revoked && !targetHidden && !target->didRead &&
                                self->unreadIncrement(*target, targetHidden) > 0;
                // The original row goes before the recall is inserted below, so the recall takes
                // its place in the history.
                history->deleteMessageWihtFp(m->sourceFp);
            }
            if (hidden) {
                // A hidden recall makes the bubble disappear; a visible one passes the old
                // fingerprint along so that the recall text can replace it.
                self->callRemove(m->gId, m->sourceFp);
            } else {
                self->callUpdate(m, m->sourceFp);
            }
        }
        // A message the receive memory has forgotten comes back as a duplicate row: only a stored
        // message counts as unread and changes the conversation row.
        if (!history->insertMessage(*m)) {
            IMLOG(QStringLiteral("消息未写入（重复或写入失败），不计未读 fp=%1").arg(m->fp));
            return;
        }
        if (!sessions) return;
        if (m->msgType == MsgType::kRecall) {
            // In a single chat the recall itself becomes the row's latest message, and nothing is
            // added to the count.
            if (m->type != ChatType::kGroup) {
                sessions->addChatMessageAlarm(m, name, 0);
                return;
            }
            ChatMessagePtr listed = m;
            if (hidden) {
                // The row must not show a recall this user may not see, so it falls back to the
                // latest stored message. If the conversation has none, a copy of the recall with
                // its text blanked is listed.
                listed = history->lastMsg(m->gId);
                if (!listed) {
                    listed = std::make_shared<ChatMessage>(*m);
                    listed->txt = QStringLiteral("");
                }
            }
            // Copied before remind is changed, since listed may be m itself, which the handlers
            // have already received.
            listed = std::make_shared<ChatMessage>(*listed);
            listed->remind = target ? target->remind : QStringLiteral("");
            // The count goes down by one only for a hidden recall of a message that had counted. A
            // visible recall passes 0: its own line takes the place of the original.
            sessions->updateMessageRecallAlarm(listed, gname, hidden && targetCounted ? -1 : 0);
            return;
        }
        if (!hidden) {
            sessions->addChatMessageAlarm(m, name, increment);
        } else if (m->msgType == MsgType::kGroupNotice) {
            // A hidden group notice still updates the row, but as a copy with no text and no
            // unread. Other hidden messages leave the row untouched.
            auto listed = std::make_shared<ChatMessage>(*m);
            listed->txt = QStringLiteral("");
            sessions->addChatMessageAlarm(listed, name, 0);
        }
    });
}

void ConversationManager::processSystemMsg_90_91_92(const ChatMessagePtr& notice) {
    if (!notice) return;
    // A filled sourceFp names the message of ours that the server turned down; an empty one makes
    // this an ordinary notice.
    if (!notice->sourceFp.isEmpty()) {
        // Takes the refused message out of the resend daemon first, so that it is not sent again
        // or reported as lost later.
        QoS4SendDaemon::sharedInstance().remove(notice->sourceFp);
        auto self = shared_from_this();
        const QString fp = notice->sourceFp, gid = notice->gId;
        const quint64 type = notice->type;
        onDb([self, fp, gid, type](MyDataBase&) {
            // Also forgets how far the other side had read in this conversation.
            self->deleteMaxReadSeqWithGid(gid);
            self->asyncProcessFailMessage(fp, type, gid);
        });
    }
    // A rejection does no more than mark the source message as failed. The other notices are
    // stored and shown with a sound, and may be hidden through showCus in groups only.
    if (notice->msgType != MsgType::kRejected) addChatMessageData(notice, true, notice->type == ChatType::kGroup ? notice->showCus : false);
}

void ConversationManager::asyncProcessFailMessage(const QString& fp, quint64 type, const QString& gid) {
    // The handlers get a bare message with just the conversation, type, fingerprint and status, so
    // they must find their own copy by fp and not display this one.
    auto m = std::make_shared<ChatMessage>();
    m->gId = gid;
    m->type = type;
    m->fp = fp;
    m->sendStatus = 2;
    callStatus(m, false);
    onDb([fp](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessages({fp}, 2); });
}

void ConversationManager::messageDidRead(const ChatMessagePtr& receipt) {
    if (!receipt) return;
    // Just single chats raise the mark: a group receipt comes from one member and says nothing
    // about how far the others have read.
    if (receipt->type == ChatType::kSingle) updateDidReadMaxSeq(receipt->seq, receipt->gId);
    // readFp names the message that was read; the receipt's own fingerprint is a different one.
    const QString fp = receipt->readFp;
    const QString gid = receipt->gId;
    onDb([fp, gid](MyDataBase& db) { db.chatMsgHistoryTable()->updateMessageDidRead(fp, gid); });
    // The receipt reaches three audiences: the general handlers, those registered for this one
    // dialog, and the notification centre for listeners that need no details.
    updateMessageDidReadStatusHandles_.call(receipt);
    dialogHandles_.call(dialogKeyOf(*receipt), DialogEvent{DialogEvent::DidRead, receipt, {}, {}, 0, false});
    NotificationCenter::defaultCenter().post(NotificationCenter::K_MsgType_DIDREAD);
}

// ---------------------------------------------------------------------------------------------
// Read-sequence map

void ConversationManager::loadStoreMaxSeqDictLocked() {
    // The caller must hold seqMutex_. The map is read from the user defaults once, on first use;
    // after that the copy in memory is the one that counts.
    if (seqLoaded_) return;
    maxSeqDict_ = UserDefaults::value(kMaxSeqDictKey).toMap();
    seqLoaded_ = true;
}

void ConversationManager::storeMaxSeqDictLocked() {
    // An empty map is not written here. deleteMaxReadSeqWithGid, which can empty the map,
    // therefore writes it directly.
    if (maxSeqDict_.isEmpty()) return;
    UserDefaults::setValue(kMaxSeqDictKey, maxSeqDict_);
}

qint64 ConversationManager::didReadMaxSeq(const QString& gid) {
    if (gid.isEmpty()) return 0;
    std::lock_guard<std::mutex> lock(seqMutex_);
    loadStoreMaxSeqDictLocked();
    // An unknown conversation yields 0, the same as an empty id.
    return maxSeqDict_.value(gid).toLongLong();
}

void ConversationManager::updateDidReadMaxSeq(qint64 seq, const QString& gid) {
    if (gid.isEmpty()) return;
    std::lock_guard<std::mutex> lock(seqMutex_);
    loadStoreMaxSeqDictLocked();
    // The mark only rises: with 40 stored, 38 is ignored and 45 replaces it. The contains test
    // lets a first entry in whatever its value, even 0.
    if (maxSeqDict_.contains(gid) && seq <= maxSeqDict_.value(gid).toLongLong()) return;
    maxSeqDict_.insert(gid, seq);
    storeMaxSeqDictLocked();
}

void ConversationManager::deleteMaxReadSeqWithGid(const QString& gid) {
    if (gid.isEmpty()) return;
    std::lock_guard<std::mutex> lock(seqMutex_);
    loadStoreMaxSeqDictLocked();
    // Nothing was removed, so nothing needs to be written.
    if (maxSeqDict_.remove(gid) == 0) return;
    // An emptied map is written too, so that the removed entry does not come back.
    UserDefaults::setValue(kMaxSeqDictKey, maxSeqDict_);
}

qint64 ConversationManager::ownReadSeq(const QString& gid) {
    if (gid.isEmpty()) return 0;
    std::lock_guard<std::mutex> lock(seqMutex_);
    // This map has its own loaded flag, so it is read on first use independently of the other one,
    // under the same mutex.
    if (!ownSeqLoaded_) {
        ownSeqDict_ = UserDefaults::value(kOwnReadSeqDictKey).toMap();
        ownSeqLoaded_ = true;
    }
    return ownSeqDict_.value(gid).toLongLong();
}

void ConversationManager::raiseOwnReadSeq(qint64 seq, const QString& gid) {
    // Numbers of 0 or less are refused here, so a missing entry, which reads as 0, needs no
    // separate test below.
    if (gid.isEmpty() || seq <= 0) return;
    std::lock_guard<std::mutex> lock(seqMutex_);
    if (!ownSeqLoaded_) {
        ownSeqDict_ = UserDefaults::value(kOwnReadSeqDictKey).toMap();
        ownSeqLoaded_ = true;
    }
    // Receipts that arrive late or twice do not move the mark back, and cause no write.
    if (seq <= ownSeqDict_.value(gid).toLongLong()) return;
    ownSeqDict_.insert(gid, seq);
    UserDefaults::setValue(kOwnReadSeqDictKey, ownSeqDict_);
}

QVariantMap ConversationManager::maxSeqDict() {
    std::lock_guard<std::mutex> lock(seqMutex_);
    loadStoreMaxSeqDictLocked();
    // Returned by value, so the caller can read it after the lock is released.
    return maxSeqDict_;
}

// ---------------------------------------------------------------------------------------------
// History and deletion

void ConversationManager::loadChatMessageHistory(const QString& gid, qint64 chatType, qint64 maxDate,
                                                 HistoryBlock block) {
    // The short form for callers that page by date alone: it starts the cursor at maxDate and
    // drops the cursor for the next page.
    loadChatMessageHistory(gid, chatType, ChatMsgHistoryTable::HistoryCursor{maxDate, 0},
                           [block](bool ok, const ChatMessageList& page, ChatMsgHistoryTable::HistoryCursor) {
                               if (block) block(ok, page);
                           });
}

void ConversationManager::loadChatMessageHistory(
    const QString& gid, qint64 chatType, ChatMsgHistoryTable::HistoryCursor before,
    std::function<void(bool, const ChatMessageList&, ChatMsgHistoryTable::HistoryCursor)> block) {
    // The user's role goes into the table query. Single chats use "0"; a group starts from "2",
    // which stays in force when its record is not available.
    QString role = QStringLiteral("0");
    if (chatType == ChatType::kGroup) {
        role = QStringLiteral("2");
        if (delegate_)
            if (auto g = delegate_->getGroupInfoByGid(gid)) role = g->role;
    }
    // Held weakly, so a pending page does not keep the manager alive. The page is still read and
    // delivered if the manager has gone; only the follow-up fetch from the server is then skipped.
    std::weak_ptr<ConversationManager> weak = weak_from_this();
    onDb([weak, gid, chatType, before, role, block](MyDataBase& db) {
        ChatMsgHistoryTable::HistoryCursor next;
        // A page that reaches the last loaded offline page of a brief fetches the brief's next page.
        const auto reached = [weak](bool flag, OfflineMsgBriefInfoPtr brief) {
            if (auto self = weak.lock(); self && flag && brief) self->loadOfflineMsgFromServer(*brief, brief->pageValue());
        };
        const ChatMessageList page =
            db.chatMsgHistoryTable()->findHistroyMessages(gid, role, chatType, before, reached, &next);
        // ok is false for an empty page, which is also what the end of the history looks like. The
        // block runs on the database queue; pass next back in as before to get the following page.
        if (block) block(!page.isEmpty(), page, next);
    });
}

void ConversationManager::deleteMessage(const ChatMessagePtr& message, const QString& gid, const QString& name,
                                        qint64 chatType, bool needAddChatAlarm) {
    if (!message) return;
    const QString fp = message->fp;
    // The row is removed in the background, so it may still be in the table when this returns.
    onDb([fp](MyDataBase& db) { db.chatMsgHistoryTable()->deleteMessageWihtFp(fp); });
    if (!needAddChatAlarm || !sessions_) return;
    // The row is addressed to the group, or in a single chat to the other person. For a message
    // from me to Ann that is tid, and for one from Ann to me it is fid; both give Ann.
    const QString target = chatType == ChatType::kGroup ? gid : (message->fid == loginUid_ ? message->tid : message->fid);
    sessions_->addChatMsgAlarmForLocal(gid, target, mlxTr(QStringLiteral("您删除了一条消息")), name, chatType,
                                       MsgType::kText);
}

void ConversationManager::deleteGroupMsgInfo(const QString& gid) {
    // Removes the group from the conversation list, then from the group list, then its messages.
    // The first two steps happen even without a database. The last one waits, so the rows are gone
    // on return.
    if (sessions_) sessions_->deleteMessageDtoWithGId(gid, ChatType::kGroup);
    if (delegate_) delegate_->removeGroupFromList(gid);
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->sync([db, gid] { db->chatMsgHistoryTable()->deleteMessages(gid, ChatType::kGroup); });
}

void ConversationManager::deleteConversation(const QString& gid, qint64 chatType) {
    // Deletes the messages alone and waits until that is done; the conversation row and the group
    // list stay as they are.
    if (!db_ || !queues_) return;
    auto db = db_;
    queues_->dbQueue()->sync([db, gid, chatType] { db->chatMsgHistoryTable()->deleteMessages(gid, chatType); });
}
