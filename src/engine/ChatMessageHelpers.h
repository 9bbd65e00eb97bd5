#pragma once
// What the engine and the screens ask of a chat message, and the builders of the messages the
// engine sends. The sender of a built chat message is the signed-in user of the transport
// environment; every time comes from its network clock.

#include "storage/ChatMessage.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class ChatMessageHelpers {
public:
    // ---- questions ----
    // 8, 10, 30, 31 and 90 to 98.
    static bool isSystmeMsg(const ChatMessage& m);
    // On a bare type: 8, 30, 31 and 90 to 98 (not 10).
    static bool isSystmeMsg(quint64 msgType);
    // 8, 91, 93, 95, 98: notices group history withholds from a plain member.
    static bool isisShowSystmeMsg(const ChatMessage& m) { return m.isisShowSystmeMsg(); }
    // False for texts (5), system messages and 10.
    static bool isMediaMessage(const ChatMessage& m);
    // The one-line text of the conversation list.
    static QString snapshotMessage(const ChatMessage& m);
    // The same rule on a dictionary with "msgType", "txt" and "mediaName".
    static QString messageContentForShow(const QVariantMap& dict);
    // Key of the bubble-size cache; mediaHash is the media item's hash for a media message.
    static uint messageHash(const ChatMessage& m, uint mediaHash = 0);

    // ---- dictionary form ----
    static QVariantMap toMutableDictionary(const ChatMessage& m, bool dropLocal);
    static ChatMessagePtr clone(const ChatMessage& m);

    // ---- builders (send status 0) ----
    static ChatMessagePtr createTextInfoWihtToId(const QString& tid, const QString& gid, quint64 type,
                                                 const QString& txt, const QString& name, const QString& avatar,
                                                 const QStringList& remind, const QString& replyMessageFp = QString());
    static ChatMessagePtr createMediaInfoWihtToId(const QString& tid, const QString& gid, quint64 type,
                                                  const QString& media, const QString& name, const QString& avatar,
                                                  quint64 msgType, qint64 width, qint64 height,
                                                  const QString& mediaAlbum, qint64 mediaRuntime);
    static ChatMessagePtr createFileMsgWithPath(const QString& path, quint64 type, const QString& name,
                                                const QString& avatar, const QString& tid, const QString& gid,
                                                qint64 mediaFileLength, const QString& mediaName);
    static ChatMessagePtr createRedPackMsgWihtToId(const QString& tid, const QString& gid, quint64 type,
                                                   const QString& txt, const QString& name, const QString& avatar,
                                                   qint64 redId, qint64 redPackType);
    static ChatMessagePtr createWithdrawMsgWihtToId(const QString& tid, const QString& gid, const QString& sourceFp,
                                                    quint64 type, const QString& txt, const QString& name);
    // Route "7", msgType 17; no fid; tid the peer of a one-to-one conversation, the group of a
    // group's (what the server relays it by).
    static ChatMessagePtr createActionMsgStringWithAction(const QString& action, const QString& gid,
                                                          const QString& tid, quint64 type);
    // Route "8", msgType 18; fid is the reader.
    static ChatMessagePtr createDidReadMsgStringWithReadFid(const QString& readFid, const QString& tid,
                                                            const QString& gid, qint64 seq, quint64 type);
};
