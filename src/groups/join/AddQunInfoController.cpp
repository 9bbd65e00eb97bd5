/*
 * Shows the group behind a scanned card and lets the user join it with the inviter's id. The
 * constructor checks both ids and leaves its verdict in errorText_, which stops both the look-up
 * and the join. On loading, a group that was not passed in is fetched; if the user already belongs
 * to it the chat takes this page's place, otherwise fill puts the group on the page. A successful
 * join opens the chat.
 */
#include "groups/join/AddQunInfoController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

AddQunInfoController::AddQunInfoController(std::shared_ptr<QunService> service, QString gid, QString inviteId,
                                           GroupEntityPtr group, QObject* parent)
    : BaseViewController(QStringLiteral("AddQunInfoView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      gid_(std::move(gid)),
      inviteId_(std::move(inviteId)),
      temp_groupInfo_(std::move(group)) {
    setTitle(mlxTr(QStringLiteral("加入群")));
    // An absent or empty inviter is reported at the button; anything else must be an id.
    if (!isPlainId(gid_) || (!inviteId_.isEmpty() && !isPlainId(inviteId_)))
        errorText_ = mlxTr(QStringLiteral("无效的群二维码"));
    // A group of another id than the card's is not this card's group.
    if (temp_groupInfo_ && temp_groupInfo_->g_id != gid_) temp_groupInfo_.reset();
    // With bad ids the page shows no group at all, not even one that was handed in.
    if (!errorText_.isEmpty()) temp_groupInfo_.reset();
}

// Accepts 1 to 32 ASCII digits: "0012" passes, while "12a", an empty id and full-width digits do
// not.
bool AddQunInfoController::isPlainId(const QString& id) {
    if (id.isEmpty() || id.size() > 32) return false;
    for (const QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString AddQunInfoController::groupName() const {
    // Works on a copy, so the line breaks disappear from the display but stay in the record.
    return temp_groupInfo_ ? QString(temp_groupInfo_->g_name).remove(QLatin1Char('\n')) : QString();
}

QString AddQunInfoController::groupPeople() const {
    if (!temp_groupInfo_) return QString();
    return mlxTr(QStringLiteral("(%1)人")).arg(temp_groupInfo_->g_member_count);
}

QString AddQunInfoController::avatar() const {
    if (!temp_groupInfo_) return QString();
    return ui::AvatarImages::url(ui::AvatarImages::kGroup, temp_groupInfo_->g_id,
                                 temp_groupInfo_->groupAvatarVersion.toLongLong(), groupName());
}

void AddQunInfoController::viewDidLoad() {
    if (!errorText_.isEmpty()) {
        if (Toast* toast = context().toast()) toast->showToastWarn(errorText_);
        return;
    }
    // A group passed in is shown as it is, without asking the server.
    if (temp_groupInfo_ || !service_) return;
    service_->groupInformation(gid_, service_->loginRostoer().user_uid,
                               whileAlive([this](bool ok, const GroupEntityPtr& group) {
                                   if (!ok || !group) return;  // the REST client showed why
                                   if (group->imIsInGroup == QLatin1String("1")) {
                                       // Already in it: the chat instead of the page.
                                       replaceWithChat(group->g_id.isEmpty() ? gid_ : group->g_id, group->g_name);
                                       return;
                                   }
                                   fill(group);
                               }));
}

void AddQunInfoController::fill(const GroupEntityPtr& group) {
    temp_groupInfo_ = group;
    // The avatar and the chat opened after joining both use the record's id, so an empty one is
    // filled from the card.
    if (temp_groupInfo_->g_id.isEmpty()) temp_groupInfo_->g_id = gid_;
    emit groupChanged();
}

void AddQunInfoController::addGroupAction() {
    Toast* toast = context().toast();
    if (!errorText_.isEmpty()) {
        if (toast) toast->showToastWarn(errorText_);
        return;
    }
    // The constructor lets an empty inviter through, so the page can still be viewed; joining is
    // what needs one.
    if (inviteId_.isEmpty()) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("邀请人ID为空")));
        return;
    }
    if (!service_ || joining_) return;
    joining_ = true;
    const QPointer<Toast> guard(toast);
    service_->sweepQRcodeGroup(gid_, inviteId_, whileAlive([this, guard](bool ok) {
        // Reset before the result is looked at, so a failed join can be tried again.
        joining_ = false;
        if (!ok) return;  // the REST client showed the server's message
        if (guard) guard->showUserDefineToast_OK(mlxTr(QStringLiteral("加群成功")));
        // The page's group when it has one, else the card's id.
        if (temp_groupInfo_) openChat(temp_groupInfo_->g_id, temp_groupInfo_->g_name);
        else openChat(gid_, QString());
    }));
}

void AddQunInfoController::openChat(const QString& gid, const QString& name) {
    ViewControllerFactory::goGroupChattingViewController(navigationController(), gid, name);
}

void AddQunInfoController::replaceWithChat(const QString& gid, const QString& name) {
    NavigationController* nav = navigationController();
    // Tested before the chat screen is created, as there would be no stack to take it.
    if (!nav) return;
    Routes::GroupChatArgs chat;
    chat.gid = gid;
    chat.gname = name;
    BaseViewController* screen = ViewControllerFactory::create<Routes::GroupChat>(chat, ViewControllerFactory::environmentOf(nav));
    // The swap needs this page on top with something beneath it.
    if (nav->topViewController() == this && nav->depth() > 1) {
        nav->replaceTopViewController(screen, true);
        return;
    }
    nav->pushViewController(screen, true);
    // As the sole screen, the page is covered first and removed afterwards: page becomes page,
    // chat and then chat. If the page is no longer in the stack, nothing is removed and the stack
    // is left alone.
    QList<BaseViewController*> stack = nav->viewControllers();
    if (stack.size() > 1 && stack.removeAll(this) > 0) nav->setViewControllers(stack, false);
}

}  // namespace groups
