/*
 * Turns presses on the input bar into changes of the content view and calls to the delegate, and
 * runs hold-to-talk as a small state machine around isRecording_. A permitted press starts a
 * recording, and a release inside, a release outside or the send-voice notification ends it. The
 * flag changes before the delegate is told, so a handler that asks sees the new state. Each
 * delegate call is skipped while no delegate is set.
 */
#include "chat/input/ChatInputToolbar.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

namespace chat {

ChatInputToolbar::ChatInputToolbar(std::shared_ptr<MicrophonePermission> microphone, UIWindow* window, QObject* parent)
    : QObject(parent),
      contentView_(new ChatToolbarContentView(this)),
      microphone_(microphone ? std::move(microphone) : MicrophonePermission::fromAudio()),
      window_(window) {
    // The notification takes the path of a release inside, so it finishes a running recording;
    // with none running it only sets isCancelled_.
    NotificationCenter::defaultCenter().addObserver(sendVoiceNotification, this,
                                                    [this](const QVariant&, const QVariantMap&) { holdDownButtonTouchUpInside(); });
}

void ChatInputToolbar::setWindow(UIWindow* window) { window_ = window; }

void ChatInputToolbar::leftBarButtonPressed() {
    ChatToolbarContentView* c = contentView_;
    // The toggle comes first because the hold-to-talk button takes its visibility from the new
    // state, and the delegate reads that state too.
    c->setVoiceSelected(!c->voiceSelected());
    c->setHoldDownVisible(c->voiceSelected());
    c->setEmojiSelected(false);
    if (delegate_) delegate_->messagesInputToolbarDidPressLeftBarButton(this);
}

void ChatInputToolbar::leftBarButton2Pressed() {
    ChatToolbarContentView* c = contentView_;
    // The cursor is noted before the selection or the focus changes, so the position is the one
    // the user left in the text.
    cursorPosition_ = c->textView()->selectionStart();
    c->setVoiceSelected(false);
    c->setHoldDownVisible(false);
    c->setEmojiSelected(!c->emojiSelected());
    // Only opening the emoji panel reaches the delegate; closing it gives the focus back to the
    // text view here.
    if (c->emojiSelected()) {
        if (delegate_) delegate_->messagesInputToolbarDidPressLeftBarButton2(this);
    } else {
        c->textView()->becomeFirstResponder();
    }
}

void ChatInputToolbar::rightBarButtonPressed() {
    ChatToolbarContentView* c = contentView_;
    c->setVoiceSelected(false);
    c->setHoldDownVisible(false);
    c->setEmojiSelected(false);
    if (delegate_) delegate_->messagesInputToolbarDidPressRightBarButton(this);
}

void ChatInputToolbar::sendMessage() {
    if (delegate_) delegate_->sendMessage();
}

void ChatInputToolbar::setRecording(bool recording) {
    if (recording == isRecording_) return;
    isRecording_ = recording;
    emit recordingChanged();
}

void ChatInputToolbar::showMicrophoneAlert() {
    const QString message = QStringLiteral("%1\n%2").arg(mlxTr(QStringLiteral("请在设置中开启麦克风权限")),
                                                          mlxTr(QStringLiteral("设置-隐私－麦克风")));
    // The window is a guarded pointer, so a destroyed one reads as null and the key window takes
    // its place.
    UIWindow* window = window_ ? window_.data() : UIWindow::keyWindow();
    if (!window) return;
    UIAlertController::alert(mlxTr(QStringLiteral("麦克风权限未开启")), message, nullptr, window);
}

// Only an authorized microphone gets past the switch. In the other cases isRecording_ is left
// alone, so after a press that started nothing the release just marks isCancelled_.
void ChatInputToolbar::holdDownButtonTouchDown() {
    switch (microphone_->status()) {
    case MicrophonePermission::Status::NotDetermined:
        // The answer is not acted on: the user presses again.
        microphone_->requestAccess([](bool) {});
        return;
    case MicrophonePermission::Status::Restricted:
    case MicrophonePermission::Status::Denied:
        showMicrophoneAlert();
        return;
    case MicrophonePermission::Status::NoDevice:
        // Nothing to allow in the settings: the machine has no input device.
        if (UIWindow* window = window_ ? window_.data() : UIWindow::keyWindow())
            if (Toast* toast = window->toast()) toast->showToastWarn(mlxTr(QStringLiteral("未检测到麦克风")));
        return;
    case MicrophonePermission::Status::Authorized:
        break;
    }
    isCancelled_ = false;
    // Going through false first makes the true below a real change, since setRecording ignores
    // equal values; recordingChanged is therefore emitted even if an earlier recording had not
    // ended.
    setRecording(false);
    setRecordIngIsFree(false);
    setRecording(true);
    if (delegate_) delegate_->didStartRecordingVoiceAction();
}

void ChatInputToolbar::holdDownButtonTouchUpInside() {
    if (!isRecording_) {
        // A release without a recording leaves its mark in isCancelled_, which the next permitted
        // press clears. The delegate hears nothing, so a release after the notification does not
        // finish the recording twice.
        isCancelled_ = true;
        return;
    }
    setRecording(false);  // ends once
    if (delegate_) delegate_->didFinishRecoingVoiceAction();
}

void ChatInputToolbar::holdDownButtonTouchUpOutside() {
    if (!isRecording_) {
        isCancelled_ = true;
        return;
    }
    setRecording(false);
    if (delegate_) delegate_->didCancelRecordingVoiceAction();
}

void ChatInputToolbar::holdDownDragOutside() {
    if (!isRecording_) {
        isCancelled_ = true;
        return;
    }
    // Dragging out leaves the recording running; whether it is finished or cancelled is settled by
    // where the release happens.
    if (delegate_) delegate_->didDragOutsideAction();
}

void ChatInputToolbar::holdDownDragInside() {
    if (!isRecording_) {
        isCancelled_ = true;
        return;
    }
    if (delegate_) delegate_->didDragInsideAction();
}

}  // namespace chat
