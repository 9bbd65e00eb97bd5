/*
 * Turns one search hit into the row a list shows. The title is resolved first, because titleOf
 * keeps the friend or group it looks up on the hit, and avatarOf then reads the avatar version
 * from that same entity. A hit whose entity can't be found gets an empty title and avatar version
 * 0.
 */
#include "chatextras/records/ChatRecordRows.h"

#include "ui/AvatarImageProvider.h"

namespace chatextras::records {

QString titleOf(ChatRecordInfo& hit, contacts::ContactSearchService* service, bool nicknameOnly) {
    if (hit.isGroup) {
        if (!hit.ge && service) hit.ge = service->groupById(hit.targetId);
        return hit.ge ? hit.ge->g_name : QString();
    }
    if (!hit.ree && service) hit.ree = service->rosterById(hit.targetId);
    if (!hit.ree) return QString();
    return nicknameOnly ? hit.ree->nickname : hit.ree->tempName();
}

QString avatarOf(const ChatRecordInfo& hit, const QString& title) {
    if (hit.isGroup)
        return ui::AvatarImages::url(ui::AvatarImages::kGroup, hit.targetId,
                                     hit.ge ? hit.ge->groupAvatarVersion.toLongLong() : 0, title);
    return ui::AvatarImages::url(ui::AvatarImages::kUser, hit.targetId, hit.ree ? hit.ree->avatarVersion : 0, title);
}

ChatRecordRow rowFor(ChatRecordInfo& hit, contacts::ContactSearchService* service, const QString& searchText,
                     bool highlightTitle, bool nicknameOnly) {
    ChatRecordRow row;
    row.isGroup = hit.isGroup;
    // The prefix keeps a friend and a group with equal ids apart: target 42 with gId 7 gives
    // "g:42:7" for a group and "u:42:7" for a friend.
    row.rowId = (hit.isGroup ? QStringLiteral("g:") : QStringLiteral("u:")) + hit.targetId + QLatin1Char(':') + hit.gId;
    const QString title = titleOf(hit, service, nicknameOnly);
    row.avatar = avatarOf(hit, title);
    row.title = highlightSegments(title, highlightTitle ? searchText : QString());
    row.content = chatRecordContent(hit, searchText);
    return row;
}

}  // namespace chatextras::records
