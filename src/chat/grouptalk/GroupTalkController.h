#pragma once
// The chat of one group, over the chat base: the group's record (the device's at each appearance,
// the server's at load and on group events) sets the title with its certification mark, the
// notice line, the more panel's web-menu entries, the mute cover and the slow mode; texts carry
// the user ids of the members mentioned in them; red packets go to the group; removal and
// dissolution leave the screen.
//
// The group record from the server arrives at load, after a notice was edited, after every IM
// sign-in, on every mute notice ("MUTEDNOTICE") and when the engine says the user left the group
// ("NC_For_NotInGroup"). A group the server reports dissolved or left shows "群已经解散" or
// "您已不在本群", empties the composer, pops the screen and deletes the conversation entry.
//
// Slow mode (SlowMode, on the network clock and the screen's timers): an ordinary member waits
// the group's interval after each text, sticker, red packet or media send; while waiting the send
// button counts down and the other bar buttons take no touches. The owner (by id) and the
// administrators never wait. A failed send clears the date.
//
// No read receipts are sent in a group chat: the chat base sends them for one-to-one windows only.

#include "chat/group/GroupInputState.h"
#include "chat/group/GroupMentions.h"
#include "chat/group/SlowMode.h"
#include "chat/grouptalk/GroupTalkServices.h"
#include "chat/talk/TalkBaseViewController.h"
#include "shell/navigation/NavigationItem.h"
#include "storage/GroupEntity.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>

namespace chat {

class GroupTalkController : public TalkBaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
    Q_PROPERTY(QString gid READ gid CONSTANT)
    Q_PROPERTY(QString navTitle READ navTitle NOTIFY navChanged)
    Q_PROPERTY(bool navCertified READ navCertified NOTIFY navChanged)
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeMarquee READ noticeMarquee NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeMoving READ noticeMoving NOTIFY noticeChanged)
    Q_PROPERTY(bool coverShown READ coverShown NOTIFY inputStateChanged)
    Q_PROPERTY(QString coverText READ coverText NOTIFY inputStateChanged)
    Q_PROPERTY(bool toolbarEnabled READ toolbarEnabled NOTIFY inputStateChanged)
    Q_PROPERTY(chat::SlowMode* slowMode READ slowMode CONSTANT)
    // Waiting for the slow mode: the send button counts down, the other bar buttons are dimmed.
    Q_PROPERTY(bool slowWaiting READ slowWaiting NOTIFY slowWaitingChanged)

public:
    // More-panel action ids.
    enum Action { Album = 1, Camera = 2, Video = 15, RedPacket = 20, Nothing = 21, WebPage = 22, OtherMenu = 23, File = 24 };
    static inline const QString kFailedMenuIcon = QStringLiteral("chat_plus_func_video_normal");
    // The scheme of the web-menu icons the view shows (image://<id>/<address>).
    static inline const QString kMenuIconProvider = QStringLiteral("groupmenuicon");

    // `clock` is the slow mode's (null: the network clock of the services).
    GroupTalkController(QString gid, QString gname, ChatScreenDependencies deps,
                        std::shared_ptr<TalkServices> talk = nullptr, std::shared_ptr<GroupTalkServices> group = nullptr,
                        std::shared_ptr<Clock> clock = nullptr);
    ~GroupTalkController() override;
    // The screen of the route: the group's dialog over the stack's chat service.
    static GroupTalkController* create(const QString& gid, const QString& gname, const QString& seletedFp,
                                       const std::shared_ptr<ChatService>& chat);

    QString gid() const { return gidForInit_; }
    QString gnameForInit() const { return gnameForInit_; }
    GroupEntityPtr ge() const { return ge_; }
    GroupTalkServices* groupServices() const;
    QString navTitle() const { return navTitle_; }
    bool navCertified() const { return navCertified_; }
    bool noticeVisible() const { return notice_.visible; }
    QString noticeText() const { return notice_.text; }
    bool noticeMarquee() const { return notice_.marquee; }
    bool noticeMoving() const { return noticeMoving_; }
    bool coverShown() const { return input_.coverShown; }
    QString coverText() const { return input_.coverText; }
    bool toolbarEnabled() const { return input_.toolbarEnabled; }
    SlowMode* slowMode() const { return slow_; }
    bool canSendMsg() const { return slow_->canSendMsg(); }
    bool slowWaiting() const { return slow_->running() && !slow_->canSendMsg(); }
    GroupMentions* mentions() const { return mentions_; }

    // ---- life ----
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

    // ---- the group ----
    // Closes the keyboard and fetches the group from the server; the reply sets everything.
    void groupMuted();
    // One record from the server, as groupMuted's reply applies it.
    void applyGroup(const GroupEntityPtr& group);
    bool getMutedState() const override;
    // The title: name (empty: the dialog's name), certification (non-zero marks), live state.
    void setNavImgviewname(const QString& name, const QString& isCert, int liveState);
    // The notice line for the formatted notice text.
    void afficheTopExtraView(const QString& hintText);
    // Leaves the screen with the text as a toast (only while it is on its stack).
    void handleNotInGroup(const QString& text);

    // ---- sends ----
    void didPressSendButtonInKeybord(const QString& text, const QString& replyMessageFp) override;
    // The input bar's send button: while waiting nothing is sent and the reply bar stays.
    void sendMessage() override;
    void sendMessage(const QString& text, const QString& replyMessageFp);
    void emoji(const Emoji& sticker) override;
    // The paid red packet from the send-red-packet screen.
    void sendRedEnvelope(qint64 redId, qint64 redPackType, const QString& text);
    void recordGroupLastSendMessageTime(int status) override;
    // The view's send button while waiting: nothing is sent, the toast tells the remainder.
    Q_INVOKABLE void slowModeSendPressed();

    // ---- mentions ----
    void awokeFriend() override;
    void didLongTapAvatar(int row, const ChatMessagePtr& message) override;

    // ---- more panel and navigation ----
    void reloadBottomBoxMoreView(const QVariantList& entries);
    void didSelectMoreMenuItem(const MoreMenuItem& item, int index) override;
    Q_INVOKABLE void gotoGroupInfo();
    bool infoEnabled() const { return infoEnabled_; }
    void didTapAvatar(int row, const ChatMessagePtr& message) override;
    // Lets the view's engine show the web-menu icons this screen loaded.
    Q_INVOKABLE void attachMenuIcons(QQuickItem* item);

signals:
    void navChanged();
    void noticeChanged();
    void inputStateChanged();
    void slowWaitingChanged();

private:
    void initMoreContentView();
    void openWebMenu(const QVariantMap& entry);
    void leaveGroup(const QString& text);
    void applySlowMode(const GroupEntityPtr& group);
    void setInputState(const GroupInputState& state);
    void setNoticeMoving(bool moving);
    void setInfoEnabled(bool enabled);
    QString myUid() const;

    QString gidForInit_;
    QString gnameForInit_;
    std::shared_ptr<GroupTalkServices> group_;
    GroupEntityPtr ge_;
    QPointer<BarButtonItem> infoButton_;
    SlowMode* slow_;
    GroupMentions* mentions_ = nullptr;
    GroupNoticeLine notice_;
    GroupInputState input_;
    QList<MoreMenuItem> fixedItems_;
    QList<MoreMenuItem> menuWorking_;
    quint64 menuGeneration_ = 0;
    QString navTitle_;
    bool navCertified_ = false;
    bool noticeMoving_ = false;
    bool infoEnabled_ = true;
    bool xdisp_ = false;
    // The group information screen is leaving or dissolving the group: its own notice is not ours.
    bool exitIgnored_ = false;
    bool wasWaiting_ = false;
};

}  // namespace chat
