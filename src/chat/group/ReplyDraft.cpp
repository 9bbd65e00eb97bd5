/*
 * Keeps one replied-to message per conversation as a property list file. write, read and remove
 * get their path through fileName, so an id it refuses makes write return false, read return null
 * and remove do nothing. write takes the id from message.gId, so read finds the message only under
 * that same id.
 */
#include "chat/group/ReplyDraft.h"

#include "foundation/AppPaths.h"
#include "foundation/PropertyList.h"

#include <QDir>
#include <QFile>

namespace chat {

QString ReplyDraft::fileName(const QString& conversationId) {
    if (conversationId.isEmpty() || conversationId.contains(u'/') || conversationId.contains(u'\\') ||
        conversationId.contains(QChar(0)) || conversationId.contains(QStringLiteral("..")))
        return QString();
    return QStringLiteral("reply_%1.txt").arg(conversationId);
}

QString ReplyDraft::filePath(const QString& conversationId, const QString& folder) {
    const QString name = fileName(conversationId);
    if (name.isNull()) return QString();
    return QDir(folder.isEmpty() ? AppPaths::documentsDir() : folder).filePath(name);
}

bool ReplyDraft::write(const ChatMessage& message, const QString& folder) {
    const QString path = filePath(message.gId, folder);
    if (path.isNull()) return false;
    // The folder may not exist yet; its result is not checked here, because a missing folder shows
    // up as a failed write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return PropertyList::writeFile(path, ChatMessage::fieldTable().toMap(message));
}

ChatMessagePtr ReplyDraft::read(const QString& conversationId, const QString& folder) {
    const QString path = filePath(conversationId, folder);
    if (path.isNull()) return nullptr;
    const auto root = PropertyList::readFile(path);
    if (!root || root->typeId() != QMetaType::QVariantMap) return nullptr;
    auto message = std::make_shared<ChatMessage>();
    ChatMessage::fieldTable().fill(*message, root->toMap());
    // A map without a fingerprint cannot name the message replied to, so it counts as no draft.
    if (message->fp.isEmpty()) return nullptr;
    return message;
}

void ReplyDraft::remove(const QString& conversationId, const QString& folder) {
    const QString path = filePath(conversationId, folder);
    if (!path.isNull()) QFile::remove(path);
}

}  // namespace chat
