/*
 * Turns conversations into the rows of a list model. rowFor works out the texts, badge and avatar
 * address of one conversation from its dto and the stored context, and itemFor pairs that result
 * with the dto. Published changes, a whole new list, a new context and an avatar signal all lead
 * to itemFor, so a row is rebuilt from its conversation rather than patched field by field. Rows
 * are found again by the key SessionsManager::keyOf gives, and setContext reworks the existing
 * rows once it has replaced the context they share.
 */
#include "shell/tabs/ConversationRowModel.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "storage/ChatKinds.h"
#include "ui/AvatarImageProvider.h"

namespace {

// The image is picked by type alone; a type without a case of its own falls back to the one-to-one
// placeholder.
QString avatarImageFor(qint32 type) {
    switch (type) {
    case ChatType::kSingle: return QStringLiteral("default_avatar");
    case ChatType::kGroup: return QStringLiteral("msg_group_default");
    case ChatType::kFriendRequest: return QStringLiteral("main_alarms_sns_addfriendrequest_message_icon");
    case ChatType::kFriendRejected: return QStringLiteral("main_alarms_sns_addfriendreject2r_message_icon");
    case ChatType::kGuide:
    case ChatType::kHelp: return QStringLiteral("main_alarms_sns_undefine_icon");
    default: return QStringLiteral("default_avatar");
    }
}

template <class T>
QVariant v(const T& value) {
    return QVariant::fromValue(value);
}

std::vector<ui::RowListModel<ConversationItem>::Role> conversationRoles() {
    using I = ConversationItem;
    // In the order of ConversationRowModel::Role.
    return {
        {"title", [](const I& i) { return v(i.row.title); }},
        {"messagePrefix", [](const I& i) { return v(i.row.messagePrefix); }},
        {"messageText", [](const I& i) { return v(i.row.messageText); }},
        {"timeText", [](const I& i) { return v(i.row.timeText); }},
        {"badgeVisible", [](const I& i) { return v(i.row.badgeVisible); }},
        {"badgeText", [](const I& i) { return v(i.row.badgeText); }},
        {"badgeColor", [](const I& i) { return v(i.row.badgeColor); }},
        {"muted", [](const I& i) { return v(i.row.muted); }},
        {"pinned", [](const I& i) { return v(i.row.pinned); }},
        {"avatarImage", [](const I& i) { return v(i.row.avatarImage); }},
        {"strangerFlagVisible", [](const I& i) { return v(i.row.strangerFlagVisible); }},
        {"conversationId", [](const I& i) { return v(i.dto.gId); }},
        {"conversationType", [](const I& i) { return v(i.dto.type); }},
        {"avatar", [](const I& i) { return v(i.row.avatar); }},
    };
}

// refreshAvatar builds a group's key from the bare id with the same keyOf, so both must use type
// and gId or the row is not found.
QString keyOfDto(const MessageDto& dto) { return SessionsManager::keyOf(dto.type, dto.gId); }

}  // namespace

ConversationRowModel::ConversationRowModel(QObject* parent)
    : RowListModel(conversationRoles(), [](const ConversationItem& i) { return keyOfDto(i.dto); }, parent) {
    // Roles count from Qt::UserRole + 1, so the last of 14 is + 14. This catches a role added to
    // or removed from the enum, but not two entries swapped in the table, whose order has to be
    // kept by hand.
    static_assert(AvatarRole == Qt::UserRole + 14, "the role table follows the Role enum");
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this,
            [this](const QString& kind, const QString& id) { refreshAvatar(kind, id); });
}

QString ConversationRowModel::previewLine(const QString& whole) {
    // The row shows one line: the text's first with anything but spaces (a text that begins with
    // a line break would show an empty row), and no more of it than a row could hold, so a long
    // text is never laid out whole.
    auto isBreak = [](QChar c) {
        // All four characters also count as spaces for isSpace(), so the loop below must ask
        // isBreak first.
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
    };
    // start ends up behind the last break of the leading blank part. For "\n \n  hi\nyo" it goes
    // to 1, then 3, and the loop stops at "h"; the line is then "  hi", its own leading spaces
    // kept.
    qsizetype start = 0;
    for (qsizetype i = 0; i < whole.size() && i < kPreviewLimit; ++i) {
        if (isBreak(whole.at(i))) start = i + 1;
        else if (!whole.at(i).isSpace()) break;
    }
    const QString text = start > 0 ? whole.mid(start) : whole;
    qsizetype end = text.size();
    // Looks one place past the limit, so that a first line of exactly 120 characters followed by a
    // break gets end = 120 and no ellipsis. With no break in reach, end stays the full size and
    // the cut below decides.
    for (qsizetype i = 0; i < text.size() && i < kPreviewLimit + 1; ++i) {
        if (isBreak(text.at(i))) {
            end = i;
            break;
        }
    }
    if (end > kPreviewLimit) {
        qsizetype cut = kPreviewLimit;
        // A cut between the two halves of a surrogate pair would leave a broken character, so the
        // whole pair is dropped and 119 units remain.
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        return text.left(cut) + QChar(0x2026);
    }
    return text.left(end);
}

ConversationRow ConversationRowModel::rowFor(const MessageDto& dto, const ConversationRowContext& context) {
    ConversationRow row;
    QString msg = dto.msg;
    // A recalled message shows the notice in place of its text; one with an empty text stays
    // empty.
    if (dto.msgType == MsgType::kRecall && !msg.isEmpty()) msg = mlxTr(QStringLiteral("撤回一条消息"));

    row.title = dto.name;
    row.title.remove(QLatin1Char('\n'));
    row.messageText = msg;
    row.timeText = TimeTool::getTimeStringAutoShort2(TimeTool::stringToDate(QString::number(dto.time)), false);

    row.badgeVisible = dto.num >= 1;
    row.badgeText = row.badgeVisible ? QString::number(dto.num) : QStringLiteral("0");
    row.badgeColor = QLatin1String(kBadgeRed);
    row.pinned = dto.isTop;
    row.avatarImage = avatarImageFor(dto.type);

    // Other entries are done here: they keep the red badge and get no avatar address, mute mark,
    // draft or mention.
    if (dto.type != ChatType::kSingle && dto.type != ChatType::kGroup) return row;

    if (context.avatarVersion) {
        const auto [kind, id] = avatarOf(dto);
        // Without a version or an id the address stays empty and the row shows its placeholder. A
        // version of 0 is still a version and gives an address.
        if (const std::optional<qint64> version = context.avatarVersion(dto); version && !id.isEmpty())
            row.avatar = ui::AvatarImages::url(kind, id, *version, row.title);
    }

    if (context.isMuted && context.isMuted(dto)) {
        row.muted = true;
        row.badgeColor = QLatin1String(dto.type == ChatType::kSingle ? kBadgeMutedChat : kBadgeMutedGroup);
    }
    // A draft takes the place of the last message. This has to come before the mention check,
    // which may override it.
    if (!dto.edit.isEmpty()) {
        row.messagePrefix = mlxTr(QStringLiteral("[草稿]"));
        row.messageText = dto.edit;
    }
    // An unread mention outranks a draft: it replaces the prefix and puts msg back as the text.
    // Once num is 0 the draft shows again.
    if (dto.type == ChatType::kGroup && dto.num > 0) {
        const QStringList marks = dto.remind.split(QLatin1Char(','));
        const bool everyone = marks.contains(QStringLiteral("-1"));
        // Splitting an empty remind gives one empty entry, which an empty user id would match,
        // hence the check. Whole entries are compared, so user "12" is not found in "112,5".
        const bool me = !context.myUserId.isEmpty() && marks.contains(context.myUserId);
        if (everyone || me) {
            // With both marks present, "-1" for everyone wins over the user's own id.
            const QString word = everyone ? mlxTr(QStringLiteral("@所有人")) : mlxTr(QStringLiteral("有人@我"));
            row.messagePrefix = QStringLiteral("[%1]").arg(word);
            row.messageText = msg;
        }
    }
    row.messageText = previewLine(row.messageText);
    return row;
}

std::pair<QString, QString> ConversationRowModel::avatarOf(const MessageDto& dto) {
    if (dto.type == ChatType::kSingle) return {ui::AvatarImages::kUser, dto.tid};
    if (dto.type == ChatType::kGroup) return {ui::AvatarImages::kGroup, dto.gId};
    return {};
}

QList<ConversationSwipeAction> ConversationRowModel::swipeActionsFor(const MessageDto& dto, bool muted) {
    QList<ConversationSwipeAction> actions{{ConversationSwipeAction::Delete, mlxTr(QStringLiteral("删除"))}};
    if (!ChatType::isChat(dto.type)) return actions;
    // The titles name what a tap will do, while the kind stays the same. A pinned, unmuted chat
    // with 3 unread gets "删除", "设为已读", "消息静默" and "取消置顶", so whoever handles Mute or Pin must look
    // at the present state.
    if (dto.num > 0) actions.append({ConversationSwipeAction::MarkRead, mlxTr(QStringLiteral("设为已读"))});
    actions.append({ConversationSwipeAction::Mute,
                    muted ? mlxTr(QStringLiteral("取消静默")) : mlxTr(QStringLiteral("消息静默"))});
    actions.append({ConversationSwipeAction::Pin,
                    dto.isTop ? mlxTr(QStringLiteral("取消置顶")) : mlxTr(QStringLiteral("置顶"))});
    return actions;
}

void ConversationRowModel::setContext(ConversationRowContext context) {
    context_ = std::move(context);
    refresh();
}

void ConversationRowModel::refresh() {
    // Works from the dto each row already holds, so nothing is fetched from SessionsManager.
    updateAll([this](const ConversationItem& i) { return itemFor(i.dto); });
}

void ConversationRowModel::refreshConversation(const QString& key) {
    // A key without a row is ignored.
    if (const ConversationItem* i = find(key)) update(itemFor(i->dto));
}

void ConversationRowModel::refreshAvatar(const QString& kind, const QString& id) {
    // avatarOf gives an empty id for entries without an avatar, so an empty id names no row.
    if (id.isEmpty()) return;
    if (kind == ui::AvatarImages::kGroup) {
        refreshConversation(SessionsManager::keyOf(ChatType::kGroup, id));
        return;
    }
    // A user's avatar shows in the one-to-one chats with that user; an avatar change is rare.
    QStringList keys;
    // The keys are gathered first, so that no row is updated while this loop walks the rows.
    for (const ConversationItem& i : rows())
        if (avatarOf(i.dto) == std::pair<QString, QString>(kind, id)) keys << keyOfDto(i.dto);
    for (const QString& key : keys) refreshConversation(key);
}

void ConversationRowModel::applyChanges(const SessionsChanges& changes) {
    // A null pointer becomes an empty conversation instead of being dereferenced.
    apply<MessageDtoPtr>(changes, [this](const MessageDtoPtr& d) { return itemFor(d ? *d : MessageDto()); });
}

void ConversationRowModel::setSessions(const QList<MessageDto>& sessions) {
    QList<ConversationItem> items;
    items.reserve(sessions.size());
    for (const MessageDto& d : sessions) items.append(itemFor(d));
    sync(items);
}

QList<MessageDto> ConversationRowModel::sessions() const {
    QList<MessageDto> out;
    out.reserve(rows().size());
    for (const ConversationItem& i : rows()) out.append(i.dto);
    return out;
}
