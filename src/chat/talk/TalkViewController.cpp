/*
 * Runs the one-to-one chat screen on top of the shared chat screen and keeps the navigation bar in
 * step with the friend's profile. Requests go out through TalkServices, and profile replies come
 * back into setNavImgviewname, the one place that changes the certification mark and live state
 * and announces them. A profile fetch starts on each appearance and on each new online status of
 * this friend, with tempMarr_ holding the last status acted on. Sends hand the services a
 * completion from the base class.
 */
#include "chat/talk/TalkViewController.h"

#include "chat/voice/MessageTones.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "storage/Dialog.h"
#include "ui/Toast.h"

#include <QPointer>

namespace chat {

// The dialog's name wins over the friend record's tempName. navTitle_ is copied from the title
// afterwards, so the bar has a name before the first profile reply.
TalkViewController::TalkViewController(const RosterElementEntityPtr& friendRecord, ChatScreenDependencies deps,
                                       std::shared_ptr<TalkServices> services)
    : TalkBaseViewController(std::move(deps), std::move(services)), friend_(friendRecord) {
    setHidesBottomBarWhenPushed(true);
    setTitle(dialog() ? dialog()->dialogName() : (friend_ ? friend_->tempName() : QString()));
    navTitle_ = title();
}

// Gives null without a friend record or chat service, so callers must check the result. The
// fingerprint is set before the screen is returned, and so before the caller can show it.
TalkViewController* TalkViewController::create(const RosterElementEntityPtr& friendRecord, const QString& seletedFp,
                                               const std::shared_ptr<ChatService>& chat) {
    if (!friendRecord || !chat) return nullptr;
    ChatScreenDependencies deps;
    deps.chat = chat;
    deps.dialog = Dialog::c2cDialog(friendRecord);
    auto* screen = new TalkViewController(friendRecord, std::move(deps));
    screen->setSeletedFp(seletedFp);
    return screen;
}

// Only 0 and 1 give a text. The initial state 2 gives an empty string, so no online line shows
// until a profile has arrived.
QString TalkViewController::onlineText() const {
    if (navLiveState_ == 1) return QStringLiteral("ꔷ %1").arg(mlxTr(QStringLiteral("在线")));
    if (navLiveState_ == 0) return QStringLiteral("ꔷ %1").arg(mlxTr(QStringLiteral("离线")));
    return QString();
}

void TalkViewController::viewDidLoad() {
    TalkBaseViewController::viewDidLoad();
    QPointer<TalkViewController> self(this);
    navigationItem()->addRightIconItem(QStringLiteral("friendInfoButton"), QStringLiteral("three_point"), [self] {
        if (self) self->gotoFriendInfo();
    });
    initMoreContentView();
    // State 2 is neither online nor offline, so this shows the dialog's name and leaves the roster
    // alone.
    setNavImgviewname(QString(), QString(), 2);
    navigationItem()->setTitleView(QStringLiteral("TalkTitleView"), QStringLiteral("Chat"));
    disposableSet().add(talkServices()->observeOnlineStatus(whileAlive([this](const QStringList& s) { onLiveStatus(s); })));
    NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::deleteFriend, this, [this](const QVariant& object, const QVariantMap&) {
            // The notification's object is compared as a user id. The test for an empty peer
            // matters because an empty object would otherwise equal a missing peer id and close
            // the chat.
            if (object.toString() != peerUid() || peerUid().isEmpty()) return;
            if (NavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
        });
}

// Forgetting the last status lets the next one trigger a fetch even if it equals the one seen
// before the screen was left. The front-chat id set here is cleared again in viewDidDisappear.
void TalkViewController::viewWillAppear() {
    TalkBaseViewController::viewWillAppear();
    talkServices()->setCurrentFrontChattingUserUID(peerUid());
    tempMarr_.clear();
    setTempMsg(QVariant::fromValue(friend_));
    talkServices()->loadUnReadCount();
    gerPersonInfo();
}

void TalkViewController::viewDidDisappear() {
    talkServices()->setCurrentFrontChattingUserUID(QString());
    TalkBaseViewController::viewDidDisappear();
}

// An empty name falls back to the dialog's name, then to the current title. The mark needs a
// non-zero number: "1" sets it, while "0", an empty string or other text clears it.
void TalkViewController::setNavImgviewname(const QString& name, const QString& isCert, int liveState) {
    // Only a known state reaches the roster: the screen's own "no line yet" never marks the friend
    // offline.
    if (!peerUid().isEmpty() && (liveState == 0 || liveState == 1))
        talkServices()->updateContactOnline(liveState == 1, peerUid());
    navTitle_ = name.isEmpty() ? (dialog() ? dialog()->dialogName() : title()) : name;
    navCertified_ = !isCert.isEmpty() && isCert.toInt() != 0;
    navLiveState_ = liveState;
    setTitle(navTitle_);
    emit navChanged();
}

// The title gets the remark alone, so an empty remark shows the dialog's name, whereas the
// conversation name falls back to the nickname. With no remark and the nickname "Li",
// updateChatName receives "Li". A null reply changes nothing.
void TalkViewController::gerPersonInfo() {
    if (peerUid().isEmpty()) return;
    talkServices()->fetchUserInfo(peerUid(), whileAlive([this](const RosterElementEntityPtr& r) {
        if (!r) return;
        setNavImgviewname(r->buddyRemark, r->isCert, r->liveStatus);
        const QString name = r->buddyRemark.isEmpty() ? r->nickname : r->buddyRemark;
        // A reply without a gId uses the one from the friend record the screen was opened with.
        talkServices()->updateChatName(name, r->gId.isEmpty() && friend_ ? friend_->gId : r->gId, 0);
        talkServices()->updateBuddyRemark(name, r->user_uid);
        // Messages are reloaded only when a non-empty remark differs from the stored one. Storing
        // it first keeps later fetches of the same profile from reloading the list each time.
        if (!r->buddyRemark.isEmpty() && r->buddyRemark != buddyRemark()) {
            setBuddyRemark(r->buddyRemark);
            reloadMessages();
        }
    }));
}

// The status serves only as a trigger: the state shown comes from the profile fetched next. Index
// 2 must exist and hold this friend's id, and a list identical to the last one is dropped, so
// repeats cost no request.
void TalkViewController::onLiveStatus(const QStringList& status) {
    if (status.size() <= 2 || status.at(2) != peerUid() || status == tempMarr_) return;
    tempMarr_ = status;
    gerPersonInfo();
}

// infoEnabled_ stays false while the request runs, so a second tap can't start another or open the
// screen twice. The reply enables it again on success and on failure.
void TalkViewController::gotoFriendInfo() {
    if (!infoEnabled_ || peerUid().isEmpty()) return;
    infoEnabled_ = false;
    emit navChanged();
    Toast* toast = context().toast();
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    QPointer<Toast> hud(toast);
    talkServices()->fetchUserInfo(peerUid(), [self = QPointer<TalkViewController>(this), hud](const RosterElementEntityPtr& r) {
        // The toast has its own guarded pointer and is removed before the screen is checked, so
        // the loading notice goes away even if this chat was closed meanwhile.
        if (hud) hud->removeToast();
        if (!self) return;
        self->infoEnabled_ = true;
        emit self->navChanged();
        if (r) self->mediaOpener()->showFriendInfo(r, false);
    });
}

// A message from the signed-in sender opens the own profile without a request. For others the
// friend's profile is fetched first, and a failed fetch opens nothing.
void TalkViewController::didTapAvatar(int row, const ChatMessagePtr& message) {
    (void)row;
    if (!message) return;
    if (message->fid == senderId()) {
        mediaOpener()->showOwnProfile();
        return;
    }
    talkServices()->fetchUserInfo(peerUid(), [self = QPointer<TalkViewController>(this)](const RosterElementEntityPtr& r) {
        // Only while this chat is still the top screen.
        if (!self || !r) return;
        NavigationController* nav = self->navigationController();
        if (!nav || nav->topViewController() != self) return;
        self->mediaOpener()->showFriendInfo(r, false);
    });
}

// Moves two indexes inward and copies what lies between: "  hi\n\t" becomes "hi\n". For text of
// blanks alone the first loop reaches the end and the result is empty.
QString TalkViewController::trimmedForSending(const QString& text) {
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

void TalkViewController::didPressSendButtonInKeybord(const QString& text, const QString& replyMessageFp) {
    const QString trimmed = trimmedForSending(text);
    // Line breaks alone are blank too.
    if (trimmed.trimmed().isEmpty()) return;
    // The stricter trim above only decides whether there is anything to send, so line breaks
    // around the text are still sent.
    sendMessage(trimmed, replyMessageFp);
}

// The sound plays before the send is requested, so it doesn't depend on the outcome, which arrives
// later through the completion.
void TalkViewController::sendMessage(const QString& text, const QString& replyMessageFp) {
    MessageTones::shared().playMessageSentSound();
    talkServices()->sendPlainText(text, replyMessageFp, sendCompletion());
    // A sent text may be the password of a waiting password packet.
    redPacketOpener()->openKuolingHong(text);
}

void TalkViewController::initMoreContentView() {
    if (MoreMenuView* more = bottomBoxMoreView()) more->setShareMenuItems(fixedMoreMenuItems());
}

// The shared media actions get the first chance, and a true result means the item was handled. Of
// the rest only RedPacket has an action here, and other ids show the "not yet open" warning. The
// panel closes on both paths.
void TalkViewController::didSelectMoreMenuItem(const MoreMenuItem& item, int index) {
    (void)index;
    if (runMediaMoreAction(item.actionId, File)) {
        hideBottomBox();
        return;
    }
    if (item.actionId == RedPacket)
        mediaOpener()->sendRedPacket({peerUid(), 0, true, talkServices()->redEnvelopeDelegate()});
    else if (Toast* toast = context().toast())
        toast->showToastWarn(mlxTr(QStringLiteral("此功能暂未开放，敬请关注！")));
    hideBottomBox();
}

void TalkViewController::sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text) {
    talkServices()->sendRedMsg(redId, redPackType, text, sendCompletion());
}

}  // namespace chat
