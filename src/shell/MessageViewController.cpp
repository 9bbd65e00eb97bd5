/*
 * Feeds the conversation list and the screen title from two signals. Session updates are copied
 * into the row model, whose count changes also drive the empty state, while link updates change
 * the title. Both subscriptions deliver on the main queue and live in the screen's disposable set.
 */
#include "shell/MessageViewController.h"

#include "engine/Account.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/ViewControllerFactory.h"

MessageViewController::Inputs MessageViewController::fromAccount(const Account& account) {
    Inputs in;
    // Without a sessions manager the sessions signal stays default-constructed.
    if (const auto sessions = account.sessionsMgr()) in.sessions = sessions->subscribeSessionsListUpdate();
    in.linkState = account.serverLinkStateChanged();
    in.rowContext.myUserId = account.currentLoginUserId();
    return in;
}

MessageViewController::MessageViewController(Inputs inputs, QObject* parent)
    : ShowNavBarViewController(QStringLiteral("MessageView"), QStringLiteral("Shell"), parent) {
    // Set before subscribing, so the first rows delivered already know the user's own id.
    model_.setContext(inputs.rowContext);
    connect(&model_, &ConversationRowModel::countChanged, this, &MessageViewController::emptyChanged);
    // The link counts as down at first, and setLinkUp(false) would return early, so the first
    // title has to be set here.
    updateTitle();

    // The QPointer becomes null when the screen is destroyed, so a late delivery does nothing.
    QPointer<MessageViewController> self(this);
    disposableSet().add(inputs.sessions.deliverOnMainQueue().start([self](const MessageDtoList& list) {
        if (!self) return;
        QList<MessageDto> rows;
        rows.reserve(list.size());
        for (const MessageDtoPtr& d : list)
            if (d) rows.append(*d);
        self->model_.setSessions(rows);
    }));
    disposableSet().add(inputs.linkState.deliverOnMainQueue().start([self](const IMNetworkContext& link) {
        if (self) self->setLinkUp(link.state() == IMNetworkContext::kSignedIn);
    }));
}

void MessageViewController::registerScreen() {
    ViewControllerFactory::registerScreen(QStringLiteral("MessageViewController"),
                                          [](const ScreenArgs& args) -> BaseViewController* {
                                              // The screen cannot be made without an account, and
                                              // the caller then gets null.
                                              if (!args.account) return nullptr;
                                              return new MessageViewController(fromAccount(*args.account));
                                          });
}

QString MessageViewController::emptyHint() const { return mlxTr(QStringLiteral("没有新消息")); }

void MessageViewController::setLinkUp(bool up) {
    if (linkUp_ == up) return;
    linkUp_ = up;
    updateTitle();
}

void MessageViewController::updateTitle() {
    const QString title = mlxTr(QStringLiteral("消息"));
    // Both arguments are filled in one pass, so a percent sign in the title is not taken for a
    // placeholder.
    setTitle(linkUp_ ? title : QStringLiteral("%1(%2)").arg(title, mlxTr(QStringLiteral("连接中"))));
}
