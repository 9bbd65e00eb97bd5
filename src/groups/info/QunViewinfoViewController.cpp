/*
 * Turns one group record into the rows a user's role allows and carries out what taps and switches
 * on them ask. The role picks sections of row titles into dataList_, fillRows makes a cell from
 * the record for each title, and the same title later selects the action and marks a running
 * request in busy_. Requests write their new value into the record after the service reports
 * success and then refill the rows, so the rows follow the record. viewDidLoad makes the parts and
 * the first build; each later appearance goes through refreshDatas, which rebuilds when the role
 * has changed and refills otherwise.
 */
#include "groups/info/QunViewinfoViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/GroupsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

#include <QJsonValue>

namespace groups {

namespace {

// Row titles (lookup keys).
const QString kName = MLX_KEY(QStringLiteral("群名称"));
const QString kAvatar = MLX_KEY(QStringLiteral("群头像"));
const QString kOwner = MLX_KEY(QStringLiteral("群主"));
const QString kQrCode = MLX_KEY(QStringLiteral("群二维码"));
const QString kNickName = MLX_KEY(QStringLiteral("我的群昵称"));
const QString kNewMessage = MLX_KEY(QStringLiteral("新消息提醒"));
const QString kMute = MLX_KEY(QStringLiteral("禁言"));
const QString kMuteAll = MLX_KEY(QStringLiteral("全体禁言"));
const QString kAddPermission = MLX_KEY(QStringLiteral("开放互加好友"));
const QString kViewPermission = MLX_KEY(QStringLiteral("查看群成员资料"));
const QString kInvitePermission = MLX_KEY(QStringLiteral("开放邀请成员"));
const QString kInterval = MLX_KEY(QStringLiteral("发言间隔限制"));
const QString kNotice = MLX_KEY(QStringLiteral("本群公告"));
const QString kManagers = MLX_KEY(QStringLiteral("指定管理员"));

// The order here is the order on screen, and a title's position becomes its row number in cellFor.
// A title added here also needs a branch in cellFor, or its row shows nothing but the title.
const QStringList& groupRows() {
    static const QStringList rows{kName, kAvatar, kOwner, kQrCode, kNickName, kNewMessage};
    return rows;
}
const QStringList& managementRows() {
    static const QStringList rows{kMute, kMuteAll, kAddPermission, kViewPermission, kInvitePermission, kInterval};
    return rows;
}

// The interval choices and the seconds each sends.
struct IntervalChoice {
    const char16_t* title;
    const char* value;
};
// Position links the two halves of a choice: sheetActions lists the titles in this order and
// sheetChose reads the value at the tapped index. Index 3, for example, is the 10-second title and
// sends "10".
constexpr IntervalChoice kIntervals[] = {
    {MLX_KEY(u"无间隔"), "0"},      {MLX_KEY(u"间隔3秒"), "3"},   {MLX_KEY(u"间隔5秒"), "5"},   {MLX_KEY(u"间隔10秒"), "10"},
    {MLX_KEY(u"间隔15秒"), "15"},   {MLX_KEY(u"间隔30秒"), "30"}, {MLX_KEY(u"间隔60秒"), "60"},
};

// Text of nothing but spaces or line breaks counts as missing, for the notice, the nickname and
// the notice editor's id alike.
bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

// groupInfoForInit_ reads args_, not args, because args has been moved from by then. This relies
// on args_ being declared before groupInfoForInit_ in the class, since members are initialised in
// declaration order.
QunViewinfoViewController::QunViewinfoViewController(std::shared_ptr<GroupInfoService> service,
                                                     Routes::GroupInfoArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("QunViewinfoView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)),
      args_(std::move(args)),
      groupInfoForInit_(args_.datas) {
    setTitle(mlxTr(QStringLiteral("查看群信息")));
    // A changed group image refills the rows when it belongs to this group; other kinds of avatar
    // and other groups are ignored.
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) {
                if (kind == ui::AvatarImages::kGroup && groupInfoForInit_ && id == groupInfoForInit_->g_id) fillRows();
            });
}

QunViewinfoViewController::~QunViewinfoViewController() = default;

QString QunViewinfoViewController::myUid() const { return service_ ? service_->myUid() : QString(); }

int QunViewinfoViewController::roleOf(const GroupEntity& group, const QString& myUid) {
    // The enum's values are GroupRole's.
    return int(group.roleOf(myUid));
}

// An owner gets four sections with 6 + 6 + 1 + 1 = 14 titles, an administrator 13 and a member 7.
// An unknown role gets an empty list, which leaves the screen without rows.
QList<QStringList> QunViewinfoViewController::sectionsFor(int role) {
    switch (role) {
    case Owner: return {groupRows(), managementRows(), {kNotice}, {kManagers}};
    case Administrator: return {groupRows(), managementRows(), {kNotice}};
    case Member: return {groupRows(), {kNotice}};
    default: return {};
    }
}

// Compares ids and does not look at the record's role. An empty user id is refused first, as it
// would otherwise equal an empty owner id.
bool QunViewinfoViewController::localUserIsGroupOwner() const {
    const QString me = service_ ? service_->myUid() : QString();
    return groupInfoForInit_ && !me.isEmpty() && groupInfoForInit_->g_owner_user_uid == me;
}

// The view reports the index of the tapped entry, so the order here must match what sheetChose
// does with each index. A closed sheet gives an empty list.
QStringList QunViewinfoViewController::sheetActions() const {
    QStringList out;
    if (sheet_ == Sheet::Interval)
        for (const IntervalChoice& c : kIntervals) out << mlxTr(QString::fromUtf16(c.title));
    else if (sheet_ == Sheet::Avatar)
        out << mlxTr(QStringLiteral("拍照")) << mlxTr(QStringLiteral("从手机相册选择"));
    return out;
}

void QunViewinfoViewController::viewDidLoad() {
    // Avatars on this screen carry the group's own version (the group avatar) or the member
    // strip's epoch: nothing here touches the user's own avatar version.
    if (const auto parts = context().service<GroupInfoParts>(); parts && parts->strip) {
        // The strip has to be in place before buildForRole below: the first build ends in
        // remakeFooter, whose partsChanged announces the strip together with the footer.
        strip_ = parts->strip(this);
        if (strip_.object) strip_.object->setParent(this);
    }
    buildForRole();
    // A maker set through setPickerMaker counts if it is there by now; the picker is made once,
    // here.
    imagePickerWrapper_ = pickerMaker_ ? pickerMaker_(this) : MLImagePickerWrapper::create(this, this, true);
}

void QunViewinfoViewController::viewWillAppear() {
    refreshDatas();
    emit appeared();
}

// Editors are handed the same record object and may have changed it, so the role is worked out
// again instead of trusting roleFlag_. The signal goes out last, when the parts can already read
// the new role and rows.
void QunViewinfoViewController::refreshDatas() {
    const int role = groupInfoForInit_ && service_ ? roleOf(*groupInfoForInit_, service_->myUid()) : NoRole;
    if (!built_ || role != roleFlag_) buildForRole();
    else fillRows();
    emit groupUpdated();
}

void QunViewinfoViewController::buildForRole() {
    const int role = groupInfoForInit_ && service_ ? roleOf(*groupInfoForInit_, service_->myUid()) : NoRole;
    // Taken before roleFlag_ is overwritten. built_ makes the first build count as a change even
    // when the role is NoRole, which is also the starting value of roleFlag_.
    const bool changed = !built_ || role != roleFlag_;
    built_ = true;
    roleFlag_ = role;
    dataList_ = sectionsFor(role);
    // fillRows returns early without a record, so the rows are emptied here; otherwise those of an
    // earlier build would stay. roleFlag_ must be set before the fill, as headerHeight reads it.
    rows_.reset({});
    fillRows();
    if (changed) {
        remakeFooter();
        emit roleChanged();
    }
}

void QunViewinfoViewController::remakeFooter() {
    // Deletion waits for the event loop, so a view still bound to the old footer keeps a live
    // object until partsChanged below tells it to let go.
    if (footer_.object) footer_.object->deleteLater();
    footer_ = {};
    // A record that cannot be trusted gets no footer either.
    const auto parts = context().service<GroupInfoParts>();
    if (roleFlag_ != NoRole && parts && parts->footer) {
        footer_ = parts->footer(this);
        if (footer_.object) footer_.object->setParent(this);
    }
    emit partsChanged();
}

int QunViewinfoViewController::headerHeight(int section) const {
    // A member who may neither see nor invite members has no strip: the first section starts at
    // the top.
    if (section == 0) {
        const bool noStrip = roleFlag_ == Member && groupInfoForInit_ && !groupInfoForInit_->viewUserInfoPermission &&
                             !groupInfoForInit_->inviteUserPermission;
        return noStrip ? 0 : 10;
    }
    return 0;
}

// A blank group nickname falls back to the user's own nickname, and to empty text without a
// service.
QString QunViewinfoViewController::myNickNameInGroup() const {
    const QString mine = groupInfoForInit_ ? groupInfoForInit_->nickname_ingroup : QString();
    return isBlank(mine) ? (service_ ? service_->myNickname() : QString()) : mine;
}

// Needs a record, which fillRows checks before calling. Every value comes from the record, the
// role or busy_, so calling it again at any time gives the current state.
QunViewInfoCell QunViewinfoViewController::cellFor(const QString& title, int section, int row) const {
    const GroupEntity& g = *groupInfoForInit_;
    QunViewInfoCell c;
    c.id = title;
    c.section = section;
    c.row = row;
    c.title = mlxTr(title);
    // Read from busy_ because a refill can happen while a request runs; the new cell must keep its
    // switch disabled until the answer comes.
    c.switchEnabled = !busy_.contains(title);
    // Only a section's first row carries the gap. Section 0 gets 0 + 10, or 0 when the member
    // strip is absent; later sections get 10 + 0.
    if (row == 0) c.gapAbove = (section > 0 ? 10 : 0) + headerHeight(section);
    if (title == kNotice) {
        c.notice = true;
        c.height = 65;
        c.showArrow = true;
        c.noticeEmpty = isBlank(g.g_notice);
        c.noticeText = c.noticeEmpty ? mlxTr(QStringLiteral("还没有设置群公告，群主和管理员可点击进行设置！")) : g.g_notice;
        return c;
    }
    if (title == kName) {
        c.showInfo = c.showLine = c.showArrow = true;
        c.info = g.g_name;
    } else if (title == kAvatar) {
        c.showHead = c.showLine = true;
        c.height = 80;
        // The version is stored as text, and toLongLong gives 0 for an empty or non-numeric one. A
        // new version changes the arguments of the URL, which is how an uploaded avatar reaches
        // this row.
        c.avatar = ui::AvatarImages::url(ui::AvatarImages::kGroup, g.g_id, g.groupAvatarVersion.toLongLong(), g.g_name);
    } else if (title == kOwner) {
        c.showInfo = c.showLine = c.showArrow = true;
        c.info = g.g_owner_name;
    } else if (title == kQrCode) {
        c.showQr = c.showLine = c.showArrow = true;
        c.height = 0;  // never shown
    } else if (title == kNickName) {
        c.showInfo = c.showLine = c.showArrow = true;
        c.info = myNickNameInGroup();
    } else if (title == kNewMessage) {
        c.showSwitch = true;
        // The record stores the muted state while the row is about being notified, so the switch
        // shows the opposite.
        c.switchOn = !g.mute;
    } else if (title == kMute) {
        c.showLine = c.showArrow = true;
    } else if (title == kMuteAll) {
        c.showSwitch = c.showLine = true;
        // groupBannedState is true while members may speak, contrary to its name; banSwitchClick
        // stores it that way. The switch is on while everybody is muted, hence the negation.
        c.switchOn = !g.groupBannedState;
    } else if (title == kAddPermission) {
        c.showSwitch = c.showLine = true;
        c.switchOn = g.addUserPermission;
    } else if (title == kViewPermission) {
        c.showSwitch = c.showLine = true;
        c.switchOn = g.viewUserInfoPermission;
    } else if (title == kInvitePermission) {
        c.showSwitch = c.showLine = true;
        c.switchOn = g.inviteUserPermission;
    } else if (title == kInterval) {
        c.showInfo = c.showArrow = true;
        c.info = g.delaySendMsgPermission;
    } else if (title == kManagers) {
        c.showArrow = true;
    }
    return c;
}

void QunViewinfoViewController::fillRows() {
    if (!groupInfoForInit_) return;
    QList<QunViewInfoCell> rows;
    for (int s = 0; s < dataList_.size(); ++s)
        for (int r = 0; r < dataList_.at(s).size(); ++r) rows << cellFor(dataList_.at(s).at(r), s, r);
    rows_.sync(rows);
}

// Takes the untranslated key and looks it up here, so callers must not pass text that is already
// translated. Without a toast the warning is dropped.
void QunViewinfoViewController::warn(const QString& key) {
    if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(key));
}

// Both records of the state are needed: busy_ blocks a second request and survives a refill, while
// the update changes the row already on screen. The interval row has no switch, so for it only the
// blocking matters.
void QunViewinfoViewController::setBusy(const QString& title, bool busy) {
    if (busy) busy_.insert(title);
    else busy_.remove(title);
    rows_.update(title, [&](QunViewInfoCell& c) { c.switchEnabled = !busy; });
}

// ---- taps ----

void QunViewinfoViewController::didSelectRow(int index) {
    // The index comes from the view and is checked against the current rows. The record check lets
    // the actions called below dereference it.
    if (index < 0 || index >= rows_.count() || !groupInfoForInit_) return;
    const QString title = rows_.at(index).id;
    const bool manager = roleFlag_ == Owner || roleFlag_ == Administrator;
    if (roleFlag_ == NoRole) return;
    if (title == kName) modifyGroupName();
    else if (title == kAvatar) {
        // The avatar row is shown to members too, but a tap does nothing for them.
        if (manager) changeUpHeadImage();
    } else if (title == kOwner) goGroupOwnerInfo();
    else if (title == kQrCode) {
        Routes::QRCodeArgs qr;
        qr.type = QStringLiteral("group");
        qr.group = groupInfoForInit_;
        ViewControllerFactory::open<Routes::QRCode>(navigationController(), qr);
    } else if (title == kNickName) modifyGroupNickName();
    else if (title == kMute) {
        if (manager) muteGroup();
    } else if (title == kInterval) {
        if (manager) sendMsgInterval();
    } else if (title == kNotice) editGroupNotice();
    else if (title == kManagers) {
        if (roleFlag_ == Owner) setGroupManager();
    }
}

void QunViewinfoViewController::switchClicked(int index) {
    // A role other than NoRole also implies a record: the role is worked out from one, and
    // onViewControllerResultBack replaces it with non-null records only.
    if (index < 0 || index >= rows_.count() || roleFlag_ == NoRole) return;
    const QString title = rows_.at(index).id;
    const bool manager = roleFlag_ == Owner || roleFlag_ == Administrator;
    // The first two titles come before the manager check on purpose: message alerts belong to
    // every role, and banSwitchClick tests the role itself so that it can warn instead of staying
    // silent.
    if (title == kNewMessage) switchClick();
    else if (title == kMuteAll) banSwitchClick();
    else if (!manager) return;
    else if (title == kAddPermission) addUserPermissionClick();
    else if (title == kViewPermission) viewUserInfoPermissionClick();
    else if (title == kInvitePermission) inviteUserPermissionClick();
}

void QunViewinfoViewController::modifyGroupName() {
    if (!localUserIsGroupOwner()) return warn(MLX_KEY(QStringLiteral("只有群主可以修改群名称!")));
    ViewControllerFactory::goGroupInfoEditViewController(navigationController(), 0, groupInfoForInit_);
}

void QunViewinfoViewController::modifyGroupNickName() {
    Routes::GroupNickNameEditArgs edit;
    edit.groupInfo = groupInfoForInit_;
    ViewControllerFactory::open<Routes::GroupNickNameEdit>(navigationController(), edit);
}

void QunViewinfoViewController::muteGroup() {
    Routes::GroupMuteArgs mute;
    mute.gid = groupInfoForInit_->g_id;
    ViewControllerFactory::open<Routes::GroupMute>(navigationController(), mute);
}

void QunViewinfoViewController::editGroupNotice() {
    if (roleFlag_ == Member) {
        // A member gets to read the notice, and only if somebody has set one. The literal text
        // "(null)" in the editor id counts as no editor, just like a blank id.
        const QString editor = groupInfoForInit_->g_notice_updateuid;
        if (isBlank(editor) || editor == QLatin1String("(null)"))
            return warn(MLX_KEY(QStringLiteral("只有群主和管理员可以编辑群公告!")));
        ViewControllerFactory::goGroupNoticeViewController(navigationController(), groupInfoForInit_);
        return;
    }
    Routes::GroupInfoEditArgs edit;
    edit.changeType = 2;
    edit.groupInfo = groupInfoForInit_;
    // The editor reports codes without data, so an empty QVariant is passed on. A result of -1
    // with request code 4, for instance, closes this screen.
    edit.resultBack = whileAlive([this](int requestCode, int resultCode) {
        onViewControllerResultBack(requestCode, resultCode, QVariant());
    });
    ViewControllerFactory::open<Routes::GroupInfoEdit>(navigationController(), edit);
}

void QunViewinfoViewController::setGroupManager() {
    if (!localUserIsGroupOwner()) return warn(MLX_KEY(QStringLiteral("只有群主才能设置管理员!")));
    ViewControllerFactory::goGroupMemberViewController(navigationController(), 6, groupInfoForInit_->g_id, true);
}

void QunViewinfoViewController::goGroupOwnerInfo() {
    if (!canClickGroupOwner_ || !service_) return;
    // Closed before the request and reopened as the first step of the answer, ahead of the early
    // return, so a failed look-up does not leave the row dead.
    canClickGroupOwner_ = false;
    service_->personalInformation(groupInfoForInit_->g_owner_user_uid, groupInfoForInit_->g_id,
                                  whileAlive([this](const RosterElementEntityPtr& user) {
                                      canClickGroupOwner_ = true;
                                      if (!user || user->user_uid.isEmpty()) return;
                                      ViewControllerFactory::goFriendViewControllerFromGroup(
                                          navigationController(), user, false, user->addUserPermission.value_or(0) == 1);
                                  }));
}

void QunViewinfoViewController::doBack(bool animated, bool ignoreGroupChat) {
    NavigationController* nav = navigationController();
    if (!nav) return;
    // The chat is taken out without animation before the pop, so that the pop lands on what lay
    // beneath it: list, chat, info becomes list, info and then list. The loop stops at the first
    // chat found from the bottom.
    if (ignoreGroupChat) {
        QList<BaseViewController*> stack = nav->viewControllers();
        for (int i = 0; i < stack.size(); ++i)
            if (ViewControllerFactory::screenClassOf(stack.at(i)) == QLatin1String(Routes::GroupChat::name)) {
                stack.removeAt(i);
                nav->setViewControllers(stack, false);
                break;
            }
    }
    // Another screen may have come on top meanwhile; popping then would remove that one instead of
    // this.
    if (nav->topViewController() == this) nav->popViewControllerAnimated(animated);
}

void QunViewinfoViewController::onViewControllerResultBack(int requestCode, int resultCode, const QVariant& data) {
    IMLOG(QStringLiteral("[QunsMsgController]收到result回调：requestCode=%1, resultCode=%2").arg(requestCode).arg(resultCode));
    if (resultCode != kResultOk) return;
    switch (requestCode) {
    case MembersInvited:
    case MembersRemoved:
        // The data is the new member count as text. Without data the old count stays and the
        // screen is merely refreshed.
        if (data.isValid() && !data.isNull()) groupInfoForInit_->g_member_count = data.toString();
        refreshDatas();
        break;
    case GroupReplaced:
        // Replaces the pointer, not the contents. Requests already running hold the old record and
        // will write their result there.
        if (data.canConvert<GroupEntityPtr>())
            if (auto g = data.value<GroupEntityPtr>()) groupInfoForInit_ = g;
        refreshDatas();
        break;
    case NoticeAnnounced:
        doBack(false, false);
        break;
    default:
        IMLOG(QStringLiteral("[QunsMsgController]!!! onViewControllerResultBack-> requestCode=%1").arg(requestCode));
    }
}

// ---- switches and the interval ----

void QunViewinfoViewController::switchClick() {
    if (!service_ || busy_.contains(kNewMessage)) return;
    // The answer must go to the record the request was made for, even if groupInfoForInit_ has
    // been replaced by then; the callback therefore holds its own pointer.
    const GroupEntityPtr group = groupInfoForInit_;
    const bool mute = !group->mute;
    setBusy(kNewMessage, true);
    // The service stores the state on the device; the screen shows it.
    service_->setGroupMute(group->g_id, mute, whileAlive([this, group, mute](bool ok) {
        setBusy(kNewMessage, false);
        if (!ok) return;
        group->mute = mute;
        fillRows();
    }));
}

void QunViewinfoViewController::banSwitchClick() {
    // Asks the record for the role at this moment rather than using roleFlag_, which dates from
    // the last build.
    if (!GroupRole::isManager(groupInfoForInit_->roleOf(service_ ? service_->myUid() : QString())))
        return warn(MLX_KEY(QStringLiteral("只有群主和管理员可以禁言!")));
    if (!service_ || busy_.contains(kMuteAll)) return;
    const GroupEntityPtr group = groupInfoForInit_;
    // With members allowed to speak the field is true and the switch off. A tap sends false, and
    // on success false is stored and the switch turns on.
    const bool speaking = !group->groupBannedState;
    setBusy(kMuteAll, true);
    service_->setGroupSpeaking(group->g_id, speaking, whileAlive([this, group, speaking](bool ok) {
        setBusy(kMuteAll, false);
        if (!ok) return;
        group->groupBannedState = speaking;
        fillRows();
    }));
}

void QunViewinfoViewController::addUserPermissionClick() { permissionClick(Permission::Add); }
void QunViewinfoViewController::viewUserInfoPermissionClick() { permissionClick(Permission::View); }
void QunViewinfoViewController::inviteUserPermissionClick() { permissionClick(Permission::Invite); }

void QunViewinfoViewController::permissionClick(Permission which) {
    struct Kind {
        QString title;
        GroupInfoService::Permission permission;
        bool GroupEntity::*field;
    };
    // Keeps the row title, the service's permission and the record field together, so one body
    // serves the three switches and none can write another's field.
    const Kind kind = which == Permission::Add
                          ? Kind{kAddPermission, GroupInfoService::Permission::AddFriends, &GroupEntity::addUserPermission}
                      : which == Permission::View
                          ? Kind{kViewPermission, GroupInfoService::Permission::ViewMembers,
                                 &GroupEntity::viewUserInfoPermission}
                          : Kind{kInvitePermission, GroupInfoService::Permission::InviteMembers,
                                 &GroupEntity::inviteUserPermission};
    if (!service_ || busy_.contains(kind.title)) return;
    const GroupEntityPtr group = groupInfoForInit_;
    const bool on = !((*group).*kind.field);
    setBusy(kind.title, true);
    service_->setPermission(kind.permission, group->g_id, on, whileAlive([this, kind, group, on](bool ok) {
        setBusy(kind.title, false);
        if (!ok) return;
        (*group).*kind.field = on;
        fillRows();
        // Viewing and inviting rights also decide what the member strip may offer, so the parts
        // are told; the rows alone were refilled above.
        emit groupUpdated();
    }));
}

void QunViewinfoViewController::sendMsgInterval() {
    // The sheet stays closed while an earlier choice is still being sent.
    if (busy_.contains(kInterval)) return;
    openSheet(Sheet::Interval);
}

void QunViewinfoViewController::setSendMsgInterval(const QString& value) {
    // Tested again because this method can also be called directly, without the sheet. The value
    // is the seconds as text, and the record keeps its old one if the request fails.
    if (!service_ || busy_.contains(kInterval)) return;
    const GroupEntityPtr group = groupInfoForInit_;
    setBusy(kInterval, true);
    service_->setSendInterval(group->g_id, value, whileAlive([this, group, value](bool ok) {
        setBusy(kInterval, false);
        if (!ok) return;
        group->delaySendMsgPermission = value;
        fillRows();
    }));
}

void QunViewinfoViewController::openSheet(Sheet sheet) {
    // sheetOpen and sheetActions are both derived from this one value, so a single signal keeps
    // them in step.
    sheet_ = sheet;
    emit sheetChanged();
}

void QunViewinfoViewController::sheetChose(int index) {
    // Copied first, since closing the sheet resets sheet_. The sheet closes whatever the index is;
    // one outside the list then has no further effect.
    const Sheet sheet = sheet_;
    openSheet(Sheet::None);
    if (sheet == Sheet::Interval && index >= 0 && index < int(std::size(kIntervals)))
        setSendMsgInterval(QString::fromLatin1(kIntervals[index].value));
    else if (sheet == Sheet::Avatar && imagePickerWrapper_) {
        if (index == 0) imagePickerWrapper_->takePhoto();
        else if (index == 1) imagePickerWrapper_->takeAlbum();
    }
}

void QunViewinfoViewController::sheetCancelled() { openSheet(Sheet::None); }

// ---- the group avatar ----

void QunViewinfoViewController::changeUpHeadImage() { openSheet(Sheet::Avatar); }

void QunViewinfoViewController::processImagePickerComplete(const QImage& image, const QString& tag) {
    IMLOG(QStringLiteral("[QunsMsgController]%1").arg(tag));
    Toast* toast = context().toast();
    if (image.isNull()) {
        if (toast) toast->showToastError(mlxTr(QStringLiteral("头像选择失败!")));
        return;
    }
    if (!service_ || !groupInfoForInit_) return;
    // This loading toast stays up when preparation succeeds, and the upload's first callback
    // replaces it. On failure it has to be removed here, before the warning appears.
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("头像压缩中..")));
    const auto fileName = service_->prepareGroupAvatar(image, groupInfoForInit_->g_id);
    if (!fileName) {
        if (toast) toast->removeToast();
        return warn(MLX_KEY(QStringLiteral("要上传的头像文件准备失败，本次上传不能继续！")));
    }
    uploadAvatar(*fileName);
}

// Runs in two requests: the file is uploaded, then its address and stamp are stored for the group.
// The record's avatar version changes after the second succeeds, so a failure at either step
// leaves the old avatar in the row.
void QunViewinfoViewController::uploadAvatar(const QString& fileName) {
    const QPointer<Toast> toast(context().toast());
    const QString gid = groupInfoForInit_->g_id;
    const GroupEntityPtr group = groupInfoForInit_;
    // The first callback captures nothing but the guarded toast pointer, so it does not depend on
    // this screen. QPointer becomes null if the toast is destroyed first, hence the test in each
    // callback.
    service_->uploadGroupAvatar(
        fileName, gid,
        [toast] {
            if (!toast) return;
            toast->removeToast();
            toast->showLoadingWithContent(mlxTr(QStringLiteral("头像上传中..")));
        },
        whileAlive([toast] {
            if (!toast) return;
            toast->removeToast();
            toast->showToastWarn(mlxTr(QStringLiteral("头像上传失败，可能是您的网络不稳定！")));
        }),
        whileAlive([this, toast, gid, group](const QString& fileUrl, const QString& stamp) {
            if (toast) toast->removeToast();
            if (fileUrl.isEmpty() || stamp.isEmpty()) {
                if (toast) toast->showToastError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
                return;
            }
            // Only a stored address is a success: the check mark waits for it.
            service_->storeGroupAvatar(fileUrl, stamp, gid, whileAlive([this, toast, group, stamp](bool ok) {
                if (!ok) {
                    if (toast) toast->showToastError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
                    return;
                }
                // The version must be set before fillRows, which builds the avatar URL from it.
                group->groupAvatarVersion = stamp;
                if (toast) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("上传成功")));
                fillRows();
            }));
        }));
}

}  // namespace groups
