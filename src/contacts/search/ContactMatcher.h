#pragma once
// The matching rules of the contact search, its result list and the broadcast friend picker: a
// literal, case-sensitive substring test over the nickname, its pinyin key and the remark of a
// friend, and over the name and its pinyin key of a group. Nothing is trimmed; an empty text
// matches nothing; a missing text never matches. The pinyin key is IMLoginUser::transformToPinyin
// (Latin letters, accents and spaces removed, lower case), computed once per name. Main thread.

#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QString>

namespace contacts {

// The pinyin key of a name (empty for an empty name), from a cache of the names seen.
QString pinyinKey(const QString& name);

bool friendMatches(const RosterElementEntity& ree, const QString& text);
bool groupMatches(const GroupEntity& ge, const QString& text);

// The matching records in the list's order, each record once.
QList<RosterElementEntityPtr> matchingFriends(const QList<RosterElementEntityPtr>& roster, const QString& text);
QList<GroupEntityPtr> matchingGroups(const QList<GroupEntityPtr>& groups, const QString& text);

}  // namespace contacts
