#pragma once
// One row of the conversation list (the messages tab).

#include "foundation/Json.h"

#include <QString>
#include <memory>

struct MessageDto {
    bool isTop = false;      // pinned
    qint32 type = 0;         // 0 one-to-one, 2 group; 3, 4, 8 friend-request entries (memory only)
    qint32 showCus = 0;      // last message is for group administrators only
    quint64 msgType = 0;     // type of the last message
    QString gId;             // conversation id
    QString fid;             // sender of the last message
    QString msg;             // text shown for the last message
    QString name;            // conversation name
    qint64 time = 0;         // stored time of the last message, ms; see effectiveTime()
    QString replyFp;         // fingerprint of the last message
    QString edit;            // unsent draft; empty when none
    qint64 num = 0;          // unread count
    QString remind;          // mention marks, comma-separated
    QString tid;             // target id
    qint64 draftTime = 0;    // when the draft was saved, ms
    qint64 seq = 0;          // sequence number of the last message

    // The stored time, or with a draft the later of it and draftTime (a tie gives draftTime).
    qint64 effectiveTime() const {
        if (edit.isEmpty()) return time;
        return draftTime >= time ? draftTime : time;
    }

    // List order: pinned first, then later effective time first. -1 when this row comes first,
    // 1 when `other` does, 0 when the two are not ordered (same pin state and time).
    int compare(const MessageDto& other) const {
        if (isTop != other.isTop) return isTop ? -1 : 1;
        const qint64 a = effectiveTime();
        const qint64 b = other.effectiveTime();
        if (a == b) return 0;
        return a > b ? -1 : 1;
    }
    // Strict ordering for std::stable_sort.
    static bool lessThan(const MessageDto& a, const MessageDto& b) { return a.compare(b) < 0; }

    static const FieldTable<MessageDto>& fieldTable();
};

using MessageDtoPtr = std::shared_ptr<MessageDto>;
