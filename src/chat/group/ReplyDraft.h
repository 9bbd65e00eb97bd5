#pragma once
// The message being replied to, kept per conversation in "reply_<conversation id>.txt" of the
// documents folder (a text property list of the message's fields) until the reply is sent or
// cancelled. The conversation id is used only when it is a safe base name: an id with a path
// separator, "..", NUL or nothing in it gets no file, and the reply is then simply not kept.

#include "storage/ChatMessage.h"

#include <QString>

namespace chat {

class ReplyDraft {
public:
    // "reply_<id>.txt", or a null text when the id is not a safe base name.
    static QString fileName(const QString& conversationId);
    // The file in the folder (the documents folder when empty); null as fileName.
    static QString filePath(const QString& conversationId, const QString& folder = QString());

    // Writes the message under its own gId; false when nothing could be written.
    static bool write(const ChatMessage& message, const QString& folder = QString());
    // The kept message of the conversation; null when none, or when the file cannot be read as one.
    static ChatMessagePtr read(const QString& conversationId, const QString& folder = QString());
    static void remove(const QString& conversationId, const QString& folder = QString());
};

}  // namespace chat
