/*
 * Reads the notice text, its last editor and the edit time straight from the group record passed
 * in the arguments. A missing record makes each getter return an empty string.
 */
#include "groups/notice/GroupNoticeViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/routes/GroupsRoutes.h"
#include "storage/IMLoginUser.h"
#include "ui/AvatarImageProvider.h"

namespace groups {

GroupNoticeViewController::GroupNoticeViewController(Routes::GroupNoticeArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("GroupNoticeView"), QStringLiteral("Groups"), parent), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("本群公告")));
}

QString GroupNoticeViewController::notice() const { return args_.datas ? args_.datas->g_notice : QString(); }

// The literal text "(null)" counts as no editor, just like an empty id; otherwise an avatar would
// be requested for a user of that name. The version passed is fixed at 0.
QString GroupNoticeViewController::editorAvatar() const {
    const QString uid = args_.datas ? args_.datas->g_notice_updateuid : QString();
    if (uid.isEmpty() || uid == QLatin1String("(null)")) return {};
    return ui::AvatarImages::url(ui::AvatarImages::kUser, uid, 0, editorName());
}

QString GroupNoticeViewController::editorName() const {
    return args_.datas ? args_.datas->g_notice_updatenick : QString();
}

QString GroupNoticeViewController::editTime() const {
    const QString t = args_.datas ? args_.datas->g_notice_updatetime : QString();
    // A hyphen marks a text that is already a date: "2024-01-05 10:00:00" is returned unchanged,
    // while "1700000000000" goes through dateFormat.
    if (t.isEmpty() || t.contains(QLatin1Char('-'))) return t;
    return IMLoginUser::dateFormat(t);
}

}  // namespace groups
