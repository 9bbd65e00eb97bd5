/*
 * Keeps a group composer's text and its list of mentioned members in step. A typed "@" opens the
 * picker, whose choice returns through awokeFriendModel(), which writes the mention and records
 * it; later text changes run through changeInputMsg(), which drops a mention whose tracked name is
 * no longer in the text. selectFriends_ and deduplicationArrs_ are changed together, and editing_
 * is raised around this class's own edits so that their signals are not taken for the user's.
 */
#include "chat/group/GroupMentions.h"

#include "engine/QunProvider.h"
#include "foundation/Log.h"

#include <QTextCursor>
#include <QTextDocument>

namespace chat {

GroupMentions::GroupMentions(ChatComposerTextView* composer, QString gid, QObject* parent)
    : QObject(parent), composer_(composer), gid_(std::move(gid)) {
    if (!composer_) return;
    connect(composer_, &ChatComposerTextView::textDidChange, this, &GroupMentions::changeInputMsg);
    connect(composer_, &ChatComposerTextView::textDocumentChanged, this, &GroupMentions::watchDocument);
    watchDocument();
}

void GroupMentions::watchDocument() {
    // The composer can swap its document, so the old connection goes first; otherwise an edit
    // could be handled twice.
    disconnect(documentChange_);
    QTextDocument* doc = composer_ ? composer_->document() : nullptr;
    if (!doc) return;
    // One "@" typed (the first edit of a document also counts its closing paragraph).
    documentChange_ = connect(doc, &QTextDocument::contentsChange, this, [this, doc](int position, int removed, int added) {
        if (editing_ || added - removed != 1 || doc->characterAt(position) != u'@') return;
        // Queued, so the picker opens after the document has finished the edit and not from inside
        // its change signal.
        QMetaObject::invokeMethod(this, &GroupMentions::awokeFriend, Qt::QueuedConnection);
    });
}

void GroupMentions::awokeFriend() {
    if (openPicker_) openPicker_(this);
}

void GroupMentions::awokeFriendModel(const GroupMemberEntity& chosen) {
    if (chosen.nickname.isEmpty() || !composer_) return;
    const GroupMemberEntity* member = &chosen;
    editing_ = true;
    QTextDocument* doc = composer_->document();
    int cursor = composer_->cursorPosition();
    // The typed "@" is taken out because the insertion below brings its own. This happens before
    // the duplicate check, so choosing a member already mentioned leaves no stray "@" behind.
    if (cursor > 0 && composer_->text().mid(cursor - 1, 1) == u"@") {
        QTextCursor c(doc);
        c.setPosition(cursor - 1);
        c.setPosition(cursor, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        composer_->moveCursor(--cursor);
    }
    if (deduplicationArrs_.contains(member->user_uid)) {
        editing_ = false;
        return;
    }
    const QString name = QunProvider::getNickNameInGroup(member->nickname, member->nickname_ingroup);
    {
        QTextCursor c(doc);
        c.setPosition(qBound(0, cursor, composer_->length()));
        // An empty format keeps the mention from inheriting the formatting of the text beside it.
        c.setCharFormat(QTextCharFormat());
        c.insertText(QStringLiteral("@%1 ").arg(name));
        composer_->moveCursor(c.position());
    }
    composer_->resetFont();
    auto tracked = std::make_shared<GroupMemberEntity>(*member);
    // The trailing space is what detects a deletion. "Ann" goes in as "@Ann " and is tracked as
    // "Ann "; once the user deletes the space, "Ann " is no longer found and changeInputMsg()
    // removes the remaining "@Ann".
    tracked->nickname = name + u' ';
    selectFriends_.append(tracked);
    deduplicationArrs_.append(member->user_uid);
    editing_ = false;
    if (textDidChange_) textDidChange_();
}

void GroupMentions::mentionSenderOf(const ChatMessage& message) {
    if (coverShown_ && coverShown_()) return;
    GroupMemberEntity member;
    // Builds a member from what the message carries. A message without a sender name inserts
    // nothing, since awokeFriendModel() returns on an empty nickname.
    member.g_id = gid_;
    member.user_uid = message.fid;
    member.nickname = message.name;
    awokeFriendModel(member);
}

void GroupMentions::changeInputMsg() {
    if (editing_ || selectFriends_.isEmpty() || !composer_) return;
    const QString text = composer_->text();
    if (text.isEmpty()) {
        removeSelectFriends();
        return;
    }
    for (const GroupMemberEntityPtr& m : std::as_const(selectFriends_)) {
        if (text.contains(m->nickname)) {
            if (!deduplicationArrs_.contains(m->user_uid)) {
                IMLOG(QStringLiteral("mention of %1 restored").arg(m->user_uid));
                deduplicationArrs_.append(m->user_uid);
            }
            continue;
        }
        removeAtTextString(m);
        // The call above has just removed an entry from the list being iterated, so the loop must
        // not continue.
        break;
    }
}

void GroupMentions::removeAtTextString(const GroupMemberEntityPtr& member) {
    if (!member) return;
    const GroupMemberEntityPtr keep = member;  // the list may hold the only reference
    selectFriends_.removeAll(keep);
    deduplicationArrs_.removeAll(keep->user_uid);
    IMLOG(QStringLiteral("mention of %1 removed").arg(keep->user_uid));
    if (!composer_ || keep->nickname.isEmpty()) return;
    // Every "@" + name without its trailing space, cut out of the document (sticker pictures stay).
    const QString target = u'@' + keep->nickname.chopped(1);
    editing_ = true;
    QTextDocument* doc = composer_->document();
    int cursorPos = composer_->cursorPosition();
    // Goes from the last match to the first, so a cut does not shift the positions still to be
    // searched. A match at 0 ends the loop, because a start of -1 would make lastIndexOf() search
    // from the end again.
    for (qsizetype at = composer_->text().lastIndexOf(target); at >= 0;
         at = at > 0 ? composer_->text().lastIndexOf(target, at - 1) : -1) {
        QTextCursor c(doc);
        c.setPosition(int(at));
        c.setPosition(int(at + target.size()), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // Keeps the cursor at the same text: with "@Ann" cut at 2, a cursor at 8 moves to 4, and
        // one inside the mention at 4 moves to 2.
        if (cursorPos > at) cursorPos = std::max<int>(int(at), cursorPos - int(target.size()));
    }
    composer_->moveCursor(cursorPos);
    editing_ = false;
}

void GroupMentions::removeSelectFriends() {
    // Only the lists are emptied; the composer's text is left alone.
    selectFriends_.clear();
    deduplicationArrs_.clear();
}

}  // namespace chat
