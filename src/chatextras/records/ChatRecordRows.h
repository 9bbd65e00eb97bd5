#pragma once
// How the chat-record screens show a hit: its title (a friend's name or a group's name, looked up
// once and kept on the hit), its avatar and its content line.

#include "contacts/search/ContactSearchService.h"
#include "shell/search/ChatRecordCell.h"

namespace chatextras::records {

// The conversation's name: a group's name; a friend's display name (the remark, else the
// nickname), or the nickname alone when `nicknameOnly`. Fills `ge` or `ree` when empty.
QString titleOf(ChatRecordInfo& hit, contacts::ContactSearchService* service, bool nicknameOnly);
QString avatarOf(const ChatRecordInfo& hit, const QString& title);

// The row of a hit: the title highlighted when `highlightTitle`, the content line of its
// matching messages (none for a name hit).
ChatRecordRow rowFor(ChatRecordInfo& hit, contacts::ContactSearchService* service, const QString& searchText,
                     bool highlightTitle, bool nicknameOnly);

}  // namespace chatextras::records
