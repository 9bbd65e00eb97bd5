/*
 * Runs one edit of a group field, from showing the current value to leaving the screen. The
 * constructor takes title, text and the right to edit from the change type, editText passes each
 * change through the length limits, and doSave trims the text and sends it through the service. On
 * success the new value is written into the shared group entity before the screen closes. A saved
 * notice that is not empty takes a longer way, through a question and perhaps an announcement.
 * While a save is under way, saving_ keeps doSave from starting another.
 */
#include "groups/edit/QunMsgEditController.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/BasicTool.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "shell/navigation/NavigationController.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"

namespace groups {
namespace {

const QString kSaveItem = QStringLiteral("saveButton");
const QString kNoticeCompletion = QStringLiteral("editGroupNoticeCompletion");

// Only the nickname has two different limits: a paste that brings it to 28 units passes the hard
// limit and is cut to 25, while one that brings it to 31 is refused and the former text stays.
FieldLimits limitsOf(int changeType) {
    return {30, changeType == QunMsgEditController::kNickname ? 25 : 30};
}

}  // namespace

QunMsgEditController::QunMsgEditController(std::shared_ptr<GroupEditService> service, Routes::GroupInfoEditArgs args,
                                           QObject* parent)
    : BaseViewController(QStringLiteral("QunMsgEditView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)), args_(std::move(args)) {
    const GroupEntityPtr& g = args_.groupInfo;
    // Without a group or a service the role is Unknown, which leaves the name read-only.
    const GroupRole::Value role = g && service_ ? g->roleOf(service_->loginRostoer().user_uid) : GroupRole::Unknown;
    switch (args_.changeType) {
    case kName:
        setTitle(mlxTr(QStringLiteral("群名称")));
        text_ = g ? g->g_name : QString();
        editable_ = role == GroupRole::Owner;
        break;
    case kNickname:
        setTitle(mlxTr(QStringLiteral("\"我\"的群昵称")));
        text_ = g ? g->nickname_ingroup : QString();
        editable_ = true;
        break;
    default:
        setTitle(mlxTr(QStringLiteral("本群公告")));
        text_ = g ? g->g_notice : QString();
        editable_ = GroupRole::isManager(role);
        break;
    }
    // The nickname branch grants editing without looking at the group, so a missing group is
    // caught here. This has to come before the save button is added, as the button depends on the
    // final value.
    if (!g) editable_ = false;
    if (editable_) navigationItem()->addRightItem(kSaveItem, QStringLiteral(MLX_KEY("保存")), [this] { doSave(); });
}

QString QunMsgEditController::placeholder() const {
    switch (args_.changeType) {
    case kName: return QStringLiteral(MLX_KEY("请输入群名称"));
    case kNickname: return QStringLiteral(MLX_KEY("输入您的昵称"));
    default: return QStringLiteral(MLX_KEY("群公告最多可输入800个字符"));
    }
}

QString QunMsgEditController::noteKey() const {
    switch (args_.changeType) {
    case kName: return QStringLiteral(MLX_KEY("群名称最多允许30个字符"));
    case kNickname: return QStringLiteral(MLX_KEY("“我”的群内昵称最长可输入25个字符"));
    default: return QString();
    }
}

QString QunMsgEditController::counterText() const {
    // The open composition is counted on top of the text, so the count can pass the limit for a
    // while: 790 units and a composition of 15 show "805/800".
    return QStringLiteral("%1/%2").arg(text_.size() + preeditLength_).arg(kNoticeLimit);
}

void QunMsgEditController::editText(const QString& text, const QString& preedit) {
    const bool composing = !preedit.isEmpty();
    // True only for the edit that closes an open composition. It needs the state left by the
    // previous call, so it is worked out before composing_ is overwritten.
    const bool committing = composing_ && !composing;
    composing_ = composing;
    preeditLength_ = preedit.size();
    QString kept;
    if (!editable_) {
        kept = text_;
    } else if (args_.changeType == kNotice) {
        // A notice is never refused, only cut: pasting 900 units leaves at most 800.
        kept = composing ? text : cutAtCharacter(text, kNoticeLimit);
    } else {
        kept = limitFieldEdit(text_, text, composing, committing, limitsOf(args_.changeType));
    }
    // Also when nothing changed here: a field that holds more than was kept takes it back.
    text_ = kept;
    emit textChanged();
}

void QunMsgEditController::setSaving(bool saving) {
    if (saving == saving_) return;
    saving_ = saving;
    // A read-only screen has no such button, hence the check.
    if (BarButtonItem* item = navigationItem()->item(kSaveItem)) item->setEnabled(!saving);
    emit savingChanged();
}

void QunMsgEditController::doSave() {
    // The three save methods use the group without checking it again and rely on this guard.
    if (!editable_ || saving_ || !args_.groupInfo || !service_) return;
    switch (args_.changeType) {
    case kName: return doSaveForGroupName();
    case kNickname: return doSaveForNicknameInGroup();
    default: return doSaveForNotice();
    }
}

// The role is read afresh, since editable_ was settled at construction. Unlike the nickname and
// the notice, a name that is empty after trimming is turned down with a warning and nothing is
// sent.
void QunMsgEditController::doSaveForGroupName() {
    const GroupEntityPtr g = args_.groupInfo;
    // Only the owner renames a group.
    if (!service_ || g->roleOf(service_->loginRostoer().user_uid) != GroupRole::Owner) return;
    const QString name = BasicTool::trim(text_);
    if (BasicTool::isStringEmpty(name)) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("群名称不能为空!")));
        return;
    }
    // The comparison uses the trimmed name, so an edit that the trim undoes also counts as
    // unchanged.
    if (name == g->g_name) return doBack(true);
    setSaving(true);
    // The reply keeps its own copy of the name that was sent, because text_ can still be edited
    // while the request runs.
    service_->renameGroup(name, g->g_id, whileAlive([this, g, name](bool ok) {
        // Lowered before the outcome is looked at, so that after a failure the user can save
        // again.
        setSaving(false);
        if (!ok) return failed();
        g->g_name = name;
        saveSucessHintAndBack();
    }));
}

// An empty nickname is sent like any other; announceNotice() then falls back to the account's
// nickname.
void QunMsgEditController::doSaveForNicknameInGroup() {
    const GroupEntityPtr g = args_.groupInfo;
    const QString nickname = BasicTool::trim(text_);
    if (nickname == g->nickname_ingroup) return doBack(true);
    setSaving(true);
    service_->setNicknameInGroup(nickname, g->g_id, whileAlive([this, g, nickname](bool ok) {
        setSaving(false);
        if (!ok) return failed();
        g->nickname_ingroup = nickname;
        saveSucessHintAndBack();
    }));
}

void QunMsgEditController::doSaveForNotice() {
    const GroupEntityPtr g = args_.groupInfo;
    const QString notice = BasicTool::trim(text_);
    if (notice == g->g_notice) return doBack(true);
    setSaving(true);
    service_->setNotice(notice, g->g_id, whileAlive([this, g, notice](bool ok) {
        setSaving(false);
        if (!ok) return failed();
        const RosterElementEntity me = service_->loginRostoer();
        g->g_notice = notice;
        g->g_notice_updateuid = me.user_uid;
        g->g_notice_updatenick = me.nickname;
        // As the server reports it: milliseconds since 1970, as text.
        g->g_notice_updatetime = TimeTool::getMillisecondSince1970();
        // Posted after the record is filled in, so that a listener that reads the group finds the
        // new notice.
        NotificationCenter::defaultCenter().post(kNoticeCompletion);
        // A notice that was cleared leaves nothing to announce.
        if (notice.isEmpty()) return saveSucessHintAndBack();
        askToAnnounce();
    }));
}

void QunMsgEditController::askToAnnounce() {
    auto* alert = new UIAlertController(mlxTr(QStringLiteral("通知确认")),
                                        mlxTr(QStringLiteral("该公告已修改成功，是否通知全部群成员？")));
    // Cancelling declines only the announcement; the notice is already saved, so the screen closes
    // as after any other save.
    alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel, whileAlive([this] { doBack(true); }));
    alert->addAction(mlxTr(QStringLiteral("通知")), UIAlertController::Default, whileAlive([this] { announceNotice(); }));
    alert->present(context().window());
}

QString QunMsgEditController::announcementText(const QString& notice) {
    // The three values are put in by one arg() call, so a "%1" typed in the notice stays as it is;
    // chained calls would replace it. The limit holds for the notice alone, and the heading before
    // it comes on top.
    return QStringLiteral("@%1\n【%2】%3")
        .arg(mlxTr(QStringLiteral("所有人")), mlxTr(QStringLiteral("群公告")), cutAtCharacter(notice, kAnnouncedNotice));
}

void QunMsgEditController::announceNotice() {
    const GroupEntityPtr g = args_.groupInfo;
    const QString sender = g->nickname_ingroup.isEmpty() ? service_->loginRostoer().nickname : g->nickname_ingroup;
    // The callback holds its own copy of the opener's function, so it can call it after doBack()
    // without reading a member of a controller that has just been popped.
    const auto resultBack = args_.resultBack;
    service_->announce(g->g_id, sender, announcementText(g->g_notice), whileAlive([this, resultBack](int code) {
        if (code != 0) {
            if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("公告消息没有成功送出")));
            return;
        }
        doBack(false);
        if (resultBack) resultBack(kAnnouncedRequestCode, -1);
    }));
}

void QunMsgEditController::saveSucessHintAndBack() {
    if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("保存成功")));
    doBack(true);
}

void QunMsgEditController::doBack(bool animated) {
    NavigationController* nav = context().navigation();
    // Pops only when this screen is on top; otherwise a late reply would close whatever screen has
    // been opened above it.
    if (nav && nav->topViewController() == this) nav->popViewControllerAnimated(animated);
}

void QunMsgEditController::failed() {
    if (Toast* toast = context().toast()) toast->showToastError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
}

}  // namespace groups
