#pragma once
// The common base of the one-to-one and group chat screens, over the chat screen controller: the
// chat actions ("in" when the screen loads and after every IM sign-in, "out" when it goes), the
// unread count kept or cleared as the screen comes and goes, what a tap on each kind of bubble
// opens (ChatMediaOpener), the sends of pictures, GIFs, videos, files and voices (TalkServices),
// the resend of a failed message, and the picker, video sheet and file dialog behind them.
//
// The file dialog is the view's own (non-native, the fifteen document types as filters) unless a
// ChatFilePicker maker is installed. A picked document is copied into a folder of its own before
// it is sent, so it never replaces an earlier pick or a received file of the same name.

#include "chat/screen/ChatViewController.h"
#include "chat/talk/ChatFilePicker.h"
#include "chat/talk/ChatMediaOpener.h"
#include "chat/talk/TalkServices.h"
#include "shell/media/MLImagePickerWrapper.h"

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

    // ---- hooks of the concrete screens ----
    // 0 before each media send, then the send's status (the group screen's slow mode).
    virtual void recordGroupLastSendMessageTime(int status) { (void)status; }
    virtual bool getMutedState() const { return false; }

signals:
    void fileDialogChanged();

protected:
    // Runs the send's completion on the main thread while the screen lives.
    TalkServices::SendDone sendCompletion();

private:
    void setFileDialogOpen(bool open);

    std::shared_ptr<TalkServices> services_;
    std::unique_ptr<ChatMediaOpener> opener_;
    std::unique_ptr<MLImagePickerWrapper> picker_;
    std::unique_ptr<ChatFilePicker> filePicker_;
    QVariant tempMsg_;
    QMetaObject::Connection imSignIn_;
    bool fileDialogOpen_ = false;
};

}  // namespace chat
