/*
 * Runs the detail screen of one user: it offers the record's fields for display, chooses the
 * sections and footer, and carries out the chat, add, delete, blacklist, mute and remark actions.
 * The constructor first brings the roster in line with the record, and the loading code then asks
 * the roster whether the user is a friend. Deleting and blacklisting pass through a confirmation
 * sheet whose kind is kept in sheet_. Service answers arrive in callbacks wrapped by whileAlive,
 * which update the state and emit changed() where the view has to read it again.
 */
#include "contacts/user/PersonalinfoViewController.h"

#include "contacts/user/UserEditRemarkViewController.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"


namespace contacts {
namespace {

const QString kChatScreen = QString::fromLatin1(Routes::Chat::name);

}  // namespace

PersonalinfoViewController::PersonalinfoViewController(const Routes::FriendInfoArgs& args,
                                                       std::shared_ptr<PalService> service)
    : BaseViewController(QStringLiteral("PersonalinfoView"), QStringLiteral("Contacts")),
      args_(args),
      service_(std::move(service)),
      user_(args.datas),
      isAddFriend_(args.addFriend),
      isFromGroup_(args.isFromGroup) {
    setTitle(mlxTr(QStringLiteral("个人信息")));
    if (!user_ || !service_) return;
    // The test for an empty id matters: me() gives a default record when the account has gone, and
    // two empty ids would otherwise match and make a stranger look like the signed-in user.
    isSelf_ = !user_->user_uid.isEmpty() && user_->user_uid == service_->me().user_uid;
    // The roster follows the record: a friend goes in (this very record, so that online changes
    // reach the screen); only a record that says "not a friend" takes the user out.
    if (user_->isFriend == QLatin1String("1")) {
        // Has to happen before viewDidLoad(), which looks the user up in the roster to pick the
        // footer. A friend also overrides the caller's request to show the screen for adding.
        service_->putFriend(user_);
        isAddFriend_ = false;
    } else if (!user_->isFriend.isEmpty()) {
        service_->deleteContact(user_->user_uid, user_->gId);
    }
    if (!user_->gId.isEmpty()) service_->muteGid(user_->gId, user_->mute);
}

QString PersonalinfoViewController::nickname() const { return user_ ? user_->nickname : QString(); }
QString PersonalinfoViewController::avatar() const {
    if (!user_) return QString();
    // A version below zero is passed as 0.
    return ui::AvatarImages::url(QStringLiteral("user"), user_->user_uid, user_->avatarVersion > 0 ? user_->avatarVersion : 0,
                                 user_->nickname);
}
// The signed-in user counts as online whatever the record says.
bool PersonalinfoViewController::online() const { return isSelf_ || (user_ && user_->isOnline()); }
// The field is text: " 1 " gives true, while empty or non-numeric text converts to 0 and gives
// false. So false also covers an unknown value.
bool PersonalinfoViewController::male() const { return user_ && user_->user_sex.trimmed().toInt() == 1; }
bool PersonalinfoViewController::certified() const { return user_ && user_->isCert == QLatin1String("1"); }
QString PersonalinfoViewController::signature() const {
    if (!user_) return QString();
    // A record without a signature invites one; an empty one stays empty.
    return user_->whatsUp.isNull() ? mlxTr(QStringLiteral("说点什么...")) : user_->whatsUp;
}
QString PersonalinfoViewController::remarkDetail() const {
    if (!user_) return QString();
    return user_->buddyRemark.isEmpty() ? user_->nickname : user_->buddyRemark;
}
QString PersonalinfoViewController::chatid() const { return user_ ? user_->chatid : QString(); }
QString PersonalinfoViewController::registerTime() const { return user_ ? user_->register_time : QString(); }
QString PersonalinfoViewController::latestLoginTime() const { return user_ ? user_->latest_login_time : QString(); }

void PersonalinfoViewController::viewDidLoad() {
    // The notification's object is the id of the deleted user, so deletions of other users are
    // ignored.
    NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::deleteFriend, this, [this](const QVariant& object, const QVariantMap&) {
            if (!user_ || object.toString() != user_->user_uid) return;
            if (NavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
        });
    // Being in the roster takes precedence over isAddFriend_; when neither holds, the footer keeps
    // its initial value. The footer is picked here only, while reload() works out the section
    // count afresh each time.
    if (user_ && service_ && service_->isUserInRoster(user_->user_uid))
        footer_ = kChatFooter;
    else if (isAddFriend_)
        footer_ = kAddFooter;
    IMLOG(QStringLiteral("正式环境没有开启朋友圈服务器"));
    // It is enough to emit changed(): online() reads the record, and a friend's record is the same
    // object the constructor put into the roster.
    if (service_)
        disposableSet().add(service_->observeOnlineStatus(whileAlive([this] { emit changed(); })));
    reload();
}

// Uses the same order of tests as the footer: 3 sections for a user in the roster, 2 for one who
// can be added, 1 for anyone else, such as a stranger opened without the option to add.
void PersonalinfoViewController::reload() {
    if (user_ && service_ && service_->isUserInRoster(user_->user_uid))
        sectionCount_ = 3;
    else if (isAddFriend_)
        sectionCount_ = 2;
    else
        sectionCount_ = 1;
    emit changed();
}

void PersonalinfoViewController::modificationText(const QString& text) {
    if (!user_) return;
    // Changes only the shared record in memory and sends nothing. With an empty text
    // remarkDetail() falls back to the nickname.
    user_->buddyRemark = text;
    reload();
}

void PersonalinfoViewController::chatClick() {
    if (!user_) return;
    if (isSelf_) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("自已不能发送消息给自已哦！")));
        return;
    }
    NavigationController* nav = navigationController();
    if (!nav) return;
    // Back to the chat below only when it is the chat with this user.
    const QList<BaseViewController*> stack = nav->viewControllers();
    const qsizetype self = stack.indexOf(this);
    // indexOf() gives -1 when this screen is not on the stack and 0 when it is the root; only a
    // higher index has a screen below it. With list, chat, this screen the index is 2 and the chat
    // is at 1, so the code returns to it and does not open a second chat with the same user.
    if (self > 0) {
        BaseViewController* below = stack.at(self - 1);
        if (ViewControllerFactory::screenClassOf(below) == kChatScreen &&
            below->property("peerUid").toString() == user_->user_uid) {
            nav->popToViewController(below, true);
            return;
        }
    }
    ViewControllerFactory::goChatViewController(user_, nav);
}

void PersonalinfoViewController::addlClick() {
    if (!user_) return;
    ViewControllerFactory::goFriendReqSendViewController(navigationController(), user_);
}

void PersonalinfoViewController::delClick() { openSheet(QStringLiteral("delete")); }

void PersonalinfoViewController::switchClick() {
    // The flag is 1 while the user is not blacklisted and 0 after blackFriend() has succeeded, so
    // the same switch asks for the opposite action each time.
    openSheet(isoffFlag_ == 1 ? QStringLiteral("black") : QStringLiteral("removeBlack"));
}

// sheet_ holds both the kind of sheet and whether one is open, empty meaning none. Asking for the
// open kind again emits nothing, and another kind replaces it. Refusing to open without a record
// is what lets the confirmed actions use user_ untested.
void PersonalinfoViewController::openSheet(const QString& kind) {
    if (!user_ || sheet_ == kind) return;
    sheet_ = kind;
    emit changed();
}

// The kinds are plain strings shared by the click handlers, both text getters and confirmSheet(),
// so a new kind has to be added in each of them.
QString PersonalinfoViewController::sheetTitle() const {
    if (sheet_ == u"delete") return mlxTr(QStringLiteral("确认删除本好友吗?"));
    if (sheet_ == u"black") return mlxTr(QStringLiteral("确认拉黑本好友吗?"));
    if (sheet_ == u"removeBlack") return mlxTr(QStringLiteral("确认把本好友移除黑名单吗?"));
    return QString();
}

QString PersonalinfoViewController::sheetAction() const {
    if (sheet_ == u"delete") return mlxTr(QStringLiteral("确认删除"));
    if (sheet_ == u"black") return mlxTr(QStringLiteral("确认拉黑"));
    if (sheet_ == u"removeBlack") return mlxTr(QStringLiteral("确认移除黑名单"));
    return QString();
}

void PersonalinfoViewController::cancelSheet() {
    if (sheet_.isEmpty()) return;
    sheet_.clear();
    emit changed();
}

void PersonalinfoViewController::confirmSheet() {
    // Copied first because cancelSheet() clears sheet_. The sheet closes before the request
    // starts, so a second confirmation finds no kind and does nothing.
    const QString kind = sheet_;
    cancelSheet();
    if (kind == u"delete")
        deleteFriend();
    else if (kind == u"black")
        blackFriend();
    else if (kind == u"removeBlack")
        removeBlackFriend();
}

void PersonalinfoViewController::deleteFriend() {
    if (!service_) return;
    service_->deleteFriend(user_->user_uid, user_->gId, 3, whileAlive([this](bool ok) {
        Toast* toast = context().toast();
        if (!ok) {
            if (toast) toast->showToastWarn(mlxTr(QStringLiteral("删除好友失败")));
            return;
        }
        IMLOG(QStringLiteral("删除好友成功result"));
        if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("删除好友成功")));
        goBack();
    }));
}

void PersonalinfoViewController::blackFriend() {
    if (!service_) return;
    service_->blacklistFriend(user_, whileAlive([this](bool ok) {
        Toast* toast = context().toast();
        if (!ok) {
            if (toast) toast->showToastWarn(mlxTr(QStringLiteral("拉黑好友失败!")));
            return;
        }
        IMLOG(QStringLiteral("删除好友成功result"));
        if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("拉黑好友成功")));
        // Set before changed() so that the view reads the new state. It matters if the screen
        // stays, since goBack() pops it only when it is on top.
        isoffFlag_ = 0;
        emit changed();
        goBack();
    }));
}

void PersonalinfoViewController::removeBlackFriend() {
    if (!service_) return;
    // The service fetches the roster again; the screen shows the outcome.
    service_->removeFromBlacklist(user_->user_uid, whileAlive([this](bool ok) {
        IMLOG(QStringLiteral("移除黑名单  result = %1").arg(ok ? QStringLiteral("ok") : QStringLiteral("none")));
        Toast* toast = context().toast();
        if (!ok) {
            if (toast) toast->showToastWarn(mlxTr(QStringLiteral("移除黑名单失败")));
            return;
        }
        if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("移除黑名单成功")));
        // The screen stays open after this action, so the switch has to offer blacklisting again.
        isoffFlag_ = 1;
        emit changed();
    }));
}

void PersonalinfoViewController::goBack() {
    NavigationController* nav = navigationController();
    if (!nav) return;
    // The chat with the removed friend goes too.
    QList<BaseViewController*> stack = nav->viewControllers();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (stack.at(i) != this && ViewControllerFactory::screenClassOf(stack.at(i)) == kChatScreen) {
            stack.removeAt(i);
            // The list is a copy, so the edit takes effect only when it is set. It is set without
            // animation, leaving the pop below as the only visible move: list, chat, this screen
            // becomes list, this screen, and then list.
            nav->setViewControllers(stack, false);
            break;
        }
    }
    // By the time the answer arrives another screen may be on top, and popping would then close
    // the wrong one.
    if (nav->topViewController() == this) nav->popViewControllerAnimated(true);
}

void PersonalinfoViewController::unnotifySwitchClick() {
    // muteBusy_ refuses further clicks until the answer is in, so two requests from this screen
    // cannot overlap.
    if (!user_ || !service_ || isSelf_ || muteBusy_) return;
    muteBusy_ = true;
    emit changed();
    // Fixed at the click and captured, so the reply stores exactly the state that was sent. The
    // record changes only on success; after a failure changed() makes the view show the old state
    // again.
    const bool wanted = !user_->mute;
    // The service stores the state in the roster; the screen shows it.
    service_->setFriendMute(user_, wanted, whileAlive([this, wanted](bool ok) {
        muteBusy_ = false;
        if (ok) {
            user_->mute = wanted;
            IMLOG(wanted ? QStringLiteral("消息提醒关闭 初始化") : QStringLiteral("消息提醒打开 初始化"));
        }
        emit changed();
    }));
}

void PersonalinfoViewController::selectRemark() {
    NavigationController* nav = navigationController();
    // Checked before the editor is created, so none is made without a controller to push it on.
    // The editor gets the same record and has this screen as its delegate.
    if (!user_ || !nav) return;
    auto* editor = new UserEditRemarkViewController(service_, user_, 0);
    editor->setDelegate(this);
    nav->pushViewController(editor, true);
}

void PersonalinfoViewController::selectMoments() {
    // A screen opened from a group does not lead on to the user's moments.
    if (!user_ || isFromGroup_) return;
    ViewControllerFactory::open<Routes::UserCircleFriends>(navigationController(), {user_});
}

}  // namespace contacts
