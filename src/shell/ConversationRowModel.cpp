/*
 * Turns conversations into ready-to-show rows and serves them to QML as a flat list model. Rows
 * are worked out when the sessions or the context are set, not when they are read, so a changed
 * mute state or avatar shows only after the rows are rebuilt. The sessions and the rows are
 * parallel lists: the same index must mean the same conversation in both, because data() reads
 * from each.
 */
#include "shell/ConversationRowModel.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"

namespace {

constexpr qint32 kChat = 0;
constexpr qint32 kGroup = 2;
constexpr quint64 kRecallNotice = 98;

QString avatarImageFor(qint32 type) {
    switch (type) {
    case kChat: return QStringLiteral("default_avatar");
    case kGroup: return QStringLiteral("msg_group_default");
    case 3: return QStringLiteral("main_alarms_sns_addfriendrequest_message_icon");
    case 4: return QStringLiteral("main_alarms_sns_addfriendreject2r_message_icon");
    case 6:
    case 7: return QStringLiteral("main_alarms_sns_undefine_icon");
    default: return QStringLiteral("default_avatar");
    }
}

}  // namespace

ConversationRowModel::ConversationRowModel(QObject* parent) : QAbstractListModel(parent) {}

// Fills the row in layers, where a later step overrides an earlier one: the last message first,
// then a draft over it, then a mention over the draft. The order of the blocks is therefore the
// priority of what the user sees.
ConversationRow ConversationRowModel::rowFor(const MessageDto& dto, const ConversationRowContext& context) {
    ConversationRow row;
    QString msg = dto.msg;
    // A recall notice shows a fixed translated text instead of its own; one with an empty text
    // stays empty.
    if (dto.msgType == kRecallNotice && !msg.isEmpty()) msg = mlxTr(QStringLiteral("撤回一条消息"));

    row.title = dto.name;
    row.title.remove(QLatin1Char('\n'));
    row.messageText = msg;
    row.timeText = TimeTool::getTimeStringAutoShort2(TimeTool::stringToDate(QString::number(dto.time)), false);

    row.badgeVisible = dto.num >= 1;
    // With 3 unread messages the badge is visible and reads "3"; with 0 or a negative number it is
    // hidden and reads "0".
    row.badgeText = row.badgeVisible ? QString::number(dto.num) : QStringLiteral("0");
    row.badgeColor = QLatin1String(kBadgeRed);
    row.pinned = dto.isTop;
    row.avatarImage = avatarImageFor(dto.type);

    // Entries of other types end here, so they keep the red badge and the fixed icon and get no
    // avatar address, mute icon or prefix.
    if (dto.type != kChat && dto.type != kGroup) return row;

    if (context.avatarUrl) row.avatarUrl = context.avatarUrl(dto);
    // The image lookup is asked only for a real address; both callbacks may be unset.
    if (!row.avatarUrl.isEmpty() && context.avatarSource) row.avatarSource = context.avatarSource(row.avatarUrl);

    if (context.isMuted && context.isMuted(dto)) {
        row.muted = true;
        row.badgeColor = QLatin1String(dto.type == kChat ? kBadgeMutedChat : kBadgeMutedGroup);
    }
    if (!dto.edit.isEmpty()) {
        row.messagePrefix = mlxTr(QStringLiteral("[草稿]"));
        row.messageText = dto.edit;
    }
    if (dto.type == kGroup && dto.num > 0) {
        // The marks are compared whole, not as substrings: "12,-1" gives "12" and "-1", which
        // matches everyone and user 12 but not user 1. An empty own id is ruled out because
        // splitting an empty string yields one empty mark.
        const QStringList marks = dto.remind.split(QLatin1Char(','));
        const bool everyone = marks.contains(QStringLiteral("-1"));
        const bool me = !context.myUserId.isEmpty() && marks.contains(context.myUserId);
        if (everyone || me) {
            // When both marks are present, the one for everyone wins.
            const QString word = everyone ? mlxTr(QStringLiteral("@所有人")) : mlxTr(QStringLiteral("有人@我"));
            row.messagePrefix = QStringLiteral("[%1]").arg(word);
            // Puts the last message back in place of a draft set above, using msg so that the
            // recall text is kept.
            row.messageText = msg;
        }
    }
    return row;
}

QList<ConversationSwipeAction> ConversationRowModel::swipeActionsFor(const MessageDto& dto, bool muted) {
    QList<ConversationSwipeAction> actions{{ConversationSwipeAction::Delete, mlxTr(QStringLiteral("删除"))}};
    // Type 1 gets the full set here although rowFor() treats it as a plain entry. For example, a
    // muted, pinned chat without unread messages gets delete, unmute and unpin.
    if (dto.type != kChat && dto.type != 1 && dto.type != kGroup) return actions;
    if (dto.num > 0) actions.append({ConversationSwipeAction::MarkRead, mlxTr(QStringLiteral("设为已读"))});
    actions.append({ConversationSwipeAction::Mute,
                    muted ? mlxTr(QStringLiteral("取消静默")) : mlxTr(QStringLiteral("消息静默"))});
    actions.append({ConversationSwipeAction::Pin,
                    dto.isTop ? mlxTr(QStringLiteral("取消置顶")) : mlxTr(QStringLiteral("置顶"))});
    return actions;
}

void ConversationRowModel::setContext(ConversationRowContext context) {
    context_ = std::move(context);
    // Existing rows were built with the old context, so they are all rebuilt.
    setSessions(sessions_);
}

void ConversationRowModel::setSessions(const QList<MessageDto>& sessions) {
    // Taken before the rows are cleared, so that countChanged is emitted only when the number of
    // rows really differs.
    const int before = count();
    beginResetModel();
    // setContext() and refresh() pass sessions_ itself as the argument, so it must not be cleared
    // before this assignment.
    sessions_ = sessions;
    rows_.clear();
    rows_.reserve(sessions_.size());
    for (const MessageDto& d : sessions_) rows_.append(rowFor(d, context_));
    endResetModel();
    if (before != count()) emit countChanged();
}

int ConversationRowModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent reports zero rows.
    return parent.isValid() ? 0 : count();
}

QVariant ConversationRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const ConversationRow& r = rows_.at(index.row());
    const MessageDto& d = sessions_.at(index.row());
    switch (role) {
    case TitleRole: return r.title;
    case MessagePrefixRole: return r.messagePrefix;
    case MessageTextRole: return r.messageText;
    case TimeTextRole: return r.timeText;
    case BadgeVisibleRole: return r.badgeVisible;
    case BadgeTextRole: return r.badgeText;
    case BadgeColorRole: return r.badgeColor;
    case MutedRole: return r.muted;
    case PinnedRole: return r.pinned;
    case AvatarImageRole: return r.avatarImage;
    case StrangerFlagVisibleRole: return r.strangerFlagVisible;
    case ConversationIdRole: return d.gId;
    case ConversationTypeRole: return d.type;
    case AvatarUrlRole: return r.avatarUrl;
    case AvatarSourceRole: return r.avatarSource;
    default: return {};
    }
}

QHash<int, QByteArray> ConversationRowModel::roleNames() const {
    return {
        {TitleRole, "title"},
        {MessagePrefixRole, "messagePrefix"},
        {MessageTextRole, "messageText"},
        {TimeTextRole, "timeText"},
        {BadgeVisibleRole, "badgeVisible"},
        {BadgeTextRole, "badgeText"},
        {BadgeColorRole, "badgeColor"},
        {MutedRole, "muted"},
        {PinnedRole, "pinned"},
        {AvatarImageRole, "avatarImage"},
        {StrangerFlagVisibleRole, "strangerFlagVisible"},
        {ConversationIdRole, "conversationId"},
        {ConversationTypeRole, "conversationType"},
        {AvatarUrlRole, "avatarUrl"},
        {AvatarSourceRole, "avatarSource"},
    };
}
