// The chat screen's input side, headless: the bottom box's states with a manual keyboard, the
// toolbar following the composer's height, the emoji panel's delete (the four emoji patterns and
// whole graphemes), stickers inserted where the cursor was, sticker sends, the send button with
// and without a reply, the unread-count button, the reply bar, the list tap and hold-to-talk
// (a recording under one second sends nothing).
#include "ChatScreenFixture.h"
#include "chat/screen/ChatScreenRules.h"
#include "chat/stickers/StickerSets.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

using namespace testsupport;

namespace {

class ChatScreenInput : public ChatScreenFixture {
protected:
    ChatScreenInput() {
        // The sticker sets on disk are emptied before the shared manager reloads. It is a
        // singleton, so sets left by an earlier test could otherwise show up in this one.
        chat::StickerSetFile::writeDataArr({});
        chat::StickerDataManager::sharedInstance().reload();
    }
    chat::ChatComposerTextView* composer() { return screen()->composer(); }
    chat::ChatToolbarContentView* content() { return screen()->inputToolbar()->contentView(); }
    // The composer holds `text` with the cursor (or a selection) as given.
    void compose(const QString& text, int from, int to = -1) {
        // The text goes in first, then the content view is told of the change so that its draft
        // matches, and the cursor is placed last. Without `to` there is no selection;
        // compose("abcd", 1, 3) selects "bc".
        composer()->setText(text);
        content()->textViewDidChange(true);
        composer()->moveCursor(from);
        if (to >= 0) {
            composer()->setSelectionStart(from);
            composer()->setSelectionEnd(to);
        }
    }
    // Gives the box's state and the toolbar's distance from the bottom as one string. State 2 is
    // the emoji panel, 3 the "more" panel, and 0 neither of them, with or without a keyboard.
    QString state() {
        auto* s = screen();
        return QStringLiteral("%1/%2").arg(s->bottomBoxContentViewState()).arg(s->toolbarConstant());
    }
    void editing(bool on) { composer()->setEditing(on); }
    // value() gives a default Emoji when the set has no entry at `i`, so an index past the end
    // does not crash.
    chat::Emoji builtIn(int i) { return chat::EmojiData::sharedEmoji().readRowData(0).value(i); }
};

// ---- bottom box ----

TEST_F(ChatScreenInput, TheBottomBoxFollowsTheButtonsAndTheKeyboard) {
    auto* s = appear();
    auto* bar = s->inputToolbar();
    // The view is 667 high. The shown keyboard covers its lowest 260, and the hidden one has its
    // top edge at 667, just below the view.
    const QRectF keyboardUp(0, 667 - 260, 375, 260), keyboardGone(0, 667, 375, 260);
    struct Step {
        const char* what;
        std::function<void()> act;
        QString expected;  // state / toolbar constant
    };
    // The steps share one screen and each starts from the state the one before it left, so their
    // order matters. A panel puts the toolbar at 270 and the keyboard at 260, which lets the
    // second number tell which of them is holding it up.
    const std::vector<Step> steps = {
        {"emoji toggle", [&] { bar->leftBarButton2Pressed(); }, "2/270"},
        {"more button", [&] { bar->rightBarButtonPressed(); }, "3/270"},
        {"more again: the keyboard is asked for", [&] { bar->rightBarButtonPressed(); }, "3/270"},
        {"the keyboard shows", [&] { editing(true); keyboard.show(keyboardUp); }, "0/260"},
        {"the emoji panel takes the keyboard's place", [&] { bar->leftBarButton2Pressed(); editing(false); keyboard.hide(keyboardGone); }, "2/270"},
        {"the keyboard again", [&] { editing(true); keyboard.show(keyboardUp); }, "0/260"},
        {"the keyboard goes with no panel", [&] { editing(false); keyboard.hide(keyboardGone); }, "0/0"},
        {"a report while not editing at rest is dropped", [&] { keyboard.show(keyboardUp); }, "0/0"},
        {"more", [&] { bar->rightBarButtonPressed(); }, "3/270"},
        {"voice mode closes the box", [&] { bar->leftBarButtonPressed(); }, "0/0"},
        {"the keyboard from voice mode", [&] { bar->leftBarButtonPressed(); editing(true); keyboard.show(keyboardUp); }, "0/260"},
        {"a hardware keyboard: no height, the panel still gives way", [&] { bar->leftBarButton2Pressed(); editing(true); keyboard.show(QRectF(0, 667, 375, 0)); }, "0/0"},
    };
    // The state is read only after settle(), so that work the step has left for the event loop is
    // done by then.
    for (const Step& step : steps) {
        step.act();
        settle();
        EXPECT_EQ(state(), step.expected) << step.what;
    }
}

TEST_F(ChatScreenInput, ATallWindowKeepsTheToolbar20AboveTheBottomAndAPanel290High) {
    struct Row {
        double height, margin, panel;
    };
    // The margin starts at a height of exactly 812; 811 still has none. The panel is 270 plus the
    // margin, so it reaches down to the bottom edge of a tall window.
    for (const Row& r : {Row{667, 0, 270}, Row{811, 0, 270}, Row{812, 20, 290}, Row{926, 20, 290}}) {
        // The old screen is dropped first so that each row gets a new one of its own height.
        screen_.reset();
        auto* s = screen(QSizeF(375, r.height));
        EXPECT_EQ(s->bottomMargin(), r.margin) << r.height;
        EXPECT_EQ(s->panelHeight(), r.panel) << r.height;
        EXPECT_EQ(s->bottomBoxHeight(), 0);
        s->toggleBottomBoxWith(2);
        // The constant does not include the margin: it stays 270 in a tall window while the box
        // itself is 290 high.
        EXPECT_EQ(s->toolbarConstant(), 270);
        EXPECT_EQ(s->bottomBoxHeight(), r.panel) << r.height;
        EXPECT_EQ(s->emojiView()->panelHeight(), r.panel);
        // The list is kept clear of the panel's 270 and of the toolbar's resting height of 50.
        EXPECT_EQ(s->listBottomInset(), 270 + 50);
        s->hideBottomBox();
        EXPECT_EQ(s->bottomBoxHeight(), 0);
    }
}

TEST_F(ChatScreenInput, ATapOnTheListClosesKeyboardAndPanels03SecondsLaterUnlessTheScreenIsLeaving) {
    auto* s = appear();
    s->toggleBottomBoxWith(3);
    s->fingerTapped();
    // The clock is moved by hand, so the 300 ms limit is tested to the millisecond: nothing has
    // changed at 299, and the box is closed at 300.
    clock->advance(299);
    EXPECT_EQ(state(), "3/270");
    clock->advance(1);
    EXPECT_EQ(state(), "0/0");

    s->toggleBottomBoxWith(2);
    s->fingerTapped();
    // Leaving the screen within the delay stops the pending close, so the emoji panel is still
    // open after 300 ms.
    s->viewWillDisappear();
    clock->advance(300);
    EXPECT_EQ(state(), "2/270");
}

// ---- toolbar growth ----

TEST_F(ChatScreenInput, TheToolbarGrowsWithTheComposerUpTo200AndNeverBelow50) {
    auto* s = screen();
    struct Row {
        double from, to, toolbar;
    };
    // Each row follows the one before.
    for (const Row& r : {Row{38, 58, 70}, Row{190, 210, 90}, Row{210, 230, 90}, Row{230, 250, 90}, Row{210, 190, 70},
                         Row{58, 18, 50}, Row{18, 10, 50}, Row{0, 80, 50}})
    {
        // 58 to 18 would bring the toolbar from 70 to 30, so it is held at 50. The last row starts
        // at a height of 0, and such a change is not counted as growth, so the toolbar stays at
        // 50.
        s->composerContentHeightChanged(r.from, r.to);
        EXPECT_EQ(s->toolbarHeight(), r.toolbar) << r.from << "->" << r.to;
    }
    EXPECT_EQ(chat::rules::composerGrowth(190, 210), 20);
    EXPECT_EQ(chat::rules::composerGrowth(210, 230), 0);
}

TEST_F(ChatScreenInput, TheToolbarStopsAtTheTopAndTheComposerScrollsInstead) {
    auto* s = screen(QSizeF(375, 150));
    int composerScrolls = 0;
    QObject::connect(s, &chat::ChatViewController::composerScrollToBottomRequested, [&] { ++composerScrolls; });
    // Growing by 150 from 50 would give 200, so the view's height of 150 is the limit here.
    s->composerContentHeightChanged(38, 188);  // +150 on a 150 high view: the toolbar fills it
    EXPECT_EQ(s->toolbarHeight(), 150);
    EXPECT_TRUE(s->inputToolbarHasReachedMaximumHeight());
    EXPECT_GE(composerScrolls, 1);
    // The counter starts again so that the second change is judged alone. The toolbar has no room
    // left for its 10 points, and exactly one scroll request takes their place.
    composerScrolls = 0;
    s->composerContentHeightChanged(188, 198);
    EXPECT_EQ(s->toolbarHeight(), 150);
    EXPECT_EQ(composerScrolls, 1);
}

TEST_F(ChatScreenInput, NewLinesInTheComposerGrowTheToolbar) {
    auto* s = screen();
    compose(QStringLiteral("one"), 3);
    const double before = s->toolbarHeight();
    // No height is passed in by hand here: setting the text alone has to change the composer's
    // height and, through it, the toolbar's. Emptying the composer brings the toolbar back to 50.
    composer()->setText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_GT(s->toolbarHeight(), before);
    composer()->setText(QString());
    EXPECT_EQ(s->toolbarHeight(), 50);
}

// ---- delete ----

struct DeleteCase {
    const char* what;
    QString text;
    // `at` and `length` count UTF-16 units, as QString does, so an emoji above U+FFFF counts as
    // two.
    int at;
    int length;
};

TEST_F(ChatScreenInput, DeleteLengthsAsATable) {
    // A flag is two code points of two units each, so it ends at 6 after "ab" and has to go as 4
    // units. Deleting 2 would leave half a flag.
    const QString flag = QString::fromUcs4(U"\U0001F1E8\U0001F1F3");
    const QString handTone = QString::fromUcs4(U"\U0001F91A\U0001F3FD");
    // The sun is a single unit and the variation selector another, so this pair is 2 units long.
    const QString sunSelector = QString::fromUcs4(U"\u2600\uFE0F");
    const QString outside = QString::fromUcs4(U"\U0001FA77");  // no pattern covers it
    const QString combining = QString::fromUcs4(U"e\u0301");
    // Two emoji of 2 units with a one-unit joiner between them make 5 units. The table expects
    // only the last emoji to go, so the first one and the joiner stay.
    const QString joined = QString::fromUcs4(U"\U0001F468\u200D\U0001F469");
    for (const DeleteCase& c : {
             DeleteCase{"a flag after two letters", "ab" + flag, 6, 4},
             DeleteCase{"a base emoji with a skin tone", "ab" + handTone, 6, 4},
             DeleteCase{"a base with the variation selector", "ab" + sunSelector, 4, 2},
             DeleteCase{"a base alone", QString::fromUcs4(U"a\u2601"), 2, 1},
             DeleteCase{"an inline sticker", "ab" + QString(QChar::ObjectReplacementCharacter), 3, 1},
             DeleteCase{"a letter", "abc", 3, 1},
             DeleteCase{"a letter before an emoji", "ab" + flag, 2, 1},
             DeleteCase{"outside the patterns: the whole character", "a" + outside, 3, 2},
             DeleteCase{"a combining accent with its letter", "a" + combining, 3, 2},
             DeleteCase{"the last of a joined sequence", "a" + joined, 6, 2},
             DeleteCase{"the very beginning", "abc", 0, 0},
         })
        EXPECT_EQ(chat::rules::deleteLengthBefore(c.text, c.at), c.length) << c.what;
}

TEST_F(ChatScreenInput, TheDeleteButtonRemovesWholeEmojiAndKeepsTheLetters) {
    screen();
    const QString flag = QString::fromUcs4(U"\U0001F1E8\U0001F1F3");
    // The cursor is at 6, behind the flag's 4 units. The first delete takes all of them and puts
    // the cursor at 2, and the second takes a single letter.
    compose("ab" + flag, 6);
    screen()->deleteEmoji();
    EXPECT_EQ(composer()->text(), "ab");
    EXPECT_EQ(composer()->cursorPosition(), 2);
    // The draft has to follow the deletion as well, because voice mode restores the composer's
    // text from it.
    EXPECT_EQ(content()->draftText(), "ab");
    screen()->deleteEmoji();
    EXPECT_EQ(composer()->text(), "a");

    compose(QString::fromUcs4(U"x\U0001FA77"), 3);
    screen()->deleteEmoji();
    EXPECT_EQ(composer()->text(), "x");  // never half a character
}

TEST_F(ChatScreenInput, DeletingASelectionKeepsTheRestAndVoiceModeGivesTheRestBack) {
    auto* s = screen();
    // "bc" is selected, so the delete removes the selection and not the character before the
    // cursor. The cursor ends up where the selection began.
    compose("abcd", 1, 3);
    s->deleteEmoji();
    EXPECT_EQ(composer()->text(), "ad");
    EXPECT_EQ(composer()->cursorPosition(), 1);
    // Voice mode empties the composer and the way back fills it again. Getting "ad" shows that the
    // deletion reached the kept text; otherwise "abcd" would return.
    s->inputToolbar()->leftBarButtonPressed();  // voice
    EXPECT_EQ(composer()->text(), "");
    s->inputToolbar()->leftBarButtonPressed();  // keyboard
    EXPECT_EQ(composer()->text(), "ad");
}

TEST_F(ChatScreenInput, DeleteAtTheVeryBeginningDoesNothing) {
    screen();
    compose("abc", 0);
    screen()->deleteEmoji();
    EXPECT_EQ(composer()->text(), "abc");
}

TEST_F(ChatScreenInput, AStickerIsDeletedWhole) {
    auto* s = screen();
    compose("ab", 2);
    s->inputToolbar()->leftBarButton2Pressed();
    s->selectEmoji(builtIn(0));
    // An inline sticker is a single object replacement character in the text, so deleting one
    // character removes the whole sticker.
    ASSERT_EQ(composer()->text(), "ab" + QString(QChar::ObjectReplacementCharacter));
    s->deleteEmoji();
    EXPECT_EQ(composer()->text(), "ab");
}

// ---- stickers ----

TEST_F(ChatScreenInput, ThreeStickersGoIn2_3And4InTappingOrder) {
    auto* s = screen();
    const QList<chat::Emoji> stickers = chat::EmojiData::sharedEmoji().readRowData(0);
    ASSERT_GE(stickers.size(), 3);
    compose("abcd", 2);
    s->inputToolbar()->leftBarButton2Pressed();  // remembers the cursor at 2
    EXPECT_EQ(s->bottomBoxContentViewState(), 2);
    for (int i = 0; i < 3; ++i) s->selectEmoji(stickers[i]);
    const QString obj(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(composer()->text(), "ab" + obj + obj + obj + "cd");
    // The message text puts each sticker's description in brackets where its replacement character
    // stands, so the composer's text and the message text differ in length.
    EXPECT_EQ(s->currentlyComposedMessageText(),
              "ab[" + stickers[0].desc + "][" + stickers[1].desc + "][" + stickers[2].desc + "]cd");
    // The cursor moves on by one with each sticker, from 2 to 5. The toolbar's remembered position
    // has to move too, or the next sticker would go in front of the last one and reverse the
    // order.
    EXPECT_EQ(composer()->cursorPosition(), 5);
    EXPECT_EQ(s->inputToolbar()->cursorPosition(), 5);
}

TEST_F(ChatScreenInput, AStickerFromAnotherPageIsSentAndTheTypedTextStays) {
    auto* s = screen();
    compose("hello", 5);
    // This kind of sticker goes straight to the message source as an image and never passes
    // through the composer, so the text being typed is untouched.
    s->sendEmoji(chat::Emoji{QStringLiteral("fav"), QStringLiteral("https://example.org/fav.png")});
    EXPECT_EQ(source->log, QStringList{"sendImageFile:https://example.org/fav.png:0:0"});
    EXPECT_EQ(composer()->text(), "hello");
}

// ---- send ----

TEST_F(ChatScreenInput, SendPassesTheTextWithTokensAndTheRepliedFingerprint) {
    source->store = conversation(3);
    auto* s = appear();
    compose("ab", 2);
    s->inputToolbar()->leftBarButton2Pressed();
    s->selectEmoji(builtIn(0));
    // sendMessage leaves the text in the composer, so the second send below passes the same text
    // again, this time with the other message's fingerprint.
    s->replyMessage(source->store[0]);
    s->sendMessage();
    s->replyMessage(source->store[1]);
    EXPECT_TRUE(s->replyShown());
    s->sendMessage();
    EXPECT_FALSE(s->replyShown());
    compose("  ", 2);
    s->sendMessage();
    // Each entry is the text, a bar and the replied fingerprint. The third has no fingerprint
    // because the second send closed the reply bar. Blank text is passed on as it is; whether it
    // may be sent is answered by isSendableText.
    EXPECT_EQ(s->sent, (QStringList{"ab[" + builtIn(0).desc + "]|m1", "ab[" + builtIn(0).desc + "]|m2", "  |"}));
    EXPECT_EQ(s->inputToolbar()->cursorPosition(), 0);
    EXPECT_FALSE(chat::rules::isSendableText(QStringLiteral("  ")));
    EXPECT_FALSE(chat::rules::isSendableText(QStringLiteral("\n\t ")));
    EXPECT_TRUE(chat::rules::isSendableText(QStringLiteral(" a ")));
}

TEST_F(ChatScreenInput, FinishingASendEmptiesTheComposerAndItsDraft) {
    source->store = conversation(3);
    auto* s = appear();
    compose("typed", 5);
    // Scrolls caused by the screen's appearing are dropped, so the list below holds only what
    // finishing the send adds.
    scrolls.clear();
    s->finishSendingMessage();
    EXPECT_EQ(composer()->text(), "typed");  // on the next turn
    settle();
    EXPECT_EQ(composer()->text(), "");
    EXPECT_EQ(content()->draftText(), "");
    EXPECT_EQ(scrolls, QStringList{"bottom:animated"});
}

// ---- unread button ----

TEST_F(ChatScreenInput, TheUnreadButtonShowsACountStaysAtZeroAndHidesWhenTapped) {
    source->store = conversation(3);
    auto* s = appear();
    EXPECT_FALSE(s->unreadButtonShown());
    s->updateUnreadBtnStatus(3);
    EXPECT_TRUE(s->unreadButtonShown());
    EXPECT_EQ(s->unreadButtonTitle(), "3");
    // A count of 0 neither hides the button nor changes its title: it keeps showing 3 until it is
    // tapped.
    s->updateUnreadBtnStatus(0);
    EXPECT_TRUE(s->unreadButtonShown());
    EXPECT_EQ(s->unreadButtonTitle(), "3");
    source->log.clear();
    scrolls.clear();
    s->tapUnreadCountBtn();
    EXPECT_FALSE(s->unreadButtonShown());
    EXPECT_EQ(s->unreadButtonTitle(), "0");
    // The log was cleared just before the tap, so these are the calls of that one tap. The whole
    // list is compared, so one call more or less fails the test.
    EXPECT_EQ(source->log, (QStringList{"resetFlagNum:0", "resetFlagNum:0"}));
    EXPECT_EQ(scrolls, QStringList{"bottom:animated"});
}

// ---- reply ----

TEST_F(ChatScreenInput, ReplyingShowsTheRemarkAndCancellingGivesBackTheInset) {
    source->store = conversation(3);
    auto* s = screen();
    s->setBuddyRemark(QStringLiteral("老王"));
    appear();
    // The inset is taken before any reply is shown, as the value that cancelling has to bring
    // back.
    const double inset = s->listBottomInset();
    const QString draft = QDir(AppPaths::documentsDir()).filePath(QStringLiteral("reply_%1.txt").arg(kGid));
    QDir().mkpath(AppPaths::documentsDir());
    {
        QFile f(draft);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("m1");
    }
    // A friend's message is labelled with the remark set for that friend.
    s->replyMessage(source->store[0]);  // the friend's
    EXPECT_EQ(s->messagesReplyView()->name(), QStringLiteral("老王"));
    EXPECT_EQ(s->messagesReplyView()->text(), QStringLiteral("text 1"));
    EXPECT_EQ(s->replyViewHeight(), 50);
    EXPECT_EQ(s->listBottomInset(), inset + 50);
    // The second reply takes over the bar that is already up. The inset is back at its first value
    // after one cancel, so the 50 must not be added twice.
    s->replyMessage(source->store[2]);  // mine: my own name, the same bar
    EXPECT_EQ(s->messagesReplyView()->name(), QStringLiteral("Me"));
    s->messagesReplyView()->cancelBtnClick();
    EXPECT_FALSE(s->replyShown());
    EXPECT_EQ(s->listBottomInset(), inset);
    // Cancelling also removes the stored reply draft, so it cannot bring the reply back later.
    EXPECT_FALSE(QFile::exists(draft));
    s->removeReplyUi();  // no draft file: no error
}

// ---- hold to talk ----

TEST_F(ChatScreenInput, ARecordingUnderOneSecondSendsNothingAndOneOfASecondIsSent) {
    auto* s = appear();
    struct Row {
        int ms;
        int sentSeconds;  // 0: nothing sent
    };
    int stopRequests = 0;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("__kNotificationCenter_For_stopPlayRequest__"), s,
                                                    [&](const QVariant&, const QVariantMap&) { ++stopRequests; });
    // Whole seconds are counted and the rest is dropped: 2500 ms is sent as 2 and 1000 ms as 1,
    // while 900 ms is under a second and sends nothing.
    for (const Row& r : {Row{900, 0}, Row{1000, 1}, Row{2500, 2}}) {
        s->voices.clear();
        s->didStartRecordingVoiceAction();
        EXPECT_FALSE(s->touchesEnabled());
        ASSERT_TRUE(s->currentRecordHUD());
        // The path is taken now because the overlay is gone once the recording has finished and
        // faded.
        const QString path = s->currentRecordHUD()->recordingFilePath();
        audio->feed(chat::audio::FakeAudio::tone(8000, r.ms));
        s->didFinishRecoingVoiceAction();
        EXPECT_TRUE(s->touchesEnabled());
        clock->advance(1000);  // the overlay fades
        settle();
        if (r.sentSeconds == 0) {
            EXPECT_TRUE(s->voices.isEmpty()) << r.ms;
            EXPECT_FALSE(QFile::exists(path)) << r.ms;
        } else {
            ASSERT_EQ(s->voices.size(), 1) << r.ms;
            EXPECT_EQ(s->voices[0].second, r.sentSeconds);
            EXPECT_EQ(s->voices[0].first, path);
            // A sent recording stays on disk, unlike one that was too short, so the test removes
            // it itself.
            QFile::remove(path);
        }
        EXPECT_FALSE(s->currentRecordHUD()) << "a new overlay for each recording";
    }
    // There is one request to stop playback for each of the three recordings, including the one
    // too short to send.
    EXPECT_EQ(stopRequests, 3);
}

TEST_F(ChatScreenInput, ACancelledRecordingDeletesItsFileAndFreesTheScreen) {
    auto* s = appear();
    s->didStartRecordingVoiceAction();
    const QString path = s->currentRecordHUD()->recordingFilePath();
    // 1500 ms would be long enough to send, so the empty voice list below is due to the cancel and
    // not to the length.
    audio->feed(chat::audio::FakeAudio::tone(8000, 1500));
    // Dragging out turns the recording state off and dragging back in turns it on again. The same
    // recording goes on, and neither of the two ends it.
    s->didDragOutsideAction();
    EXPECT_FALSE(s->currentRecordHUD()->recordingState());
    s->didDragInsideAction();
    EXPECT_TRUE(s->currentRecordHUD()->recordingState());
    s->didCancelRecordingVoiceAction();
    EXPECT_TRUE(s->touchesEnabled());
    EXPECT_TRUE(content()->recordingFree());
    clock->advance(1000);
    settle();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(s->currentRecordHUD());
    EXPECT_TRUE(s->voices.isEmpty());
}

}  // namespace
