#pragma once
// The input bar at the bottom of a chat screen: hosts one ChatToolbarContentView, turns presses of
// its buttons into delegate calls, and runs the hold-to-talk button (microphone permission, start,
// slide out to cancel, slide back, release to send). "_kNotificationCenter_For_sendVoice_" (the
// application going inactive, the recording overlay at its limit) ends a recording as a release
// inside does. A recording ends once: after a finish or a cancel, further releases, drags and
// notifications reach nobody until the next permitted press.

#include "chat/input/ChatToolbarContentView.h"
#include "chat/input/MicrophonePermission.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <limits>
#include <memory>

class UIWindow;

namespace chat {

class ChatInputToolbar;

class ChatInputToolbarDelegate {
public:
    virtual ~ChatInputToolbarDelegate() = default;
    // The voice toggle was pressed (toolbar->contentView()->voiceSelected() tells the new state).
    virtual void messagesInputToolbarDidPressLeftBarButton(ChatInputToolbar* toolbar) = 0;
    // The emoji toggle was pressed and is now selected.
    virtual void messagesInputToolbarDidPressLeftBarButton2(ChatInputToolbar* toolbar) = 0;
    virtual void messagesInputToolbarDidPressRightBarButton(ChatInputToolbar* toolbar) = 0;
    virtual void sendMessage() = 0;
    virtual void didStartRecordingVoiceAction() = 0;
    virtual void didCancelRecordingVoiceAction() {}
    virtual void didFinishRecoingVoiceAction() {}
    virtual void didDragOutsideAction() {}
    virtual void didDragInsideAction() {}
};

class ChatInputToolbar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat screen")
    Q_PROPERTY(chat::ChatToolbarContentView* contentView READ contentView CONSTANT)
    Q_PROPERTY(double preferredDefaultHeight READ preferredDefaultHeight CONSTANT)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged)

public:
    static inline const QString sendVoiceNotification = QStringLiteral("_kNotificationCenter_For_sendVoice_");
    static constexpr qint64 kNoCursorPosition = std::numeric_limits<qint64>::max();

    // The microphone's permission (the audio back end's when null) and the window of its alert
    // (the key window when null).
    explicit ChatInputToolbar(std::shared_ptr<MicrophonePermission> microphone = nullptr, UIWindow* window = nullptr,
                              QObject* parent = nullptr);

    ChatToolbarContentView* contentView() const { return contentView_; }
    ChatInputToolbarDelegate* delegate() const { return delegate_; }
    void setDelegate(ChatInputToolbarDelegate* delegate) { delegate_ = delegate; }
    void setWindow(UIWindow* window);

    double preferredDefaultHeight() const { return 50; }
    qint64 maximumHeight() const { return std::numeric_limits<qint64>::max(); }
    qint64 cursorPosition() const { return cursorPosition_; }
    void setCursorPosition(qint64 position) { cursorPosition_ = position; }
    bool isRecording() const { return isRecording_; }
    bool isCancelled() const { return isCancelled_; }

    Q_INVOKABLE void leftBarButtonPressed();
    Q_INVOKABLE void leftBarButton2Pressed();
    Q_INVOKABLE void rightBarButtonPressed();
    Q_INVOKABLE void sendMessage();

    Q_INVOKABLE void holdDownButtonTouchDown();
    Q_INVOKABLE void holdDownButtonTouchUpInside();
    Q_INVOKABLE void holdDownButtonTouchUpOutside();
    Q_INVOKABLE void holdDownDragOutside();
    Q_INVOKABLE void holdDownDragInside();

    // YES: "按住 说话" on white; NO: "松开 结束" on "#eeeeee".
    void setRecordIngIsFree(bool free) { contentView_->setRecordingFree(free); }

signals:
    void recordingChanged();

private:
    void setRecording(bool recording);
    void showMicrophoneAlert();

    ChatToolbarContentView* contentView_;
    ChatInputToolbarDelegate* delegate_ = nullptr;
    std::shared_ptr<MicrophonePermission> microphone_;
    QPointer<UIWindow> window_;
    qint64 cursorPosition_ = kNoCursorPosition;
    bool isRecording_ = false;
    bool isCancelled_ = false;
};

}  // namespace chat
