#pragma once
// The chat with one friend: the title (display name, certification mark, online line) that opens
// the friend's information screen, the more panel (photos, camera, video, red packets when the
// app config offers them), typed text sent through the dialog model, the red-packet hand-back,
// and the reactions to the friend's profile, online state and deletion.
//
// The online line waits for the friend's profile: opening the chat shows the name alone and
// leaves the roster's online state as it is; the profile's "liveStatus" then sets both.

#include "chat/talk/TalkBaseViewController.h"
#include "storage/RosterElementEntity.h"

#include <QStringList>

namespace chat {

class TalkViewController : public TalkBaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
    Q_PROPERTY(QString peerUid READ peerUid CONSTANT)
    Q_PROPERTY(QString navTitle READ navTitle NOTIFY navChanged)
    Q_PROPERTY(bool navCertified READ navCertified NOTIFY navChanged)
    // 1 online, 0 offline, anything else: no online line.
    Q_PROPERTY(int navLiveState READ navLiveState NOTIFY navChanged)
    Q_PROPERTY(QString onlineText READ onlineText NOTIFY navChanged)
    Q_PROPERTY(bool infoEnabled READ infoEnabled NOTIFY navChanged)

public:
    // More-panel action ids.
    enum Action { Album = 1, Camera = 2, Video = 15, RedPacket = 20, File = 30 };

    TalkViewController(const RosterElementEntityPtr& friendRecord, ChatScreenDependencies deps,
                       std::shared_ptr<TalkServices> services = nullptr);
    // The screen of the route: the friend's dialog over the stack's chat service.
    static TalkViewController* create(const RosterElementEntityPtr& friendRecord, const QString& seletedFp,
                                      const std::shared_ptr<ChatService>& chat);

    RosterElementEntityPtr friendForInit() const { return friend_; }
    QString peerUid() const { return friend_ ? friend_->user_uid : QString(); }
    QString navTitle() const { return navTitle_; }
    bool navCertified() const { return navCertified_; }
    int navLiveState() const { return navLiveState_; }
    QString onlineText() const;
    bool infoEnabled() const { return infoEnabled_; }

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

    // The title: name (empty: the dialog's name), certification ("1" marks), live state.
    void setNavImgviewname(const QString& name, const QString& isCert, int liveState);
    // Fetches the friend's profile and applies it (title, conversation name, roster remark).
    void gerPersonInfo();
    // The bar button and the title's tap.
    Q_INVOKABLE void gotoFriendInfo();
    void didTapAvatar(int row, const ChatMessagePtr& message) override;

    void didPressSendButtonInKeybord(const QString& text, const QString& replyMessageFp) override;
    using TalkBaseViewController::sendMessage;  // the input bar's send button
    void sendMessage(const QString& text, const QString& replyMessageFp);
    void didSelectMoreMenuItem(const MoreMenuItem& item, int index) override;
    void sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text);
    void didPressLeftButton() { gotoVoiceRecord(); }
    // Text trimmed of spaces and tabs at both ends (line breaks stay).
    static QString trimmedForSending(const QString& text);

signals:
    void navChanged();

private:
    void initMoreContentView();
    void onLiveStatus(const QStringList& status);

    RosterElementEntityPtr friend_;
    QStringList tempMarr_;
    QString navTitle_;
    bool navCertified_ = false;
    int navLiveState_ = 2;
    bool infoEnabled_ = true;
};

}  // namespace chat
