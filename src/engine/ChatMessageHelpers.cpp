/*
 * Sorts chat messages by kind, reduces them to a display line or a hash, and builds new ones ready
 * for sending. The kind tests feed the hash, which takes its content part from the text or from
 * the media item. Most builders let MessageFactory fill a fresh message and then set the fields it
 * must not decide, while the action and read notices are filled in by hand here. Nothing is kept
 * between calls; the clock and the user id come from TransportEnvironment.
 */
#include "engine/ChatMessageHelpers.h"

#include "foundation/Json.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/ChatKinds.h"
#include "transport/MessageFactory.h"
#include "transport/TransportEnvironment.h"

#include <QHash>

// The friend-accepted type is added only here, so a caller holding a whole message and one holding
// just its type get different answers for it.
bool ChatMessageHelpers::isSystmeMsg(const ChatMessage& m) {
    return m.msgType == MsgType::kFriendAccepted || isSystmeMsg(m.msgType);
}

bool ChatMessageHelpers::isSystmeMsg(quint64 t) {
    return t == 8 || t == 30 || t == 31 || (t >= 90 && t <= 98);
}

// Decided by exclusion: a type that is neither text nor a system notice counts as media, including
// the action and read notices built below and types not known here. Give a new non-media type its
// own exclusion.
bool ChatMessageHelpers::isMediaMessage(const ChatMessage& m) {
    return !(m.msgType == MsgType::kText || m.msgType == MsgType::kFriendAccepted || isSystmeMsg(m));
}

static QString bracketed(const QString& word) {
    return QStringLiteral("[%1]").arg(word);
}

// Types without a case of their own, system notices among them, show their "txt", which is empty
// when the key is absent. Only a file adds more to its bracketed word: with the word untranslated
// and a mediaName of "a.pdf" the line is "[文件]a.pdf".
QString ChatMessageHelpers::messageContentForShow(const QVariantMap& dict) {
    const quint64 type = Json::integerValue<quint64>(dict.value(QStringLiteral("msgType")));
    switch (type) {
    case MsgType::kImage: return bracketed(mlxTr(QStringLiteral("图片")));
    case MsgType::kRedPacket: return bracketed(mlxTr(QStringLiteral("红包")));
    case MsgType::kVoice: return bracketed(mlxTr(QStringLiteral("语音")));
    case MsgType::kVideo: return bracketed(mlxTr(QStringLiteral("视频")));
    case MsgType::kFile: return bracketed(mlxTr(QStringLiteral("文件"))) + dict.value(QStringLiteral("mediaName")).toString();
    default: return dict.value(QStringLiteral("txt")).toString();
    }
}

// Goes through the dictionary form so that stored rows and live messages follow one rule. The
// dictionary holds just the keys that rule reads; a new case needing another key must add it here
// too.
QString ChatMessageHelpers::snapshotMessage(const ChatMessage& m) {
    return messageContentForShow({{QStringLiteral("msgType"), m.msgType},
                                  {QStringLiteral("txt"), m.txt},
                                  {QStringLiteral("mediaName"), m.mediaName}});
}

// For a text, mediaHash is ignored. For media left at the default 0, the content part vanishes, so
// two such messages with the same sender and time get the same hash.
uint ChatMessageHelpers::messageHash(const ChatMessage& m, uint mediaHash) {
    const uint content = isMediaMessage(m) ? mediaHash : qHash(m.txt);
    // The cast keeps the low 32 bits of the time: 4294967301 contributes 5. XOR makes the order of
    // the three parts irrelevant.
    return content ^ qHash(m.fid) ^ uint(m.time);
}

QVariantMap ChatMessageHelpers::toMutableDictionary(const ChatMessage& m, bool dropLocal) {
    return MessageFactory::toMutableDictionary(m, dropLocal);
}

// Returns null when what the factory hands back is not a ChatMessage, so callers must check the
// result.
ChatMessagePtr ChatMessageHelpers::clone(const ChatMessage& m) {
    auto copy = std::dynamic_pointer_cast<ChatMessage>(MessageFactory::clone(m));
    if (!copy) return nullptr;
    // From here on the copy drops what happened to the original: its sending state, offline
    // paging, red packet state, and read, pin, mute and revoked marks. A new field of that sort on
    // ChatMessage needs resetting here as well.
    copy->sendStatus = 0;
    copy->offlinemsgbriefId.clear();
    copy->offlinemsgCurrentPage = 0;
    copy->redpackState = 0;
    copy->didRead = copy->pin = copy->mute = copy->revoked = false;
    return copy;
}

ChatMessagePtr ChatMessageHelpers::createTextInfoWihtToId(const QString& tid, const QString& gid, quint64 type,
                                                          const QString& txt, const QString& name,
                                                          const QString& avatar, const QStringList& remind,
                                                          const QString& replyMessageFp) {
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*m, txt, type, name, avatar, tid, gid, remind);
    // Set after initWithTxt so the factory cannot overwrite it. Without a message to reply to, the
    // field keeps whatever the factory left.
    if (!replyMessageFp.isEmpty()) m->sourceFp = replyMessageFp;
    m->sendStatus = 0;
    return m;
}

// The caller chooses msgType here, since several media kinds share this one builder.
ChatMessagePtr ChatMessageHelpers::createMediaInfoWihtToId(const QString& tid, const QString& gid, quint64 type,
                                                           const QString& media, const QString& name,
                                                           const QString& avatar, quint64 msgType, qint64 width,
                                                           qint64 height, const QString& mediaAlbum,
                                                           qint64 mediaRuntime) {
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithMedia(*m, media, type, name, avatar, tid, gid, msgType, width, height, mediaAlbum,
                                  mediaRuntime);
    m->sendStatus = 0;
    return m;
}

ChatMessagePtr ChatMessageHelpers::createFileMsgWithPath(const QString& path, quint64 type, const QString& name,
                                                         const QString& avatar, const QString& tid,
                                                         const QString& gid, qint64 mediaFileLength,
                                                         const QString& mediaName) {
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithFilePath(*m, path, type, name, avatar, tid, gid, mediaFileLength, mediaName);
    m->sendStatus = 0;
    return m;
}

ChatMessagePtr ChatMessageHelpers::createRedPackMsgWihtToId(const QString& tid, const QString& gid, quint64 type,
                                                            const QString& txt, const QString& name,
                                                            const QString& avatar, qint64 redId,
                                                            qint64 redPackType) {
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initRedPackMsgWihtToId(*m, tid, gid, type, txt, name, avatar, redId, redPackType);
    m->sendStatus = 0;
    return m;
}

ChatMessagePtr ChatMessageHelpers::createWithdrawMsgWihtToId(const QString& tid, const QString& gid,
                                                             const QString& sourceFp, quint64 type,
                                                             const QString& txt, const QString& name) {
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithdrawMsgWihtToId(*m, tid, gid, type, txt, name);
    m->avatar = QStringLiteral("");
    // Names the message being withdrawn. A text reply uses the same field for the message it
    // answers, so a reader has to look at the message's kind to tell the two apart.
    m->sourceFp = sourceFp;
    m->sendStatus = 0;
    return m;
}

// The hook may be unset, and calling an empty std::function would throw, so an empty id is
// returned instead.
static QString currentUserId() {
    const auto& hook = TransportEnvironment::current().currentLoginUserId;
    return hook ? hook() : QString();
}

ChatMessagePtr ChatMessageHelpers::createActionMsgStringWithAction(const QString& action, const QString& gid,
                                                                   const QString& tid, quint64 type) {
    auto m = std::make_shared<ChatMessage>();
    m->route = QStringLiteral("7");
    m->msgType = MsgType::kAction;
    m->isBot = false;
    m->time = TransportEnvironment::current().nowMs();
    // The fingerprint is made from the message's time, so the time has to be set first. The user's
    // id goes only into the fingerprint; fid stays unset.
    m->fp = MessageFactory::genFingerPrint(currentUserId(), double(m->time));
    m->type = type;
    m->gId = gid;
    m->tid = tid;
    m->action = action;
    return m;
}

ChatMessagePtr ChatMessageHelpers::createDidReadMsgStringWithReadFid(const QString& readFid, const QString& tid,
                                                                     const QString& gid, qint64 seq, quint64 type) {
    auto m = std::make_shared<ChatMessage>();
    m->route = QStringLiteral("8");
    m->msgType = MsgType::kDidRead;
    m->isBot = false;
    m->time = TransportEnvironment::current().nowMs();
    // The reader's id serves twice, here and as fid below. It is passed in by the caller, so the
    // signed-in user is not consulted.
    m->fp = MessageFactory::genFingerPrint(readFid, double(m->time));
    m->type = type;
    m->gId = gid;
    m->tid = tid;
    m->fid = readFid;
    m->seq = seq;
    return m;
}
