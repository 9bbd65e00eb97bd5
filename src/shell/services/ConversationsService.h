#pragma once
// The conversation list and what the messages tab and the tab bar do with it: the list as
// changes, the unread counts, the link state of the title, the row actions (pin, mark read,
// delete) on the device and on the server, read receipts, and the take-over's sign-out.
// Implemented once over the signed-in account; tests use the recording fake in tests/support.

#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Signal.h"

#include <QString>
#include <memory>

class Account;

// One publication of the unread counts: (total unread messages, friend requests).
struct UnreadCounts {
    qint64 unread = 0;
    qint64 friendRequests = 0;
};

class ConversationsService {
public:
    virtual ~ConversationsService() = default;

    // ---- what the list shows ----
    // The list as changes: the current rows first, then every change (on any thread).
    virtual Signal<SessionsChanges> sessionsChanges() const = 0;
    // Every publication of the unread counts (on any thread); loadUnReadCount() asks for one now.
    virtual Signal<UnreadCounts> unreadCounts() const = 0;
    // The IM link's state (on any thread).
    virtual Signal<IMNetworkContext> linkState() const = 0;
    // The signed-in user's id (the rows' "@me" marks).
    virtual QString myUserId() const = 0;
    // The REST base address (the help page's host).
    virtual QString restBaseUrl() const = 0;
    virtual void loadSessions() = 0;
    virtual void loadUnReadCount() = 0;

    // ---- on the device ----
    virtual void setAlwaysTop(bool pin, const MessageDto& dto) = 0;
    virtual void markReadOrUnread(const MessageDtoPtr& dto, bool hasRead) = 0;
    virtual void clearUnreadMessages() = 0;
    virtual void deleteMessageDto(const MessageDtoPtr& dto) = 0;
    // The signed-in user's read receipt for a one-to-one chat.
    virtual void sendDidReadMsg(const QString& gid, const QString& tid, qint64 seq, quint64 chatType) = 0;

    // ---- on the server; the replies are not read ----
    virtual void setMsgPin(const QString& gId, int type, bool pin) = 0;
    // An empty id: every conversation of the user.
    virtual void clearUnreadMsg(const QString& gId, qint64 type) = 0;
    virtual void deleteConversation(const QString& gId, int type) = 0;

    // Signs out (the sign-in take-over).
    virtual void logoutnext() = 0;

    static std::shared_ptr<ConversationsService> overAccount(const std::shared_ptr<Account>& account);
};
