/*
 * Builds menu entries either from a numbered kind, with a fixed title and picture, or from a
 * caller's own title with an optional picture or colour. Fields that a factory does not set keep
 * the struct's defaults.
 */
#include "chat/input/MessageMenuItem.h"

#include "foundation/MLXLanguageManager.h"

namespace chat {

// Titles passed through mlxTr are looked up when the entry is made and stored as plain strings, so
// an entry kept across a language change holds its old title. The other titles are used as
// written.
MessageMenuItem MessageMenuItem::itemWithType(quint64 type) {
    MessageMenuItem item;
    // Set before the switch, so an unknown kind still carries its number.
    item.itemType = type;
    switch (type) {
    case 0: item.title = mlxTr(QStringLiteral("撤回")); item.image = QStringLiteral("im_longPress_revoke"); break;
    // Kinds 1 and 10 have the same source title but different pictures, so entries must be told
    // apart by itemType, not by title.
    case 1: item.title = QStringLiteral("复制"); item.image = QStringLiteral("im_longPress_ear"); break;  // not-ui-text
    case 2: item.title = mlxTr(QStringLiteral("踢出群聊")); item.image = QStringLiteral("im_longPress_forward"); break;
    case 3: item.title = mlxTr(QStringLiteral("删除")); item.image = QStringLiteral("im_longPress_delete"); break;
    case 4: item.title = QStringLiteral("引用"); item.image = QStringLiteral("im_longPress_quote"); break;  // not-ui-text
    case 5: item.title = mlxTr(QStringLiteral("添加表情")); item.image = QStringLiteral("im_longPress_multi"); break;
    case 6: item.title = QStringLiteral("转文字"); item.image = QStringLiteral("im_longPress_transfer"); break;  // not-ui-text
    // Shares its picture with kind 6; only title and kind differ.
    case 7: item.title = QStringLiteral("收起文字"); item.image = QStringLiteral("im_longPress_transfer"); break;  // not-ui-text
    case 8: item.title = mlxTr(QStringLiteral("转发")); item.image = QStringLiteral("im_longPress_forward"); break;
    case 9: item.title = QStringLiteral("分享"); item.image = QStringLiteral("im_longPress_share"); break;  // not-ui-text
    case 10: item.title = mlxTr(QStringLiteral("复制")); item.image = QStringLiteral("im_longPress_copy"); break;
    case 11: item.title = mlxTr(QStringLiteral("禁言")); item.image = QStringLiteral("im_longPress_read"); break;
    case 12: item.title = mlxTr(QStringLiteral("回复")); item.image = QStringLiteral("im_longPress_reply"); break;
    default: break;
    }
    return item;
}

// The itemType stays 0 here and in the other title factories, the same number as the revoke entry,
// so the kind alone does not identify such an entry.
MessageMenuItem MessageMenuItem::itemTitle(const QString& title, const QString& image) {
    MessageMenuItem item;
    item.title = title;
    item.image = image;
    return item;
}

MessageMenuItem MessageMenuItem::itemTitle(const QString& title) {
    MessageMenuItem item;
    item.title = title;
    return item;
}

MessageMenuItem MessageMenuItem::itemTitle(const QString& title, const QColor& color) {
    MessageMenuItem item = itemTitle(title);
    // Without this the colour stays unset, which differs from holding an invalid colour.
    item.titleColor = color;
    return item;
}

}  // namespace chat
