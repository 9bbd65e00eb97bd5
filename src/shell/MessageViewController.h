#pragma once
// The messages tab: the signed-in account's recent conversations in the order SessionsManager
// publishes them, and the link state in the title ("消息", or "消息(连接中)" while the link is down).

#include "engine/QueuesManager.h"
#include "engine/SessionsManager.h"
#include "foundation/Signal.h"
#include "shell/BaseViewController.h"
#include "shell/ConversationRowModel.h"

class MessageViewController : public ShowNavBarViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(ConversationRowModel* conversations READ conversations CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)

public:
    // What the screen listens to; fromAccount() takes them from a signed-in account.
    struct Inputs {
        Signal<MessageDtoList> sessions;
        Signal<IMNetworkContext> linkState;
        ConversationRowContext rowContext;
    };
    static Inputs fromAccount(const Account& account);

    explicit MessageViewController(Inputs inputs, QObject* parent = nullptr);

    // Registers the screen with the screen factory under "MessageViewController".
    static void registerScreen();

    ConversationRowModel* conversations() { return &model_; }
    bool empty() const { return model_.count() == 0; }
    QString emptyHint() const;
    bool linkUp() const { return linkUp_; }

signals:
    void emptyChanged();

private:
    void setLinkUp(bool up);
    void updateTitle();

    ConversationRowModel model_;
    bool linkUp_ = false;
};
