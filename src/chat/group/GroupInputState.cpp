/*
 * Works out from a group's record and the user's id how the composer behaves, as plain functions
 * without state. The mute and slow-mode functions first ask isOrdinaryMember(), so owners and
 * managers leave early with the unrestricted answer.
 */
#include "chat/group/GroupInputState.h"

#include "foundation/MLXLanguageManager.h"

namespace chat {

namespace {

// Anyone who is not plainly the owner or an administrator is held to a member's mute.
bool isOrdinaryMember(const GroupEntity& g, const QString& myUid) {
    // The id is compared before the role, so a wrong role cannot mute the owner. An empty id is
    // excluded because it would equal an empty owner id.
    if (!myUid.isEmpty() && g.g_owner_user_uid == myUid) return false;
    return !GroupRole::isManager(g.roleOf(myUid));
}

}  // namespace

GroupInputState groupInputState(const GroupEntity& g, const QString& myUid) {
    GroupInputState s;
    if (!isOrdinaryMember(g, myUid)) return s;
    // Both flags are true when speaking is allowed; false means muted. If both are false, the
    // group-wide text wins.
    if (!g.groupBannedState || !g.memberBannedState) {
        s.coverShown = true;
        s.coverText = mlxTr(!g.groupBannedState ? QStringLiteral("全员禁言") : QStringLiteral("你已被禁言"));
        s.toolbarEnabled = false;
        s.closeBottomBox = true;
        s.showToolbar = false;
        return s;
    }
    s.showToolbar = false;  // allowed: touches on, visibility unchanged
    return s;
}

bool groupMutedState(const GroupEntityPtr& group, const QString& myUid) {
    if (!group || !isOrdinaryMember(*group, myUid)) return false;
    return !group->groupBannedState || !group->memberBannedState;
}

GroupNoticeLine groupNoticeLine(const QString& notice) {
    GroupNoticeLine line;
    if (notice.isEmpty()) return line;
    line.visible = true;
    line.text = QStringLiteral("         %1").arg(notice);
    // The nine spaces count too: a notice of 26 characters gives 35 and stays a label, one of 27
    // gives 36 and moves.
    line.marquee = line.text.size() > 35;
    return line;
}

qint64 slowModeSeconds(const GroupEntity& g, const QString& myUid) {
    if (!isOrdinaryMember(g, myUid)) return 0;
    bool ok = false;
    const qint64 seconds = g.delaySendMsgPermission.trimmed().toLongLong(&ok);
    // Text that is not a number, zero and negatives all mean off: " 30 " gives 30, "abc" and "-5"
    // give 0.
    return ok && seconds > 0 ? seconds : 0;
}

}  // namespace chat
