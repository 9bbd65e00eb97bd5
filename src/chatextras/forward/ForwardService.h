#pragma once
// What the forward screens and the picture share ask of the signed-in account: the engine's five
// sends of what is already on the server (nothing is uploaded again), the user's own nickname,
// the user's groups as they change, and the conversation list read once. Implemented once over
// the account; tests use the recording fake in tests/chatextras.
//
// The sends' completions get the engine's status (0 handed to the transport, 2 refused) and may
// run on the account's message queue; the lists may be delivered on any thread.

#include "foundation/Signal.h"
#include "storage/GroupEntity.h"
#include "storage/MessageDto.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Account;

namespace chatextras {

class ForwardService {
public:
    using Sent = std::function<void(int status)>;

    virtual ~ForwardService() = default;

    // ---- the five sends, arguments in the engine's order ----
    // A text, to a friend's user id or a group id, in the conversation `gid` (chat type 0 or 2).
    virtual void sendPlainText(const QString& to, const QString& senderName, const QString& text, const QString& gid,
                               quint64 chatType, Sent done) = 0;
    virtual void sendImageFile(const QString& url, const QString& to, const QString& gid, const QString& senderName,
                               quint64 chatType, qint64 width, qint64 height, Sent done) = 0;
    virtual void sendVoice1(const QString& url, qint64 mediaRuntime, const QString& to, const QString& gid,
                            const QString& senderName, quint64 chatType, Sent done) = 0;
    virtual void sendVideo1(const QString& url, const QString& coverUrl, const QString& tid, const QString& gid,
                            const QString& senderName, quint64 chatType, Sent done) = 0;
    virtual void sendFile1(const QString& url, qint64 fileLength, const QString& tid, const QString& gid,
                           const QString& senderName, quint64 chatType, Sent done) = 0;

    // The signed-in user's own nickname (empty after a sign-out).
    virtual QString myNickname() const = 0;
    // The user's groups in the account's order: the current list at once, then the list after
    // every addition, removal or replacement.
    virtual Signal<QList<GroupEntityPtr>> groupList() const = 0;
    // Every conversation of the list (pinned first, then newest first), read once from the
    // database.
    virtual Signal<QList<MessageDto>> sessionsOnce() const = 0;

    static std::shared_ptr<ForwardService> overAccount(const std::shared_ptr<Account>& account);
};

}  // namespace chatextras
