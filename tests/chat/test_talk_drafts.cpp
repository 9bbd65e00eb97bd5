// The drafts of the one-to-one chat screen: the reply chosen from the menu shows the reply bar and
// is kept in the conversation's reply file, a new screen on the same conversation shows the bar
// again, and sending or cancelling removes the file; the composer's text with sticker tokens is
// saved as the conversation's chat draft on leaving (an empty composer clears it) and comes back
// with the sticker pictures, the keyboard opening 0.7 s after the screen loads.
#include "TalkMenuFakes.h"

#include "chat/group/MessageMenu.h"
#include "chat/group/ReplyDraft.h"
#include "chat/stickers/StickerSets.h"
#include "foundation/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

using namespace talktest;
using namespace chat::MenuItemType;

namespace {

class TalkDrafts : public TalkMenuFixture {
protected:
    TalkDrafts() {
        chat::StickerSetFile::writeDataArr({});
        chat::StickerDataManager::sharedInstance().reload();
    }
    QString replyFile() const { return chat::ReplyDraft::filePath(kMenuGid); }
    // The composer's pictures (object characters) and its text with tokens.
    int pictures() const { return int(screen->composer()->document()->toPlainText().count(QChar::ObjectReplacementCharacter)); }
    QString composed() const { return screen->currentlyComposedMessageText(); }
};

TEST_F(TalkDrafts, AReplyIsKeptAcrossLeavingTheChatAndGoesWhenSent) {
    const ChatMessageList stored{menuMessage(QStringLiteral("q"), 5, false, now())};
    open(stored);
    ASSERT_FALSE(screen->replyShown());
    screen->listModel()->longPressCell(rowOf(QStringLiteral("q")));
    choose(Reply);
    clock->advance(400);
    ASSERT_TRUE(screen->replyShown());
    EXPECT_EQ(screen->replyMessage()->fp, QStringLiteral("q"));
    EXPECT_TRUE(QFileInfo::exists(replyFile())) << replyFile().toStdString();
    close();

    open(stored);
    ASSERT_TRUE(screen->replyShown());
    EXPECT_EQ(screen->replyMessage()->fp, QStringLiteral("q"));
    EXPECT_EQ(screen->messagesReplyView()->text(), QStringLiteral("text of q"));
    calls->clear();
    screen->composer()->setText(QStringLiteral("ok"));
    screen->sendMessage();
    EXPECT_EQ(calls->startingWith(QStringLiteral("sendText:")), QStringList{QStringLiteral("sendText:ok|q")});
    EXPECT_FALSE(screen->replyShown());
    EXPECT_FALSE(QFileInfo::exists(replyFile()));
    close();

    open(stored);
    EXPECT_FALSE(screen->replyShown());
}

TEST_F(TalkDrafts, CancellingTheReplyRemovesItsFile) {
    open({menuMessage(QStringLiteral("q"), 5, true, now())});
    screen->listModel()->longPressCell(rowOf(QStringLiteral("q")));
    choose(Reply);
    clock->advance(400);
    ASSERT_TRUE(QFileInfo::exists(replyFile()));
    screen->cancelReplyButton();
    EXPECT_FALSE(screen->replyShown());
    EXPECT_FALSE(QFileInfo::exists(replyFile()));
}

TEST_F(TalkDrafts, AnUnreadableReplyFileOpensWithoutTheBar) {
    QDir().mkpath(QFileInfo(replyFile()).absolutePath());
    QFile file(replyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();
    open();
    EXPECT_FALSE(screen->replyShown());
}

TEST_F(TalkDrafts, TheDraftComesBackWithItsStickerPicturesAndTheKeyboardOpens) {
    open({}, QStringLiteral("明天见[微笑]好"));  // not-ui-text: sample data
    EXPECT_EQ(calls->startingWith(QStringLiteral("findDraft:")), QStringList{QStringLiteral("findDraft:%1:0").arg(kMenuGid)});
    EXPECT_EQ(pictures(), 1);
    EXPECT_EQ(composed(), QStringLiteral("明天见[微笑]好"));
    int focus = 0;
    QObject::connect(screen->composer(), &chat::ChatComposerTextView::focusRequested, [&](bool on) { focus += on ? 1 : 0; });
    clock->advance(699);
    EXPECT_EQ(focus, 0);
    clock->advance(1);
    EXPECT_EQ(focus, 1);
}

TEST_F(TalkDrafts, NoDraftNoKeyboard) {
    open();
    int focus = 0;
    QObject::connect(screen->composer(), &chat::ChatComposerTextView::focusRequested, [&](bool on) { focus += on ? 1 : 0; });
    clock->advance(2000);
    EXPECT_EQ(focus, 0);
    EXPECT_EQ(composed(), QString());
}

TEST_F(TalkDrafts, LeavingSavesTheComposerAsTokensAndAnEmptyComposerClearsTheDraft) {
    open();
    screen->composer()->setText(QStringLiteral("see you "));
    chat::Emoji smile;
    smile.desc = QStringLiteral("微笑");
    screen->selectEmoji(smile);
    ASSERT_EQ(pictures(), 1);
    calls->clear();
    screen->viewWillDisappear();
    EXPECT_EQ(calls->startingWith(QStringLiteral("saveDraft:")),
              QStringList{QStringLiteral("saveDraft:see you [微笑]|Demo Two|%1|%2|0").arg(kMenuPeer, kMenuGid)});
    screen->viewWillAppear();
    screen->composer()->setText(QString());
    calls->clear();
    screen->viewWillDisappear();
    EXPECT_EQ(calls->startingWith(QStringLiteral("saveDraft:")),
              QStringList{QStringLiteral("saveDraft:|Demo Two|%1|%2|0").arg(kMenuPeer, kMenuGid)});
}

TEST_F(TalkDrafts, RemovingAReplyNeverReachesOutsideItsOwnFileName) {
    // A conversation id with a path in it once named a file outside the reply files.
    const QDir documents(AppPaths::documentsDir());
    documents.mkpath(QStringLiteral("reply_.."));
    const QString victim = documents.filePath(QStringLiteral("victim.txt"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    open();
    auto m = menuMessage(QStringLiteral("q"), 5, false, now());
    m->gId = QStringLiteral("../victim");
    screen->replyMessage(m);
    ASSERT_TRUE(screen->replyShown());
    screen->removeReplyUi();
    EXPECT_FALSE(screen->replyShown());
    EXPECT_TRUE(QFileInfo::exists(victim));
}

}  // namespace
