#pragma once
// The base of every chat screen: the message window over the conversation's loaded messages, the
// pull-down paging, the input bar with its bottom box (emoji and more panels), the keyboard and
// composer upkeep, the unread-count button, the reply bar and the hold-to-talk overlay. It is never
// shown alone: the one-to-one and group screens derive from it and override the hooks below.
// ChatScreenView.qml draws it (the list, the reply bar, the input bar, the bottom box, the overlay).
//
// Two lists, both kept by the list model's window (MessageWindow):
//   messages()          every loaded message, oldest first, as the engine delivered it
//   showInUImessages()  the display window, the rows of the list (listModel()), oldest first
// The engine's changes reach the window as they come and change the rows they concern. While the
// list follows its bottom (the view reports its position; no menu up) a window above 30 rows is
// cut back to the newest 20 and the list scrolls down; scrolled up, it keeps its rows and its
// place. Paging grows the window at its top by at most 20. The window is built from scratch only
// while it has no row.
//
// Read receipts: a one-to-one message of the peer coming into the window whose seq is above the
// conversation's own read position (ChatDialogSource::ownReadSeq) is told through
// sendReadReceipt(), which then raises that position, so each new seq is told once; scrolling
// does the same for every received one-to-one message that comes into view. Group messages get
// none. The ticks of my messages follow the peer's number (peerReadSeq), never touched here.
//
// While the list is dragged a label shows the day of the first row in view (dateLabelText).
//
// Geometry (points): the view reports its size; B is 20 on a window at least 812 high, else 0;
// the toolbar rests B above the bottom, raised by the toolbar constant C (0 at rest, the panel
// height while a panel is open, the keyboard's overlap while the keyboard shows); a panel is 290
// high on such a window, else 270.
//
// Delays (the pull-down header's end, the empty-page fetch, the list tap) run on the timers of
// ChatScreenDependencies (the screen's context's when none).

#include "chat/ChatService.h"
#include "chat/input/ChatInputToolbar.h"
#include "chat/input/ChatReplyView.h"
#include "chat/input/EmojiView.h"
#include "chat/input/MoreMenuView.h"
#include "chat/list/ChatKeyboardController.h"
#include "chat/list/KeyboardSource.h"
#include "chat/list/MessageListModel.h"
#include "chat/list/QuotedMessages.h"
#include "chat/screen/ChatDialogSource.h"
#include "chat/screen/ChatScreenRules.h"
#include "chat/voice/VoiceRecordHUD.h"
#include "shell/navigation/BaseViewController.h"
#include "storage/ChatMessage.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class Dialog;
class Timer;
class TimerFactory;

namespace chat {

struct ChatScreenDependencies {
    std::shared_ptr<ChatService> chat;  // the stack's (null: over no account, for fakes)
    std::shared_ptr<Dialog> dialog;
    std::shared_ptr<ChatDialogSource> source;  // null: chat->dialogSource(dialog)
    std::shared_ptr<TimerFactory> timers;      // null: the screen's context's
    KeyboardSource* keyboard = nullptr;        // null: the input method's, made when the view attaches
    std::shared_ptr<MicrophonePermission> microphone;  // null: the audio back end's
    std::shared_ptr<audio::AudioBackend> audio;        // the recording overlay's (null: the process's)
    QSizeF screenSize{375, 667};                       // until the view reports its own
};

class ChatViewController : public BaseViewController,
                           public ChatInputToolbarDelegate,
                           public EmojiViewDelete,
                           public MoreMenuViewDelegate,
                           public ChatReplyViewDelegate,
                           public ChatKeyboardControllerDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("screens are made in C++")
    Q_PROPERTY(chat::MessageListModel* listModel READ listModel CONSTANT)
    Q_PROPERTY(chat::ChatInputToolbar* inputToolbar READ inputToolbar CONSTANT)
    Q_PROPERTY(chat::EmojiView* emojiView READ emojiView NOTIFY layoutChanged)
    Q_PROPERTY(chat::MoreMenuView* moreView READ bottomBoxMoreView CONSTANT)
    Q_PROPERTY(chat::ChatReplyView* replyView READ messagesReplyView CONSTANT)
    Q_PROPERTY(chat::VoiceRecordHUD* hud READ currentRecordHUD NOTIFY hudChanged)
    Q_PROPERTY(int bottomBoxState READ bottomBoxContentViewState NOTIFY layoutChanged)
    Q_PROPERTY(double toolbarConstant READ toolbarConstant NOTIFY layoutChanged)
    Q_PROPERTY(double toolbarHeight READ toolbarHeight NOTIFY layoutChanged)
    Q_PROPERTY(double bottomMargin READ bottomMargin NOTIFY layoutChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY layoutChanged)
    Q_PROPERTY(double bottomBoxHeight READ bottomBoxHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool bottomBoxVisible READ bottomBoxVisible NOTIFY layoutChanged)
    Q_PROPERTY(double listBottomInset READ listBottomInset NOTIFY layoutChanged)
    Q_PROPERTY(double replyViewHeight READ replyViewHeight NOTIFY replyChanged)
    Q_PROPERTY(bool replyShown READ replyShown NOTIFY replyChanged)
    Q_PROPERTY(bool unreadButtonShown READ unreadButtonShown NOTIFY unreadChanged)
    Q_PROPERTY(QString unreadButtonTitle READ unreadButtonTitle NOTIFY unreadChanged)
    Q_PROPERTY(bool touchesEnabled READ touchesEnabled NOTIFY touchesChanged)
    Q_PROPERTY(QString topNotice READ topNotice NOTIFY topNoticeChanged)
    Q_PROPERTY(QString screenToast READ screenToast NOTIFY screenToastChanged)
    Q_PROPERTY(bool menuShown READ isMenuVisible NOTIFY menuChanged)
    Q_PROPERTY(int menuRow READ menuRow NOTIFY menuChanged)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY menuChanged)
    Q_PROPERTY(bool dateLabelShown READ dateLabelShown NOTIFY dateLabelChanged)
    Q_PROPERTY(QString dateLabelText READ dateLabelText NOTIFY dateLabelChanged)

public:
    // The view: "<viewName>.qml" of IMClient.<module> (ChatScreenView of IMClient.Chat by default).
    explicit ChatViewController(ChatScreenDependencies deps, QString viewName = QStringLiteral("ChatScreenView"),
                                QString module = QStringLiteral("Chat"), QObject* parent = nullptr);
    ~ChatViewController() override;

    // ---- identity ----
    // What the screen is built over (never null).
    ChatService& chatService() const { return *deps_.chat; }
    const std::shared_ptr<Dialog>& dialog() const { return deps_.dialog; }
    ChatDialogSource* source() const { return source_.get(); }
    // The engine's dialog model (null with a fake source).
    std::shared_ptr<DialogViewModel> dialogViewModel() const { return source_ ? source_->dialogViewModel() : nullptr; }
    QString senderId() const { return senderId_; }
    void setSenderId(const QString& id);
    QString senderDisplayName() const { return senderDisplayName_; }
    void setSenderDisplayName(const QString& name) { senderDisplayName_ = name; }
    QString buddyRemark() const { return buddyRemark_; }
    void setBuddyRemark(const QString& remark) { buddyRemark_ = remark; }
    QString seletedFp() const { return seletedFp_; }
    void setSeletedFp(const QString& fp) { seletedFp_ = fp; }
    // The index in messages() of the first message with fp == seletedFp(), or -1.
    int findSelectedMessagesIndex() const;
    bool isOutgoingMessage(const ChatMessage& message) const { return message.fid == senderId_; }

    // ---- the two lists ----
    const ChatMessageList& messages() const { return model_->window().loaded(); }
    ChatMessageList showInUImessages() const { return model_->window().shown(); }
    MessageListModel* listModel() const { return model_; }
    // Applies the window's rule (nothing before the first appearance): built while it has no row,
    // kept at 20 rows at least, cut back while following the bottom; the read receipt.
    void reloadMessages();
    // The engine's changes of the loaded list.
    void messagesChanged(const ChatDialogSource::MessageChanges& changes);
    void loadHistoryMessage();
    // One step of paging to older messages (the pull-down header's action).
    void loadMessages();
    // Removes a row from the window only (the edit menu's delete).
    void removeWindowRow(int row);

    // ---- scrolling (the view performs them; see the signals) ----
    void scrollToBottomWhenStart();
    // The message of seletedFp() brought into the window and scrolled to the top, loading older
    // pages (at most `pagesLeft`) until it is there or the history ends.
    void locateSelectedMessage(int pagesLeft);
    static constexpr int kLocatePages = 50;
    void scrollToBottomAnimated(bool animated);
    void finishSendingMessage() { finishSendingMessageAnimated(true); }
    void finishSendingMessageAnimated(bool animated);
    void finishReceivingMessageAnimated(bool animated, bool needScroll);
    // Whether the list is at its bottom, from the view's last report of its position.
    virtual bool automaticallyScrollsToMostRecentMessage() const { return listAtBottom_; }
    // The view reports its list's position: frame height, content height, content offset and the
    // top and bottom insets. At the bottom: the content is lower than the frame, or no more than
    // the frame's height of it lies below the offset.
    Q_INVOKABLE void listMoved(double frameHeight, double contentHeight, double offsetY, double topInset,
                               double bottomInset);
    bool listAtBottom() const { return listAtBottom_; }
    // An edit (long-press) menu is up: the window is then not cut back.
    bool isMenuVisible() const { return menuVisible_; }
    void setMenuVisible(bool visible);
    // The long-press menu: its entries ({"type", "title", "image"}) shown at the bubble of `row`.
    void showMenu(int row, const QVariantList& entries);
    int menuRow() const { return menuRow_; }
    QVariantList menuEntries() const { return menuEntries_; }
    Q_INVOKABLE void hideMenu() { setMenuVisible(false); }
    // The view: entry `index` was tapped (the menu closes first).
    Q_INVOKABLE void chooseMenuEntry(int index);
    virtual void menuEntryChosen(const QVariantMap& entry) { (void)entry; }

    // The list moved (the view reports its visible rows): the menu goes, then rowsInView().
    Q_INVOKABLE void scrollViewDidScroll(int firstRow, int lastRow);
    // A drag of the list begins with `firstRow` first in view: the keyboard goes and the date label
    // shows that row's day; the list came to rest: the label goes.
    Q_INVOKABLE void scrollViewWillBeginDragging(int firstRow);
    Q_INVOKABLE void scrollViewDidEndScroll();
    bool dateLabelShown() const { return dateLabelShown_; }
    QString dateLabelText() const { return dateLabelText_; }
    // Rows in view (also after the list changed): each newly read one-to-one message of the peer
    // among them raises my read position and is told once; each is recorded as seen, and the
    // unread button shows how many messages follow the furthest seen.
    Q_INVOKABLE void rowsInView(int firstRow, int lastRow);
    virtual void updateLastReadMessage(const ChatMessagePtr& message);

    // ---- input bar and bottom box ----
    ChatInputToolbar* inputToolbar() const { return toolbar_; }
    ChatComposerTextView* composer() const;
    EmojiView* emojiView() const { return emojiView_; }
    MoreMenuView* bottomBoxMoreView() const { return moreView_; }
    int bottomBoxContentViewState() const { return bottomBoxState_; }
    void setBottomBoxContentViewState(int state);
    void toggleBottomBoxWith(int state);
    void refreshBottomBoxVisible();
    void hideBottomBox();
    // Moves the toolbar C above its resting place (the bottom box follows).
    void setToolbarBottomLayoutGuideConstant(double constant);
    double toolbarConstant() const { return toolbarConstant_; }
    bool inputToolbarIsBottom() const { return toolbarConstant_ == 0; }
    double toolbarHeight() const { return toolbarHeight_; }
    double bottomMargin() const;  // B
    double panelHeight() const;   // 270, or 290 on a tall window
    double bottomBoxHeight() const;
    bool bottomBoxVisible() const { return bottomBoxShown_; }
    double listBottomInset() const;
    double topContentAdditionalInset() const { return topContentAdditionalInset_; }
    void setTopContentAdditionalInset(double inset);
    // The composer's content as text with every sticker written back as its token.
    QString currentlyComposedMessageText() const;
    // The composer's content height changed (the view reports old and new).
    Q_INVOKABLE void composerContentHeightChanged(double oldHeight, double newHeight);
    void adjustInputToolbarForComposerTextViewContentSizeChange(double delta);
    void adjustInputToolbarHeightConstraintByDelta(double delta);
    bool inputToolbarHasReachedMaximumHeight() const;
    // After a stored draft was put into the composer: the toolbar fits it.
    void setdarftAfterUpdateLayout(double composerHeight, double neededHeight);

    // ---- the view ----
    // The view's root item (keyboard reports are mapped into it) and its size.
    Q_INVOKABLE void attachView(QQuickItem* root);
    Q_INVOKABLE void setViewSize(double width, double height);
    QSizeF viewSize() const { return viewSize_; }
    // A tap on the list: 0.3 s later the keyboard and any panel close.
    Q_INVOKABLE void fingerTapped();
    Q_INVOKABLE void tapUnreadCountBtn();
    // The pull-down header asked for older messages.
    Q_INVOKABLE void pullDownRefresh();
    bool touchesEnabled() const { return touchesEnabled_; }
    // A short toast in the centre of the screen's view, for 1 s.
    void showScreenToast(const QString& text);
    QString screenToast() const { return screenToast_; }
    // A notice bar above the list (the group screen's); empty: hidden.
    QString topNotice() const { return topNotice_; }
    void setTopNotice(const QString& notice);

    // ---- unread button and reply ----
    virtual void updateUnreadBtnStatus(qint64 count);
    bool unreadButtonShown() const { return unreadShown_; }
    QString unreadButtonTitle() const { return unreadTitle_; }
    virtual void replyMessage(const ChatMessagePtr& message);
    ChatMessagePtr replyMessage() const { return replyMessage_; }
    void removeReplyUi();
    double replyViewHeight() const { return replyViewHeight_; }
    bool replyShown() const { return bool(replyMessage_); }
    ChatReplyView* messagesReplyView() const { return replyView_; }

    // ---- recording overlay ----
    // Made on first use, released after each finished or cancelled recording.
    VoiceRecordHUD* voiceRecordHUD();
    VoiceRecordHUD* currentRecordHUD() const { return hud_.get(); }
    void releaseVoiceRecordHUD();
    // The whole seconds of a CAF recording (8000 Hz, 16-bit mono), truncated.
    static double recordingSeconds(const QString& cafPath) { return rules::cafSeconds(cafPath); }

    // ---- life ----
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewDidDisappear() override;
    bool isEnterPage() const { return isEnterPage_; }
    std::shared_ptr<TimerFactory> timers() const;
    // Runs `fn` after `seconds` on the screen's timers while the screen lives.
    void after(double seconds, std::function<void()> fn);

    // ---- hooks for the concrete screens ----
    // Send button: the composed text (tokens) and the replied message's fp (empty without one).
    virtual void didPressSendButtonInKeybord(const QString& text, const QString& replyMessageFp);
    // More button: opens the more panel, or brings the keyboard back when it is open.
    virtual void didPressRightButton(const QString& text, const QString& senderId, const QString& senderDisplayName,
                                     const QDateTime& date);
    virtual void didPressLeftButton2();
    // A finished recording of at least one whole second (the CAF file; the receiver deletes it).
    // Shorter recordings are deleted and reach no one.
    virtual void sendVoiceRecording(const QString& cafPath, int seconds) { (void)cafPath, (void)seconds; }
    virtual void changeInputMsg() {}
    virtual void awokeFriend();
    // Sends a sticker of a page other than the first.
    virtual void emoji(const Emoji& sticker);
    // Tapped item of the more panel (the concrete screens fill the panel).
    void didSelecteMoreMenuItem(const MoreMenuItem& item, int index) override;
    virtual void didSelectMoreMenuItem(const MoreMenuItem& item, int index) { (void)item, (void)index; }
    // Cell events of the list.
    virtual void didTapAvatar(int row, const ChatMessagePtr& message) { (void)row, (void)message; }
    virtual void didTapMessageBubble(int row, const ChatMessagePtr& message) { (void)row, (void)message; }
    virtual void didTapCell(int row, QPointF point) { (void)row, (void)point; }
    virtual void didLongTapAvatar(int row, const ChatMessagePtr& message) { (void)row, (void)message; }
    virtual void didLongPressCell(int row, const ChatMessagePtr& message) { (void)row, (void)message; }
    virtual void didTapResendMessage(int row, const ChatMessagePtr& message) { (void)row, (void)message; }
    virtual void didTapLink(int row, const QString& address) { (void)row, (void)address; }
    virtual void updateTempMessage(int row) { (void)row; }
    // One read receipt of the window (the chat base / one-to-one screen may send it otherwise).
    virtual void sendReadReceipt(const ChatMessagePtr& newestReceived);

    // ---- input toolbar delegate ----
    void messagesInputToolbarDidPressLeftBarButton(ChatInputToolbar* toolbar) override;
    void messagesInputToolbarDidPressLeftBarButton2(ChatInputToolbar* toolbar) override;
    void messagesInputToolbarDidPressRightBarButton(ChatInputToolbar* toolbar) override;
    void sendMessage() override;
    void didStartRecordingVoiceAction() override;
    void didCancelRecordingVoiceAction() override;
    void didFinishRecoingVoiceAction() override;
    void didDragOutsideAction() override;
    void didDragInsideAction() override;
    // ---- emoji panel delegate ----
    void selectEmoji(const Emoji& emoji) override;
    void sendEmoji(const Emoji& emoji) override;
    void deleteEmoji() override;
    void sendEmoji() override {}
    // ---- reply bar delegate ----
    void cancelReplyButton() override;
    // ---- keyboard ----
    void keyboardControllerKeyboardDidChangeFrame(ChatKeyboardController* controller, const QRectF& frame) override;
    void keyboardControllerGestureComplete(ChatKeyboardController* controller, bool complete) override;
    ChatKeyboardController* keyboardController() const { return keyboardController_; }

signals:
    void layoutChanged();
    void replyChanged();
    void unreadChanged();
    void hudChanged();
    void touchesChanged();
    void topNoticeChanged();
    void menuChanged();
    void screenToastChanged();
    void dateLabelChanged();
    // For the view: scroll the list.
    void scrollToBottomRequested(bool animated);
    // Row `row` at the bottom (atTop false) or at the top (atTop true) of the visible area.
    void scrollToRowRequested(int row, bool atTop, bool animated);
    // The composer scrolls to its last line.
    void composerScrollToBottomRequested(bool animated);

protected:
    // Off while a recording runs: the screen's view and the navigation bar take no touches.
    void setTouchesEnabled(bool enabled);
    const ChatScreenDependencies& dependencies() const { return deps_; }

private:
    void configure();
    void updateCollectionViewInsets();
    void restoreDraftIfAny();
    // The window exists and follows the bottom; a receipt for the newest of `arrived`.
    void settleWindow(const ChatMessageList& arrived);
    void tellNewestReceived(const ChatMessageList& candidates);
    quint64 chatType() const;
    QString avatarOf(const ChatMessage& m) const;
    void avatarChanged(const QString& uid);
    void watchComposerSize();

    ChatScreenDependencies deps_;
    std::shared_ptr<ChatDialogSource> source_;
    MessageListModel* model_;
    ChatInputToolbar* toolbar_;
    EmojiView* emojiView_;
    MoreMenuView* moreView_;
    ChatReplyView* replyView_;
    ChatKeyboardController* keyboardController_ = nullptr;
    std::unique_ptr<KeyboardSource> ownKeyboard_;
    std::unique_ptr<VoiceRecordHUD> hud_;
    std::vector<std::unique_ptr<Timer>> timers_;
    QPointer<QQuickItem> root_;

    std::unique_ptr<QuotedMessages> quotes_;
    mutable QHash<QString, qint64> avatarVersions_;  // fetched quoted messages by fp (null: not in the store)
    QString senderId_;
    QString senderDisplayName_;
    QString buddyRemark_;
    QString seletedFp_;
    QString topNotice_;
    QString screenToast_;
    quint64 screenToastSerial_ = 0;
    ChatMessagePtr replyMessage_;
    double replyViewHeight_ = 0;
    QSizeF viewSize_;
    double toolbarConstant_ = 0;
    double toolbarHeight_ = 50;
    double composerContentHeight_ = 0;
    QMetaObject::Connection composerSizeConnection_;
    double topContentAdditionalInset_ = 0;
    int bottomBoxState_ = 0;
    bool bottomBoxShown_ = true;
    bool listAtBottom_ = true;
    bool dateLabelShown_ = false;
    QString dateLabelText_;
    bool menuVisible_ = false;
    int menuRow_ = -1;
    QVariantList menuEntries_;
    bool firstLoad_ = true;
    bool isEnterPage_ = false;
    bool sideslipcallbacking_ = false;
    bool touchesEnabled_ = true;
    bool unreadShown_ = false;
    QString unreadTitle_;
};

}  // namespace chat
