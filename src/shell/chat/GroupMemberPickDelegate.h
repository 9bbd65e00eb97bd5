#pragma once
// What the group member picker hands back when it is opened to mention someone (use 5): the chosen
// member, after which the picker closes itself. The group chat implements it; the picker finds it
// on the QObject it was given (GroupMembersArgs::delegate) with qobject_cast.

#include "storage/GroupEntity.h"

#include <QObject>

class GroupMemberPickDelegate {
public:
    virtual ~GroupMemberPickDelegate() = default;
    virtual void awokeFriendModel(const GroupMemberEntityPtr& member) = 0;

    // The delegate behind a picker's delegate object; null when it is none.
    static GroupMemberPickDelegate* of(QObject* object);
};

#define GroupMemberPickDelegate_iid "imclient.GroupMemberPickDelegate"
Q_DECLARE_INTERFACE(GroupMemberPickDelegate, GroupMemberPickDelegate_iid)

inline GroupMemberPickDelegate* GroupMemberPickDelegate::of(QObject* object) {
    return object ? qobject_cast<GroupMemberPickDelegate*>(object) : nullptr;
}
