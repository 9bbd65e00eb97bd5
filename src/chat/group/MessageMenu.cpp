#include "chat/group/MessageMenu.h"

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

// Only "0" and "1" are managers; a missing or unknown role gets a member's menu.
bool isManagerRole(const QString& role) { return role == u"0" || role == u"1"; }

}  // namespace

QList<quint64> messageMenuTypes(const MessageMenuViewer& viewer, const MessageMenuSubject& message, qint64 nowMs) {
    const bool red = message.redPacket || message.msgType == 7;
    const bool mine = !viewer.me.isEmpty() && message.sender == viewer.me;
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
        if (viewer.myRole == u"2" || red) return {};
        list = baseList(message, false);
    } else {
        list = baseList(message, false);
    }
    if (isManagerRole(viewer.myRole) && !red) {
        const bool fromOwnerOrMe = message.sender == viewer.groupOwner || mine;
        const QList<quint64> extra = fromOwnerOrMe ? QList<quint64>{Recall} : QList<quint64>{Recall, Mute, Remove};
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
