/*
 * Carries out the entry chosen in a message's menu. choose() waits a short delay, run() picks the
 * action by kind, and the action calls the functions in ports_, skipping those that are not set.
 * Replies may arrive after this object has gone, so callbacks that use it hold a weak pointer to
 * alive_ and test it first. Delayed work runs on timers held in pending_.
 */
#include "chat/group/MessageMenuActions.h"

#include "chat/group/MessageMenu.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"

namespace chat {

MessageMenuActions::MessageMenuActions(MessageMenuPorts ports, MessageMenuActor actor,
                                       std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent),
      ports_(std::move(ports)),
      actor_(std::move(actor)),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()) {}

// Drops the timers while the other members still exist, since their work captures this object.
MessageMenuActions::~MessageMenuActions() { pending_.clear(); }

void MessageMenuActions::later(int ms, std::function<void()> work) {
    // Kept until these actions go (a timer may be firing while another is started).
    auto timer = timers_->createTimer(std::move(work));
    timer->start(std::chrono::milliseconds(ms), false);
    pending_.push_back(std::move(timer));
}

void MessageMenuActions::choose(quint64 itemType, const ChatMessagePtr& message) {
    // The message is captured as a shared pointer, so it outlives the delay even if the chat lets
    // go of it.
    later(kActionDelayMs, [this, itemType, message] { run(itemType, message); });
}

void MessageMenuActions::run(quint64 itemType, const ChatMessagePtr& message) {
    // The one null check for all actions below, which dereference the message without testing it
    // again.
    if (!message) return;
    using namespace MenuItemType;
    switch (itemType) {
    case Copy: copyAction(message); break;
    case Delete: deleteAction(message); break;
    case Recall: withdrawAction(message); break;
    case Mute: muteAction(message); break;
    case Remove: kickOutAction(message); break;
    case Forward: forwordAction(message); break;
    case Reply: replyMessageButtonCilck(message); break;
    case AddSticker: addFavorite(message); break;
    // Kinds without an action here are ignored.
    default: break;
    }
}

QVariantMap MessageMenuActions::favoriteBody(const QString& myUid, const ChatMessage& m) {
    return QVariantMap{{"userUid", myUid}, {"favoriteType", QStringLiteral("0")}, {"favoriteUrl", m.media}};
}

QVariantMap MessageMenuActions::muteBody(const QString& gid, const QString& myUid, const ChatMessage& m) {
    // The two ids are easily swapped: bannedUserId is the message's sender, who gets muted, and
    // userId is the user who asks for it.
    return QVariantMap{{"bannedGroupId", gid},
                       {"bannedTime", QStringLiteral("21600")},
                       {"bannedType", 1},
                       {"bannedUserId", m.fid},
                       {"userId", myUid}};
}

RemoveMemberRequest MessageMenuActions::removeRequest(const MessageMenuActor& actor, const ChatMessage& m) {
    // The request takes a list of members; here it holds just the message's sender.
    return RemoveMemberRequest{actor.myUid, actor.myNickname, actor.groupId, {m.fid}};
}

void MessageMenuActions::copyAction(const ChatMessagePtr& m) {
    if (ports_.toast) ports_.toast(mlxTr(QStringLiteral("复制成功")));
    if (ports_.setClipboard) ports_.setClipboard(m->txt);
}

void MessageMenuActions::forwordAction(const ChatMessagePtr& m) {
    if (!ports_.forward) return;
    // Taken before the request and tested before any member is touched. Without it, a reply
    // arriving after destruction would read ports_ through a dangling pointer.
    std::weak_ptr<bool> alive = alive_;
    ports_.forward(ForwardRequest{m, [this, alive] {
                                      if (!alive.expired() && ports_.finishSendingMessage) ports_.finishSendingMessage();
                                  }});
}

void MessageMenuActions::addFavorite(const ChatMessagePtr& m) {
    if (!ports_.addFavorite) return;
    std::weak_ptr<bool> alive = alive_;
    ports_.addFavorite(favoriteBody(actor_.myUid, *m), [this, alive](bool ok) {
        // A failed request ends here, with neither a sync nor a toast.
        if (alive.expired() || !ok) return;
        if (ports_.syncEmoji) ports_.syncEmoji();
        if (ports_.toastOk) ports_.toastOk(mlxTr(QStringLiteral("添加成功")));
        // The notice follows one second after the sync was started. It goes through later(), so
        // pending_ owns this timer too.
        later(1000, [this] {
            if (ports_.postReashEmoji) ports_.postReashEmoji();
        });
    });
}

void MessageMenuActions::replyMessageButtonCilck(const ChatMessagePtr& m) {
    if (ports_.replyMessage) ports_.replyMessage(m);
    if (ports_.keepReplyDraft) ports_.keepReplyDraft(*m);
}

void MessageMenuActions::withdrawAction(const ChatMessagePtr& m) {
    if (!ports_.withDraw) return;
    // This callback captures nothing of the object, so it needs no alive_ test.
    ports_.withDraw(m, [](int status) {
        if (status == 0) IMLOG(QStringLiteral("消息撤回"));
    });
}

void MessageMenuActions::deleteAction(const ChatMessagePtr& m) {
    if (ports_.deleteMessage) ports_.deleteMessage(m);
}

void MessageMenuActions::muteAction(const ChatMessagePtr& m) {
    // Without a group id there is nobody to mute in a group, and no request is sent.
    if (!ports_.groupBanned || actor_.groupId.isEmpty()) return;
    std::weak_ptr<bool> alive = alive_;
    ports_.groupBanned(muteBody(actor_.groupId, actor_.myUid, *m), [this, alive](bool replied) {
        if (alive.expired() || !replied) return;
        if (ports_.toast) ports_.toast(mlxTr(QStringLiteral("禁言成功")));
    });
}

void MessageMenuActions::kickOutAction(const ChatMessagePtr& m) {
    if (!ports_.removeMember || actor_.groupId.isEmpty()) return;
    std::weak_ptr<bool> alive = alive_;
    // Copied, so that the reply works with the group the request was made for.
    const QString gid = actor_.groupId;
    ports_.removeMember(removeRequest(actor_, *m), [this, alive, gid](bool ok, const QString& result) {
        // Success needs both the ok flag and the result "1"; anything else ends without a toast.
        if (alive.expired() || !ok || result != u"1") return;
        // The avatar cache is reset only for a group known to be in the list; an unset
        // isInGroupList counts as not listed. The toast below appears either way.
        if (ports_.isInGroupList && ports_.isInGroupList(gid) && ports_.resetGroupAvatarCache)
            ports_.resetGroupAvatarCache(gid);
        if (ports_.toastOk) ports_.toastOk(mlxTr(QStringLiteral("删除成功")));
    });
}

}  // namespace chat
