#pragma once
// The forward screen ("转发"): the user's recent one-to-one and group chats, live, under the band
// "最近聊天" with "+ 创建新的聊天" (the forward contact picker); one tap forwards the message to that
// chat at once, by the forwarding rule, and the screen closes once the engine has reported. A
// kind of message that is not forwarded (a red packet, a notice) leaves the screen as it is.
//
// Only chats are targets: friend requests, drafts-only entries and notices are not listed.

#include "chatextras/forward/ForwardFlow.h"
#include "chatextras/forward/ForwardRule.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/tabs/ConversationRowModel.h"

#include <QAbstractItemModel>

class ForwardViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)

public:
    explicit ForwardViewController(Routes::ForwardArgs args, QObject* parent = nullptr);
    ~ForwardViewController() override;

    ConversationRowModel* rows() { return &rows_; }
    QAbstractItemModel* rowsModel() { return &rows_; }
    // Whether a forward is on its way (the screen takes no other).
    bool forwarding() const { return forwarding_; }

    void viewDidLoad() override;

    // A tap on a row: forwards to that chat.
    Q_INVOKABLE void selectRow(int row);
    // "+ 创建新的聊天": the forward contact picker for the same message.
    Q_INVOKABLE void addChatActon();

    // The name the copy carries in a chat of that type and id.
    QString senderNameWithType(qint64 type, const QString& gid) const;

private:
    void sessionsChanged(const SessionsChanges& changes);

    Routes::ForwardArgs args_;
    std::shared_ptr<ForwardConfirmation> confirm_;
    ConversationRowModel rows_;
    MessageDtoList sessions_;  // every conversation as published; the rows show the chats
    bool forwarding_ = false;
};
