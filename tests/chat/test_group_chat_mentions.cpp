// Mentions in a group chat's composer: "@" and the picker's member (through the shell delegate),
// group nicknames, one mention per member, deleting the space behind a mention, a character
// inside it, clearing the composer, the avatar long press under the mute cover, "所有人".
#include "chat/group/GroupMentions.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/GroupMemberViewDelegate.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Leaving out inGroup gives an empty group nickname, and the mention then uses the plain nickname.
// Every member gets group id g1, the id the fixture passes to GroupMentions.
GroupMemberEntityPtr member(const QString& uid, const QString& nickname, const QString& inGroup = QString()) {
    auto m = std::make_shared<GroupMemberEntity>();
    m->user_uid = uid;
    m->g_id = QStringLiteral("g1");
    m->nickname = nickname;
    m->nickname_ingroup = inGroup;
    return m;
}

// Runs GroupMentions against a real composer, with three callbacks standing in for the screen: one
// keeps the delegate meant for the picker, one answers whether the cover is up, one counts layout
// requests. The language is fixed because the expected texts are Chinese literals.
class Mentions : public ::testing::Test {
protected:
    Mentions() {
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        mentions.setOpenPicker([this](QObject* delegate) { pickerDelegate = delegate; });
        mentions.setCoverShown([this] { return cover; });
        mentions.setTextDidChange([this] { ++layouts; });
    }
    // Typing as the view would: inserted at the cursor and reported.
    void type(const QString& text) {
        // Both ends of the selection go to the cursor first, so the insertion replaces no text
        // that was still selected.
        composer.setSelectionStart(composer.cursorPosition());
        composer.setSelectionEnd(composer.cursorPosition());
        composer.insertPlainTextAtSelection(text);
    }
    // One backspace at the cursor, reported as the view's change.
    void backspace() {
        // The cursor must be at 1 or more, since the character removed is the one from at - 1 to
        // at.
        const int at = composer.cursorPosition();
        QTextCursor c(composer.document());
        c.setPosition(at - 1);
        c.setPosition(at, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        composer.moveCursor(at - 1);
    }
    // The picker hands the member back through the delegate it was given.
    void pick(const GroupMemberEntityPtr& m) {
        // awokeFriend() is expected to call the open-picker callback before it returns, which
        // fills pickerDelegate. A failed ASSERT here leaves only this helper, and the calling test
        // runs on.
        mentions.awokeFriend();
        ASSERT_TRUE(pickerDelegate);
        auto* d = qobject_cast<GroupMemberViewDelegate*>(pickerDelegate);
        ASSERT_TRUE(d);
        d->awokeFriendModel(*m);
    }

    ChatComposerTextView composer;
    // Declared after the composer because it takes its address: members are built in this order
    // and destroyed in reverse.
    GroupMentions mentions{&composer, QStringLiteral("g1")};
    QObject* pickerDelegate = nullptr;
    // Read through the callback at each call, so a test can flip it midway.
    bool cover = false;
    int layouts = 0;
};

TEST_F(Mentions, AtAndAMemberWithAGroupNickname) {
    type(QStringLiteral("hi @"));
    pick(member("7", "王芳", "小芳"));
    EXPECT_EQ(composer.text(), QStringLiteral("hi @小芳 "));
    EXPECT_EQ(composer.cursorPosition(), composer.text().size());
    EXPECT_EQ(mentions.deduplicationArrs(), QStringList{"7"});
    // The stored entry carries the group nickname plus the space inserted behind it, not the
    // member's own nickname.
    EXPECT_EQ(mentions.selectFriends().first()->nickname, QStringLiteral("小芳 "));
    EXPECT_EQ(layouts, 1);
    type(QStringLiteral("你好"));
    EXPECT_EQ(mentions.deduplicationArrs(), QStringList{"7"});
    mentions.removeSelectFriends();  // after the text is sent
    EXPECT_TRUE(mentions.deduplicationArrs().isEmpty());
    EXPECT_TRUE(mentions.selectFriends().isEmpty());
}

TEST_F(Mentions, TheSameMemberOncePerMessage) {
    type(QStringLiteral("@"));
    pick(member("7", "王芳"));
    type(QStringLiteral("@"));
    // Before this pick the text is "@王芳 @".
    pick(member("7", "王芳"));
    EXPECT_EQ(composer.text(), QStringLiteral("@王芳 "));  // the second "@" is still removed
    EXPECT_EQ(mentions.deduplicationArrs(), QStringList{"7"});
}

TEST_F(Mentions, TwoMembersSendTwoIds) {
    type(QStringLiteral("@"));
    pick(member("7", "王芳"));
    type(QStringLiteral("@"));
    // This name has a space inside, so the first space after "@" does not end the mention.
    pick(member("8", "Sun Qi"));
    EXPECT_EQ(composer.text(), QStringLiteral("@王芳 @Sun Qi "));
    EXPECT_EQ(mentions.deduplicationArrs(), (QStringList{"7", "8"}));
}

TEST_F(Mentions, DeletingTheSpaceDeletesTheWholeMention) {
    type(QStringLiteral("a @"));
    pick(member("7", "王芳", "小芳"));
    backspace();
    EXPECT_EQ(composer.text(), QStringLiteral("a "));
    EXPECT_TRUE(mentions.deduplicationArrs().isEmpty());
    EXPECT_TRUE(mentions.selectFriends().isEmpty());
}

TEST_F(Mentions, DeletingInsideTheNameForgetsOnlyTheId) {
    type(QStringLiteral("@"));
    pick(member("7", "王芳"));
    type(QStringLiteral("ok"));
    // In "@王芳 ok" position 3 lies between "芳" and the space, so the backspace takes index 2 and
    // the space stays.
    composer.moveCursor(3);  // after "@王芳"
    backspace();             // "芳"
    EXPECT_EQ(composer.text(), QStringLiteral("@王 ok"));
    EXPECT_TRUE(mentions.deduplicationArrs().isEmpty());
}

TEST_F(Mentions, ClearingTheComposerForgetsAll) {
    type(QStringLiteral("@"));
    pick(member("7", "王芳"));
    composer.setText(QString());
    mentions.changeInputMsg();
    EXPECT_TRUE(mentions.deduplicationArrs().isEmpty());
    type(QStringLiteral("@"));
    pick(member("7", "王芳"));
    // The id returns only because clearing forgot it; a uid still listed would be skipped as a
    // duplicate.
    EXPECT_EQ(mentions.deduplicationArrs(), QStringList{"7"});
}

TEST_F(Mentions, AMemberWithoutNicknameInsertsNothing) {
    type(QStringLiteral("@"));
    pick(member("7", ""));
    // Unlike a repeated member, a nameless one leaves the typed "@" in place.
    EXPECT_EQ(composer.text(), QStringLiteral("@"));
    EXPECT_TRUE(mentions.deduplicationArrs().isEmpty());
}

TEST_F(Mentions, AvatarLongPressMentionsTheSenderUnlessCovered) {
    ChatMessage m;
    m.fid = QStringLiteral("9");
    m.name = QStringLiteral("李娜");
    cover = true;
    mentions.mentionSenderOf(m);
    EXPECT_TRUE(composer.text().isEmpty());
    cover = false;
    mentions.mentionSenderOf(m);
    // No "@" was typed here: the call inserts its own, and the repeat is dropped because uid 9 is
    // already listed.
    mentions.mentionSenderOf(m);  // reported again while the finger moves
    EXPECT_EQ(composer.text(), QStringLiteral("@李娜 "));
    EXPECT_EQ(mentions.deduplicationArrs(), QStringList{"9"});
}

TEST_F(Mentions, EveryoneIsMinusOne) {
    type(QStringLiteral("@"));
    pick(member(GroupMemberViewDelegate::kEveryoneUid, mlxTr(QStringLiteral("所有人"))));
    EXPECT_EQ(composer.text(), QStringLiteral("@所有人 "));
    EXPECT_EQ(mentions.deduplicationArrs(), QStringList{"-1"});
}

TEST(MemberPickDelegate, APlainObjectIsNone) {
    QObject plain;
    EXPECT_EQ(qobject_cast<GroupMemberViewDelegate*>(&plain), nullptr);
}

}  // namespace
