/*
 * Keeps a private copy of the conversation list up to date from published changes and shows its
 * chats as rows. A tap resolves the sender name, forwards the message and leaves navigation to the
 * completion, which runs in a later turn of the main thread. The contact picker gets the same
 * message and the same confirmation object, so the confirmation runs once whichever screen
 * forwards.
 */
#include "chatextras/forward/ForwardViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/services/ConversationsService.h"
#include "shell/services/GroupsService.h"
#include "shell/tabs/ConversationRowServices.h"
#include "storage/ChatKinds.h"

using namespace chatextras;

// args_ is declared before confirm_ and so is filled first. The exchange empties args_.confirm,
// leaving the run-once wrapper as the only way to the callback.
ForwardViewController::ForwardViewController(Routes::ForwardArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("ForwardView"), QStringLiteral("ChatExtras"), parent),
      args_(std::move(args)),
      confirm_(std::make_shared<ForwardConfirmation>(std::exchange(args_.confirm, nullptr))) {
    setTitle(mlxTr(QStringLiteral("转发")));
}

// Ends the subscription while the rows and the list it writes to still exist; the base class is
// destroyed only after them.
ForwardViewController::~ForwardViewController() { disposableSet().dispose(); }

void ForwardViewController::viewDidLoad() {
    rows_.setContext(conversationRowContext(context()));
    if (const auto conversations = context().service<ConversationsService>())
        disposableSet().add(conversations->sessionsChanges().deliverOnMainQueue().start(
            whileAlive([this](const SessionsChanges& changes) { sessionsChanged(changes); })));
}

void ForwardViewController::sessionsChanged(const SessionsChanges& changes) {
    // The screen's own copies of the entries.
    SessionsChanges copy = changes;
    // Copying the changes copies only the pointers, so each entry is cloned to keep later engine
    // edits out of this screen's list.
    for (auto& c : copy)
        if (c.value) c.value = std::make_shared<MessageDto>(*c.value);
    // Changes go into the unfiltered list they were published for, and the chats are picked out
    // afterwards; applying them to the filtered rows would miss the hidden entries.
    applyListChanges(sessions_, copy);
    QList<MessageDto> chats;
    for (const MessageDtoPtr& d : sessions_)
        if (d && (d->type == ChatType::kSingle || d->type == ChatType::kGroup)) chats.append(*d);
    rows_.setSessions(chats);
}

QString ForwardViewController::senderNameWithType(qint64 type, const QString& gid) const {
    const auto service = context().service<ForwardService>();
    const auto groups = context().service<GroupsService>();
    const GroupEntityPtr group = type == ChatType::kGroup && groups ? groups->getGroupInfoByGid(gid) : nullptr;
    return forwardSenderName(quint64(type), group, service ? service->myNickname() : QString());
}

void ForwardViewController::selectRow(int row) {
    const auto service = context().service<ForwardService>();
    if (forwarding_ || !service || !args_.temp_msg_p || row < 0 || row >= rows_.rowCount()) return;
    const MessageDto target = rows_.sessionAt(row);
    forwarding_ = true;
    // Back to the screen that opened this one, once the engine has reported.
    const auto done = forwardReported(*this, confirm_, [this] { navigationController()->popBack(1, this, true); });
    // A kind that is not forwarded returns false, which frees the screen for another tap. After a
    // real send the flag stays set, whatever status comes back, since the screen is about to
    // close.
    forwarding_ = forwardMessage(*service, *args_.temp_msg_p,
                                 {target.tid, target.gId, quint64(target.type), senderNameWithType(target.type, target.gId)},
                                 done);
}

void ForwardViewController::addChatActon() {
    if (forwarding_) return;
    ViewControllerFactory::open<Routes::ForwardContact>(navigationController(), {args_.temp_msg_p, confirm_});
}
