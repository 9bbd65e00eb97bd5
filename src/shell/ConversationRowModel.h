#pragma once
// The rows of the conversation list: what each row of the messages tab shows (title, last-message
// line with its red prefix, time, unread badge, mute icon, avatar), worked out from the MessageDto
// list that SessionsManager publishes. The list is shown in the published order, never sorted here.

#include "storage/MessageDto.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <functional>

// The texts and marks of one row.
struct ConversationRow {
    QString title;          // name without line breaks
    QString messagePrefix;  // red part in front of the line: "[草稿]", "[有人@我]", "[@所有人]"; empty when none
    QString messageText;    // the rest of the line
    QString timeText;       // short list time
    bool badgeVisible = false;
    QString badgeText;      // "0" when hidden
    QString badgeColor;     // fill of the badge
    bool muted = false;     // mute icon shown
    bool pinned = false;    // grey row background
    QString avatarImage;    // image name (placeholder or the fixed icon of the entry)
    QString avatarUrl;      // the user's or group's avatar address; empty when the row has none
    QString avatarSource;   // the avatar as a local file address once it is in the image cache
    bool strangerFlagVisible = false;
};

// What a row needs beyond the conversation itself.
struct ConversationRowContext {
    QString myUserId;
    // Whether the conversation is muted (one-to-one and group chats only); may be empty.
    std::function<bool(const MessageDto&)> isMuted;
    // The avatar address of a one-to-one or group chat (empty when it has none); may be empty.
    std::function<QString(const MessageDto&)> avatarUrl;
    // The cached image of an avatar address as a local file address, empty when not cached.
    std::function<QString(const QString& url)> avatarSource;
};

// A trailing swipe action of a row.
struct ConversationSwipeAction {
    enum Kind { Delete, MarkRead, Mute, Pin };
    Kind kind;
    QString title;
};

class ConversationRowModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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
        AvatarUrlRole,
        AvatarSourceRole,
    };

    static constexpr const char* kBadgeRed = "#F74C31";        // RGB 247, 76, 49
    static constexpr const char* kBadgeMutedChat = "#A5A5A5";  // muted one-to-one chat
    static constexpr const char* kBadgeMutedGroup = "#AAAAAA"; // muted group (system light grey)

    explicit ConversationRowModel(QObject* parent = nullptr);

    static ConversationRow rowFor(const MessageDto& dto, const ConversationRowContext& context);

    // The swipe actions of a conversation, from the trailing edge inwards: chats (types 0, 1, 2)
    // get delete, mark read (only with unread messages), mute and pin; every other entry delete alone.
    static QList<ConversationSwipeAction> swipeActionsFor(const MessageDto& dto, bool muted);

    void setContext(ConversationRowContext context);
    const ConversationRowContext& context() const { return context_; }
    // Works every row out again (the mute state or an avatar changed).
    void refresh() { setSessions(sessions_); }
    // Replaces the list (in the published order) and rebuilds every row.
    void setSessions(const QList<MessageDto>& sessions);
    const QList<MessageDto>& sessions() const { return sessions_; }
    const ConversationRow& rowAt(int index) const { return rows_.at(index); }

    int count() const { return int(rows_.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    ConversationRowContext context_;
    QList<MessageDto> sessions_;
    QList<ConversationRow> rows_;
};
