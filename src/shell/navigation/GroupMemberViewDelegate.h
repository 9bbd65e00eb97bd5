#pragma once
// How the group member picker (the "@" picker of the group chat) hands the chosen member back to
// the screen that opened it. Chat lies below groups, so neither includes the other: the chat
// screen implements this, declares it with Q_INTERFACES(GroupMemberViewDelegate) and passes
// itself as the picker's delegate (Routes::GroupMembersArgs::delegate, weakly held); the picker
// finds it with qobject_cast<GroupMemberViewDelegate*>(delegate).

#include "storage/GroupEntity.h"

#include <QObject>
#include <QString>

class GroupMemberViewDelegate {
public:
    // The user id of the picker's first entry "所有人" (the whole group).
    static inline const QString kEveryoneUid = QStringLiteral("-1");

    virtual ~GroupMemberViewDelegate() = default;
    // The chosen member (a copy); the picker closes itself afterwards.
    virtual void awokeFriendModel(const GroupMemberEntity& member) = 0;
};

#define GroupMemberViewDelegate_iid "imclient.shell.GroupMemberViewDelegate/1"
Q_DECLARE_INTERFACE(GroupMemberViewDelegate, GroupMemberViewDelegate_iid)
