#pragma once
// The groups list, creating and joining groups, group information, its editors and the member
// lists.

#include "shell/navigation/Route.h"
#include "storage/GroupEntity.h"
#include "storage/RosterElementEntity.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace Routes {

struct GroupInfoArgs {
    GroupEntityPtr datas;
    std::function<void(bool)> exitObserverBlock;  // true right before a leave/dissolve request, false when it ends
};
struct GroupNoticeArgs {
    GroupEntityPtr datas;
};
struct GroupAllMembersArgs {
    GroupEntityPtr datas;
};
struct GroupInfoEditArgs {
    int changeType = 0;
    GroupEntityPtr groupInfo;
    // Told (request code, result code) when the editor hands a result back: (4, -1) after the
    // notice was announced to all members, which closes the opener too.
    std::function<void(int requestCode, int resultCode)> resultBack = {};
};
struct GroupNickNameEditArgs {
    GroupEntityPtr groupInfo;
};
struct GroupMembersArgs {
    int usedFor = 0;
    QString gid;
    bool isGroupOwner = false;
    QPointer<QObject> delegate;
};
// The invite and remove pickers; the completion gets the invited friends or the removed ids.
struct GroupAddMemberArgs {
    GroupEntityPtr group;
    std::function<void(const QList<RosterElementEntityPtr>&)> addMemberCompletion = {};
};
struct GroupRemoveMemberArgs {
    GroupEntityPtr group;
    std::function<void(const QStringList&)> removeMemberCompletion = {};
};
struct AddGroupInfoArgs {
    QString gid;
    QString inviteId;
    GroupEntityPtr group;
};
struct GroupSelectMemberArgs {
    QString gid;
};
struct TransferGroupOwnerArgs {
    QString gid;
};
struct GroupMuteArgs {
    QString gid;
};

struct GroupList { static constexpr char name[] = "QunsController"; using Args = NoArgs; };
struct GroupInfo { static constexpr char name[] = "QunViewinfoViewController"; using Args = GroupInfoArgs; };
struct GroupNotice { static constexpr char name[] = "GroupNoticeViewController"; using Args = GroupNoticeArgs; };
struct GroupAllMembers { static constexpr char name[] = "GroupAllMemController"; using Args = GroupAllMembersArgs; };
struct GroupInfoEdit { static constexpr char name[] = "QunMsgEditController"; using Args = GroupInfoEditArgs; };
struct GroupMembers { static constexpr char name[] = "QunMemController"; using Args = GroupMembersArgs; };
struct GroupSelectMember { static constexpr char name[] = "QunSelectMemberViewController"; using Args = GroupSelectMemberArgs; };
struct AddGroupInfo { static constexpr char name[] = "AddQunInfoController"; using Args = AddGroupInfoArgs; };
struct GroupAddMember { static constexpr char name[] = "GroupAddMemberViewController"; using Args = GroupAddMemberArgs; };
struct GroupRemoveMember { static constexpr char name[] = "GroupRemoveMemberViewController"; using Args = GroupRemoveMemberArgs; };
struct TransferGroupOwner { static constexpr char name[] = "TransferGroupOwnerViewController"; using Args = TransferGroupOwnerArgs; };
struct GroupMute { static constexpr char name[] = "GroupMuteViewController"; using Args = GroupMuteArgs; };
struct GroupNickNameEdit { static constexpr char name[] = "EditGroupNickNameViewController"; using Args = GroupNickNameEditArgs; };

}  // namespace Routes
