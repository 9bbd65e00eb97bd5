#pragma once
// The rows of the conversation list: what each row of the messages tab shows (title, last-message
// line with its red prefix, time, unread badge, mute icon, avatar), worked out from the
// conversations SessionsManager publishes. Rows follow the published changes one by one (by
// conversation key, "<type>/<gId>") in the published order, never sorted here; a mute or avatar
// change updates the rows it concerns with the roles that changed.

#include "engine/SessionsManager.h"
#include "storage/MessageDto.h"
#include "ui/RowListModel.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The texts and marks of one row.
struct ConversationRow {
    QString title;          // name without line breaks
    QString messagePrefix;  // red part in front of the line: "[草稿]", "[有人@我]", "[@所有人]"; empty when none
    QString messageText;    // the rest of the line
    QString timeText;       // short list time
    bool badgeVisible = false;
    QString badgeText;      // "0" when hidden
    QString badgeColor;     // fill of the badge: a colour name of Theme.messages ("badge", "badgeMutedChat", ...)
    bool muted = false;     // mute icon shown
    bool pinned = false;    // grey row background
    QString avatarImage;    // image name (placeholder or the fixed icon of the entry)
    QString avatar;         // the avatar provider's address (ui::AvatarImages::url); empty: the placeholder
    bool strangerFlagVisible = false;
};

// What a row needs beyond the conversation itself.
struct ConversationRowContext {
    QString myUserId;
    // Whether the conversation is muted (one-to-one and group chats only); may be empty.
    std::function<bool(const MessageDto&)> isMuted;
    // The avatar version of a one-to-one chat's user or of a group; nothing when the row shows no
    // avatar (a user missing from the roster). May be empty: no avatars.
    std::function<std::optional<qint64>(const MessageDto&)> avatarVersion;
};

// A trailing swipe action of a row.
struct ConversationSwipeAction {
    enum Kind { Delete, MarkRead, Mute, Pin };
    Kind kind;
    QString title;
};

// One row: the conversation and what it shows.
struct ConversationItem {
    MessageDto dto;
    ConversationRow row;
};

class ConversationRowModel : public ui::RowListModel<ConversationItem> {
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        MessagePrefixRole,
        MessageTextRole,
        TimeTextRole,
        BadgeVisibleRole,
        BadgeTextRole,
        BadgeColorRole,
        MutedRole,
        PinnedRole,
        AvatarImageRole,
        StrangerFlagVisibleRole,
        ConversationIdRole,
        ConversationTypeRole,
        AvatarRole,
    };

    // The badge fills by their colour names in the theme (IMClient.UI Theme).
    static constexpr const char* kBadgeRed = "badge";                     // RGB 247, 76, 49
    static constexpr const char* kBadgeMutedChat = "badgeMutedChat";      // muted one-to-one chat
    static constexpr const char* kBadgeMutedGroup = "badgeMutedGroup";    // muted group (system light grey)

    explicit ConversationRowModel(QObject* parent = nullptr);

    static ConversationRow rowFor(const MessageDto& dto, const ConversationRowContext& context);
    // The preview of a last message: its first line, at most kPreviewLimit characters (then "…").
    static constexpr int kPreviewLimit = 120;
    static QString previewLine(const QString& text);
    // The avatar a conversation shows: (kind, id) of the avatar provider, empty for other entries.
    static std::pair<QString, QString> avatarOf(const MessageDto& dto);

    // The swipe actions of a conversation, from the trailing edge inwards: chats (types 0, 1, 2)
    // get delete, mark read (only with unread messages), mute and pin; every other entry delete alone.
    static QList<ConversationSwipeAction> swipeActionsFor(const MessageDto& dto, bool muted);

    // Works every row out again with the context; rows announce only what changed.
    void setContext(ConversationRowContext context);
    const ConversationRowContext& context() const { return context_; }
    // Works every row out again (the mute state changed); only changed rows announce it.
    void refresh();
    // Works the row of one conversation out again.
    void refreshConversation(const QString& key);
    // Works the rows showing the avatar out again (it arrived, or its version changed).
    void refreshAvatar(const QString& kind, const QString& id);

    // Applies published changes row by row.
    void applyChanges(const SessionsChanges& changes);
    // Turns the rows into this list by single-row changes.
    void setSessions(const QList<MessageDto>& sessions);
    QList<MessageDto> sessions() const;
    const MessageDto& sessionAt(int index) const { return at(index).dto; }
    const ConversationRow& rowAt(int index) const { return at(index).row; }

private:
    ConversationItem itemFor(const MessageDto& dto) const { return {dto, rowFor(dto, context_)}; }

    ConversationRowContext context_;
};
