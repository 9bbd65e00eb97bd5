/*
 * Edits the user's nickname in one group and saves it through the edit service. Each edit passes
 * through the length limit before it becomes text_, and saving trims that text, sends it and
 * writes it to the shared group record only once the server has accepted it.
 */
#include "groups/edit/EditGroupNickNameViewController.h"

#include "foundation/BasicTool.h"
#include "foundation/MLXLanguageManager.h"
#include "groups/edit/EditLimits.h"
#include "shell/navigation/NavigationController.h"
#include "shell/routes/GroupsRoutes.h"
#include "ui/AvatarImageProvider.h"
#include "ui/Toast.h"

namespace groups {

EditGroupNickNameViewController::EditGroupNickNameViewController(std::shared_ptr<GroupEditService> service,
                                                                 Routes::GroupNickNameEditArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("EditGroupNickNameView"), QStringLiteral("Groups"), parent),
      service_(std::move(service)), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("群昵称")));
    text_ = args_.groupInfo ? args_.groupInfo->nickname_ingroup : QString();
    if (service_) {
        const RosterElementEntity me = service_->loginRostoer();
        // The user's own picture, without a version.
        avatar_ = ui::AvatarImages::url(ui::AvatarImages::kUser, me.user_uid, 0, me.nickname);
    }
}

void EditGroupNickNameViewController::editText(const QString& text, const QString& preedit) {
    const bool composing = !preedit.isEmpty();
    // True only for the first edit without preedit text after one that had some, which is the
    // moment a composition ends.
    const bool committing = composing_ && !composing;
    composing_ = composing;
    text_ = limitFieldEdit(text_, text, composing, committing, {kLimit, kLimit});
    // Sent even when the limit left text_ unchanged, so that a field showing a refused edit reads
    // the kept text again.
    emit textChanged();
}

void EditGroupNickNameViewController::setSaving(bool saving) {
    if (saving == saving_) return;
    saving_ = saving;
    emit savingChanged();
}

void EditGroupNickNameViewController::doSaveForNicknameInGroup() {
    const GroupEntityPtr g = args_.groupInfo;
    if (saving_ || !g || !service_) return;
    const QString nickname = BasicTool::trim(text_);
    // Checked after trimming, so a name of spaces alone is refused too.
    if (BasicTool::isStringEmpty(nickname)) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请输入群昵称")));
        return;
    }
    // Blocks a second save until the reply, which clears it first so that a failed save can be
    // tried again.
    setSaving(true);
    service_->setNicknameInGroup(nickname, g->g_id, whileAlive([this, g, nickname](bool ok) {
        setSaving(false);
        if (!ok) {
            if (Toast* toast = context().toast()) toast->showToastError(mlxTr(QStringLiteral("保存失败，请稍后再试！")));
            return;
        }
        g->nickname_ingroup = nickname;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("保存成功")));
        NavigationController* nav = context().navigation();
        // Pops only when this screen is on top; otherwise the pop would close whichever screen
        // covers it.
        if (nav && nav->topViewController() == this) nav->popViewControllerAnimated(true);
    }));
}

}  // namespace groups
