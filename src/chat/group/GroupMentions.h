#pragma once
// Mentions in a group chat's composer: "@" opens the group's member picker, the chosen member goes
// in as "@<name> " and its user id into the list sent with the next text. The lists follow the
// text: deleting the space behind a mention deletes the whole mention and forgets it, emptying the
// composer forgets all. A member is mentioned once per message.
//
// Tracked names: each mentioned member is kept as a copy whose nickname is the inserted display
// name followed by one space.

#include "chat/list/ChatComposerTextView.h"
#include "shell/navigation/GroupMemberViewDelegate.h"
#include "storage/ChatMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace chat {

class GroupMentions : public QObject, public GroupMemberViewDelegate {
    Q_OBJECT
    Q_INTERFACES(GroupMemberViewDelegate)

public:
    GroupMentions(ChatComposerTextView* composer, QString gid, QObject* parent = nullptr);

    // Opens the member picker (use 5) with this object as its delegate.
    void setOpenPicker(std::function<void(QObject* delegate)> open) { openPicker_ = std::move(open); }
    // True while the mute cover is shown (nobody is mentioned by an avatar then).
    void setCoverShown(std::function<bool()> shown) { coverShown_ = std::move(shown); }
    // The input bar lays itself out for the new text.
    void setTextDidChange(std::function<void()> changed) { textDidChange_ = std::move(changed); }

    // "@" was typed (also seen by itself in the composer's document).
    void awokeFriend();
    // Inserts one mention at the cursor (the picker's choice, or a long-pressed avatar's sender).
    void awokeFriendModel(const GroupMemberEntity& member) override;
    // The avatar of the message's sender was long-pressed.
    void mentionSenderOf(const ChatMessage& message);
    // After every change of the composer's text.
    void changeInputMsg();
    // Removes one mention from the text and the lists.
    void removeAtTextString(const GroupMemberEntityPtr& member);
    // Forgets every mention (after a text is sent).
    void removeSelectFriends();

    const QList<GroupMemberEntityPtr>& selectFriends() const { return selectFriends_; }
    const QStringList& deduplicationArrs() const { return deduplicationArrs_; }

private:
    void watchDocument();

    QPointer<ChatComposerTextView> composer_;
    QMetaObject::Connection documentChange_;
    QString gid_;
    std::function<void(QObject*)> openPicker_;
    std::function<bool()> coverShown_;
    std::function<void()> textDidChange_;
    QList<GroupMemberEntityPtr> selectFriends_;
    QStringList deduplicationArrs_;
    bool editing_ = false;
};

}  // namespace chat
