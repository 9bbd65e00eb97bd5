/*
 * Runs a chat screen between the dialog source, which loads messages and carries out actions, the
 * list model, whose window decides which loaded messages are rows, and the toolbar with its
 * panels. History pages and live changes come in through the source's callbacks, enter the window
 * and are settled there, which also sends read receipts and asks the view to scroll. Sizes, menus,
 * toasts and the unread button are kept in fields and announced by signals. Until the screen first
 * appears, messages collect in the window without being settled.
 */
#include "chat/screen/ChatViewController.h"

#include "chat/ChatService.h"
#include "chat/group/ReplyDraft.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/screen/ChatScreenRules.h"
#include "chat/stickers/StickerSets.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "storage/ChatKinds.h"
#include "storage/Dialog.h"
#include "shell/navigation/NavigationItem.h"
#include "ui/AvatarImageProvider.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace chat {

namespace {
constexpr quint64 kRecallNotice = 98, kVoiceType = 15;

QString recallText(const ChatMessage& m) {
    return QStringLiteral("%1 %2").arg(m.name, mlxTr(QStringLiteral("撤回一条消息")));
}
// The dependencies with a chat service, made over no account when none was given (a test's fakes).
ChatScreenDependencies withChat(ChatScreenDependencies deps) {
    if (!deps.chat) deps.chat = ChatService::overAccount(nullptr);
    return deps;
}
}  // namespace

// Members are initialised in the order the class declares them, so deps_ has to be declared ahead
// of those built from it: withChat() makes deps_.chat non-null before source_ falls back on it,
// and the panels read the screen size.
ChatViewController::ChatViewController(ChatScreenDependencies deps, QString viewName, QString module, QObject* parent)
    : BaseViewController(std::move(viewName), std::move(module), parent),
      deps_(withChat(std::move(deps))),
      source_(deps_.source ? deps_.source : deps_.chat->dialogSource(deps_.dialog)),
      model_(new MessageListModel(this)),
      toolbar_(new ChatInputToolbar(deps_.microphone, nullptr, this)),
      emojiView_(new EmojiView(deps_.screenSize.width(), rules::kPanelConstant + rules::bottomMargin(deps_.screenSize.height()), this)),
      moreView_(new MoreMenuView(deps_.screenSize.width(), deps_.screenSize.height(),
                                 rules::kPanelConstant + rules::bottomMargin(deps_.screenSize.height()), false, this)),
      replyView_(new ChatReplyView(this)),
      viewSize_(deps_.screenSize) {
    setHidesBottomBarWhenPushed(true);
    senderId_ = source_->loginUid();
    model_->setMeId(senderId_);
    if (deps_.dialog) model_->setChatType(deps_.dialog->chatType());
    model_->setAvatarAddress([this](const ChatMessage& m) { return avatarOf(m); });
    // A picture that arrived, or a new version of a sender's avatar: that sender's rows.
    connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, this, [this](const QString& kind, const QString& id) {
        if (kind == ui::AvatarImages::kUser) model_->avatarChanged(id);
    });
    // A quote shows the friend's remark for the friend's messages, and a recalled one its deletion.
    quotes_ = std::make_unique<QuotedMessages>(
        model_, [this](const QString& fp, std::function<void(const ChatMessagePtr&)> done) { source_->findHistoryMessage(fp, std::move(done)); },
        [this](ChatMessage& q) {
            if (q.type == ChatType::kSingle && !buddyRemark_.isEmpty() && q.fid != senderId_) q.name = buddyRemark_;
            if (q.revoked) q.txt = mlxTr(QStringLiteral("消息已删除"));
        });
    model_->setQuotedLookup([this](const QString& fp) { return quotes_->find(fp); });
    // Voice rows play through the account's downloads (also with a test's fake source).
    model_->setMediaItemFactory([voices = deps_.chat->voices()](const ChatMessage& m, QObject* parent) -> ChatMediaItem* {
        return m.msgType == kVoiceType ? AudioMediaItem::fromMessage(m, voices, parent) : nullptr;
    });
    model_->setImageLoader([this](const QString& address, std::function<void(const QImage&, const QUrl&)> done) {
        context().loadImage(address, [done](const QImage& image) {
            // A null image is dropped and done is not called, so the list hears nothing of a
            // failed load.
            if (!image.isNull()) done(image, QUrl());
        });
    });
    connect(model_, &MessageListModel::loadEarlierRequested, this, &ChatViewController::pullDownRefresh);
    // These row handlers are connected ahead of fingerTapped below. Qt calls direct connections in
    // the order they were made, so a row's own action runs before the tap is treated as one on the
    // list.
    connect(model_, &MessageListModel::didTapAvatar, this, [this](int row, const QString&) { didTapAvatar(row, model_->messageAt(row)); });
    connect(model_, &MessageListModel::didTapMessageBubble, this,
            [this](int row, quint64) { didTapMessageBubble(row, model_->messageAt(row)); });
    connect(model_, &MessageListModel::didTapCell, this, [this](int row, QPointF point) { didTapCell(row, point); });
    connect(model_, &MessageListModel::didLongTapAvatar, this,
            [this](int row, const QString&) { didLongTapAvatar(row, model_->messageAt(row)); });
    connect(model_, &MessageListModel::didLongPressCell, this, [this](int row) { didLongPressCell(row, model_->messageAt(row)); });
    connect(model_, &MessageListModel::didTapResendMessage, this,
            [this](int row, const QString&) { didTapResendMessage(row, model_->messageAt(row)); });
    connect(model_, &MessageListModel::didTapLink, this, [this](int row, const QString& address) { didTapLink(row, address); });
    // A tap on a row is a tap on the list too (the view reports the taps beside the rows).
    connect(model_, &MessageListModel::didTapAvatar, this, &ChatViewController::fingerTapped);
    // Links, resends and long presses are not connected here, so they do not close the keyboard or
    // a panel by this way.
    connect(model_, &MessageListModel::didTapMessageBubble, this, &ChatViewController::fingerTapped);
    connect(model_, &MessageListModel::didTapCell, this, &ChatViewController::fingerTapped);

    toolbar_->setDelegate(this);
    ChatComposerTextView* text = composer();
    text->setPlaceHolder(mlxTr(QStringLiteral("输入消息")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this,
            [text] { text->setPlaceHolder(mlxTr(QStringLiteral("输入消息"))); });
    emojiView_->setDelegate(this);
    moreView_->setDelegate(this);
    replyView_->setDelegate(this);
    // The composer can be given another document, whose layout is a different object, so the size
    // watch has to be attached again. The document already there sends no such signal and is
    // watched by the direct call that follows.
    connect(text, &ChatComposerTextView::textDocumentChanged, this, &ChatViewController::watchComposerSize);
    watchComposerSize();
}

// Ties the toolbar's height to the layout of the composer's present document. The old connection
// is cut first, so a replaced document no longer reports, and the starting height is taken over
// silently, because putting in a document is not a growth by typing.
void ChatViewController::watchComposerSize() {
    disconnect(composerSizeConnection_);
    QTextDocument* document = composer()->document();
    if (!document || !document->documentLayout()) return;
    // The composer's content height: its document and the text area's paddings (7 and 5).
    auto heightOf = [](const QSizeF& size) { return size.height() + 12; };
    // A document 20 high counts as 32. When it grows to 40, the handler is told 32 and 52, and the
    // difference of 20 is what the toolbar may grow by.
    composerContentHeight_ = heightOf(document->documentLayout()->documentSize());
    composerSizeConnection_ = connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                                      [this, heightOf](const QSizeF& size) {
                                          const double now = heightOf(size);
                                          if (now == composerContentHeight_) return;
                                          const double before = composerContentHeight_;
                                          // Stored before the handler runs, so a report raised
                                          // from inside it is compared with the current height and
                                          // not with the old one.
                                          composerContentHeight_ = now;
                                          composerContentHeightChanged(before, now);
                                      });
}

// The toolbar and the panels are children of this object, so Qt deletes them after this body, when
// the members here are already gone. Clearing the delegates keeps a late call of theirs from
// reaching a half-destroyed screen.
ChatViewController::~ChatViewController() {
    if (keyboardController_) keyboardController_->endListeningForKeyboard();
    toolbar_->setDelegate(nullptr);
    emojiView_->setDelegate(nullptr);
    moreView_->setDelegate(nullptr);
    replyView_->setDelegate(nullptr);
    isEnterPage_ = false;
}

// The id is kept here for sending and in the model for telling own rows from others, so both must
// change together.
void ChatViewController::setSenderId(const QString& id) {
    senderId_ = id;
    model_->setMeId(id);
}

ChatComposerTextView* ChatViewController::composer() const { return toolbar_->contentView()->textView(); }

std::shared_ptr<TimerFactory> ChatViewController::timers() const {
    return deps_.timers ? deps_.timers : context().timers();
}

// Runs fn once after the delay. Finished timers are swept out here, at the next call, and not in
// their own callback, where a timer would be destroyed while it is still running. The guard around
// fn lets callers capture this plainly.
void ChatViewController::after(double seconds, std::function<void()> fn) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const std::unique_ptr<Timer>& t) { return !t->isActive(); }),
                  timers_.end());
    QPointer<ChatViewController> self(this);
    auto timer = timers()->createTimer([self, fn = std::move(fn)] {
        if (self) fn();
    });
    timer->startSeconds(seconds, false);
    timers_.push_back(std::move(timer));
}

// ---------------------------------------------------------------------------------------------
// Life

void ChatViewController::viewDidLoad() {
    // Makes the first history answer scroll to the bottom even on a screen that does not follow
    // new messages.
    firstLoad_ = true;
    configure();
    loadHistoryMessage();
    QPointer<ChatViewController> self(this);
    source_->refreshMessage([self](const ChatDialogSource::MessageChanges& changes) {
        if (self) self->messagesChanged(changes);
    });
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationCenter::K_MsgType_UPDATE_AVATAR, this,
                       [this](const QVariant& uid, const QVariantMap&) { avatarChanged(uid.toString()); });
    center.addObserver(NotificationCenter::K_MsgType_DIDREAD, this, [this](const QVariant&, const QVariantMap&) {
        // The peer's read number is kept up in one-to-one chats alone, so other kinds ignore the
        // notice.
        if (chatType() == ChatType::kSingle) model_->setMaxReadSeq(source_->peerReadSeq(deps_.dialog ? deps_.dialog->gId() : QString()));
    });
}

void ChatViewController::configure() {
    // The controller is made once; a further call just clears the panel state and announces the
    // insets again.
    if (!keyboardController_) {
        KeyboardSource* source = deps_.keyboard;
        if (!source) {
            // root_ may still be null here. attachView() makes the keyboard source and the
            // controller again once there is an item with a window.
            ownKeyboard_ = std::make_unique<InputMethodKeyboardSource>(root_ ? root_->window() : nullptr);
            source = ownKeyboard_.get();
        }
        keyboardController_ = new ChatKeyboardController(composer(), root_, source, this, this);
        toolbar_->contentView()->observeKeyboard(source);
    }
    bottomBoxState_ = 0;
    updateCollectionViewInsets();
}

void ChatViewController::viewWillAppear() {
    // Entered first: a history answer that came before the first appearance is shown now.
    isEnterPage_ = true;
    reloadMessages();
    bottomBoxShown_ = true;
    emit layoutChanged();
}

void ChatViewController::viewDidAppear() {
    if (keyboardController_) keyboardController_->beginListeningForKeyboard();
    sideslipcallbacking_ = false;
}

void ChatViewController::viewWillDisappear() {
    if (keyboardController_) keyboardController_->endListeningForKeyboard();
    sideslipcallbacking_ = true;
    bottomBoxShown_ = false;
    emit layoutChanged();
}

void ChatViewController::viewDidDisappear() {
    if (keyboardController_) keyboardController_->endListeningForKeyboard();
    // This object's address, written as a number, is what the stop request carries as its text.
    AudioMediaItem::stopPlayRequestNotificatin_POST(QString::number(quintptr(this)));
}

void ChatViewController::attachView(QQuickItem* root) {
    if (root == root_) return;
    root_ = root;
    // With no controller yet there is nothing to rebuild: configure() will use the new root_ when
    // it makes one.
    if (!keyboardController_) return;
    // Keyboard frames are mapped into the view from now on.
    const bool listening = keyboardController_->isListening();
    // deleteLater() leaves the old controller alive until the event loop turns, so it has to stop
    // listening now; otherwise the two controllers would both report frames for a while.
    keyboardController_->endListeningForKeyboard();
    keyboardController_->deleteLater();
    if (ownKeyboard_ && root && root->window())
        ownKeyboard_ = std::make_unique<InputMethodKeyboardSource>(root->window());
    KeyboardSource* source = deps_.keyboard ? deps_.keyboard : ownKeyboard_.get();
    keyboardController_ = new ChatKeyboardController(composer(), root, source, this, this);
    // A source given from outside was observed in configure() and is still the same object. One of
    // our own may just have been replaced, so the toolbar must observe it again.
    if (ownKeyboard_) toolbar_->contentView()->observeKeyboard(source);
    if (listening) keyboardController_->beginListeningForKeyboard();
}

void ChatViewController::setViewSize(double width, double height) {
    const QSizeF size(width, height);
    if (size == viewSize_ || width <= 0 || height <= 0) return;
    // A view 811 high gives a panel of 270, one of 812 gives 290.
    const double panel = rules::kPanelConstant + rules::bottomMargin(height);
    viewSize_ = size;
    // The emoji panel takes its size when it is made, so a new size means a new panel, and its
    // delegate has to be set again. The menu panel is resized in place.
    emojiView_->deleteLater();
    emojiView_ = new EmojiView(width, panel, this);
    emojiView_->setDelegate(this);
    moreView_->setScreenWidth(width);
    moreView_->setScreenHeight(height);
    moreView_->setPanelHeight(panel);
    updateCollectionViewInsets();
    emit layoutChanged();
}

// ---------------------------------------------------------------------------------------------
// The display window

int ChatViewController::findSelectedMessagesIndex() const {
    return seletedFp_.isEmpty() ? -1 : rules::indexOfFp(messages(), seletedFp_);
}

quint64 ChatViewController::chatType() const {
    // Without a dialog the kind is read from the first loaded message, and an empty list counts as
    // one-to-one.
    if (deps_.dialog) return deps_.dialog->chatType();
    const ChatMessageList& all = messages();
    return all.isEmpty() ? ChatType::kSingle : all.first()->type;
}

// The version is asked once per sender and then kept, because the source may store a new version
// when it is asked and the rows ask for addresses often. avatarChanged() drops the kept number.
QString ChatViewController::avatarOf(const ChatMessage& m) const {
    auto it = avatarVersions_.find(m.fid);
    if (it == avatarVersions_.end()) it = avatarVersions_.insert(m.fid, source_->avatarVersion(m.fid));
    return ui::AvatarImages::url(ui::AvatarImages::kUser, m.fid, it.value(), m.name);
}

void ChatViewController::avatarChanged(const QString& uid) {
    // Dropped before the model refreshes the rows: they come back to avatarOf(), which would
    // otherwise build the old address again.
    avatarVersions_.remove(uid);  // asked again: the new version
    model_->avatarChanged(uid);
}

void ChatViewController::listMoved(double frameHeight, double contentHeight, double offsetY, double topInset,
                                   double bottomInset) {
    listAtBottom_ = rules::isAtBottom(frameHeight, contentHeight, offsetY, topInset, bottomInset);
}

void ChatViewController::reloadMessages() {
    if (!isEnterPage_) return;
    // All shown messages are candidates for the read receipt here; those already told are filtered
    // out by the own read number.
    settleWindow(model_->window().shown());
    // What the rows show of others: the recall texts (in the language now), the quotes (the remark).
    for (int row = 0; row < model_->rowCount(); ++row) {
        const ChatMessagePtr m = model_->messageAt(row);
        // The wording is written into the message itself and not into a copy for the row.
        if (m && m->msgType == kRecallNotice) m->txt = recallText(*m);
        else if (m && !m->sourceFp.isEmpty()) model_->refreshQuote(row);
    }
}

void ChatViewController::messagesChanged(const ChatDialogSource::MessageChanges& changes) {
    const ChatMessageList arrived = model_->window().apply(changes);
    // The changes went into the window even if the screen has not appeared yet, so it stays in
    // step with the source. The settling waits for viewWillAppear().
    if (isEnterPage_) settleWindow(arrived);
}

// Brings the window to its proper extent after a load or a change, then sends the receipt and
// scrolls. The order matters: whether recalled rows are hidden must be set before rows are
// counted, and the rows must be final before the receipt, since a message that is not a row must
// not be reported as read.
void ChatViewController::settleWindow(const ChatMessageList& arrived) {
    MessageWindow& window = model_->window();
    window.setHidesRecalled(chatType() == ChatType::kSingle);
    ChatMessageList candidates = arrived;
    if (window.rowCount() == 0) {
        // A window built from nothing shows rows that `arrived` may not hold, so all of its rows
        // become candidates.
        window.build(rules::kWindowSize);
        candidates = window.shown();
    } else if (const int held = int(messages().size()) - window.start(); held < rules::kWindowSize) {
        // The window keeps its oldest row while it can, and never holds fewer than 20 loaded
        // messages (a message that sorts before the rows of a short conversation comes in).
        if (window.extendFront(rules::kWindowSize - held) > 0) candidates = window.shown();
    }
    // An open menu stops the following: trimming would shift the row number in menuRow_, and
    // scrolling would move the row away from under the menu.
    const bool follow = automaticallyScrollsToMostRecentMessage() && !isMenuVisible();
    // Up to 30 rows may stand, and the 31st cuts the window back to 20, so rows are removed in
    // batches and not with each arriving message.
    if (follow && window.rowCount() > rules::kWindowTrimAbove) window.trimFront(rules::kWindowSize);
    if (chatType() == ChatType::kSingle) {
        tellNewestReceived(candidates);
        model_->setMaxReadSeq(source_->peerReadSeq(deps_.dialog ? deps_.dialog->gId() : messages().isEmpty() ? QString() : messages().first()->gId));
    }
    finishReceivingMessageAnimated(true, follow);
}

// Sends at most one receipt, for the greatest seq among the candidates that are rows now, and that
// one stands for those below it. With an own read number of 12 and received messages 11, 13 and
// 15, just 15 is told and the number rises to 15. A second call with the same messages then sends
// nothing.
void ChatViewController::tellNewestReceived(const ChatMessageList& candidates) {
    ChatMessageList shown;
    for (const ChatMessagePtr& m : candidates)
        if (m && model_->rowOf(m->fp) >= 0) shown.append(m);
    const ChatMessagePtr newest = rules::newestReceived(shown, source_->loginUid());
    if (!newest || newest->seq <= source_->ownReadSeq(newest->gId)) return;
    sendReadReceipt(newest);
    source_->raiseOwnReadSeq(newest->gId, newest->seq);
}

void ChatViewController::scrollViewWillBeginDragging(int firstRow) {
    composer()->resignFirstResponder();
    dateLabelShown_ = true;
    // A row that does not exist leaves the former day text in place, though the label is still
    // shown.
    if (model_->messageAt(firstRow)) dateLabelText_ = model_->dayTextAt(firstRow);
    emit dateLabelChanged();
}

void ChatViewController::scrollViewDidEndScroll() {
    if (!dateLabelShown_) return;
    dateLabelShown_ = false;
    emit dateLabelChanged();
}

void ChatViewController::scrollViewDidScroll(int firstRow, int lastRow) {
    hideMenu();
    rowsInView(firstRow, lastRow);
}

void ChatViewController::updateLastReadMessage(const ChatMessagePtr& message) {
    const qint64 following = source_->updateLastReadMessage(message);
    // The button's title holds the last count as text. Comparing with it spares a signal for a row
    // that changes nothing, and -1 (not tracked) leaves the button alone.
    if (following >= 0 && following != unreadTitle_.trimmed().toLongLong()) updateUnreadBtnStatus(following);
}

void ChatViewController::rowsInView(int firstRow, int lastRow) {
    const QString me = source_->loginUid();
    // Both ends are held within the list. With no rows `last` is at most -1, so neither loop runs.
    const int last = std::min(lastRow, model_->rowCount() - 1);
    for (int row = std::max(0, firstRow); row <= last; ++row) {
        const ChatMessagePtr m = model_->messageAt(row);
        if (!m || m->type != ChatType::kSingle || m->fid == me) continue;
        if (m->seq <= source_->ownReadSeq(m->gId)) continue;
        // Raised first: each message is told once, and those below it are skipped.
        source_->raiseOwnReadSeq(m->gId, m->seq);
        sendReadReceipt(m);
    }
    // A pass of its own, because the loop above skips my messages and those already told, while
    // the count of following messages depends on any row that was seen.
    for (int row = std::max(0, firstRow); row <= last; ++row)
        if (const ChatMessagePtr m = model_->messageAt(row)) updateLastReadMessage(m);
}

void ChatViewController::setMenuVisible(bool visible) {
    if (visible == menuVisible_) return;
    menuVisible_ = visible;
    // Row and entries are cleared ahead of the signal, so a view that reads them on menuChanged
    // finds the closed state.
    if (!visible) {
        menuRow_ = -1;
        menuEntries_.clear();
    }
    emit menuChanged();
}

void ChatViewController::showMenu(int row, const QVariantList& entries) {
    if (entries.isEmpty()) return;
    menuRow_ = row;
    menuEntries_ = entries;
    // Set directly and not through setMenuVisible(), which returns early when a menu is open and
    // would leave the view with the former entries.
    menuVisible_ = true;
    emit menuChanged();
}

void ChatViewController::chooseMenuEntry(int index) {
    if (!menuVisible_ || index < 0 || index >= menuEntries_.size()) return;
    // Copied out first, because closing the menu clears menuEntries_. The menu is closed before
    // the entry acts, so an action may open another one.
    const QVariantMap entry = menuEntries_.at(index).toMap();
    hideMenu();
    menuEntryChosen(entry);
}

void ChatViewController::sendReadReceipt(const ChatMessagePtr& m) {
    // I (the addressee) am the reader; the sender is told.
    source_->sendDidReadMsg(m->gId, m->tid, m->fid, m->seq, m->type);
}

void ChatViewController::removeWindowRow(int row) { model_->window().hideRow(row); }

void ChatViewController::loadHistoryMessage() {
    QPointer<ChatViewController> self(this);
    source_->loadChatMessageHistory([self](const ChatMessageList& list) {
        if (!self) return;
        self->model_->window().setLoaded(list);
        self->reloadMessages();
        self->scrollToBottomWhenStart();
        // Comes after the scroll to the bottom, so that the request for the searched message is
        // the last one the view gets.
        if (!self->seletedFp_.isEmpty()) self->locateSelectedMessage(kLocatePages);
    });
}

// The refresh indicator is ended by time and not by the answer: when a page from the store is
// needed, it is asked for at 0.6 seconds, after the indicator has gone.
void ChatViewController::pullDownRefresh() {
    loadMessages();
    after(0.5, [this] { model_->endRefreshing(); });
}

void ChatViewController::loadMessages() {
    IMLOG(QStringLiteral("----加载旧的消息"));  // not-ui-text: diagnostic line
    MessageWindow& window = model_->window();
    // Messages that are loaded but not shown come in first, without a store lookup. With 20 rows
    // added, the former row 0 is now row 20, and scrolling there keeps the reader's place.
    if (const int added = window.extendFront(rules::kPageSize); added > 0) {
        emit scrollToRowRequested(added, false, false);
        return;
    }
    if (window.start() > 0) return;  // older loaded messages, all of them hidden
    // Every loaded message is shown: the next older page from the store.
    const ChatMessagePtr first = model_->messageAt(0);
    after(0.6, [this, first] {
        QPointer<ChatViewController> self(this);
        source_->loadChatMessageHistory([self, first](const ChatMessageList& list) {
            if (!self) return;
            MessageWindow& window = self->model_->window();
            window.setLoaded(list);
            // The window grows by at most a page at its top, so a step stays small however large
            // the store's page; the rest waits in messages() for the next pull. The page's texts
            // are measured off the main thread first.
            const int from = std::max(0, window.start() - rules::kPageSize);
            self->model_->prepare(window.loaded().mid(from, window.start() - from), [self, first] {
                // Measuring takes time off this thread, so the screen may have gone, or the window
                // may have changed, since the page arrived. Both are looked at afresh.
                if (!self) return;
                MessageWindow& window = self->model_->window();
                const int added = window.rowCount() > 0 ? window.extendFront(rules::kPageSize) : 0;
                // A window without rows has no top to grow from and is built by settleWindow(). No
                // candidates are passed, since the build supplies them.
                if (window.rowCount() == 0) self->settleWindow({});
                // Scrolls only if the former top row now stands right behind the added ones. Any
                // other place means the rows shifted in some other way, and the step would land
                // wrong. The target is the row just above it, the newest of the added.
                if (added > 0 && first && self->model_->rowOf(first->fp) == added) emit self->scrollToRowRequested(added - 1, true, false);
            });
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void ChatViewController::scrollToBottomWhenStart() {
    if (automaticallyScrollsToMostRecentMessage() || firstLoad_) {
        firstLoad_ = false;
        scrollToBottomAnimated(false);
    }
}

void ChatViewController::scrollToBottomAnimated(bool animated) {
    if (model_->rowCount() == 0) return;
    emit scrollToBottomRequested(animated);
}

// Both on a later turn of the main thread; dropped with the screen (the screen is the context).
void ChatViewController::finishSendingMessageAnimated(bool animated) {
    QMetaObject::invokeMethod(this, [this, animated] {
        composer()->setText(QString());
        toolbar_->contentView()->textViewDidChange(true);
        model_->endRefreshing();
        scrollToBottomAnimated(animated);
    }, Qt::QueuedConnection);
}

void ChatViewController::finishReceivingMessageAnimated(bool, bool needScroll) {
    if (needScroll) QMetaObject::invokeMethod(this, [this] { scrollToBottomAnimated(false); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Bottom box, toolbar and insets

double ChatViewController::bottomMargin() const { return rules::bottomMargin(viewSize_.height()); }
double ChatViewController::panelHeight() const { return rules::kPanelConstant + bottomMargin(); }
// Closed it is 0. With a panel open on a tall window it is 270 + 20 = 290, the same as
// panelHeight().
double ChatViewController::bottomBoxHeight() const {
    return toolbarConstant_ > 0 ? toolbarConstant_ + bottomMargin() : 0;
}
// With a panel open, a toolbar 50 high and the reply bar, the list keeps 270 + 50 + 50 = 370 free.
double ChatViewController::listBottomInset() const { return toolbarConstant_ + toolbarHeight_ + replyViewHeight_; }

void ChatViewController::updateCollectionViewInsets() { emit layoutChanged(); }

void ChatViewController::setTopContentAdditionalInset(double inset) {
    topContentAdditionalInset_ = inset;
    updateCollectionViewInsets();
}

// Changes which panel is set and nothing about its place; the toolbar moves in
// refreshBottomBoxVisible() or with the keyboard.
void ChatViewController::setBottomBoxContentViewState(int state) {
    if (state == bottomBoxState_) return;
    bottomBoxState_ = state;
    emit layoutChanged();
}

// Despite its name it sets the state given and does not flip it. The keyboard is dismissed first;
// a frame report that comes later finds the new state and keeps the panel's place for it.
void ChatViewController::toggleBottomBoxWith(int state) {
    composer()->resignFirstResponder();
    setBottomBoxContentViewState(state);
    refreshBottomBoxVisible();
}

// States 2 and 3 lift the toolbar by a panel's height and 0 puts it down; another state leaves it
// where it is.
void ChatViewController::refreshBottomBoxVisible() {
    if (bottomBoxState_ == 2 || bottomBoxState_ == 3) {
        setToolbarBottomLayoutGuideConstant(rules::kPanelConstant);
        scrollToBottomAnimated(false);
    } else if (bottomBoxState_ == 0) {
        setToolbarBottomLayoutGuideConstant(0);
    }
}

void ChatViewController::hideBottomBox() {
    setBottomBoxContentViewState(0);
    refreshBottomBoxVisible();
}

void ChatViewController::setToolbarBottomLayoutGuideConstant(double constant) {
    toolbarConstant_ = std::max(0.0, constant);
    updateCollectionViewInsets();
}

bool ChatViewController::inputToolbarHasReachedMaximumHeight() const {
    // The toolbar's upper edge, counted from the top of the view: 812 high, a margin of 20, a
    // panel of 270 and a toolbar of 50 put it at 472.
    const double top = viewSize_.height() - bottomMargin() - toolbarConstant_ - toolbarHeight_;
    return top <= topContentAdditionalInset_;
}

void ChatViewController::composerContentHeightChanged(double oldHeight, double newHeight) {
    if (oldHeight <= 0 || newHeight <= 0) return;
    // From 210 to 230 the toolbar keeps its height and the text scrolls inside the composer. From
    // 190 to 230 the full 40 is passed on, because one of the heights is still within the limit.
    if (oldHeight > rules::kComposerGrowthLimit && newHeight > rules::kComposerGrowthLimit) {
        emit composerScrollToBottomRequested(false);
        return;
    }
    adjustInputToolbarForComposerTextViewContentSizeChange(rules::composerGrowth(oldHeight, newHeight));
    updateCollectionViewInsets();
    if (automaticallyScrollsToMostRecentMessage()) scrollToBottomAnimated(false);
}

void ChatViewController::adjustInputToolbarForComposerTextViewContentSizeChange(double delta) {
    // At the limit just growth is refused; a negative change must still pass, or the toolbar could
    // not shrink again.
    if (inputToolbarHasReachedMaximumHeight() && delta > 0) {
        emit composerScrollToBottomRequested(true);
        return;
    }
    const double top = viewSize_.height() - bottomMargin() - toolbarConstant_ - toolbarHeight_;
    const double guide = topContentAdditionalInset_;
    // Growth is cut where the toolbar would pass the top inset. With its edge at 60, an inset of
    // 40 and a change of 30, the edge would reach 30, so the change becomes 20.
    if (top - delta <= guide) {
        delta = top - guide;
        emit composerScrollToBottomRequested(true);
    }
    adjustInputToolbarHeightConstraintByDelta(delta);
    if (delta < 0) emit composerScrollToBottomRequested(false);
}

void ChatViewController::adjustInputToolbarHeightConstraintByDelta(double delta) {
    // Shrinking stops at the toolbar's default height, however much text was removed.
    const double height = std::max(toolbarHeight_ + delta, toolbar_->preferredDefaultHeight());
    if (height == toolbarHeight_) return;
    toolbarHeight_ = height;
    emit layoutChanged();
}

void ChatViewController::setdarftAfterUpdateLayout(double composerHeight, double neededHeight) {
    if (composerHeight <= 0 || neededHeight <= 0) return;
    // A draft arrives as a whole, so the difference is applied in one step: a composer 36 high
    // whose text needs 300 changes by 200 - 36 = 164.
    adjustInputToolbarForComposerTextViewContentSizeChange(std::min(neededHeight, rules::kComposerGrowthLimit) - composerHeight);
    updateCollectionViewInsets();
    if (automaticallyScrollsToMostRecentMessage()) scrollToBottomAnimated(false);
}

QString ChatViewController::currentlyComposedMessageText() const {
    return StickerDataManager::stringFromDocument(composer()->document());
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void ChatViewController::keyboardControllerKeyboardDidChangeFrame(ChatKeyboardController* controller, const QRectF& frame) {
    // A report that comes while the composer is not edited and the toolbar rests at the bottom is
    // ignored, so a keyboard raised for something else does not lift the toolbar.
    if (!composer()->editing() && inputToolbarIsBottom()) return;
    const double listBottom = viewSize_.height() - bottomMargin();
    // The margin is taken off because the toolbar's constant counts from above it. In a view 812
    // high, a keyboard whose top is at 500 gives 792 - 500 = 292.
    const double overlap = std::max(0.0, listBottom - frame.top());
    // A keyboard that shows (even one of no height, as a hardware keyboard reports) takes the
    // panel's place; one that has gone leaves the panel's place to a panel that is set.
    const bool shown = controller ? controller->keyboardIsVisible() : overlap > 0;
    if (!shown) {
        setToolbarBottomLayoutGuideConstant(bottomBoxState_ != 0 ? rules::kPanelConstant : 0);
        return;
    }
    // The panel's state is cleared as the keyboard takes over, so when the keyboard goes the
    // toolbar sinks to the bottom and the panel does not come back.
    setBottomBoxContentViewState(0);
    setToolbarBottomLayoutGuideConstant(overlap);
    scrollToBottomAnimated(true);
}

void ChatViewController::keyboardControllerGestureComplete(ChatKeyboardController*, bool) { toggleBottomBoxWith(0); }

// ---------------------------------------------------------------------------------------------
// Input actions

void ChatViewController::restoreDraftIfAny() {
    ChatToolbarContentView* c = toolbar_->contentView();
    if (!c->attributedString() || c->attributedString()->isEmpty()) return;
    // Only when the composer does not hold it already, so the cursor stays where it is.
    if (StickerDataManager::stringFromDocument(c->textView()->document()) != c->draftText())
        c->textView()->setAttributedText(*c->attributedString());
}

void ChatViewController::messagesInputToolbarDidPressLeftBarButton(ChatInputToolbar* toolbar) {
    ChatToolbarContentView* c = toolbar->contentView();
    // Voice mode empties the text view. On the way back the text is taken from the content view's
    // attributedString, and an absent one gives an empty composer.
    if (c->voiceSelected()) {
        hideBottomBox();
        c->textView()->setText(QString());
        c->textViewDidChange(false);
        c->textView()->resignFirstResponder();
    } else {
        c->textView()->setAttributedText(c->attributedString().value_or(QTextDocumentFragment()));
        c->textViewDidChange(false);
        c->textView()->becomeFirstResponder();
    }
}

void ChatViewController::messagesInputToolbarDidPressLeftBarButton2(ChatInputToolbar*) {
    restoreDraftIfAny();
    didPressLeftButton2();
}

void ChatViewController::messagesInputToolbarDidPressRightBarButton(ChatInputToolbar*) {
    // The draft goes back in before the text is read, because voice mode leaves the composer
    // empty.
    restoreDraftIfAny();
    didPressRightButton(currentlyComposedMessageText(), senderId_, senderDisplayName_, QDateTime::currentDateTime());
}

void ChatViewController::didPressLeftButton2() { toggleBottomBoxWith(2); }

void ChatViewController::didPressRightButton(const QString&, const QString&, const QString&, const QDateTime&) {
    // With this panel open already, the button brings the keyboard back; the keyboard's frame
    // report then clears the panel's state.
    if (bottomBoxState_ == 3) {
        composer()->becomeFirstResponder();
        return;
    }
    toggleBottomBoxWith(3);
}

void ChatViewController::sendMessage() {
    // The reply's fingerprint is read here because removeReplyUi() below clears replyMessage_. The
    // remembered cursor returns to 0, so the next sticker goes to the start of the text.
    didPressSendButtonInKeybord(currentlyComposedMessageText(), replyMessage_ ? replyMessage_->fp : QString());
    toolbar_->setCursorPosition(0);
    removeReplyUi();
}

// Does nothing at this level; sending the text is left to the concrete screen.
void ChatViewController::didPressSendButtonInKeybord(const QString&, const QString&) {}

void ChatViewController::awokeFriend() { IMLOG(QStringLiteral("@了好友------某某某")); }  // not-ui-text: diagnostic line

void ChatViewController::didSelecteMoreMenuItem(const MoreMenuItem& item, int index) { didSelectMoreMenuItem(item, index); }

// ---------------------------------------------------------------------------------------------
// Hold to talk

VoiceRecordHUD* ChatViewController::voiceRecordHUD() {
    // Made on first use and given up once a recording has ended or was cancelled, so a later
    // recording starts with a new overlay.
    if (!hud_) {
        hud_ = std::make_unique<VoiceRecordHUD>(deps_.audio, timers());
        emit hudChanged();
    }
    return hud_.get();
}

void ChatViewController::releaseVoiceRecordHUD() {
    if (!hud_) return;
    // Not from inside the overlay's own completion: it goes on the next turn.
    VoiceRecordHUD* hud = hud_.release();
    emit hudChanged();
    hud->deleteLater();
}

void ChatViewController::setTouchesEnabled(bool enabled) {
    if (enabled == touchesEnabled_) return;
    touchesEnabled_ = enabled;
    // The navigation bar lies outside this screen's own view, so it has to be switched separately.
    navigationItem()->setBarInteractive(enabled);
    emit touchesChanged();
}

void ChatViewController::didStartRecordingVoiceAction() {
    voiceRecordHUD()->startRecordingHUD();
    setTouchesEnabled(false);
    NotificationCenter::defaultCenter().post(AudioMediaItem::stopPlayRequestNotification);
}

void ChatViewController::didDragOutsideAction() { voiceRecordHUD()->showCancelHint(); }
void ChatViewController::didDragInsideAction() { voiceRecordHUD()->showRecordingHint(); }

void ChatViewController::didCancelRecordingVoiceAction() {
    QPointer<ChatViewController> self(this);
    voiceRecordHUD()->cancelRecord([self] {
        if (self) self->releaseVoiceRecordHUD();
    });
    // The toolbar and the touches are freed at once; just the overlay waits for its completion.
    toolbar_->setRecordIngIsFree(true);
    setTouchesEnabled(true);
}

void ChatViewController::didFinishRecoingVoiceAction() {
    toolbar_->setRecordIngIsFree(true);
    setTouchesEnabled(true);
    VoiceRecordHUD* hud = voiceRecordHUD();
    // The path is taken before the stop and carried into the completion, which needs it to
    // measure, send or remove the file.
    const QString path = hud->recordingFilePath();
    QPointer<ChatViewController> self(this);
    hud->stopRecord([self, path] {
        if (!self) return;
        // 3.7 seconds are sent as 3. A recording of 0.9 seconds counts as 0, so its file is
        // removed and nothing is sent.
        const int seconds = rules::wholeSeconds(recordingSeconds(path));
        if (seconds < 1) QFile::remove(path);
        else self->sendVoiceRecording(path, seconds);
        self->releaseVoiceRecordHUD();
    });
}

// ---------------------------------------------------------------------------------------------
// Stickers and emoji

void ChatViewController::selectEmoji(const Emoji& sticker) {
    ChatComposerTextView* text = composer();
    // The sticker is written as bracketed text into a scratch document and turned into its inline
    // picture there, so the replacement never runs over what the user has typed.
    QTextDocument snippet;
    QTextCursor(&snippet).insertText(QLatin1Char('[') + sticker.desc + QLatin1Char(']'));
    StickerDataManager::sharedInstance().replaceEmojiForDocument(&snippet, text->font());
    // Where the cursor was when the panel opened, then after each sticker inserted.
    qint64 p = toolbar_->cursorPosition();
    // A position that is missing or lies outside the text, for instance after text was removed,
    // falls back on the start of the present selection.
    if (p == ChatInputToolbar::kNoCursorPosition || p < 0 || p > text->length()) p = text->selectionStart();
    text->moveCursor(int(p));
    text->insertFragmentAtSelection(QTextDocumentFragment(&snippet));
    // An inline sticker takes one position, so after one inserted at 5 the next goes in at 6.
    toolbar_->setCursorPosition(p + 1);
    toolbar_->contentView()->textViewDidChange(true);
    text->moveCursor(int(std::min<qint64>(p + 1, text->length())));
}

void ChatViewController::sendEmoji(const Emoji& sticker) { emoji(sticker); }

// Goes out at once as a picture message and leaves the composer's text alone.
void ChatViewController::emoji(const Emoji& sticker) { source_->sendImageFile(sticker.image, 0, 0); }

void ChatViewController::deleteEmoji() {
    ChatComposerTextView* text = composer();
    const int at = rules::deleteForEmojiPanel(text->document(), text->selectionStart(), text->selectionEnd());
    // With nothing to delete the cursor stays and no text change is reported.
    if (at < 0) return;
    text->moveCursor(at);
    toolbar_->contentView()->textViewDidChange(true);
}

// ---------------------------------------------------------------------------------------------
// Unread button, list taps, reply

void ChatViewController::updateUnreadBtnStatus(qint64 count) {
    source_->resetFlagNum(count);
    // A positive count is shown as it is. A count of 0 hides the button when its title reads 1;
    // with 5 on it the button stays, although the source has been given the 0.
    if (count > 0) {
        unreadShown_ = true;
        unreadTitle_ = QString::number(count);
        emit unreadChanged();
    } else if (unreadTitle_ == QStringLiteral("1")) {
        unreadShown_ = false;
        unreadTitle_ = QStringLiteral("0");
        source_->resetFlagNum(0);
        emit unreadChanged();
    }
}

void ChatViewController::tapUnreadCountBtn() {
    // The hiding branch asks for a title of 1, so the title is set to that first and the button
    // goes whatever count it showed.
    unreadTitle_ = QStringLiteral("1");
    updateUnreadBtnStatus(0);
    scrollToBottomAnimated(true);
}

void ChatViewController::fingerTapped() {
    after(0.3, [this] {
        // A tap may have opened another screen during the delay. viewWillDisappear() sets this
        // flag, and the keyboard and the panel are then left as they are.
        if (sideslipcallbacking_) return;
        composer()->resignFirstResponder();
        setBottomBoxContentViewState(0);
        setToolbarBottomLayoutGuideConstant(0);
    });
}

void ChatViewController::showScreenToast(const QString& text) {
    screenToast_ = text;
    // A number tells toasts apart even when their texts are equal: the same text shown again after
    // 0.8 seconds stays until 1.8.
    const quint64 serial = ++screenToastSerial_;
    emit screenToastChanged();
    after(1.0, [this, serial] {
        if (serial != screenToastSerial_) return;  // a later toast keeps its own second
        screenToast_.clear();
        emit screenToastChanged();
    });
}

void ChatViewController::setTopNotice(const QString& notice) {
    if (notice == topNotice_) return;
    topNotice_ = notice;
    emit topNoticeChanged();
}

void ChatViewController::replyMessage(const ChatMessagePtr& message) {
    if (!message) return;
    // The remark is written into the message object itself, so others that hold it see the changed
    // name as well. My own messages keep theirs.
    if (message->type == ChatType::kSingle && !buddyRemark_.isEmpty() && message->fid != senderId_)
        message->name = buddyRemark_;
    replyMessage_ = message;
    replyViewHeight_ = rules::kReplyBarHeight;
    replyView_->setName(message->name);
    replyView_->setText(message->txt);
    emit replyChanged();
    updateCollectionViewInsets();
}

void ChatViewController::cancelReplyButton() { removeReplyUi(); }

void ChatViewController::removeReplyUi() {
    // The stored reply draft is found by the message's conversation, so it is removed while
    // replyMessage_ is still set.
    if (replyMessage_) ReplyDraft::remove(replyMessage_->gId);
    const bool had = bool(replyMessage_);
    replyMessage_.reset();
    replyViewHeight_ = 0;
    // Sent just when a reply was there, since sendMessage() comes through here for plain texts
    // too.
    if (had) emit replyChanged();
    updateCollectionViewInsets();
}

}  // namespace chat
