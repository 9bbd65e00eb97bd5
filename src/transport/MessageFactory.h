#pragma once
// Builders, wire filters, fingerprints and the JSON form of the IM packet `Message` (and of its
// subclass `ChatMessage`, whose local fields stay on the device).
//
// A packet is one flat JSON object, pretty-printed UTF-8, in one binary WebSocket frame. A text
// field without a value is absent from the object; so are the numbers width, height, redId,
// redPackType, mediaRuntime and mediaFileLength while they are 0.

#include "storage/ChatMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

using MessagePtr = std::shared_ptr<Message>;

class MessageFactory {
public:
    // ---- the transport's own packets ----------------------------------------------------------
    static MessagePtr createLoginInfo(const QString& uid, const QString& token);
    static MessagePtr createPKeepAlive();
    static MessagePtr createLogOutInfo();
    static MessagePtr createRecivedBack(const QString& tid, const QString& ack, quint64 type);

    // ---- chat packets: fill a fresh packet (a Message or a ChatMessage) -----------------------
    // The common part: type, fid (current user), time (network clock), fp, isBot false, name,
    // avatar ("" when none), tid, route "2", msgType, gId, txt, media, remind (joined by ","
    // when not empty), width and height (when above 0), redId, redPackType.
    static void initWithType(Message& m, quint64 type, const QString& name, const QString& avatar,
                             const QString& tid, const QString& gid, quint64 msgType, const QString& txt,
                             const QString& media, const QStringList& remind, qint64 width, qint64 height,
                             qint64 redId, qint64 redPackType);
    static void initWithTxt(Message& m, const QString& txt, quint64 type, const QString& name,
                            const QString& avatar, const QString& tid, const QString& gid,
                            const QStringList& remind);
    static void initWithMedia(Message& m, const QString& media, quint64 type, const QString& name,
                              const QString& avatar, const QString& tid, const QString& gid, quint64 msgType,
                              qint64 width, qint64 height, const QString& mediaAlbum, qint64 mediaRuntime);
    static void initWithFilePath(Message& m, const QString& filePath, quint64 type, const QString& name,
                                 const QString& avatar, const QString& tid, const QString& gid,
                                 qint64 mediaFileLength, const QString& mediaName);
    static void initRedPackMsgWihtToId(Message& m, const QString& toId, const QString& gid, quint64 type,
                                       const QString& txt, const QString& name, const QString& avatar,
                                       qint64 redId, qint64 redPackType);
    static void initWithdrawMsgWihtToId(Message& m, const QString& toId, const QString& gid, quint64 type,
                                        const QString& txt, const QString& name);

    // ---- dictionaries and bytes -----------------------------------------------------------------
    // Every field with a value; with dropLocal the local and server-assigned keys are removed
    // ("retryCount", "signIn", "seq", "revoked" and the chat message's device-only fields).
    static QVariantMap toMutableDictionary(const Message& m, bool dropLocal);
    static QVariantMap toLoginMutableDictionary(const Message& m);   // sign-in and keep-alive
    static QVariantMap toCommonMutableDictionary(const Message& m);  // chat and action
    static QVariantMap toLogoutMutableDictionary(const Message& m);
    static QVariantMap toAckMutableDictionary(const Message& m);

    static QByteArray toLoginBytes(const Message& m);
    static QByteArray toBytes(const Message& m);
    static QByteArray toLogOutBytes(const Message& m);
    static QByteArray toAckBytes(const Message& m);
    static QByteArray toReadDateBytes(const Message& m);

    // A new packet of the same class from toMutableDictionary(m, true).
    static MessagePtr clone(const Message& m);

    // "<time %.0f>-<sender>-iOS<counter>"; the process-wide counter runs 1..99, 0, 1, ...
    static QString genFingerPrint(const QString& fid, double timeMs);
    static void resetFingerPrintCounterForTests();

    // ---- reading --------------------------------------------------------------------------------
    // Frames above this size are refused unread: the 1 MiB a server takes from a sender and the
    // room its relay adds (the sender's id, the sequence number, the conversation id).
    static constexpr qsizetype kMaxFrameBytes = 1024 * 1024 + 64 * 1024;
    // A received packet from the bytes of a binary frame, with send status 3; null (and the
    // reason in *error) when the bytes are not one JSON object, lack "msgType", or carry a value
    // that does not fit its field.
    static ChatMessagePtr initWithReceiveData(const QByteArray& bytes, QString* error = nullptr);
    static ChatMessagePtr initWithReceiveDictionary(const QVariantMap& dict, QString* error = nullptr);
};
