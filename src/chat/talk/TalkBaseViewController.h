#pragma once
// The common base of the one-to-one and group chat screens, over the chat screen controller: the
// chat actions ("in" when the screen loads and after every IM sign-in, "out" when it goes, after a
// read receipt for the last shown one-to-one message above my read position), the
// unread count kept or cleared as the screen comes and goes, what a tap on each kind of bubble
// opens (ChatMediaOpener), the sends of pictures, GIFs, videos, files and voices (TalkServices),
// the resend of a failed message, and the picker, video sheet and file dialog behind them.
//
// The long-press menu (MessageMenu) is built from tempMsg(): a friend record gives the one-to-one
// menu, a group record the group's; its chosen entry runs 0.4 s later (MessageMenuActions). A reply
// is kept in the conversation's reply draft until it is sent or cancelled and shows again when the
// screen comes back; the composer's unsent text is the conversation's chat draft. A tapped red
// packet goes to the RedPacketOpener, whose card the view shows over the chat (redCard).
//
// The file dialog is the view's own (non-native, the fifteen document types as filters) unless the
// stack has a ChatFilePicker service. A picked document is copied into a folder of its own before
// it is sent, so it never replaces an earlier pick or a received file of the same name.

#include "chat/screen/ChatViewController.h"
#include "chat/group/MessageMenu.h"
#include "chat/group/MessageMenuActions.h"
#include "chat/redpacket/RedPacketOpener.h"
#include "chat/talk/ChatFilePicker.h"
#include "chat/talk/ChatMediaOpener.h"
#include "chat/talk/TalkServices.h"
#include "shell/chat/OpenHongCardView.h"
#include "shell/media/MLImagePickerWrapper.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace chat {

class TalkBaseViewController : public ChatViewController, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
    Q_PROPERTY(bool fileDialogOpen READ fileDialogOpen NOTIFY fileDialogChanged)
    Q_PROPERTY(QStringList fileNameFilters READ fileNameFilters CONSTANT)
    Q_PROPERTY(QObject* redCard READ redCard NOTIFY redCardChanged)
    Q_PROPERTY(QUrl redCardView READ redCardView NOTIFY redCardChanged)

public:
    TalkBaseViewController(ChatScreenDependencies deps, std::shared_ptr<TalkServices> services,
                           QString viewName = QStringLiteral("TalkView"), QString module = QStringLiteral("Chat"));
    ~TalkBaseViewController() override;

    TalkServices* talkServices() const;
    ChatMediaOpener* mediaOpener();
    MLImagePickerWrapper* imagePickerWrapper() const { return picker_.get(); }
    // The counterpart record: the friend in a one-to-one chat, the group in a group chat.
    QVariant tempMsg() const { return tempMsg_; }
    void setTempMsg(const QVariant& record) { tempMsg_ = record; }

    // ---- life ----
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;
    void sendChatActionIn();
    // Starts the process's video caching proxy (VideoCacheProxy::shared()) when a chat screen loads
    // and it does not run yet; a failed start is only logged (the next chat screen tries again)
    // and videos then stream from their own address.
    static void setupHTTPCache();

    // ---- taps ----
    void didTapMessageBubble(int row, const ChatMessagePtr& message) override;
    void didTapResendMessage(int row, const ChatMessagePtr& message) override;
    // The pictures of `list` for the browser, in list order.
    static ImageBrowseItems getImageUrlList(const ChatMessageList& list);
    // The browser over every loaded picture, at the last one with fingerprint `fp`.
    void showBigImage(const QString& fp);
    // A red packet the user may open (the red-packet opening's hook).
    virtual void isPushOpenRedMsg(const ChatMessagePtr& message);
    // The process-wide one-second gates of the video and red-packet taps (tests reset them).
    static void resetTapGates();

    // ---- long-press menu ----
    void didLongPressCell(int row, const ChatMessagePtr& message) override { (void)message, longPressAction(row); }
    // The menu of the row's message at its bubble; nothing when no entry applies.
    void longPressAction(int row);
    void updateTempMessage(int row) override;
    // The message the open menu acts on.
    ChatMessagePtr tempMessage() const { return tempMsgP_; }
    // Who looks: from tempMsg() (no record: no menu).
    MessageMenuViewer menuViewer() const;
    MessageMenuActions* menuActions();
    void menuEntryChosen(const QVariantMap& entry) override;
    void updateUnreadBtnStatus(qint64 count) override;

    // ---- drafts ----
    // The conversation's chat draft into the composer (sticker tokens as pictures); the keyboard
    // opens 0.7 s later when there is one.
    void setChatdraftToInputView();
    // The composer's text (tokens) as the conversation's chat draft; empty clears it.
    void saveChatdraftToSqlite();
    // The reply draft of the conversation, shown again as the reply bar.
    void restoreReplyDraft();

    // ---- red packets ----
    // Made on first use over the account's REST, the conversation's history and the screen.
    RedPacketOpener* redPacketOpener();
    // The tapped packet's check (the tap opener's red-packet hook leads here).
    void openRedPacket(const ChatMessagePtr& message);
    // The opening card shown over the chat, or null.
    QObject* redCard() const;
    // The card's QML component (empty without a card).
    QUrl redCardView() const { return redCard_ ? redCard_->viewComponent() : QUrl(); }

    // ---- sends ----
    void processImagePickerComplete(const QImage& image, const QString& tag) override;
    void processGifImagePickerComplete(const QByteArray& gif, double width, double height) override;
    void processVideoPickerComplete(const QString& path, const QImage& cover) override;
    void processFilePickerComplete(const QString& path, qint64 fileLength);
    void processVoiceMessageSend(const QString& amrPath);
    // A finished hold-to-talk recording of at least one second: converted to AMR and sent.
    void sendVoiceRecording(const QString& cafPath, int seconds) override;
    // The video sheet: "拍摄" (1) and "从手机相册选择" (2).
    void clickVideoMeun();
    Q_INVOKABLE void chooseVideoSource(int index);
    // The file dialog, then the copy and the send.
    void chooseFileUpload();
    bool fileDialogOpen() const { return fileDialogOpen_; }
    QStringList fileNameFilters() const;
    Q_INVOKABLE void documentPicked(const QUrl& url);
    Q_INVOKABLE void documentPickerCancelled();
    // The full-screen recorder; a finished recording is sent as a voice.
    void gotoVoiceRecord();

    // ---- more panel ----
    // Action ids both chat screens share (the file choice's id differs between them).
    enum MoreAction { MoreAlbum = 1, MoreCamera = 2, MoreVideo = 15, MoreRedPacket = 20 };
    // Photo, camera, video, and "发红包" when the app config offers red packets.
    QList<MoreMenuItem> fixedMoreMenuItems() const;
    // Runs the picture, camera, video or (`fileAction`) file item; false for any other id.
    bool runMediaMoreAction(int actionId, int fileAction);

    // ---- hooks of the concrete screens ----
    // 0 before each media send, then the send's status (the group screen's slow mode).
    virtual void recordGroupLastSendMessageTime(int status) { (void)status; }
    virtual bool getMutedState() const { return false; }

signals:
    void fileDialogChanged();
    void redCardChanged();

protected:
    // Runs the send's completion on the main thread while the screen lives.
    TalkServices::SendDone sendCompletion();

private:
    void setFileDialogOpen(bool open);
    // When the screen goes: one read receipt for the last shown one-to-one message.
    void sendLeavingReceipt();
    MessageMenuPorts menuPorts();
    RedPacketPorts redPacketPorts();
    // Every loaded message carrying the packet gets the state (so a reload keeps the bubble's look).
    void storeRedPackState(qint64 state, qint64 redId);
    QString conversationId() const;

    std::shared_ptr<TalkServices> services_;
    std::unique_ptr<ChatMediaOpener> opener_;
    std::unique_ptr<MLImagePickerWrapper> picker_;
    std::shared_ptr<ChatFilePicker> filePicker_;
    QVariant tempMsg_;
    ChatMessagePtr tempMsgP_;
    MessageMenuActions* menuActions_ = nullptr;
    RedPacketOpener* redOpener_ = nullptr;
    QPointer<OpenHongCardView> redCard_;
    QMetaObject::Connection imSignIn_;
    bool fileDialogOpen_ = false;
};

}  // namespace chat
