#pragma once
// What the long-press menu's entries do to the message they were opened on. The chosen entry runs
// 0.4 s after it was chosen (after the menu has closed), and only while these actions still exist.
// Requests go out as the bodies built here; their replies come back through the ports.

#include "foundation/Timer.h"
#include "storage/ChatMessage.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace chat {

// The forward screen of chat extras, opened through the factory: the message and what to do once
// it was forwarded (the chat finishes sending).
struct ForwardRequest {
    ChatMessagePtr message;
    std::function<void()> confirm;
};

// Removing a member from a group (`submitDeleteOrQuitGroupToServer`).
struct RemoveMemberRequest {
    QString delOprUid;       // me
    QString delOprNickname;  // my nickname
    QString gid;
    QStringList membersBeDelete;
};

struct MessageMenuPorts {
    std::function<void(const ChatMessagePtr&, std::function<void(int status)>)> withDraw;
    std::function<void(const ChatMessagePtr&)> deleteMessage;
    std::function<void(const ForwardRequest&)> forward;
    std::function<void()> finishSendingMessage;
    // Shows the reply bar for the message.
    std::function<void(const ChatMessagePtr&)> replyMessage;
    std::function<void(const QString& text)> setClipboard;
    std::function<void(const QString& text)> toast;    // 1 s in the centre of the screen
    std::function<void(const QString& text)> toastOk;  // the account's OK toast
    // "api/favorite/addFavorite"; the completion gets whether it succeeded.
    std::function<void(const QVariantMap& body, std::function<void(bool ok)>)> addFavorite;
    std::function<void()> syncEmoji;
    std::function<void()> postReashEmoji;  // "reashEmoji"
    // "api/group/groupBanned"; the completion gets whether a reply came.
    std::function<void(const QVariantMap& body, std::function<void(bool replied)>)> groupBanned;
    // The completion gets success and the result text ("1": removed).
    std::function<void(const RemoveMemberRequest&, std::function<void(bool ok, const QString& result)>)> removeMember;
    std::function<bool(const QString& gid)> isInGroupList;
    std::function<void(const QString& gid)> resetGroupAvatarCache;
    // Keeps the replied message for the conversation (the reply draft file).
    std::function<void(const ChatMessage&)> keepReplyDraft;
};

struct MessageMenuActor {
    QString myUid;
    QString myNickname;
    QString groupId;  // empty in a one-to-one chat
};

class MessageMenuActions : public QObject {
    Q_OBJECT
public:
    static constexpr int kActionDelayMs = 400;

    MessageMenuActions(MessageMenuPorts ports, MessageMenuActor actor, std::shared_ptr<TimerFactory> timers = nullptr,
                       QObject* parent = nullptr);
    ~MessageMenuActions() override;

    // The entry was chosen: its action runs 0.4 s later.
    void choose(quint64 itemType, const ChatMessagePtr& message);
    // Runs the action at once (10 copy, 3 delete, 0 recall, 11 mute, 2 remove, 8 forward, 12 reply,
    // 5 add as sticker; anything else nothing).
    void run(quint64 itemType, const ChatMessagePtr& message);

    void copyAction(const ChatMessagePtr& m);
    void forwordAction(const ChatMessagePtr& m);
    void addFavorite(const ChatMessagePtr& m);
    void replyMessageButtonCilck(const ChatMessagePtr& m);
    void withdrawAction(const ChatMessagePtr& m);
    void deleteAction(const ChatMessagePtr& m);
    void muteAction(const ChatMessagePtr& m);
    void kickOutAction(const ChatMessagePtr& m);

    // The request bodies.
    static QVariantMap favoriteBody(const QString& myUid, const ChatMessage& m);
    static QVariantMap muteBody(const QString& gid, const QString& myUid, const ChatMessage& m);
    static RemoveMemberRequest removeRequest(const MessageMenuActor& actor, const ChatMessage& m);

private:
    void later(int ms, std::function<void()> work);

    MessageMenuPorts ports_;
    MessageMenuActor actor_;
    std::shared_ptr<TimerFactory> timers_;
    std::vector<std::unique_ptr<Timer>> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chat
