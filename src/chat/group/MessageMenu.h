#pragma once
// The long-press menu of a message as one function of who looks at what: the screen (one-to-one or
// group), the user's role in the group, the message's type, sender and age. Red packets never get
// a menu. Entries are MessageMenuItem kinds: 0 recall, 2 remove from the group, 5 add as sticker,
// 8 forward, 10 copy, 11 mute, 12 reply.

#include "chat/input/MessageMenuItem.h"

#include <QList>
#include <QString>

namespace chat {

namespace MenuItemType {
inline constexpr quint64 Recall = 0;
inline constexpr quint64 Remove = 2;
inline constexpr quint64 Delete = 3;
inline constexpr quint64 AddSticker = 5;
inline constexpr quint64 Forward = 8;
inline constexpr quint64 Copy = 10;
inline constexpr quint64 Mute = 11;
inline constexpr quint64 Reply = 12;
}  // namespace MenuItemType

struct MessageMenuViewer {
    enum class Screen { None, OneToOne, Group };
    Screen screen = Screen::None;
    QString me;          // the signed-in user's id
    QString groupOwner;  // g_owner_user_uid (group screen)
    QString myRole;      // "0" owner, "1" administrator, "2" ordinary member (group screen)
};

struct MessageMenuSubject {
    quint64 msgType = 0;  // 5 text, 6 picture, 7 red packet, anything else
    QString sender;       // fid
    qint64 timeMs = 0;    // when it was sent, network clock
    bool redPacket = false;  // its media item is a red packet
};

// A message stays recallable while at most 2 minutes have passed since it was sent.
inline constexpr qint64 kRecallWindowMs = 2 * 60 * 1000;

// The kinds of the menu, in the order shown; empty when no menu is shown.
QList<quint64> messageMenuTypes(const MessageMenuViewer& viewer, const MessageMenuSubject& message, qint64 nowMs);
// The same as entries.
QList<MessageMenuItem> messageMenuItems(const MessageMenuViewer& viewer, const MessageMenuSubject& message,
                                        qint64 nowMs);

}  // namespace chat
