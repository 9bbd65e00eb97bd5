#pragma once
// A page that hosts the input bar, the two bottom panels, the reply bar and the recording overlay
// with a stand-in for the chat screen as their delegate: it does what the chat screen does with
// each call in the simplest form (voice mode, panels, stickers into the composer, the overlay)
// and records every call. The chat screen takes its place later; tests and screenshots use it now.
// InputBarDemoView.qml draws it.

#include "chat/input/ChatInputToolbar.h"
#include "chat/input/ChatReplyView.h"
#include "chat/input/EmojiView.h"
#include "chat/input/MoreMenuView.h"
#include "chat/voice/VoiceRecordHUD.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace chat {

class InputBarDemo : public QObject,
                     public ChatInputToolbarDelegate,
                     public EmojiViewDelete,
                     public MoreMenuViewDelegate,
                     public ChatReplyViewDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(chat::ChatInputToolbar* toolbar READ toolbar CONSTANT)
    Q_PROPERTY(chat::EmojiView* emojiView READ emojiView CONSTANT)
    Q_PROPERTY(chat::MoreMenuView* moreView READ moreView CONSTANT)
    Q_PROPERTY(chat::ChatReplyView* replyView READ replyView CONSTANT)
    Q_PROPERTY(chat::VoiceRecordHUD* hud READ hud CONSTANT)
    Q_PROPERTY(QString bottomPanel READ bottomPanel NOTIFY changed)
    Q_PROPERTY(bool replyShown READ replyShown NOTIFY changed)
    Q_PROPERTY(double bottomPanelHeight READ bottomPanelHeight CONSTANT)
    Q_PROPERTY(QStringList calls READ calls NOTIFY changed)

public:
    struct Options {
        double screenWidth = 375;
        double screenHeight = 667;
        std::shared_ptr<MicrophonePermission> microphone;
        std::shared_ptr<audio::AudioBackend> audio;
        std::shared_ptr<TimerFactory> timers;
        UIWindow* window = nullptr;
        KeyboardSource* keyboard = nullptr;
    };
    explicit InputBarDemo(Options options, QObject* parent = nullptr);
    ~InputBarDemo() override;

    ChatInputToolbar* toolbar() const { return toolbar_; }
    EmojiView* emojiView() const { return emojiView_; }
    MoreMenuView* moreView() const { return moreView_; }
    ChatReplyView* replyView() const { return replyView_; }
    VoiceRecordHUD* hud() const { return hud_.get(); }
    // "", "emoji" or "more".
    QString bottomPanel() const { return bottomPanel_; }
    bool replyShown() const { return replyShown_; }
    double bottomPanelHeight() const;
    // Every delegate call in order, e.g. "sendMessage:text", "sendEmoji:<image>", "moreItem:15:2".
    QStringList calls() const { return calls_; }
    void clearCalls();
    // What "sendMessage" sent, as text with tokens.
    QStringList sentTexts() const { return sent_; }

    void showReply(const QString& name, const QString& text);

    // ChatInputToolbarDelegate
    void messagesInputToolbarDidPressLeftBarButton(ChatInputToolbar* toolbar) override;
    void messagesInputToolbarDidPressLeftBarButton2(ChatInputToolbar* toolbar) override;
    void messagesInputToolbarDidPressRightBarButton(ChatInputToolbar* toolbar) override;
    void sendMessage() override;
    void didStartRecordingVoiceAction() override;
    void didCancelRecordingVoiceAction() override;
    void didFinishRecoingVoiceAction() override;
    void didDragOutsideAction() override;
    void didDragInsideAction() override;
    // EmojiViewDelete
    void selectEmoji(const Emoji& emoji) override;
    void sendEmoji(const Emoji& emoji) override;
    void deleteEmoji() override;
    void sendEmoji() override;
    // MoreMenuViewDelegate
    void didSelecteMoreMenuItem(const MoreMenuItem& item, int index) override;
    // ChatReplyViewDelegate
    void cancelReplyButton() override;

signals:
    void changed();

private:
    void record(const QString& call);
    void setBottomPanel(const QString& panel);
    void restoreDraft();

    Options options_;
    ChatInputToolbar* toolbar_;
    EmojiView* emojiView_;
    MoreMenuView* moreView_;
    ChatReplyView* replyView_;
    std::unique_ptr<VoiceRecordHUD> hud_;
    QString bottomPanel_;
    bool replyShown_ = false;
    QStringList calls_;
    QStringList sent_;
};

}  // namespace chat
