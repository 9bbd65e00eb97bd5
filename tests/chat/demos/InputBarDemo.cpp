/*
 * Connects the input bar and its panels to a small delegate that reacts without a chat screen.
 * Each delegate call is first added to the call list and then acted on, mostly by changing the
 * composer through the toolbar's content view or by switching the bottom panel. One changed signal
 * covers the call list, the panel and the reply bar, so the page re-reads all three. Text leaves
 * the composer in sendMessage, where stickers become tokens again. Text set from code is followed
 * by textViewDidChange, so the bar can follow the new content.
 */
#include "InputBarDemo.h"

#include "ChatDemos.h"

#include "chat/input/InputBarGeometry.h"
#include "chat/stickers/StickerSets.h"
#include "foundation/MLXLanguageManager.h"

#include <QTextCursor>
#include <QTextDocument>

namespace chat {

// The options are moved into the first member, and the later initialisers read that member because
// the parameter is already moved from. The toolbar and views are children of this object and go
// with it; the overlay is held by a unique_ptr instead.
InputBarDemo::InputBarDemo(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      toolbar_(new ChatInputToolbar(options_.microphone, options_.window, this)),
      emojiView_(new EmojiView(options_.screenWidth, geometry::bottomPanelHeight(options_.screenHeight), this)),
      moreView_(new MoreMenuView(options_.screenWidth, options_.screenHeight, geometry::bottomPanelHeight(options_.screenHeight),
                                 false, this)),
      replyView_(new ChatReplyView(this)),
      hud_(std::make_unique<VoiceRecordHUD>(options_.audio, options_.timers)) {
    registerDemoTypes();
    toolbar_->setDelegate(this);
    // The keyboard source is a plain pointer from the options, so its owner must keep it alive
    // while the demo uses it.
    toolbar_->contentView()->observeKeyboard(options_.keyboard);
    toolbar_->contentView()->textView()->setPlaceHolder(mlxTr(QStringLiteral("输入消息")));
    emojiView_->setDelegate(this);
    moreView_->setDelegate(this);
    replyView_->setDelegate(this);
    // The one-to-one screen's items.
    moreView_->setShareMenuItems(QList<MoreMenuItem>{
        {QStringLiteral("chat_photo_ic"), QStringLiteral("chat_plus_func_image_pressed"), mlxTr(QStringLiteral("照片")), 1},
        {QStringLiteral("chat_ca_ic"), QStringLiteral("chat_plus_func_photo_pressed"), mlxTr(QStringLiteral("拍照")), 2},
        {QStringLiteral("chat_video_ic"), QStringLiteral("chat_plus_func_video_pressed"), mlxTr(QStringLiteral("视频")), 15},
        {QStringLiteral("chat_red_ic"), QStringLiteral("chat_plus_func_red_pressed"), mlxTr(QStringLiteral("发红包")), 20},
    });
}

InputBarDemo::~InputBarDemo() = default;

double InputBarDemo::bottomPanelHeight() const { return geometry::bottomPanelHeight(options_.screenHeight); }

void InputBarDemo::clearCalls() {
    calls_.clear();
    emit changed();
}

void InputBarDemo::record(const QString& call) {
    calls_.append(call);
    emit changed();
}

// Setting the panel that is already open emits nothing, so callers need not check first.
void InputBarDemo::setBottomPanel(const QString& panel) {
    if (panel == bottomPanel_) return;
    bottomPanel_ = panel;
    emit changed();
}

void InputBarDemo::showReply(const QString& name, const QString& text) {
    replyView_->setName(name);
    replyView_->setText(text);
    replyShown_ = true;
    emit changed();
}

// Puts back the text the content view has saved. With nothing saved, or an empty text, the
// composer stays as it is.
void InputBarDemo::restoreDraft() {
    ChatToolbarContentView* c = toolbar_->contentView();
    if (c->attributedString() && !c->attributedString()->isEmpty()) {
        c->textView()->setAttributedText(*c->attributedString());
        c->textViewDidChange(false);
    }
}

void InputBarDemo::messagesInputToolbarDidPressLeftBarButton(ChatInputToolbar* toolbar) {
    ChatToolbarContentView* c = toolbar->contentView();
    record(QStringLiteral("didPressLeftBarButton:%1").arg(c->voiceSelected() ? 1 : 0));
    // Voice mode closes the panel, empties the composer and gives up focus. Leaving it brings the
    // saved text back and takes focus again; with nothing saved, an empty fragment clears the
    // composer, where restoreDraft would leave it alone.
    if (c->voiceSelected()) {
        setBottomPanel(QString());
        c->textView()->setText(QString());
        c->textViewDidChange(false);
        c->textView()->resignFirstResponder();
    } else {
        c->textView()->setAttributedText(c->attributedString().value_or(QTextDocumentFragment()));
        c->textViewDidChange(false);
        c->textView()->becomeFirstResponder();
    }
}

// Does not toggle: a second press keeps the emoji panel open, unlike the right button.
void InputBarDemo::messagesInputToolbarDidPressLeftBarButton2(ChatInputToolbar*) {
    record(QStringLiteral("didPressLeftBarButton2"));
    restoreDraft();
    setBottomPanel(QStringLiteral("emoji"));
}

void InputBarDemo::messagesInputToolbarDidPressRightBarButton(ChatInputToolbar* toolbar) {
    record(QStringLiteral("didPressRightBarButton"));
    restoreDraft();
    // The right button toggles. With "more" open it closes the panel and hands focus to the
    // composer; from no panel or from "emoji" it opens "more".
    if (bottomPanel_ == QStringLiteral("more")) {
        setBottomPanel(QString());
        toolbar->contentView()->textView()->becomeFirstResponder();
    } else {
        setBottomPanel(QStringLiteral("more"));
    }
}

void InputBarDemo::sendMessage() {
    ChatToolbarContentView* c = toolbar_->contentView();
    // Read before the composer is cleared below, since the text exists nowhere else. It goes to
    // the sent texts; the call list gets only the bare name.
    const QString text = StickerDataManager::stringFromDocument(c->textView()->document());
    record(QStringLiteral("sendMessage"));
    sent_.append(text);
    c->textView()->setText(QString());
    c->textViewDidChange(true);
    toolbar_->setCursorPosition(0);
    // Sending also closes the reply bar, with a signal only if it was shown.
    if (replyShown_) {
        replyShown_ = false;
        emit changed();
    }
}

void InputBarDemo::didStartRecordingVoiceAction() {
    record(QStringLiteral("didStartRecordingVoiceAction"));
    hud_->startRecordingHUD();
}

void InputBarDemo::didCancelRecordingVoiceAction() {
    record(QStringLiteral("didCancelRecordingVoiceAction"));
    // The toolbar is freed right after the call, without waiting for the overlay's callback, which
    // is empty.
    hud_->cancelRecord([] {});
    toolbar_->setRecordIngIsFree(true);
}

void InputBarDemo::didFinishRecoingVoiceAction() {
    record(QStringLiteral("didFinishRecoingVoiceAction"));
    toolbar_->setRecordIngIsFree(true);
    hud_->stopRecord([] {});
}

// Only asks the overlay for another hint. Ending the recording is left to the cancel and finish
// calls.
void InputBarDemo::didDragOutsideAction() {
    record(QStringLiteral("didDragOutsideAction"));
    hud_->showCancelHint();
}

void InputBarDemo::didDragInsideAction() {
    record(QStringLiteral("didDragInsideAction"));
    hud_->showRecordingHint();
}

void InputBarDemo::selectEmoji(const Emoji& emoji) {
    record(QStringLiteral("selectEmoji:") + emoji.desc);
    ChatComposerTextView* composer = toolbar_->contentView()->textView();
    // The token is turned into a sticker in a scratch document, so the replacement never scans
    // what the user has typed. The fragment is a copy, which lets the scratch document end with
    // this method.
    QTextDocument snippet;
    QTextCursor(&snippet).insertText(QLatin1Char('[') + emoji.desc + QLatin1Char(']'));
    // Uses the composer's font, so the sticker is made for the text it will stand in.
    StickerDataManager::sharedInstance().replaceEmojiForDocument(&snippet, composer->font());
    composer->insertFragmentAtSelection(QTextDocumentFragment(&snippet));
    toolbar_->contentView()->textViewDidChange(true);
}

void InputBarDemo::sendEmoji(const Emoji& emoji) { record(QStringLiteral("sendEmoji:") + emoji.image); }

void InputBarDemo::deleteEmoji() {
    record(QStringLiteral("deleteEmoji"));
    ChatComposerTextView* composer = toolbar_->contentView()->textView();
    const int at = composer->cursorPosition();
    // At the start of the text there is nothing to delete, but the press is recorded all the same.
    if (at <= 0) return;
    QTextCursor cursor(composer->document());
    // A new cursor starts at the beginning of the document, so it has to be moved to the
    // composer's position before deleting.
    cursor.setPosition(at);
    cursor.deletePreviousChar();
    composer->moveCursor(at - 1);
    toolbar_->contentView()->textViewDidChange(true);
}

void InputBarDemo::sendEmoji() { record(QStringLiteral("sendEmoji")); }

// Whichever item is picked, the panel closes after the call is recorded.
void InputBarDemo::didSelecteMoreMenuItem(const MoreMenuItem& item, int index) {
    record(QStringLiteral("moreItem:%1:%2").arg(item.actionId).arg(index));
    setBottomPanel(QString());
}

// Hides the bar only; the name and text stay in the reply view until showReply replaces them.
void InputBarDemo::cancelReplyButton() {
    record(QStringLiteral("cancelReplyButton"));
    replyShown_ = false;
    emit changed();
}

}  // namespace chat
