/*
 * Carries the behaviour that one-to-one and group chat screens share: taps on bubbles, media
 * sends, the long-press menu, drafts and red packets. The conversation's messages and receipts go
 * through source(), uploads and requests through the TalkServices, and other screens through the
 * ChatMediaOpener or ViewControllerFactory. The services, the opener, the menu actions and the
 * red-packet opener are made on first use and then kept. Callbacks that may outlive the screen
 * hold it by QPointer and share ownership of the services, so a request can finish after the
 * screen is closed.
 */
#include "chat/talk/TalkBaseViewController.h"

#include "chat/group/ReplyDraft.h"
#include "chat/input/EmojiView.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "chat/list/MessageMediaItems.h"
#include "chat/stickers/StickerSets.h"
#include "chat/screen/ChatScreenRules.h"
#include "chat/talk/TalkFiles.h"
#include "storage/ChatKinds.h"
#include "chat/voice/AmrConversion.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "server/videocache/VideoCacheProxy.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/ChatRoutes.h"
#include "storage/Dialog.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"
#include "storage/GroupEntity.h"
#include "storage/IMLoginUser.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace chat {

namespace {

// A process-wide flag set by an accepted tap and cleared one second later.
class TapGate {
public:
    bool tryPass(const std::shared_ptr<TimerFactory>& timers) {
        // A refused tap leaves the running timer alone: with taps at 0, 400 and 1100 ms the first
        // and third pass, and the second does not push the end of the block back.
        if (blocked_) return false;
        blocked_ = true;
        // The screen's timers win over the default factory, so a test that supplies its own
        // factory controls when the gate opens again.
        factory_ = timers ? timers : TimerFactory::defaultFactory();
        if (!factory_) return true;
        timer_ = factory_->createTimer([this] { blocked_ = false; });
        timer_->start(std::chrono::milliseconds(1000), false);
        return true;
    }
    void reset() {
        blocked_ = false;
        // The timer goes before the factory that made it.
        timer_.reset();
        factory_.reset();
    }

private:
    bool blocked_ = false;
    // Declared before timer_, so that on destruction the timer is released first, the same order
    // reset() uses.
    std::shared_ptr<TimerFactory> factory_;
    std::unique_ptr<Timer> timer_;
};

// One gate for the whole process, so a tap in one chat screen also holds back a video tap in
// another. Red packets have their own gate: a video just opened does not block them.
TapGate& videoGate() {
    static TapGate gate;
    return gate;
}
TapGate& redPacketGate() {
    static TapGate gate;
    return gate;
}

// A tapped red packet reaches the screen's opener through the tap opener's hook.
void installRedPacketOpening() {
    // The static initialiser runs once per process however many screens are made. The hook is
    // shared by all of them, so it finds its target through the screen passed in and ignores a
    // screen that is not a TalkBaseViewController.
    static const bool once = [] {
        ChatMediaOpener::installRedPacketOpen([](BaseViewController* screen, const ChatMessagePtr& message) {
            if (auto* talk = qobject_cast<TalkBaseViewController*>(screen)) talk->openRedPacket(message);
        });
        return true;
    }();
    (void)once;
}

QString encodedAddress(const QString& media) {
    // The listed characters stay as they are, the percent sign among them, so an address that is
    // already encoded is not encoded twice: "a b%20c" becomes "a%20b%20c". Other characters
    // outside letters and digits are written as their UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(media, "!$&'()*+,;=:@/?%#[]-._~"));
}

}  // namespace

TalkBaseViewController::TalkBaseViewController(ChatScreenDependencies deps, std::shared_ptr<TalkServices> services,
                                               QString viewName, QString module)
    : ChatViewController(std::move(deps), std::move(viewName), std::move(module)), services_(std::move(services)) {
    installRedPacketOpening();
}

TalkBaseViewController::~TalkBaseViewController() {
    // Taken off first, so a sign-in notice can no longer announce "in" for a screen that is
    // leaving.
    QObject::disconnect(imSignIn_);
    if (source()) {
        // The receipt goes out while the conversation is still entered; "out" then closes what
        // sendChatActionIn() opened.
        sendLeavingReceipt();
        source()->sendAction(QStringLiteral("out"));
    }
}

void TalkBaseViewController::sendLeavingReceipt() {
    // The last shown one-to-one message above my read position, mine or the peer's: the peer is
    // told I read up to it (the stored position is not raised).
    const int rows = listModel()->rowCount();
    const ChatMessagePtr last = rows > 0 ? listModel()->messageAt(rows - 1) : nullptr;
    // Stops for an empty list, for a conversation that is not one-to-one and for a last message
    // whose sequence number is not yet positive.
    if (!last || last->type != ChatType::kSingle || last->seq <= 0) return;
    const QString me = source()->loginUid();
    if (me.isEmpty() || (last->tid != me && last->fid != me)) return;
    // With my read position at 9, a last message of 12 sends a receipt; with the position at 12 or
    // above nothing is sent.
    if (last->seq <= source()->ownReadSeq(last->gId)) return;
    const QString peer = last->fid == me ? last->tid : last->fid;
    source()->sendDidReadMsg(last->gId, me, peer, last->seq, last->type);
}

TalkServices* TalkBaseViewController::talkServices() const {
    // Services given to the constructor are used as they are; otherwise they are fetched for this
    // dialog at the first call. The const_cast lets const methods such as fixedMoreMenuItems()
    // trigger that. Code that copies services_ must call this first, or it may copy a null
    // pointer.
    if (!services_) {
        auto* self = const_cast<TalkBaseViewController*>(this);
        self->services_ = chatService().talk(dialogViewModel());
    }
    return services_.get();
}

ChatMediaOpener* TalkBaseViewController::mediaOpener() {
    // Made at the first tap that needs it and kept for the life of the screen, so a maker has to
    // be installed before then to take effect.
    if (!opener_) opener_ = ChatMediaOpener::create(this);
    return opener_.get();
}

void TalkBaseViewController::viewDidLoad() {
    ChatViewController::viewDidLoad();
    setupHTTPCache();
    // A sender id already set is kept. It has to be in place before the menu and red-packet
    // helpers are built, as they copy it.
    if (senderId().isEmpty()) setSenderId(talkServices()->loginUid());
    setSenderDisplayName(mlxTr(QStringLiteral("我")));
    picker_ = MLImagePickerWrapper::create(this, this);
    if (picker_) picker_->setAllowPickingGif(true);
    // Null when no such service is registered; chooseFileUpload() then falls back to the dialog of
    // the view.
    filePicker_ = context().service<ChatFilePicker>();
    // Announces "in" again after every successful sign-in, in addition to the call below for the
    // screen's first load.
    imSignIn_ = NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::CONNECT_IM_SUCCEED, this, [this](const QVariant&, const QVariantMap&) { sendChatActionIn(); });
    sendChatActionIn();
    setChatdraftToInputView();
    // Leaving the screen saves the draft in viewWillDisappear(); this covers an application that
    // quits with the chat still open.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TalkBaseViewController::saveChatdraftToSqlite);
}

void TalkBaseViewController::viewWillAppear() {
    ChatViewController::viewWillAppear();
    if (source()) source()->resetFlagNum(0);
    // Runs at each appearance, while the text draft is put into the composer once, in
    // viewDidLoad().
    restoreReplyDraft();
}

void TalkBaseViewController::viewWillDisappear() {
    hideMenu();
    // Saved while the composer still holds its text and before the base class handles the
    // disappearance.
    saveChatdraftToSqlite();
    // What the unread button still counts stays unread in the conversation list.
    if (source()) source()->resetFlagNum(unreadButtonShown() ? unreadButtonTitle().trimmed().toLongLong() : 0);
    ChatViewController::viewWillDisappear();
    // Lowers the flag, so a dialog left open is not still marked open when the screen comes back.
    setFileDialogOpen(false);
}

void TalkBaseViewController::setupHTTPCache() {
    VideoCacheProxy* proxy = VideoCacheProxy::shared();
    // The proxy is shared by the process: the first chat screen starts it and later ones find it
    // running and leave its settings alone.
    if (!proxy || proxy->isRunning()) return;
    proxy->setConsoleLogEnabled(true);
    proxy->setMaxCacheLength(VideoCacheProxy::kDefaultMaxCacheLength);
    QString error;
    // A failed start is logged and the screen carries on loading.
    if (proxy->start(&error))
        IMLOG(QStringLiteral("Proxy Start Success"));
    else
        IMLOG(QStringLiteral("Proxy Start Failure, %1").arg(error));
}

void TalkBaseViewController::sendChatActionIn() {
    if (source()) source()->sendAction(QStringLiteral("in"));
}

// ---- taps ----

void TalkBaseViewController::didTapMessageBubble(int row, const ChatMessagePtr& message) {
    // The cases are message types: 6 a picture, 16 a video, 7 a red packet, 15 a voice message and
    // 14 a file. A tap on a type not listed does nothing.
    if (!message) return;
    switch (message->msgType) {
    case 6:
        showBigImage(message->fp);
        break;
    case 16: {
        if (!videoGate().tryPass(timers())) return;
        // The player gets two addresses: the one to play, which may lead through the proxy, and
        // the original in encoded form.
        const QString encoded = encodedAddress(message->media);
        // Only http(s) addresses stream, through the caching proxy when it runs; anything else is a
        // file of the video folder by its base name.
        QString address = TalkFiles::videoPlaybackAddress(message->media);
        if (VideoCacheProxy* proxy = VideoCacheProxy::shared(); proxy && TalkFiles::isStreamable(message->media))
            address = proxy->proxyURL(address);
        mediaOpener()->playVideo(address, encoded);
        break;
    }
    case 7:
        // Only a delivered or received packet opens.
        if (message->sendStatus == 0 || message->sendStatus == 2) return;
        IMLOG(QStringLiteral("点击红包"));
        // The text is tested before the gate, so a packet without text does not use up the second
        // and block the next tap.
        if (message->txt.isEmpty() || !redPacketGate().tryPass(timers())) return;
        isPushOpenRedMsg(message);
        break;
    case 15:
        // The voice item handles its own tap; the cast gives null when the row's item is of
        // another kind.
        if (auto* voice = qobject_cast<AudioMediaItem*>(listModel()->mediaItemAt(row))) voice->tappedMediaItem();
        break;
    case 14: {
        const FileMeta meta = FileMeta::fromMessage(*message);
        // The same folder serves both outcomes: the preview reads the file there, and the big-file
        // viewer gets it as its directory along with the checksum and length.
        const QString dir = FileManager::getReceivedFileSavedDir();
        const QString local = dir + QLatin1Char('/') + meta.fileName;
        // Only this message's own file opens at once; another file of the same name does not.
        if (talkServices() && talkServices()->isReceivedFileComplete(local, meta.fileMd5, meta.fileLength))
            mediaOpener()->previewDocument(local, meta.fileName);
        else
            mediaOpener()->openBigFile({meta.fileName, dir, meta.fileMd5, meta.fileLength, meta.fileUrl, true});
        break;
    }
    default:
        break;
    }
}

void TalkBaseViewController::isPushOpenRedMsg(const ChatMessagePtr& message) { mediaOpener()->openRedPacket(message); }

// The gates are process-wide and outlive any screen, so the block left by one tap would otherwise
// carry over to the next user of the gates. The red-packet opener keeps a gate of its own, cleared
// here too.
void TalkBaseViewController::resetTapGates() {
    videoGate().reset();
    redPacketGate().reset();
    RedPacketOpener::resetTapGate();
}

ImageBrowseItems TalkBaseViewController::getImageUrlList(const ChatMessageList& list) {
    ImageBrowseItems items;
    for (const ChatMessagePtr& m : list) {
        // This test must stay the same as the one in showBigImage(), which counts positions in the
        // list built here.
        if (!m || m->msgType != 6) continue;
        if (TalkFiles::isStreamable(m->media))
            items << ImageBrowseModel::withUrl(QUrl(m->media.trimmed()).toString(QUrl::FullyEncoded));
        else
            items << ImageBrowseModel::withPath(FileManager::getSendPicSavedDirHasSlash() +
                                                FileMeta::safeFileName(m->media));
    }
    return items;
}

void TalkBaseViewController::showBigImage(const QString& fp) {
    // Every loaded message, not only the shown window: a picture scrolled out is still found.
    const ChatMessageList all = messages();
    // index counts pictures, not messages: for text, picture A, text, picture B, a tap on B gives
    // 1. It stays 0 when no picture has the tapped fp.
    int index = 0, i = 0;
    for (const ChatMessagePtr& m : all) {
        if (!m || m->msgType != 6) continue;
        if (m->fp == fp) index = i;
        ++i;
    }
    mediaOpener()->showPictures(getImageUrlList(all), index);
}

void TalkBaseViewController::didTapResendMessage(int row, const ChatMessagePtr& message) {
    (void)row;
    if (!message) return;
    // Red packets are not sent again; the user gets a notice and no question.
    if (message->msgType == 7) {
        if (Toast* toast = context().toast()) toast->showToastInfo(mlxTr(QStringLiteral("红包消息暂不支持重发")));
        return;
    }
    auto* alert = new ConfirmAlertView(mlxTr(QStringLiteral("消息重发确认")),
                                       mlxTr(QStringLiteral("该条消息没有发送成功,重发确认吗")),
                                       mlxTr(QStringLiteral("确认")), mlxTr(QStringLiteral("取消")));
    // Called to make sure services_ is filled before the lambda copies it.
    talkServices();
    // Holds the services and the message rather than the screen, so the answer still works if the
    // screen closes while the question is up.
    alert->setResultIndex([services = services_, message](int) {
        if (services) services->resend(message);
    });
    alert->showAlertView(context().window());
}

// ---- sends ----

TalkServices::SendDone TalkBaseViewController::sendCompletion() {
    QPointer<TalkBaseViewController> self(this);
    return [self](int status) {
        // The result may come in on another thread. It is posted to the application object's
        // thread, and the screen pointer is tested there, when the call runs, not when it is
        // queued.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, status] {
                if (!self) return;
                self->finishSendingMessageAnimated(true);
                // The second half of a pair: each send below records 0 before it starts, and this
                // call records the status it ended with.
                self->recordGroupLastSendMessageTime(status);
            },
            Qt::QueuedConnection);
    };
}

void TalkBaseViewController::processImagePickerComplete(const QImage& image, const QString& tag) {
    (void)tag;
    // Recorded before the upload, so the send counts from the moment it is made and not from when
    // it finishes.
    recordGroupLastSendMessageTime(0);
    talkServices()->sendImage(image, sendCompletion());
}

void TalkBaseViewController::processGifImagePickerComplete(const QByteArray& gif, double width, double height) {
    recordGroupLastSendMessageTime(0);
    // Width and height lose their fraction in the conversion: 120.9 is sent as 120.
    talkServices()->sendGifImageData(gif, qint64(width), qint64(height), sendCompletion());
}

void TalkBaseViewController::processVideoPickerComplete(const QString& path, const QImage& cover) {
    recordGroupLastSendMessageTime(0);
    talkServices()->sendVideo(path, cover, sendCompletion());
}

void TalkBaseViewController::processFilePickerComplete(const QString& path, qint64 fileLength) {
    recordGroupLastSendMessageTime(0);
    talkServices()->sendFile(path, fileLength, sendCompletion());
}

void TalkBaseViewController::processVoiceMessageSend(const QString& amrPath) {
    recordGroupLastSendMessageTime(0);
    talkServices()->sendVoice(amrPath, sendCompletion());
}

void TalkBaseViewController::sendVoiceRecording(const QString& cafPath, int seconds) {
    (void)seconds;
    QByteArray caf;
    // A file that cannot be opened leaves caf empty; the steps below still run, and the result of
    // the encoder decides whether something is sent.
    if (QFile file(cafPath); file.open(QIODevice::ReadOnly)) caf = file.readAll();
    const QString amr = amr::encodeCafToAmrFile(caf, 1, 16, FaSoundHelper::getSendVoiceSavedDir());
    // The recording is deleted whether or not the conversion worked, so callers must not use
    // cafPath after this call.
    QFile::remove(cafPath);
    // An empty path from the encoder means there is no voice file, and nothing is sent.
    if (!amr.isEmpty()) processVoiceMessageSend(amr);
}

QList<MoreMenuItem> TalkBaseViewController::fixedMoreMenuItems() const {
    QList<MoreMenuItem> items{
        {QStringLiteral("chat_photo_ic"), QStringLiteral("chat_plus_func_image_pressed"), mlxTr(QStringLiteral("照片")), MoreAlbum},
        {QStringLiteral("chat_ca_ic"), QStringLiteral("chat_plus_func_photo_pressed"), mlxTr(QStringLiteral("拍照")), MoreCamera},
        {QStringLiteral("chat_video_ic"), QStringLiteral("chat_plus_func_video_pressed"), mlxTr(QStringLiteral("视频")), MoreVideo},
    };
    // Asked each time the menu is built, so the fourth entry follows what the services report at
    // that moment.
    if (talkServices()->redPacketsOffered())
        items.append({QStringLiteral("chat_red_ic"), QStringLiteral("chat_plus_func_red_pressed"),
                      mlxTr(QStringLiteral("发红包")), MoreRedPacket});
    return items;
}

// fileAction is the id the calling screen gave its file entry. The result tells that screen
// whether the action was one of these; false leaves it to the caller. A media action counts as
// handled even when there is no picker to run it.
bool TalkBaseViewController::runMediaMoreAction(int actionId, int fileAction) {
    if (actionId == MoreAlbum) {
        if (imagePickerWrapper()) imagePickerWrapper()->takeAlbum();
    } else if (actionId == MoreCamera) {
        if (imagePickerWrapper()) imagePickerWrapper()->takePhoto();
    } else if (actionId == MoreVideo) {
        clickVideoMeun();
    } else if (actionId == fileAction) {
        chooseFileUpload();
    } else {
        return false;
    }
    return true;
}

void TalkBaseViewController::clickVideoMeun() {
    auto* sheet = new UIAlertController(QString(), QString());
    // The sheet is shown on the window and its answer comes later, so the actions check that the
    // screen still exists.
    QPointer<TalkBaseViewController> self(this);
    sheet->addAction(mlxTr(QStringLiteral("拍摄")), UIAlertController::Default, [self] {
        if (self) self->chooseVideoSource(1);
    });
    sheet->addAction(mlxTr(QStringLiteral("从手机相册选择")), UIAlertController::Default, [self] {
        if (self) self->chooseVideoSource(2);
    });
    sheet->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    sheet->present(context().window());
}

void TalkBaseViewController::chooseVideoSource(int index) {
    if (!picker_) return;
    // 1 records a new video and 2 picks one from the album, the numbers clickVideoMeun() passes;
    // other values do nothing.
    if (index == 1) picker_->takeVideo();
    if (index == 2) picker_->takeAlbumVideo();
}

QStringList TalkBaseViewController::fileNameFilters() const { return TalkFiles::documentNameFilters(); }

void TalkBaseViewController::chooseFileUpload() {
    if (filePicker_) {
        QPointer<TalkBaseViewController> self(this);
        filePicker_->chooseFile(
            fileNameFilters(),
            [self](const QString& path) {
                // The path is wrapped as a URL so that both ways of picking end in
                // documentPicked().
                if (self) self->documentPicked(QUrl::fromLocalFile(path));
            },
            [self] {
                if (self) self->documentPickerCancelled();
            });
        return;
    }
    // Without a picker service the flag is raised instead, and fileDialogChanged tells the view
    // that the state has changed.
    setFileDialogOpen(true);
}

void TalkBaseViewController::documentPicked(const QUrl& url) {
    setFileDialogOpen(false);
    const QString source = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // A folder, a path that no longer exists or an address that is not a local file stops here,
    // with a log line and no send.
    if (!QFileInfo(source).isFile()) {
        IMLOG(QStringLiteral("picked document is not a readable file"));
        return;
    }
    QString path = TalkFiles::copyPickedDocument(source, TalkFiles::pickedDocumentsDir());
    // A copy that cannot be made still sends the document from where it is.
    if (path.isEmpty()) path = source;
    // The size is read from the file that is really sent, the copy or the original.
    processFilePickerComplete(path, QFileInfo(path).size());
}

void TalkBaseViewController::documentPickerCancelled() {
    setFileDialogOpen(false);
    IMLOG(QStringLiteral("documentPickerWasCancelled"));
}

void TalkBaseViewController::setFileDialogOpen(bool open) {
    // Several paths lower the flag, such as a choice followed by leaving the screen; an unchanged
    // value does not signal the view again.
    if (fileDialogOpen_ == open) return;
    fileDialogOpen_ = open;
    emit fileDialogChanged();
}

void TalkBaseViewController::gotoVoiceRecord() {
    Routes::VoiceRecordArgs args;
    QPointer<TalkBaseViewController> self(this);
    // The recording is a CAF file: converted to AMR like a held recording (one that is shorter
    // than a whole second is dropped), and the recorder closes either way.
    args.didFinishWithAudioAtPath = [self](const QString& path) {
        // Nobody is left to send the recording, so the file is removed here.
        if (!self) {
            QFile::remove(path);
            return;
        }
        const int seconds = rules::wholeSeconds(recordingSeconds(path));
        // sendVoiceRecording() deletes the file itself, so only the short recording has to be
        // removed here.
        if (seconds >= 1) self->sendVoiceRecording(path, seconds);
        else QFile::remove(path);
        self->dismissViewControllerAnimated(true);
    };
    args.didCancel = [self] {
        if (self) self->dismissViewControllerAnimated(true);
    };
    ViewControllerFactory::present<Routes::VoiceRecord>(navigationController(), args);
}

// ---- long-press menu ----

void TalkBaseViewController::updateTempMessage(int row) {
    if (row < 0 || row >= listModel()->rowCount()) return;
    // Keeps the message, not the row: rows can shift while the menu is open, and the entry chosen
    // must act on the message that was pressed.
    tempMsgP_ = listModel()->messageAt(row);
}

MessageMenuViewer TalkBaseViewController::menuViewer() const {
    MessageMenuViewer viewer;
    viewer.me = senderId();
    // tempMsg_ holds either a roster element or a group, and its exact type tells which kind of
    // chat this is. A null pointer of either type leaves the viewer's default screen, and the
    // group's owner and role are filled in for a real group.
    if (tempMsg_.metaType() == QMetaType::fromType<RosterElementEntityPtr>()) {
        if (tempMsg_.value<RosterElementEntityPtr>()) viewer.screen = MessageMenuViewer::Screen::OneToOne;
    } else if (tempMsg_.metaType() == QMetaType::fromType<GroupEntityPtr>()) {
        if (const GroupEntityPtr group = tempMsg_.value<GroupEntityPtr>()) {
            viewer.screen = MessageMenuViewer::Screen::Group;
            viewer.groupOwner = group->g_owner_user_uid;
            viewer.myRole = group->role;
        }
    }
    return viewer;
}

void TalkBaseViewController::longPressAction(int row) {
    updateTempMessage(row);
    const ChatMessagePtr m = row >= 0 && row < listModel()->rowCount() ? listModel()->messageAt(row) : nullptr;
    if (!m) return;
    MessageMenuSubject subject;
    subject.msgType = m->msgType;
    subject.sender = m->fid;
    subject.timeMs = m->time;
    // Taken from the media item the row shows rather than from the message type.
    subject.redPacket = qobject_cast<RedPacketMediaItem*>(listModel()->mediaItemAt(row)) != nullptr;
    QVariantList entries;
    // The entries depend on the time as well, so they are worked out at each long press and not
    // kept.
    for (const MessageMenuItem& item : messageMenuItems(menuViewer(), subject, IMLoginUser::now().toMSecsSinceEpoch()))
        entries.append(QVariantMap{{"type", QVariant::fromValue<qulonglong>(item.itemType)},
                                   {"title", item.title},
                                   {"image", item.image}});
    showMenu(row, entries);
}

void TalkBaseViewController::menuEntryChosen(const QVariantMap& entry) {
    if (!tempMsgP_) return;
    // The number that longPressAction() stored under "type" comes back here as the choice.
    menuActions()->choose(entry.value(QStringLiteral("type")).toULongLong(), tempMsgP_);
}

void TalkBaseViewController::updateUnreadBtnStatus(qint64 count) {
    // The title is read before the base class handles the new count, which may change it. The menu
    // closes when the count goes from 1 to 0; a step from 3 to 0 leaves it open.
    const bool lastOneRead = count == 0 && unreadButtonTitle() == u"1";
    ChatViewController::updateUnreadBtnStatus(count);
    if (lastOneRead) hideMenu();
}

MessageMenuActions* TalkBaseViewController::menuActions() {
    // Built once with this screen as parent. The uid, the nickname and the group id are copied at
    // that moment and are not refreshed by later calls; groupId stays at its default in a
    // one-to-one chat.
    if (!menuActions_) {
        MessageMenuActor actor;
        actor.myUid = senderId();
        actor.myNickname = talkServices()->loginNickname();
        if (tempMsg_.metaType() == QMetaType::fromType<GroupEntityPtr>())
            if (const GroupEntityPtr group = tempMsg_.value<GroupEntityPtr>()) actor.groupId = group->g_id;
        menuActions_ = new MessageMenuActions(menuPorts(), actor, timers(), this);
    }
    return menuActions_;
}

MessageMenuPorts TalkBaseViewController::menuPorts() {
    // Fills services_ for the copy on the next line; the lambdas below use it without a null test.
    talkServices();
    std::shared_ptr<TalkServices> services = services_;
    QPointer<TalkBaseViewController> self(this);
    MessageMenuPorts p;
    // The ports fall into two groups. Those that need the screen hold it weakly and do nothing
    // once it is gone, in which case done is not called either; those that talk to the services
    // own a share of them and still work.
    p.withDraw = [self](const ChatMessagePtr& m, std::function<void(int)> done) {
        if (self && self->source()) self->source()->withDraw(m, std::move(done));
    };
    p.deleteMessage = [self](const ChatMessagePtr& m) {
        if (self && self->source()) self->source()->deleteMessage(m);
    };
    p.forward = [self](const ForwardRequest& request) {
        if (!self) return;
        ViewControllerFactory::open<Routes::Forward>(self->navigationController(), {request.message, request.confirm});
    };
    p.finishSendingMessage = [self] {
        if (self) self->finishSendingMessage();
    };
    p.replyMessage = [self](const ChatMessagePtr& m) {
        if (self) self->replyMessage(m);
    };
    p.keepReplyDraft = [](const ChatMessage& m) { ReplyDraft::write(m); };
    p.setClipboard = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
    p.toast = [self](const QString& text) {
        if (self) self->showScreenToast(text);
    };
    p.toastOk = [self](const QString& text) {
        if (!self) return;
        if (Toast* toast = self->context().toast()) toast->showUserDefineToast_OK(text);
    };
    p.addFavorite = [services](const QVariantMap& body, std::function<void(bool)> done) {
        services->addFavorite(body, std::move(done));
    };
    p.syncEmoji = [services] { services->syncEmoji(); };
    p.postReashEmoji = [] { NotificationCenter::defaultCenter().post(EmojiView::reloadNotification); };
    p.groupBanned = [services](const QVariantMap& body, std::function<void(bool)> done) {
        services->groupBanned(body, std::move(done));
    };
    p.removeMember = [services](const RemoveMemberRequest& r, std::function<void(bool, const QString&)> done) {
        services->removeMembers(r.gid, r.membersBeDelete, std::move(done));
    };
    p.isInGroupList = [services](const QString& gid) { return services->isInGroupList(gid); };
    p.resetGroupAvatarCache = [](const QString& gid) { NotificationCenterFactory::resetGroupAvatarCache_POST(gid); };
    return p;
}

// ---- drafts ----

QString TalkBaseViewController::conversationId() const { return dialog() ? dialog()->gId() : QString(); }

void TalkBaseViewController::setChatdraftToInputView() {
    if (!source() || !dialog()) return;
    // The draft is looked up under the same conversation id and chat type that
    // saveChatdraftToSqlite() writes.
    const QString draft = source()->findChatDraft(dialog()->gId(), dialog()->chatType());
    if (draft.isEmpty()) return;
    ChatComposerTextView* text = composer();
    QTextDocument snippet;
    QTextCursor(&snippet).insertText(draft);
    // The draft is plain text with tokens in brackets. They become pictures in a scratch document,
    // sized for the composer's font, before the result is handed to the composer.
    StickerDataManager::sharedInstance().replaceEmojiForDocument(&snippet, text->font());
    text->setAttributedText(QTextDocumentFragment(&snippet));
    // The text was set by code, so the toolbar is told of the change explicitly.
    inputToolbar()->contentView()->textViewDidChange(true);
    // A draft of blanks is put back but does not take the focus.
    if (draft.trimmed().isEmpty()) return;
    after(0.7, [this] { composer()->becomeFirstResponder(); });
}

void TalkBaseViewController::saveChatdraftToSqlite() {
    if (!source() || !dialog()) return;
    // An empty composer is passed on as well, so that clearing the text also clears the earlier
    // draft.
    source()->updateChatDraft(currentlyComposedMessageText(), dialog()->dialogName(), dialog()->dialogId(),
                              dialog()->gId(), dialog()->chatType());
}

void TalkBaseViewController::restoreReplyDraft() {
    // The kept reply is looked up by conversation, so a reply begun in another chat does not
    // appear here.
    if (ChatMessagePtr kept = ReplyDraft::read(conversationId())) replyMessage(kept);
}

// ---- red packets ----

QObject* TalkBaseViewController::redCard() const { return redCard_.data(); }

void TalkBaseViewController::openRedPacket(const ChatMessagePtr& message) {
    if (!message) return;
    const int row = listModel()->rowOf(message->fp);
    // A message that is not among the shown rows gives row -1 and a null item; the opener is still
    // called with the message.
    auto* item = qobject_cast<RedPacketMediaItem*>(row >= 0 ? listModel()->mediaItemAt(row) : nullptr);
    redPacketOpener()->isPushOpenRedMsg(message, item);
}

RedPacketOpener* TalkBaseViewController::redPacketOpener() {
    if (!redOpener_) {
        // The opener wants a clock, and the timer factory may be one as well, as a test's can be;
        // if it is not, the cast hands over null.
        std::shared_ptr<Clock> clock = std::dynamic_pointer_cast<Clock>(timers());
        redOpener_ = new RedPacketOpener(redPacketPorts(), {senderId(), talkServices()->loginNickname()}, clock, this);
    }
    return redOpener_;
}

void TalkBaseViewController::storeRedPackState(qint64 state, qint64 redId) {
    // Every loaded copy with this packet id is updated in memory first, so the bubbles agree with
    // the state that is then stored for the conversation.
    for (const ChatMessagePtr& m : messages())
        if (m && m->msgType == 7 && m->redId == redId) m->redpackState = qint32(state);
    if (source()) source()->updateRedPackState(state, redId, conversationId());
}

RedPacketPorts TalkBaseViewController::redPacketPorts() {
    talkServices();
    std::shared_ptr<TalkServices> services = services_;
    QPointer<TalkBaseViewController> self(this);
    // The loading HUD goes when the check's reply arrives.
    auto hud = std::make_shared<QPointer<Toast>>();
    RedPacketPorts p;
    p.getRedPacks = [services, hud](const QVariantMap& params, RedPacketPorts::Reply reply) {
        services->getRedPacks(params, [hud, reply = std::move(reply)](const std::optional<QVariant>& object) {
            // The loading toast is removed before the reply is handed on, since the reply may show
            // an error through the same toast and that must not be removed with it. This happens
            // for an empty reply too.
            if (*hud) (*hud)->removeToast();
            *hud = nullptr;
            if (reply) reply(object);
        });
    };
    p.openRedPacks = [services](const QVariantMap& params, RedPacketPorts::Reply reply) {
        services->openRedPacks(params, std::move(reply));
    };
    p.updateRedPackState = [self](qint64 state, qint64 redId) {
        if (self) self->storeRedPackState(state, redId);
    };
    p.showLoading = [self, hud](const QString& text) {
        if (!self) return;
        if (Toast* toast = self->context().toast()) {
            toast->showLoadingWithContent(text);
            *hud = toast;
        }
    };
    p.showError = [self](const QString& text) {
        if (!self) return;
        if (Toast* toast = self->context().toast()) toast->showToastError(text);
    };
    p.goOpenRedViewController = [self](const QVariantMap& reply) {
        if (self) ViewControllerFactory::goOpenRedViewController(self->navigationController(), reply);
    };
    p.fillComposer = [self](const QString& text) {
        if (!self) return;
        self->composer()->setText(text);
        self->inputToolbar()->contentView()->textViewDidChange(true);
    };
    // Counts as not muted once the screen is gone.
    p.getMutedState = [self] { return self && self->getMutedState(); };
    p.makeCard = [self]() -> OpenHongCardView* {
        if (!self) return nullptr;
        OpenHongCardView* card = self->chatService().makeRedPacketCard();
        if (!card) return nullptr;
        // A card that already has a parent keeps it; otherwise the screen owns it and deletes it
        // with itself.
        if (!card->parent()) card->setParent(self);
        // Tells the view when the card goes away, so it reads redCard() again.
        QObject::connect(card, &QObject::destroyed, self, [self] {
            if (self) emit self->redCardChanged();
        });
        // Set before the signal, so a listener that asks for redCard() gets the new card.
        self->redCard_ = card;
        emit self->redCardChanged();
        return card;
    };
    p.avatarAddress = [services](const ChatMessage& m) {
        // Base address and version come from the services, the sender and own avatar from the
        // message; no screen is needed.
        return RedPacketOpener::cardAvatarAddress(services->avatarBase(), m.fid, services->avatarVersion(m.fid), m.avatar);
    };
    return p;
}

}  // namespace chat
