/*
 * Computes the long-press menu from the viewer, the message and the current time, without keeping
 * state. baseList() gives the entries for the message type, and on a group screen a manager's
 * extra entries are appended to them. messageMenuItems() merely wraps the resulting kinds.
 */
#include "chat/group/MessageMenu.h"

#include "storage/GroupEntity.h"

namespace chat {

namespace {

using namespace MenuItemType;

QList<quint64> baseList(const MessageMenuSubject& m, bool withRecall) {
    if (m.redPacket || m.msgType == 7) return {};
    switch (m.msgType) {
    case 5: return withRecall ? QList<quint64>{Copy, Forward, Recall, Reply} : QList<quint64>{Copy, Forward, Reply};
    case 6: return withRecall ? QList<quint64>{Forward, AddSticker, Recall} : QList<quint64>{Forward, AddSticker};
    default: return withRecall ? QList<quint64>{Forward, Recall} : QList<quint64>{Forward};
    }
}

// Only an owner or administrator, read as every group screen reads roles; a missing, unknown or
// inconsistent role gets a member's menu.
bool isManager(const MessageMenuViewer& viewer) {
    return GroupRole::isManager(GroupRole::of(viewer.myRole, viewer.groupOwner, viewer.me));
}

}  // namespace

QList<quint64> messageMenuTypes(const MessageMenuViewer& viewer, const MessageMenuSubject& message, qint64 nowMs) {
    const bool red = message.redPacket || message.msgType == 7;
    // An empty user id owns nothing, even a message whose sender is empty as well.
    const bool mine = !viewer.me.isEmpty() && message.sender == viewer.me;
    // The limit is inclusive: a message sent at 1000 ms is recent up to 121000 ms. One stamped
    // later than nowMs gives a negative age and also counts as recent.
    const bool recent = nowMs - message.timeMs <= kRecallWindowMs;

    switch (viewer.screen) {
    case MessageMenuViewer::Screen::None: return {};
    case MessageMenuViewer::Screen::OneToOne: return baseList(message, mine && recent);
    case MessageMenuViewer::Screen::Group: break;
    }

    QList<quint64> list;
    if (mine) {
        list = baseList(message, recent);
    } else if (!viewer.me.isEmpty() && viewer.groupOwner == viewer.me) {
        // An owner by id whose role says ordinary member is contradictory and gets no menu on
        // other people's messages.
        if (viewer.myRole == u"2" || red) return {};
        list = baseList(message, false);
    } else {
        list = baseList(message, false);
    }
    if (isManager(viewer) && !red) {
        // Managers may recall regardless of age, but messages of the owner or their own offer no
        // mute or removal.
        const bool fromOwnerOrMe = message.sender == viewer.groupOwner || mine;
        const QList<quint64> extra = fromOwnerOrMe ? QList<quint64>{Recall} : QList<quint64>{Recall, Mute, Remove};
        // Avoids a second Recall. A manager's own recent text keeps Copy, Forward, Recall, Reply;
        // an older one becomes Copy, Forward, Reply, Recall.
        for (quint64 t : extra)
            if (!list.contains(t)) list.append(t);
    }
    return list;
}

QList<MessageMenuItem> messageMenuItems(const MessageMenuViewer& viewer, const MessageMenuSubject& message,
                                        qint64 nowMs) {
    QList<MessageMenuItem> items;
    for (quint64 t : messageMenuTypes(viewer, message, nowMs)) items.append(MessageMenuItem::itemWithType(t));
    return items;
}

}  // namespace chat
