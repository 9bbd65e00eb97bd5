/*
 * Turns a tap on a voice bubble into sound and keeps the state that the bubble displays.
 * onPlayButton() stops a playing voice, replays the cached WAV, decodes a stored voice or starts a
 * download; the last two meet in decodeAndPlay(), which fills cachePath_ and hands over to
 * playAudio(). audioPlayer_ holds the current player, and stopAudio() takes it down for taps,
 * failures, normal ends and stop requests alike. A starting item first posts the stop request and
 * only then subscribes to it through stopConnection_.
 */
#include "chat/list/AudioMediaItem.h"

#include "chat/list/ChatBubbleImageFactory.h"

#include "chat/voice/AudioDevices.h"
#include "chat/voice/MessageTones.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "storage/ChatMessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <unistd.h>

namespace chat {

namespace {
// Without an application object there is no main thread to compare with, so the answer is true and
// callers act directly instead of queueing.
bool onMainThread() {
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

// An empty fid counts as incoming even if the login id is empty too. The account is kept only
// weakly, so later uses must lock it and cope with null. Forming cachePath_ also creates the cache
// folder when it is not there yet.
AudioMediaItem::AudioMediaItem(const QString& audioFileName, double mediaRuntime,
                               std::shared_ptr<VoiceAccount> account, const QString& fid, QObject* parent)
    : ChatMediaItem(!fid.isEmpty() && account && fid == account->currentLoginUserId(), parent),
      audioFileName_(audioFileName),
      mediaRuntime_(mediaRuntime),
      account_(account),
      fid_(fid),
      helper_(account),
      cachePath_(generateAudioCachePath(audioFileName)) {}

AudioMediaItem* AudioMediaItem::fromMessage(const ChatMessage& message, std::shared_ptr<VoiceAccount> account,
                                            QObject* parent) {
    if (message.msgType != 15) return nullptr;
    return new AudioMediaItem(FaSoundHelper::audioFileNameForMedia(message.media), double(message.mediaRuntime),
                              std::move(account), message.fid, parent);
}

AudioMediaItem::~AudioMediaItem() {
    stopPlayRequestNotificatin_REMOVE();
    if (audioPlayer_) audioPlayer_->stop();
}

// ---- views ----

float AudioMediaItem::voiceWidthFor(double seconds) {
    // The comparison also turns a negative or NaN duration into 0. Ten seconds give 20 + 60 = 80;
    // from 60 seconds on the width stays at 180.
    const float s = static_cast<float>(seconds > 0 ? seconds : 0);
    return std::min(2.0f * s, 120.0f) + 60.0f;
}

QSizeF AudioMediaItem::mediaViewDisplaySize() const {
    // A ten-second voice takes 80 + 60 = 140 when outgoing and 80 + 40 = 120 when incoming.
    const float w = voiceWidthFor(mediaRuntime_);
    return QSizeF(w + (appliesMediaViewMaskAsOutgoing() ? 60.0f : 40.0f), 40);
}

QUrl AudioMediaItem::mediaViewComponent() const {
    if (audioFileName_.isEmpty()) return {};
    return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/AudioBubble.qml"));
}

QString AudioMediaItem::timeFormatted1(double seconds) {
    // Written as a negation so that NaN also gives "0''". Fractions are cut, not rounded: 7.9
    // seconds show as "7''".
    if (!(seconds > 0)) return QStringLiteral("0''");
    return QStringLiteral("%1''").arg(static_cast<qint64>(seconds));
}

QUrl AudioMediaItem::bubbleSource() const {
    return ChatBubbleImageFactory().bubbleImage(appliesMediaViewMaskAsOutgoing()).source;
}

QVariantMap AudioMediaItem::bubbleCaps() const {
    const QMargins caps = ChatBubbleImageFactory().bubbleImage(appliesMediaViewMaskAsOutgoing()).capInsets;
    return {{QStringLiteral("top"), caps.top()},
            {QStringLiteral("left"), caps.left()},
            {QStringLiteral("bottom"), caps.bottom()},
            {QStringLiteral("right"), caps.right()}};
}

QString AudioMediaItem::stillImage() const {
    return appliesMediaViewMaskAsOutgoing() ? QStringLiteral("chatting_voice_normal_r")
                                            : QStringLiteral("chatting_voice_normal_l");
}

QStringList AudioMediaItem::animationImages() const {
    const QString still = stillImage();
    return {still + QStringLiteral("_1"), still + QStringLiteral("_2"), still + QStringLiteral("_3")};
}

void AudioMediaItem::clearCachedMediaViews() {
    stopAudio();
    // Set before the base call, so a rebuild that the base sets off already finds the parts
    // released.
    viewReleased_ = true;
    // The base bumps the view generation, so the cell builds the view again.
    ChatMediaItem::clearCachedMediaViews();
}

void AudioMediaItem::viewBuilt() {
    // Only the first call after a release notifies; later calls change nothing and cause no
    // further bindings to run.
    if (!viewReleased_) return;
    viewReleased_ = false;
    notifyChanged();
}

QString AudioMediaItem::description() const {
    return QStringLiteral("<AudioMediaItem: appliesMediaViewMaskAsOutgoing=%1, audioFileName=%2, mediaRuntime=%3>")
        .arg(yesNo(appliesMediaViewMaskAsOutgoing()), audioFileName_)
        .arg(mediaRuntime_);
}

// ---- cache ----

QString AudioMediaItem::audioCacheDir() {
    // The user id in the name gives each user of a shared temporary folder a separate directory,
    // for example imclient-voice-1000.
    const QString dir = QDir::tempPath() + QStringLiteral("/imclient-voice-") + QString::number(::getuid());
    const QFileInfo info(dir);
    if (!info.exists()) {
        // Permissions are set only on a folder created here. The check below uses a new QFileInfo
        // because the first one may still hold the state from before the creation.
        if (!QDir().mkpath(dir)) return {};
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Another user's folder, or a link planted in its place, is not used.
    const QFileInfo made(dir);
    if (made.isSymLink() || !made.isDir() || made.ownerId() != ::getuid()) return {};
    return dir;
}

QString AudioMediaItem::generateAudioCachePath(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    const QString dir = audioCacheDir();
    if (dir.isEmpty()) return {};
    QString base = FaSoundHelper::safeBaseName(fileName);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // The last extension goes: "abc.amr" becomes "abc". A dot at index 0 is kept, since cutting
    // there would leave an empty name and the path would be the folder itself.
    if (dot > 0) base.truncate(dot);
    return dir + QLatin1Char('/') + base;
}

bool AudioMediaItem::hasCacheData(const QString& fileName) const {
    const QString path = generateAudioCachePath(fileName);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool AudioMediaItem::cacheVideo(const QByteArray& data, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only in commit(). After a short
    // write the function returns without committing, so an existing file at the path keeps its
    // content.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) return false;
    return out.commit();
}

// ---- taps, download, decode ----

void AudioMediaItem::onPlayButton() {
    // The order matters: a playing voice is stopped before anything else is looked at, and the
    // sources are then tried from cheapest to dearest, the decoded file, the voice folder and the
    // network.
    if (isPlaying()) {
        stopAudio();
        return;
    }
    // One download at a time: a tap while it runs waits for it.
    if (downloading_) return;
    if (hasCacheData(audioFileName_)) {
        playAudio();
        return;
    }
    const QString local = FaSoundHelper::getSendVoiceSavedPath(audioFileName_);
    if (QFileInfo(local).isFile()) {
        decodeAndPlay(local);
        return;
    }
    download();
}

void AudioMediaItem::download() {
    const bool incoming = !appliesMediaViewMaskAsOutgoing();
    downloading_ = true;
    ++downloadsStarted_;
    // Only incoming voices show the bar; an outgoing one downloads without it, though progress_ is
    // still updated.
    if (incoming) progressVisible_ = true;
    notifyChanged();
    // The callbacks may run after the item is deleted, so they go through a guarded pointer
    // instead of a bare this.
    QPointer<AudioMediaItem> self(this);
    helper_.downloadVoice(
        audioFileName_,
        [self](qint64 done, qint64 total) {
            // An unknown or zero total would make the division meaningless. With 50 of 200 bytes
            // the progress is 0.25.
            if (!self || total <= 0) return;
            self->progress_ = double(done) / double(total);
            self->notifyChanged();
        },
        [self](bool success, const QString& savedPath) {
            if (!self) return;
            self->downloading_ = false;
            if (!success) {
                // The bar stays where it stopped.
                self->notifyChanged();
                if (const auto a = self->account_.lock()) a->showToastWarn(mlxTr(QStringLiteral("语音留言文件下载失败！")));
                return;
            }
            self->progress_ = 1.0;
            // Decoding runs while the bar is still visible and full; the bar is hidden afterwards
            // whether or not the voice could be played.
            self->decodeAndPlay(savedPath);
            self->progressVisible_ = false;
            self->notifyChanged();
        });
}

void AudioMediaItem::decodeAndPlay(const QString& voicePath) {
    // An empty cachePath_ means that no cache folder could be used, which ends in the same message
    // as a failed decode. On success playAudio() reads the file just written.
    if (cachePath_.isEmpty() || !FaSoundHelper::decodeVoiceFileToCache(voicePath, cachePath_)) {
        stopAudio();
        if (const auto a = account_.lock()) a->showToastWarn(mlxTr(QStringLiteral("语音文件无法播放")));
        return;
    }
    playAudio();
}

// ---- playing ----

void AudioMediaItem::playAudio() {
    if (!onMainThread()) {
        // The queued call has this item as its context, so it is dropped if the item is deleted
        // first.
        QMetaObject::invokeMethod(this, [this] { playAudio(); }, Qt::QueuedConnection);
        return;
    }
    if (cachePath_.isEmpty()) {
        if (const auto a = account_.lock()) a->showToastWarn(mlxTr(QStringLiteral("未找到本地文件")));
        return;
    }
    // Posted on the main thread, the request reaches every listener before this item listens.
    stopPlayRequestNotificatin_POST(QString::number(hash()));
    // A player left from an earlier start is taken down here, before audioPlayer_ is assigned
    // again.
    stopAudio();

    QFile f(cachePath_);
    // A file that cannot be opened becomes an empty array; it is still handed to the player, whose
    // finished signal reports the outcome.
    const QByteArray wav = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    audioPlayer_ = audio::AudioBackend::current()->makePlayer();
    audio::VoicePlayer* player = audioPlayer_.get();
    connect(player, &audio::VoicePlayer::finished, this,
            [this, player](bool ok, const QString& error) {
                // A signal from a player that has since been replaced or dropped must not end the
                // current playback.
                if (audioPlayer_.get() != player) return;
                // No output device: said, unlike a file that does not play (only logged).
                if (!ok && player->noOutputDevice())
                    if (const auto a = account_.lock()) a->showToastWarn(mlxTr(QStringLiteral("未检测到音频输出设备")));
                playerFinished(ok, error);
            });
    // Animation and subscription are in place before play(), so a finish reported from within that
    // call still finds them and undoes both.
    setAnimating(true);
    stopPlayRequestNotificatin_ADD();
    player->play(wav);
}

void AudioMediaItem::playerFinished(bool successfully, const QString& error) {
    if (!successfully) {
        IMLOG(QStringLiteral("[语音] 播放出错：%1").arg(error));
        stopPlayRequestNotificatin_REMOVE();
        stopAudio();
        return;
    }
    // Unsubscribed explicitly because stopAudio() does so only while the player still reports
    // playing, which a finished one may no longer do.
    stopPlayRequestNotificatin_REMOVE();
    stopAudio();
    // The end tone follows a voice that played through, not one that failed or was stopped.
    PromtHelper::sharedInstance().audioPlayEndPromt();
}

void AudioMediaItem::stopAudio() {
    if (audioPlayer_) {
        if (audioPlayer_->isPlaying()) stopPlayRequestNotificatin_REMOVE();
        // Dropped later: stop() may come from the player's own signal.
        std::unique_ptr<audio::VoicePlayer> player = std::move(audioPlayer_);
        // Disconnected before stop(), so a finished signal raised by stopping cannot enter
        // playerFinished() and sound the end tone.
        player->disconnect(this);
        player->stop();
        player.release()->deleteLater();
    }
    if (onMainThread()) {
        setAnimating(false);
    } else {
        // Off the main thread the flag is changed through the item's event loop, because its
        // change signal drives the view.
        QPointer<AudioMediaItem> self(this);
        QMetaObject::invokeMethod(
            this, [self] { if (self) self->setAnimating(false); }, Qt::QueuedConnection);
    }
}

bool AudioMediaItem::isPlaying() const { return audioPlayer_ && audioPlayer_->isPlaying(); }

void AudioMediaItem::setAnimating(bool on) {
    if (animating_ == on) return;
    animating_ = on;
    notifyChanged();
}

// ---- the stop request ----

void AudioMediaItem::stopPlayRequestNotificatin_POST(const QString& object) {
    NotificationCenter::defaultCenter().post(stopPlayRequestNotification, object.isEmpty() ? QVariant() : QVariant(object));
}

void AudioMediaItem::stopPlayRequestNotificatin_ADD() {
    // A second subscription would overwrite the stored handle and leave the first one impossible
    // to remove.
    if (stopConnection_) return;
    stopConnection_ = NotificationCenter::defaultCenter().addObserver(
        stopPlayRequestNotification, this, [this](const QVariant&, const QVariantMap&) { stopAudioforNotitication(); });
}

void AudioMediaItem::stopPlayRequestNotificatin_REMOVE() {
    if (!stopConnection_) return;
    QObject::disconnect(stopConnection_);
    // Cleared so that listening() turns false and the next ADD can subscribe again.
    stopConnection_ = {};
}

}  // namespace chat
