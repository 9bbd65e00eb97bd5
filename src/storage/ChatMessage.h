#pragma once
// The IM packet `Message` and the application's chat message `ChatMessage`, as data.
//
// Field names are the packet's JSON keys. A text without a value is a null QString (absent from
// JSON); numbers without a value are 0. Builders, fingerprints and the wire filters live with
// the transport and the engine.

#include "foundation/Json.h"

#include <QList>
#include <QString>
#include <memory>

class Message {
public:
    virtual ~Message() = default;

    qint32 retryCount = 0;   // local resend counter
    quint64 type = 0;        // chat type: 0 one-to-one, 2 group
    QString fp;              // fingerprint
    QString lang;
    QString fid;             // sender user id
    QString device;
    bool isBot = false;      // incoming key "bot"
    QString token;
    QString name;            // sender display name
    QString gName;
    QString avatar;          // sender's avatar version as decimal text
    QString tid;             // target id
    QString route;
    quint64 msgType = 0;
    QString txt;
    QString remind;          // mentioned user ids joined by ","
    qint64 time = 0;         // ms since 1970, network clock
    quint64 signIn = 0;
    QString uid;
    QString ack;
    QString gId;             // group id or conversation id
    QString media;
    qint64 width = 0;
    qint64 height = 0;
    qint64 redId = 0;
    qint64 redPackType = 0;
    QString mediaAlbum;
    qint64 mediaRuntime = 0;
    qint64 mediaFileLength = 0;
    QString mediaName;
    QString mediaMd5;
    qint64 seq = 0;          // server sequence number

    qint32 getRetryCount() const { return retryCount; }
    void increaseRetryCount() { ++retryCount; }

    static const FieldTable<Message>& fieldTable();
};

class ChatMessage : public Message {
public:
    QString sourceFp;                 // the quoted, recalled or rejected message
    qint64 sendStatus = 0;            // 0 sending, 1 delivered, 2 failed, 3 received
    qint32 redpackState = 0;
    QString offlinemsgbriefId;        // offline brief it was fetched under
    qint32 offlinemsgCurrentPage = 0;
    bool didRead = false;
    bool pin = false;
    bool mute = false;
    QString action;                   // "in" / "out" of msgType 17
    QString readFp;                   // read receipt: the message that was read
    bool showCus = false;             // shown to group administrators only
    bool revoked = false;             // deleted or recalled mark
    double replyTextHeight = 0;

    // System notices a plain group member does not see in history.
    static bool isAdminOnlyNotice(quint64 msgType) {
        return msgType == 8 || msgType == 91 || msgType == 93 || msgType == 95 || msgType == 98;
    }
    bool isisShowSystmeMsg() const { return isAdminOnlyNotice(msgType); }

    static const FieldTable<ChatMessage>& fieldTable();
};

using ChatMessagePtr = std::shared_ptr<ChatMessage>;
using ChatMessageList = QList<ChatMessagePtr>;
