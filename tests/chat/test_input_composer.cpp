// The composer's document side and the keyboard controller, headless: the placeholder's inset at
// the font levels, hasText, paste with and without a paste delegate, the content view's token
// paste (the cursor after what was inserted, also for six-unit and unknown tokens), and the
// keyboard reports (order, off the main thread, ending the listening).
#include "chat/input/ChatToolbarContentView.h"
#include "chat/list/ChatComposerTextView.h"
#include "chat/list/ChatKeyboardController.h"
#include "chat/stickers/StickerSets.h"
#include "foundation/CustomFontSizeTool.h"
#include "foundation/PropertyList.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <thread>

using namespace chat;

namespace {

struct PasteGate : ChatComposerTextViewPasteDelegate {
    bool answer = true;
    int asked = 0;
    bool composerTextViewShouldPasteWithSender(ChatComposerTextView*, QObject*) override {
        ++asked;
        return answer;
    }
};

class Composer : public ::testing::Test {
protected:
    Composer() {
        // The built-in set, a set with a six-unit token of a built-in picture, a server set.
        QVariantMap six{{"desc", "开心到飞"}, {"image", "sticker_laugh"}, {"id", 90}, {"emojiSetId", 9}};
        QVariantMap server{{"desc", "猫猫"}, {"image", "http://127.0.0.1:9/cat.png"}, {"id", 91}, {"emojiSetId", 10}};
        StickerSetFile::writeDataArr({QVariantMap{{"coverPic", "http://127.0.0.1:9/c.png"}, {"emoticons", QVariantList{six}}},
                                      QVariantMap{{"coverPic", "http://127.0.0.1:9/d.png"}, {"emoticons", QVariantList{server}}}});
        StickerDataManager::sharedInstance().reload();
    }
    ~Composer() override {
        CustomFontSizeTool::setFontSizeCoefficient(2);
        StickerDataManager::sharedInstance().reload();
    }
    static void clipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    testsupport::ScopedDataDir dataDir;
};

TEST_F(Composer, ThePlaceholderInsetFollowsTheFontLevel) {
    struct Case {
        int level;
        double inset;
    };
    for (const Case c : {Case{1, 7.525}, Case{2, 7.0}, Case{4, 5.95}, Case{6, 4.9}}) {
        SCOPED_TRACE(c.level);
        CustomFontSizeTool::setFontSizeCoefficient(c.level);
        ChatComposerTextView composer;
        EXPECT_NEAR(composer.placeHolderInsetY(), c.inset, 1e-5);
        EXPECT_DOUBLE_EQ(composer.placeHolderInsetX(), 7);
        EXPECT_NEAR(UIFont::pixelSizeOf(composer.font()), 16 * CustomFontSizeTool::scaleForLevel(c.level), 1e-4);
    }
}

TEST_F(Composer, ThePlaceholderShowsOnlyWhileThePlainTextIsEmpty) {
    ChatComposerTextView composer;
    EXPECT_FALSE(composer.placeHolderShown());  // none set
    int redraws = 0;
    QObject::connect(&composer, &ChatComposerTextView::needsDisplay, [&] { ++redraws; });
    composer.setPlaceHolder(QStringLiteral("输入消息"));
    EXPECT_EQ(redraws, 1);
    composer.setPlaceHolder(QStringLiteral("输入消息"));
    EXPECT_EQ(redraws, 1);  // the same text changes nothing
    EXPECT_TRUE(composer.placeHolderShown());
    composer.setText(QStringLiteral("  \n "));
    EXPECT_FALSE(composer.hasText());
    EXPECT_FALSE(composer.placeHolderShown());  // white space is text to draw
    composer.setText(QString());
    EXPECT_TRUE(composer.placeHolderShown());
}

TEST_F(Composer, AStickerPictureAloneIsText) {
    ChatComposerTextView composer;
    QTextDocument snippet;
    QTextCursor(&snippet).insertText(QStringLiteral("[微笑]"));
    StickerDataManager::sharedInstance().replaceEmojiForDocument(&snippet, composer.font());
    composer.setAttributedText(QTextDocumentFragment(&snippet));
    EXPECT_EQ(composer.length(), 1);
    EXPECT_TRUE(composer.hasText());
    EXPECT_EQ(StickerDataManager::stringFromDocument(composer.document()), QStringLiteral("[微笑]"));
}

TEST_F(Composer, WithoutAPasteDelegateNothingIsPasted) {
    ChatComposerTextView composer;
    clipboard(QStringLiteral("pasted"));
    composer.paste();
    EXPECT_EQ(composer.text(), QString());
}

TEST_F(Composer, ThePasteDelegateDecides) {
    ChatComposerTextView composer;
    PasteGate gate;
    composer.setPasteDelegate(&gate);
    composer.setText(QStringLiteral("ab"));
    composer.moveCursor(1);
    clipboard(QStringLiteral("XY"));
    gate.answer = false;
    composer.paste();
    EXPECT_EQ(gate.asked, 1);
    EXPECT_EQ(composer.text(), QStringLiteral("ab"));
    gate.answer = true;
    int changes = 0;
    QObject::connect(&composer, &ChatComposerTextView::textDidChange, [&] { ++changes; });
    composer.paste();
    EXPECT_EQ(composer.text(), QStringLiteral("aXYb"));
    EXPECT_EQ(composer.cursorPosition(), 3);
    EXPECT_EQ(changes, 1);  // a paste is a change through the view; setText is not
    composer.setText(QStringLiteral("z"));
    EXPECT_EQ(changes, 1);
}

struct TokenPaste {
    const char* name;
    const char* pasted;
    int inserted;  // characters the composer holds more afterwards
};

TEST_F(Composer, TheContentViewPastesTokensAsPicturesAndPutsTheCursorAfterThem) {
    const TokenPaste cases[] = {
        {"two four-unit tokens", "hi[微笑]and[大笑]!", 8},  // 14 units, two pictures
        {"a six-unit token", "x[开心到飞]", 2},             // 7 units, one picture
        {"a token without a picture of ours", "[猫猫]y", 5},   // an address: stays text
    };
    for (const TokenPaste& c : cases) {
        SCOPED_TRACE(c.name);
        ChatToolbarContentView content;
        ChatComposerTextView* composer = content.textView();
        composer->setText(QStringLiteral("Hello world"));
        composer->moveCursor(5);
        clipboard(QString::fromUtf8(c.pasted));
        composer->paste();
        EXPECT_EQ(composer->length(), 11 + c.inserted);
        // After what was inserted, never past the end.
        EXPECT_EQ(composer->cursorPosition(), 5 + c.inserted);
        EXPECT_LE(composer->cursorPosition(), composer->length());
        const QString tokens = QStringLiteral("Hello") + QString::fromUtf8(c.pasted) + QStringLiteral(" world");
        EXPECT_EQ(StickerDataManager::stringFromDocument(composer->document()), tokens);
        EXPECT_EQ(content.draftText(), tokens);  // the draft is stored
        EXPECT_TRUE(content.sendButtonVisible());
    }
}

TEST_F(Composer, TextWithoutTokensIsTheOrdinaryPaste) {
    ChatToolbarContentView content;
    ChatComposerTextView* composer = content.textView();
    composer->setText(QStringLiteral("ab"));
    composer->moveCursor(2);
    clipboard(QStringLiteral("[不是表情] plain"));
    composer->paste();
    EXPECT_EQ(composer->text(), QStringLiteral("ab[不是表情] plain"));
    EXPECT_EQ(composer->cursorPosition(), composer->length());
}

struct RecordingKeyboardDelegate : ChatKeyboardControllerDelegate {
    QList<QRectF> frames;
    void keyboardControllerKeyboardDidChangeFrame(ChatKeyboardController*, const QRectF& frame) override { frames.append(frame); }
};

TEST(KeyboardController, ReportsEachShowAndTheHideOnceListening) {
    ManualKeyboardSource source;
    RecordingKeyboardDelegate delegate;
    ChatComposerTextView composer;
    ChatKeyboardController controller(&composer, nullptr, &source, &delegate);
    source.show(QRectF(0, 400, 375, 267));
    EXPECT_TRUE(delegate.frames.isEmpty());  // not listening yet
    controller.beginListeningForKeyboard();
    controller.beginListeningForKeyboard();  // again: still one report per notification
    source.show(QRectF(0, 400, 375, 267));
    source.show(QRectF(0, 380, 375, 287));
    EXPECT_EQ(delegate.frames, (QList<QRectF>{QRectF(0, 400, 375, 267), QRectF(0, 380, 375, 287)}));
    EXPECT_TRUE(controller.keyboardIsVisible());
    EXPECT_EQ(controller.currentKeyboardFrame(), QRectF(0, 380, 375, 287));
    source.hide(QRectF(0, 667, 375, 287));
    EXPECT_FALSE(controller.keyboardIsVisible());
    EXPECT_TRUE(controller.currentKeyboardFrame().isNull());
    EXPECT_EQ(delegate.frames.size(), 3);
    source.show(QRectF());  // a null frame: no report, the keyboard is still known
    EXPECT_EQ(delegate.frames.size(), 3);
    EXPECT_TRUE(controller.keyboardIsVisible());
    controller.endListeningForKeyboard();
    EXPECT_FALSE(controller.keyboardIsVisible());
    source.show(QRectF(0, 400, 375, 267));
    EXPECT_EQ(delegate.frames.size(), 3);
}

TEST(KeyboardController, AReportFromAnotherThreadArrivesOnTheMainThread) {
    ManualKeyboardSource source;
    RecordingKeyboardDelegate delegate;
    ChatKeyboardController controller(nullptr, nullptr, &source, &delegate);
    controller.beginListeningForKeyboard();
    std::thread worker([&] { source.show(QRectF(0, 400, 375, 267)); });
    worker.join();
    EXPECT_TRUE(delegate.frames.isEmpty());  // queued to the main thread
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate.frames.isEmpty(); }, 5000));
    EXPECT_EQ(delegate.frames.first(), QRectF(0, 400, 375, 267));
    EXPECT_TRUE(controller.keyboardIsVisible());
}

TEST(KeyboardController, TheKeyboardWillShowDeselectsTheEmojiToggle) {
    ManualKeyboardSource source;
    ChatToolbarContentView content;
    content.observeKeyboard(&source);
    content.setEmojiSelected(true);
    source.show(QRectF(0, 400, 375, 267));
    EXPECT_FALSE(content.emojiSelected());
}

}  // namespace
