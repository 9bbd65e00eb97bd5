/*
 * Runs the chat screen of one group on top of the common chat screen. Notifications and the first
 * load call groupMuted, whose reply goes through applyGroup; that sets the title, notice, web
 * menus, slow mode and input cover, or leaves a group that is gone. The send paths for text and
 * stickers first ask canSendMsg and then record the send, so the slow mode starts waiting before
 * the server answers. ge_ holds the last group record from the server and is null until the first
 * one arrives, so its readers must allow for that.
 */
#include "chat/grouptalk/GroupTalkController.h"

#include "chat/talk/TalkViewController.h"
#include "chat/voice/MessageTones.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "storage/ChatKinds.h"
#include "storage/Dialog.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUrl>

namespace chat {

namespace {

const QString kEditNoticeCompletion = QStringLiteral("editGroupNoticeCompletion");

// The web-menu icons the group screens loaded, by address, for the views' Image items.
class MenuIconStore {
public:
    // One store for the whole process: screens put icons in and the image provider, which belongs
    // to the QML engine, takes them out.
    static MenuIconStore& shared() {
        static MenuIconStore store;
        return store;
    }
    // The address is percent-encoded so that its slashes and question marks stay inside a single
    // image id: "a/b" becomes "a%2Fb". The lock is needed because Qt may ask an image provider for
    // images on another thread than the one that stores them.
    QString put(const QString& address, const QImage& image) {
        QMutexLocker lock(&mutex_);
        images_.insert(address, image);
        return QStringLiteral("image://%1/%2")
            .arg(GroupTalkController::kMenuIconProvider, QString::fromLatin1(QUrl::toPercentEncoding(address)));
    }
    // Undoes the encoding of put; an address that was never stored gives a null image.
    QImage get(const QString& id) {
        QMutexLocker lock(&mutex_);
        return images_.value(QUrl::fromPercentEncoding(id.toLatin1()));
    }

private:
    QMutex mutex_;
    QHash<QString, QImage> images_;
};

// Serves the stored icons to QML Image items. It keeps no images itself, so one provider per
// engine is enough however many group screens open.
class MenuIconProvider : public QQuickImageProvider {
public:
    MenuIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override {
        QImage image = MenuIconStore::shared().get(id);
        // A requested size with a zero width or height leaves the icon at its own size. Otherwise
        // it is fitted inside the request: a 100x50 icon asked for at 40x40 becomes 40x20.
        if (!image.isNull() && requested.isValid() && !requested.isEmpty())
            image = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size) *size = image.size();
        return image;
    }
};

// A paid red packet goes into the group through the screen while it lives (the slow mode counts
// it), else straight through the engine, dated for the slow mode all the same.
class GroupRedEnvelope : public RedEnvelopeDelegate {
public:
    // The screen is held weakly because the payment may finish after the chat was closed; the key
    // and the clock are kept here so that the date can still be stored then.
    GroupRedEnvelope(GroupTalkController* screen, std::shared_ptr<RedEnvelopeDelegate> engine, QString key,
                     std::shared_ptr<Clock> clock)
        : screen_(screen), engine_(std::move(engine)), key_(std::move(key)), clock_(std::move(clock)) {}
    void sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text) override {
        if (screen_) {
            screen_->sendRedEnvelope(redId, redPackType, text);
            return;
        }
        // The key is the one SlowMode itself uses for this group and user, so a screen opened
        // later finds this date and waits for it.
        const SlowMode::DateStore store = SlowMode::DateStore::userDefaults();
        if (clock_ && store.set) store.set(key_, clock_->nowMs());
        if (engine_) engine_->sendRedEnvelope(redId, redPackType, text);
    }

private:
    QPointer<GroupTalkController> screen_;
    std::shared_ptr<RedEnvelopeDelegate> engine_;
    QString key_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace

GroupTalkController::GroupTalkController(QString gid, QString gname, ChatScreenDependencies deps,
                                         std::shared_ptr<TalkServices> talk, std::shared_ptr<GroupTalkServices> group,
                                         std::shared_ptr<Clock> clock)
    : TalkBaseViewController(std::move(deps), std::move(talk), QStringLiteral("GroupTalkView"), QStringLiteral("Chat")),
      gidForInit_(std::move(gid)),
      gnameForInit_(std::move(gname)),
      group_(std::move(group)) {
    setHidesBottomBarWhenPushed(true);
    // Without injected services the chat service supplies them for this dialog; everything below
    // relies on group_ being set.
    if (!group_) group_ = chatService().groupTalk(dialogViewModel());
    // The user id is chosen by the same rule as in myUid(). The two must agree, because the red
    // packet delegate builds its store key from myUid() and would otherwise date a different
    // entry.
    slow_ = new SlowMode(gidForInit_, group_->loginUid().isEmpty() ? senderId() : group_->loginUid(),
                         clock ? std::move(clock) : group_->networkClock(), timers(), SlowMode::DateStore::userDefaults(),
                         this);
    // SlowMode emits changed on every new remainder, so once a second while waiting.
    // slowWaitingChanged is passed on only when the waiting state itself flips.
    connect(slow_, &SlowMode::changed, this, [this] {
        const bool waiting = slowWaiting();
        if (waiting == wasWaiting_) return;
        wasWaiting_ = waiting;
        emit slowWaitingChanged();
    });
    navTitle_ = gnameForInit_.isEmpty() && dialog() ? dialog()->dialogName() : gnameForInit_;
    setTitle(navTitle_);
}

GroupTalkController::~GroupTalkController() { IMLOG(QStringLiteral("GroupTalkController dealloc")); }

// Gives null for an empty group id or a missing chat service. The dialog has to be in the
// dependencies before construction, since the constructor reads it for the title and the services.
GroupTalkController* GroupTalkController::create(const QString& gid, const QString& gname, const QString& seletedFp,
                                                 const std::shared_ptr<ChatService>& chat) {
    if (gid.isEmpty() || !chat) return nullptr;
    ChatScreenDependencies deps;
    deps.chat = chat;
    deps.dialog = Dialog::groupDialog(gid, gname);
    auto* screen = new GroupTalkController(gid, gname, std::move(deps));
    screen->setSeletedFp(seletedFp);
    return screen;
}

GroupTalkServices* GroupTalkController::groupServices() const { return group_.get(); }

// Falls back to the sender id while the group services report no login user.
QString GroupTalkController::myUid() const {
    const QString uid = group_->loginUid();
    return uid.isEmpty() ? senderId() : uid;
}

// ---- life ----

void GroupTalkController::viewDidLoad() {
    TalkBaseViewController::viewDidLoad();
    // The callbacks below are handed to other objects, so they hold the screen weakly and check it
    // before use.
    QPointer<GroupTalkController> self(this);
    infoButton_ = navigationItem()->addRightIconItem(QStringLiteral("groupInfoButton"), QStringLiteral("three_point"), [self] {
        if (self) self->gotoGroupInfo();
    });
    navigationItem()->setTitleView(QStringLiteral("GroupTalkTitleView"), QStringLiteral("Chat"));
    // The certification is not known yet, so the name is shown without it until applyGroup has a
    // record.
    if (!gnameForInit_.isEmpty()) setNavImgviewname(gnameForInit_, QString(), 3);
    // Must come before groupMuted at the end: reloadBottomBoxMoreView counts from fixedItems_ and
    // rebuilds the menu on top of them.
    initMoreContentView();

    mentions_ = new GroupMentions(composer(), gidForInit_, this);
    mentions_->setOpenPicker([self](QObject* delegate) {
        if (!self) return;
        // Until the first group record arrives the user is treated as not being the owner.
        const bool owner = self->ge_ && self->ge_->g_owner_user_uid == self->myUid();
        ViewControllerFactory::open<Routes::GroupMembers>(self->navigationController(),
                                                          {5, self->gidForInit_, owner, delegate});
    });
    mentions_->setCoverShown([self] { return self && self->coverShown(); });
    mentions_->setTextDidChange([self] {
        if (self) self->inputToolbar()->contentView()->textViewDidChange(true);
    });

    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto refetch = [this](const QVariant&, const QVariantMap&) { groupMuted(); };
    // A notice that names another group is dropped; one without a group id, or an event without a
    // message, still refetches. The text is shown only when the notice has a source fingerprint,
    // and it replaces a toast already on screen.
    center.addObserver(NotificationCenter::MUTEDNOTICE, this, [this](const QVariant& object, const QVariantMap&) {
        const ChatMessagePtr notice = object.value<ChatMessagePtr>();
        if (notice && !notice->gId.isEmpty() && notice->gId != gidForInit_) return;
        groupMuted();
        if (notice && !notice->sourceFp.isEmpty()) {
            if (Toast* toast = context().toast()) toast->removeToast();
            showScreenToast(notice->txt);
        }
    });
    center.addObserver(kEditNoticeCompletion, this, refetch);
    center.addObserver(NotificationCenter::CONNECT_IM_SUCCEED, this, refetch);
    center.addObserver(NotificationCenter::NC_For_NotInGroup, this, refetch);
    // The new name is shown without asking the server. The change carries no certification, so the
    // current mark is passed back in as "1" or empty to keep it from being lost.
    center.addObserver(NotificationCenter::editGroupName, this, [this](const QVariant& object, const QVariantMap&) {
        const ChatMessagePtr change = object.value<ChatMessagePtr>();
        if (!change || change->gId != gidForInit_ || change->gName.isEmpty()) return;
        gnameForInit_ = change->gName;
        setNavImgviewname(change->gName, navCertified_ ? QStringLiteral("1") : QString(), 3);
    });
    // exitIgnored_ holds what the group info screen last reported through its callback. While that
    // says the user is leaving, this screen does not pop itself as well.
    center.addObserver(NotificationCenter::QuitOrDismissGroupComplete, this,
                       [this](const QVariant& object, const QVariantMap& info) {
                           if (exitIgnored_ || object.toString() != gidForInit_) return;
                           handleNotInGroup(info.value(QStringLiteral("alert")).toString());
                       });

    groupMuted();
    group_->loadUnReadCount();
}

void GroupTalkController::viewWillAppear() {
    TalkBaseViewController::viewWillAppear();
    // The cached record gives the message menu a role before the server answers; without one the
    // last server record is used, which may be null. ge_ itself is not replaced by the cached
    // record.
    group_->cachedGroup(gidForInit_, whileAlive([this](const GroupEntityPtr& cached) {
        // The menu decides by the role the device knows.
        GroupEntityPtr record = cached ? cached : ge_;
        setTempMsg(QVariant::fromValue(record));
        if (cached && !cached->g_name.isEmpty()) {
            gnameForInit_ = cached->g_name;
            setNavImgviewname(gnameForInit_, navCertified_ ? QStringLiteral("1") : QString(), 3);
        }
    }));
    // viewDidDisappear stopped the countdown, so it is restarted here from the last known record.
    // Before the first record arrives the interval is 0 and sending is allowed.
    applySlowMode(ge_);
}

void GroupTalkController::viewDidAppear() {
    TalkBaseViewController::viewDidAppear();
    setNoticeMoving(true);
}

void GroupTalkController::viewDidDisappear() {
    group_->clearRemind(gidForInit_);
    setNoticeMoving(false);
    // Only the timer stops. The interval and the stored date stay, so the wait is counted
    // correctly when the screen appears again.
    slow_->removeTimer();
    TalkBaseViewController::viewDidDisappear();
}

// ---- the group ----

void GroupTalkController::groupMuted() {
    // The keyboard is closed before the answer is known, since the answer may cover the input.
    composer()->resignFirstResponder();
    // The success flag is ignored: applyGroup returns at once on a null group and applies whatever
    // record did come.
    group_->queryGroupInfo(gidForInit_, whileAlive([this](bool, const GroupEntityPtr& group) { applyGroup(group); }));
}

// Puts a fresh group record on the screen. ge_ is set first because later steps and getMutedState
// read it. The checks for a dissolved or left group come after the title and notice but before the
// input state, which no longer matters once the screen is leaving.
void GroupTalkController::applyGroup(const GroupEntityPtr& group) {
    if (!group) return;
    ge_ = group;
    reloadBottomBoxMoreView(group->menus);
    group_->muteGid(gidForInit_, group->mute);

    // The field is text: "1" or " 2 " counts as certified, while empty, "0" or anything that is
    // not a number does not.
    const bool certified = !group->isCert.trimmed().isEmpty() && group->isCert.trimmed().toInt() != 0;
    if (certified) {
        setNavImgviewname(group->g_name, group->isCert, 3);
    } else if (!group->g_name.isEmpty()) {
        setNavImgviewname(group->g_name, QString(), 3);
    } else if (navCertified_) {
        // No name came and the group is no longer certified: the title stays and only the mark
        // goes.
        setNavImgviewname(navTitle_, QString(), 3);
    }

    applySlowMode(group);

    const GroupNoticeLine line = groupNoticeLine(group->g_notice);
    if (line.visible) {
        afficheTopExtraView(line.text);
    } else {
        // An empty notice has to clear both the line drawn by this screen and the room the base
        // screen keeps for it.
        notice_ = {};
        setTopNotice(QString());
        emit noticeChanged();
    }

    // Checked before membership, so a dissolved group is reported as dissolved even when the
    // record also says the user is not in it.
    if (group->groupNotExist == u"0") {
        leaveGroup(mlxTr(QStringLiteral("群已经解散")));
        return;
    }
    if (group->imIsInGroup == u"0") {
        leaveGroup(mlxTr(QStringLiteral("您已不在本群")));
        return;
    }

    const GroupInputState state = groupInputState(*group, myUid());
    // The keyboard and the bottom panel are closed before the new state is announced, so neither
    // stays open under the cover.
    if (state.closeBottomBox) {
        composer()->resignFirstResponder();
        hideBottomBox();
    }
    setInputState(state);
}

// The conversation is deleted even when handleNotInGroup returns early because the screen is no
// longer on the navigation stack.
void GroupTalkController::leaveGroup(const QString& text) {
    handleNotInGroup(text);
    group_->deleteConversation(gidForInit_);
}

void GroupTalkController::applySlowMode(const GroupEntityPtr& group) {
    const qint64 seconds = group ? slowModeSeconds(*group, myUid()) : 0;
    slow_->setInterval(seconds);
    // setInterval evaluates at once only when it starts the timer. With the timer running, a
    // change from 60 to 10 seconds would otherwise show on the next tick.
    if (seconds > 0) slow_->countdownTimeWithSendMessage();
}

void GroupTalkController::setInputState(const GroupInputState& state) {
    // Every refetch ends here, so an equal state is not announced again. closeBottomBox is left
    // out of the comparison because applyGroup has already acted on it.
    if (state.coverShown == input_.coverShown && state.coverText == input_.coverText &&
        state.toolbarEnabled == input_.toolbarEnabled)
        return;
    input_ = state;
    emit inputStateChanged();
}

bool GroupTalkController::getMutedState() const { return groupMutedState(ge_, myUid()); }

// A blank name falls back to the dialog's name, or to the current title without a dialog, so the
// title is not blanked by an incomplete record. The certification is read by the same rule as in
// applyGroup.
void GroupTalkController::setNavImgviewname(const QString& name, const QString& isCert, int liveState) {
    (void)liveState;  // a group has no online line
    navTitle_ = name.trimmed().isEmpty() ? (dialog() ? dialog()->dialogName() : title()) : name;
    navCertified_ = !isCert.trimmed().isEmpty() && isCert.trimmed().toInt() != 0;
    setTitle(navTitle_);
    emit navChanged();
}

void GroupTalkController::afficheTopExtraView(const QString& hintText) {
    notice_.visible = true;
    notice_.text = hintText;
    // A notice of 35 characters stands still and one of 36 scrolls; whether it moves at the moment
    // is up to setNoticeMoving.
    notice_.marquee = hintText.size() > 35;
    // The chat screen keeps the room above the list; this screen's view draws the line over it.
    setTopNotice(hintText);
    emit noticeChanged();
    // The notice takes room from the list, so the newest message is brought back into view where
    // the list follows it.
    if (automaticallyScrollsToMostRecentMessage()) scrollToBottomAnimated(false);
}

void GroupTalkController::setNoticeMoving(bool moving) {
    if (moving == noticeMoving_) return;
    noticeMoving_ = moving;
    emit noticeChanged();
}

// Leaves the screen if it is on a navigation stack. A second call after it was popped finds no
// index and returns before showing another toast.
void GroupTalkController::handleNotInGroup(const QString& text) {
    NavigationController* nav = navigationController();
    if (!nav) return;
    const QList<BaseViewController*> stack = nav->viewControllers();
    const int index = int(stack.indexOf(this));
    if (index < 0) return;
    if (!text.isEmpty())
        if (Toast* toast = context().toast()) toast->showToastInfo(text);
    // The unsent text is cleared while the screen still exists, and the toolbar is told because
    // the text was changed from code.
    composer()->setText(QString());
    inputToolbar()->contentView()->textViewDidChange(true);
    // Pops to the screen below this one, which also removes whatever lies above, such as group
    // info: in root, list, chat, info the chat has index 2 and the list is shown. At index 0 or 1
    // the target is the root.
    if (index < 2)
        nav->popToRootViewControllerAnimated(true);
    else
        nav->popToViewController(stack.at(index - 1), true);
}

// ---- sends ----

void GroupTalkController::didPressSendButtonInKeybord(const QString& text, const QString& replyMessageFp) {
    // The slow mode is asked before the text is looked at, so pressing send while waiting shows
    // the toast even with nothing typed.
    if (!canSendMsg()) {
        slowModeSendPressed();
        return;
    }
    const QString trimmed = TalkViewController::trimmedForSending(text);
    // The extra trim only tests for blank text; what is sent is the result of trimmedForSending.
    if (trimmed.trimmed().isEmpty()) return;
    sendMessage(trimmed, replyMessageFp);
}

// The send without arguments needs the same check, or it would go round the slow mode through the
// base class.
void GroupTalkController::sendMessage() {
    if (!canSendMsg()) {
        slowModeSendPressed();
        return;
    }
    TalkBaseViewController::sendMessage();
}

void GroupTalkController::slowModeSendPressed() { showScreenToast(slow_->waitToastText()); }

void GroupTalkController::sendMessage(const QString& text, const QString& replyMessageFp) {
    MessageTones::shared().playMessageSentSound();
    // Stored before the request goes out, so the wait begins with the press and not with the
    // reply. The completion records the real status: 0 moves the date to the time of the reply,
    // anything else removes it and ends the wait.
    recordGroupLastSendMessageTime(0);
    QPointer<GroupTalkController> self(this);
    group_->sendPlainText(text, replyMessageFp, mentions_ ? mentions_->deduplicationArrs() : QStringList(),
                          [self, text](int status) {
                              // The completion is queued to the application object's thread, where
                              // the screen may be touched. The weak pointer is checked there and
                              // not earlier, as the screen can be destroyed while the call is
                              // queued.
                              QMetaObject::invokeMethod(
                                  QCoreApplication::instance(),
                                  [self, status, text] {
                                      if (!self) return;
                                      self->finishSendingMessageAnimated(true);
                                      self->recordGroupLastSendMessageTime(status);
                                      // A waiting password packet opens with its password.
                                      self->redPacketOpener()->openKuolingHong(text);
                                  },
                                  Qt::QueuedConnection);
                          });
    // Cleared after the ids were handed to sendPlainText, so that the next text does not mention
    // the same people again.
    if (mentions_) mentions_->removeSelectFriends();
}

void GroupTalkController::emoji(const Emoji& sticker) {
    if (!canSendMsg()) {
        slowModeSendPressed();
        return;
    }
    TalkBaseViewController::emoji(sticker);
    // A sticker starts the same wait as a text does.
    recordGroupLastSendMessageTime(0);
}

void GroupTalkController::sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text) {
    // There is no canSendMsg check here: the packet is already paid and has to go out, but it
    // still starts a new wait.
    recordGroupLastSendMessageTime(0);
    talkServices()->sendRedMsg(redId, redPackType, text, sendCompletion());
}

void GroupTalkController::recordGroupLastSendMessageTime(int status) {
    // In a dialog that is not a group nothing is dated, so no wait can start from it.
    if (!dialog() || dialog()->chatType() != quint64(ChatType::kGroup)) return;
    slow_->recordGroupLastSendMessageTime(status);
    // At once, not on the next tick: a second text within the same second waits too, and a failed
    // one frees the button.
    if (slow_->running()) slow_->countdownTimeWithSendMessage();
}

// ---- mentions ----

void GroupTalkController::awokeFriend() {
    if (mentions_) mentions_->awokeFriend();
}

void GroupTalkController::didLongTapAvatar(int row, const ChatMessagePtr& message) {
    (void)row;
    if (mentions_ && message) mentions_->mentionSenderOf(*message);
}

// ---- more panel ----

void GroupTalkController::initMoreContentView() {
    xdisp_ = talkServices()->redPacketsOffered();
    // Kept apart from the items shown, as the base that every later web menu list is added to.
    fixedItems_ = fixedMoreMenuItems();
    menuWorking_ = fixedItems_;
    if (MoreMenuView* more = bottomBoxMoreView()) more->setShareMenuItems(fixedItems_);
}

void GroupTalkController::reloadBottomBoxMoreView(const QVariantList& entries) {
    MoreMenuView* more = bottomBoxMoreView();
    if (!more) return;
    const qsizetype fixed = fixedItems_.size();
    const qsizetype current = more->shareMenuItems().size();
    // Lists are compared by length only: with 6 fixed items and 8 shown, a reply with 2 entries
    // leaves the panel as it is. This keeps repeated refetches from loading the icons again.
    if (current - fixed == entries.size()) return;
    // A new list: loads of an older one that finish later are dropped.
    const quint64 generation = ++menuGeneration_;
    // Restarts from the fixed items, so entries of the previous list do not pile up. With new
    // entries the panel keeps showing the old list until the first icon load answers.
    menuWorking_ = fixedItems_;
    if (entries.isEmpty()) {
        more->setShareMenuItems(menuWorking_);
        return;
    }
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        const QString icon = entry.value(QStringLiteral("icon")).toString();
        // Each answer appends its own item and shows the list so far, so one slow icon does not
        // hold back the others. The entry and the generation are captured by value, because the
        // loop has moved on by the time an answer comes.
        group_->loadMenuIcon(icon, whileAlive([this, generation, entry, icon](const QImage& image) {
            if (generation != menuGeneration_) return;
            // A failed load still adds the entry, with a substitute icon, so it can be chosen all
            // the same.
            const QString name = image.isNull() ? kFailedMenuIcon : MenuIconStore::shared().put(icon, image);
            // A type other than "url" becomes OtherMenu, which has no case of its own in
            // didSelectMoreMenuItem.
            const int action = entry.value(QStringLiteral("type")).toString() == u"url" ? WebPage : OtherMenu;
            MoreMenuItem item(name, name, entry.value(QStringLiteral("title")).toString(), action);
            // The whole entry travels with the item, since openWebMenu later reads its path and
            // icon.
            item.meunInfo = entry;
            menuWorking_.append(item);
            if (MoreMenuView* panel = bottomBoxMoreView()) panel->setShareMenuItems(menuWorking_);
        }));
    }
}

// Registers the provider once per QML engine, which then owns it. Without an item or an engine
// nothing happens, and the image addresses from put would not resolve.
void GroupTalkController::attachMenuIcons(QQuickItem* item) {
    QQmlEngine* engine = item ? qmlEngine(item) : nullptr;
    if (engine && !engine->imageProvider(kMenuIconProvider)) engine->addImageProvider(kMenuIconProvider, new MenuIconProvider);
}

void GroupTalkController::didSelectMoreMenuItem(const MoreMenuItem& item, int index) {
    (void)index;
    // Actions shared with other chats are tried first and end the handling when taken; the switch
    // sees just what is left.
    if (runMediaMoreAction(item.actionId, File)) {
        hideBottomBox();
        return;
    }
    switch (item.actionId) {
    case RedPacket: {
        // With no group record yet the user counts as an ordinary member, the lesser of the two
        // roles.
        const bool member = !ge_ || !GroupRole::isManager(ge_->roleOf(myUid()));
        // The delegate is shared with the payment screen and may outlive this one, so it gets the
        // engine's own delegate, the store key and the clock to finish without it.
        auto delegate = std::make_shared<GroupRedEnvelope>(this, talkServices()->redEnvelopeDelegate(),
                                                           SlowMode::storeKey(gidForInit_, myUid()),
                                                           group_->networkClock());
        mediaOpener()->sendRedPacket({gidForInit_, 1, !member, delegate});
        break;
    }
    case Nothing:
        break;
    case WebPage:
        openWebMenu(item.meunInfo);
        break;
    default:
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("未实现的功能，敬请关注！")));
        break;
    }
    hideBottomBox();
}

void GroupTalkController::openWebMenu(const QVariantMap& entry) {
    const QString path = entry.value(QStringLiteral("path")).toString();
    const QString icon = entry.value(QStringLiteral("icon")).toString();
    // The services may give an address to open in place of the entry's path; an empty one means
    // the path itself. homePathUrl gets the path in both cases.
    const QString last = group_->openWebMenuEntry(gidForInit_, path, icon);
    Routes::WebArgs args;
    args.webUrl = last.isEmpty() ? path : last;
    args.type = 2;
    args.groupId = gidForInit_;
    args.homePathUrl = path;
    ViewControllerFactory::open<Routes::Web>(navigationController(), args);
}

// ---- navigation ----

void GroupTalkController::gotoGroupInfo() {
    // The button stays disabled from the tap to the reply, so a second tap cannot send another
    // request or open the info screen twice.
    if (!infoEnabled_) return;
    setInfoEnabled(false);
    Toast* toast = context().toast();
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    // The toast is held apart from the screen: if the chat is closed before the reply, the loading
    // sign must still be taken away. For that reason the callback runs its first line even without
    // a screen.
    QPointer<Toast> hud(toast);
    QPointer<GroupTalkController> self(this);
    group_->groupInformation(gidForInit_, [self, hud](bool ok, const GroupEntityPtr& group) {
        if (hud) hud->removeToast();
        if (!self) return;
        // Enabled again before the checks below, since each of them can return early and would
        // leave the button dead.
        self->setInfoEnabled(true);
        if (!ok || !group) return;
        // The same two checks as in applyGroup, as the group may have been dissolved or left since
        // the last refetch.
        if (group->groupNotExist == u"0") {
            self->leaveGroup(mlxTr(QStringLiteral("群已经解散")));
            return;
        }
        if (group->imIsInGroup == u"0") {
            self->leaveGroup(mlxTr(QStringLiteral("您已不在本群")));
            return;
        }
        self->group_->updateGroup(group);
        // The info screen reports through this callback whether the user is leaving, which the
        // QuitOrDismissGroupComplete observer reads from exitIgnored_.
        ViewControllerFactory::goGroupInfoViewController(self->navigationController(), group,
                                                         [self](bool leaving) {
                                                             if (self) self->exitIgnored_ = leaving;
                                                         });
    });
}

void GroupTalkController::setInfoEnabled(bool enabled) {
    infoEnabled_ = enabled;
    if (infoButton_) infoButton_->setEnabled(enabled);
}

// The user's own avatar opens the own profile without a request; for others the member record is
// fetched for this group first, and nothing opens when none comes.
void GroupTalkController::didTapAvatar(int row, const ChatMessagePtr& message) {
    (void)row;
    if (!message) return;
    if (message->fid == myUid()) {
        mediaOpener()->showOwnProfile();
        return;
    }
    group_->memberInformation(message->fid, gidForInit_, whileAlive([this](const RosterElementEntityPtr& user) {
        if (!user) return;
        // Adding as a friend is offered only for an explicit 1; a missing permission counts as
        // refused.
        const bool addAllowed = user->addUserPermission.has_value() && *user->addUserPermission == 1;
        ViewControllerFactory::goFriendViewControllerFromGroup(navigationController(), user, false, addAllowed);
    }));
}

}  // namespace chat
