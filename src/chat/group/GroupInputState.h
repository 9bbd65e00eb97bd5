#pragma once
// What a group's record means for the composer of its chat: who may type (the mute cover), whether
// the user counts as muted for password red packets, and the notice line.

#include "storage/GroupEntity.h"

#include <QString>

namespace chat {

struct GroupInputState {
    bool coverShown = false;
    QString coverText;            // looked up: "全员禁言" or "你已被禁言"; empty when hidden
    bool toolbarEnabled = true;   // the input toolbar takes touches
    bool closeBottomBox = false;  // the emoji or more panel closes
    bool showToolbar = true;      // false: the toolbar's visibility stays as it is
};

// The owner (by id, whatever role the server reports) and administrators are never covered; an
// ordinary member is when everyone is muted, else when the member is muted.
GroupInputState groupInputState(const GroupEntity& group, const QString& myUid);

// True while the user may not speak in the group (an ordinary member, everyone or the member
// muted); false without a record.
bool groupMutedState(const GroupEntityPtr& group, const QString& myUid);

struct GroupNoticeLine {
    bool visible = false;
    QString text;          // the notice after nine spaces
    bool marquee = false;  // longer than 35 characters: a moving line, else a centred label
};
GroupNoticeLine groupNoticeLine(const QString& notice);

// The slow-mode interval of ordinary members in whole seconds; 0 when off or for a manager.
qint64 slowModeSeconds(const GroupEntity& group, const QString& myUid);

}  // namespace chat
