#include "chat/talk/TalkBaseViewController.h"

#include "chat/list/AudioMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "chat/talk/TalkFiles.h"
#include "chat/voice/AmrConversion.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace chat {

namespace {

// A process-wide flag set by an accepted tap and cleared one second later.
class TapGate {
public:
    bool tryPass(const std::shared_ptr<TimerFactory>& timers) {
        if (blocked_) return false;
        blocked_ = true;
        factory_ = timers ? timers : TimerFactory::defaultFactory();
        if (!factory_) return true;
        timer_ = factory_->createTimer([this] { blocked_ = false; });
        timer_->start(std::chrono::milliseconds(1000), false);
        return true;
    }
    void reset() {
        blocked_ = false;
        timer_.reset();
        factory_.reset();
    }

private:
    bool blocked_ = false;
    std::shared_ptr<TimerFactory> factory_;
    std::unique_ptr<Timer> timer_;
};

TapGate& videoGate() {
    static TapGate gate;
    return gate;
}
TapGate& redPacketGate() {
    static TapGate gate;
    return gate;
}

QString encodedAddress(const QString& media) {
    return QString::fromLatin1(QUrl::toPercentEncoding(media, "!$&'()*+,;=:@/?%#[]-._~"));
}

}  // namespace

TalkBaseViewController::TalkBaseViewController(ChatScreenDependencies deps, std::shared_ptr<TalkServices> services,
                                               QString viewName, QString module)
    : ChatViewController(std::move(deps), std::move(viewName), std::move(module)), services_(std::move(services)) {}

TalkBaseViewController::~TalkBaseViewController() {
    QObject::disconnect(imSignIn_);
    if (source()) source()->sendAction(QStringLiteral("out"));
}

TalkServices* TalkBaseViewController::talkServices() const {
    if (!services_) {
        auto* self = const_cast<TalkBaseViewController*>(this);
        self->services_ = TalkServices::overAccount(account(), dialogViewModel());
    }
    return services_.get();
}

ChatMediaOpener* TalkBaseViewController::mediaOpener() {
    if (!opener_) opener_ = ChatMediaOpener::create(this, account());
    return opener_.get();
}

void TalkBaseViewController::viewDidLoad() {
    ChatViewController::viewDidLoad();
    if (senderId().isEmpty()) setSenderId(talkServices()->loginUid());
    setSenderDisplayName(mlxTr(QStringLiteral("我")));
    picker_ = MLImagePickerWrapper::create(this, this);
    if (picker_) picker_->setAllowPickingGif(true);
    filePicker_ = ChatFilePicker::create(this);
    imSignIn_ = NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::CONNECT_IM_SUCCEED, this, [this](const QVariant&, const QVariantMap&) { sendChatActionIn(); });
    sendChatActionIn();
}

void TalkBaseViewController::viewWillAppear() {
    ChatViewController::viewWillAppear();
    if (source()) source()->resetFlagNum(0);
}

void TalkBaseViewController::viewWillDisappear() {
    // What the unread button still counts stays unread in the conversation list.
    if (source()) source()->resetFlagNum(unreadButtonShown() ? unreadButtonTitle().trimmed().toLongLong() : 0);
    ChatViewController::viewWillDisappear();
    setFileDialogOpen(false);
}

void TalkBaseViewController::sendChatActionIn() {
    if (source()) source()->sendAction(QStringLiteral("in"));
}

// ---- taps ----

void TalkBaseViewController::didTapMessageBubble(int row, const ChatMessagePtr& message) {
    if (!message) return;
    switch (message->msgType) {
    case 6:
        showBigImage(message->fp);
        break;
    case 16: {
        if (!videoGate().tryPass(timers())) return;
        const QString encoded = encodedAddress(message->media);
        // Only http(s) addresses stream; anything else is a file of the video folder by its base name.
        mediaOpener()->playVideo(TalkFiles::videoPlaybackAddress(message->media), encoded);
        break;
    }
    case 7:
        // Only a delivered or received packet opens.
        if (message->sendStatus == 0 || message->sendStatus == 2) return;
        IMLOG(QStringLiteral("点击红包"));
        if (message->txt.isEmpty() || !redPacketGate().tryPass(timers())) return;
        isPushOpenRedMsg(message);
        break;
    case 15:
        if (auto* voice = qobject_cast<AudioMediaItem*>(listModel()->mediaItemAt(row))) voice->tappedMediaItem();
        break;
    case 14: {
        const FileMeta meta = FileMeta::fromMessage(*message);
        const QString dir = FileManager::getReceivedFileSavedDir();
        const QString local = dir + QLatin1Char('/') + meta.fileName;
        if (QFileInfo(local).isFile())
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

void TalkBaseViewController::resetTapGates() {
    videoGate().reset();
    redPacketGate().reset();
}

ImageBrowseItems TalkBaseViewController::getImageUrlList(const ChatMessageList& list) {
    ImageBrowseItems items;
    for (const ChatMessagePtr& m : list) {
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
    if (message->msgType == 7) {
        if (Toast* toast = context().toast()) toast->showToastInfo(mlxTr(QStringLiteral("红包消息暂不支持重发")));
        return;
    }
    auto* alert = new ConfirmAlertView(mlxTr(QStringLiteral("消息重发确认")),
                                       mlxTr(QStringLiteral("该条消息没有发送成功,重发确认吗")),
                                       mlxTr(QStringLiteral("确认")), mlxTr(QStringLiteral("取消")));
    talkServices();
    alert->setResultIndex([services = services_, message](int) {
        if (services) services->resend(message);
    });
    alert->showAlertView(context().window());
}

// ---- sends ----

TalkServices::SendDone TalkBaseViewController::sendCompletion() {
    QPointer<TalkBaseViewController> self(this);
    return [self](int status) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, status] {
                if (!self) return;
                self->finishSendingMessageAnimated(true);
                self->recordGroupLastSendMessageTime(status);
            },
            Qt::QueuedConnection);
    };
}

void TalkBaseViewController::processImagePickerComplete(const QImage& image, const QString& tag) {
    (void)tag;
    recordGroupLastSendMessageTime(0);
    talkServices()->sendImage(image, sendCompletion());
}

void TalkBaseViewController::processGifImagePickerComplete(const QByteArray& gif, double width, double height) {
    recordGroupLastSendMessageTime(0);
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
    if (QFile file(cafPath); file.open(QIODevice::ReadOnly)) caf = file.readAll();
    const QString amr = amr::encodeCafToAmrFile(caf, 1, 16, FaSoundHelper::getSendVoiceSavedDir());
    QFile::remove(cafPath);
    if (!amr.isEmpty()) processVoiceMessageSend(amr);
}

void TalkBaseViewController::clickVideoMeun() {
    auto* sheet = new UIAlertController(QString(), QString());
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
                if (self) self->documentPicked(QUrl::fromLocalFile(path));
            },
            [self] {
                if (self) self->documentPickerCancelled();
            });
        return;
    }
    setFileDialogOpen(true);
}

void TalkBaseViewController::documentPicked(const QUrl& url) {
    setFileDialogOpen(false);
    const QString source = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (!QFileInfo(source).isFile()) {
        IMLOG(QStringLiteral("picked document is not a readable file"));
        return;
    }
    QString path = TalkFiles::copyPickedDocument(source, TalkFiles::pickedDocumentsDir());
    // A copy that cannot be made still sends the document from where it is.
    if (path.isEmpty()) path = source;
    processFilePickerComplete(path, QFileInfo(path).size());
}

void TalkBaseViewController::documentPickerCancelled() {
    setFileDialogOpen(false);
    IMLOG(QStringLiteral("documentPickerWasCancelled"));
}

void TalkBaseViewController::setFileDialogOpen(bool open) {
    if (fileDialogOpen_ == open) return;
    fileDialogOpen_ = open;
    emit fileDialogChanged();
}

void TalkBaseViewController::gotoVoiceRecord() {
    Routes::VoiceRecordArgs args;
    QPointer<TalkBaseViewController> self(this);
    args.didFinishWithAudioAtPath = [self](const QString& path) {
        if (self) self->processVoiceMessageSend(path);
    };
    ViewControllerFactory::present<Routes::VoiceRecord>(navigationController(), args, account());
}

}  // namespace chat
