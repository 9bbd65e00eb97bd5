/*
 * Lists the data members of the packet and of the chat record in two field tables, pairing each
 * member with its own name as text so that generic code can go through a record without naming its
 * fields. Each table is built on the first call of its accessor and then shared by reference for
 * the rest of the run. The record's table repeats the packet's fields and adds its own, so a new
 * packet field has to be entered in both lists.
 */
#include "storage/ChatMessage.h"

// The function-local static is initialized once, even when several threads make the first call
// together, and the returned reference stays valid until program exit.
const FieldTable<Message>& Message::fieldTable() {
    static const FieldTable<Message> t{
        IM_FIELD(Message, retryCount), IM_FIELD(Message, type),      IM_FIELD(Message, fp),
        IM_FIELD(Message, lang),       IM_FIELD(Message, fid),       IM_FIELD(Message, device),
        IM_FIELD(Message, isBot),      IM_FIELD(Message, token),     IM_FIELD(Message, name),
        IM_FIELD(Message, gName),      IM_FIELD(Message, avatar),    IM_FIELD(Message, tid),
        IM_FIELD(Message, route),      IM_FIELD(Message, msgType),   IM_FIELD(Message, txt),
        IM_FIELD(Message, remind),     IM_FIELD(Message, time),      IM_FIELD(Message, signIn),
        IM_FIELD(Message, uid),        IM_FIELD(Message, ack),       IM_FIELD(Message, gId),
        IM_FIELD(Message, media),      IM_FIELD(Message, width),     IM_FIELD(Message, height),
        IM_FIELD(Message, redId),      IM_FIELD(Message, redPackType), IM_FIELD(Message, mediaAlbum),
        IM_FIELD(Message, mediaRuntime), IM_FIELD(Message, mediaFileLength), IM_FIELD(Message, mediaName),
        IM_FIELD(Message, mediaMd5),   IM_FIELD(Message, seq),
    };
    return t;
}

// A field of the base packet seen through the derived record.
#define CM_BASE(member)                                                                                  \
    FieldTable<ChatMessage>::field(#member, static_cast<decltype(Message::member) ChatMessage::*>(&Message::member))

const FieldTable<ChatMessage>& ChatMessage::fieldTable() {
    // Inherited members need CM_BASE because &ChatMessage::fp has the type QString Message::*, not
    // QString ChatMessage::*. The cast to the derived class gives the entries of this table one
    // owner type.
    static const FieldTable<ChatMessage> t{
        CM_BASE(retryCount), CM_BASE(type), CM_BASE(fp), CM_BASE(lang), CM_BASE(fid), CM_BASE(device),
        CM_BASE(isBot), CM_BASE(token), CM_BASE(name), CM_BASE(gName), CM_BASE(avatar), CM_BASE(tid),
        CM_BASE(route), CM_BASE(msgType), CM_BASE(txt), CM_BASE(remind), CM_BASE(time), CM_BASE(signIn),
        CM_BASE(uid), CM_BASE(ack), CM_BASE(gId), CM_BASE(media), CM_BASE(width), CM_BASE(height),
        CM_BASE(redId), CM_BASE(redPackType), CM_BASE(mediaAlbum), CM_BASE(mediaRuntime),
        CM_BASE(mediaFileLength), CM_BASE(mediaName), CM_BASE(mediaMd5), CM_BASE(seq),
        IM_FIELD(ChatMessage, sourceFp), IM_FIELD(ChatMessage, sendStatus), IM_FIELD(ChatMessage, redpackState),
        IM_FIELD(ChatMessage, offlinemsgbriefId), IM_FIELD(ChatMessage, offlinemsgCurrentPage),
        IM_FIELD(ChatMessage, didRead), IM_FIELD(ChatMessage, pin), IM_FIELD(ChatMessage, mute),
        IM_FIELD(ChatMessage, action), IM_FIELD(ChatMessage, readFp), IM_FIELD(ChatMessage, showCus),
        IM_FIELD(ChatMessage, revoked), IM_FIELD(ChatMessage, replyTextHeight),
    };
    return t;
}

#undef CM_BASE
