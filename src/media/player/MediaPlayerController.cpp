/*
 * Runs the full-screen video player: it starts playback on load, keeps the time labels and slider
 * in step with the player, and saves the video to the photo library. A one-second timer drives the
 * slider and the played time, while player signals bring the total time and the end. The setters
 * compare first and emit only on a real change, so they can be called freely. Play, pause and
 * slider actions share paused_ and progress_, where a progress of 1 means that the next play
 * starts from the beginning.
 */
#include "media/player/MediaPlayerController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"

#include <QDir>
#include <QVideoSink>

MediaPlayerController::MediaPlayerController(QString urlString, QString originalUrl, Parts parts)
    : BaseViewController(QStringLiteral("MediaPlayerView"), QStringLiteral("Media")),
      urlString_(std::move(urlString)),
      originalUrl_(std::move(originalUrl)),
      player_(parts.player ? std::move(parts.player) : MediaPlayer::create()),
      fetcher_(parts.fetcher ? std::move(parts.fetcher) : VideoFetcher::createDefault()),
      library_(parts.library ? std::move(parts.library) : PhotoLibrary::shared()) {
    navigationItem()->setBarHidden(true);
    connect(player_.get(), &MediaPlayer::statusChanged, this, [this] {
        if (player_->status() == MediaPlayer::Status::Ready) {
            setTimeLabel();
            setTotalTimeLabel();
        }
    });
    connect(player_.get(), &MediaPlayer::durationChanged, this, [this] { setTotalTimeLabel(); });
    connect(player_.get(), &MediaPlayer::bufferedChanged, this, [this](double fraction) {
        IMLOG(QStringLiteral("progress = %1").arg(fraction, 0, 'f', 6));
        // This handler only ever sets the flag: after one report of 1, a later 0.4 leaves it true.
        if (!buffered_ && fraction >= 1) buffered_ = true;
        IMLOG(QStringLiteral("yon = %1").arg(buffered_ ? QStringLiteral("yes") : QStringLiteral("no")));
    });
    connect(player_.get(), &MediaPlayer::ended, this, [this] { playbackFinished(); });
}

MediaPlayerController::~MediaPlayerController() {
    // The timer goes first, so no tick can reach the player during teardown; then the sink is
    // detached from it.
    ticker_.reset();
    player_->setVideoSink(nullptr);
    player_->pause();
}

QString MediaPlayerController::timeText(qint64 ms) {
    // 125400 ms gives 125 s and "02:05". Minutes are not split into hours, so 3725000 ms reads
    // "62:05"; zero or negative times read "00:00".
    const qint64 seconds = ms > 0 ? ms / 1000 : 0;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool MediaPlayerController::isRemote(const QString& address) {
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString MediaPlayerController::localFileFor(const QString& urlString) {
    // Decoding comes first, so safeFileName sees the real characters: "a%2Fb" reaches it as "a/b".
    const QString name = FileMeta::safeFileName(QUrl::fromPercentEncoding(urlString.toUtf8()));
    return QDir(FileManager::getSendVideoSavedDir()).filePath(name);
}

QUrl MediaPlayerController::playSource() const {
    return isRemote(urlString_) ? QUrl(urlString_) : QUrl::fromLocalFile(localFileFor(urlString_));
}

QStringList MediaPlayerController::menuEntries() const { return {mlxTr(QStringLiteral("保存"))}; }

void MediaPlayerController::viewDidLoad() {
    // The source has to be set before play() below.
    player_->setSource(playSource());
    ticker_ = context().timers()->createTimer(whileAlive([this] { tick(); }));
    ticker_->start(std::chrono::milliseconds(1000), true);
    player_->play();
}

// The cast gives null for an object that is not a QVideoSink, and the player then has no sink.
void MediaPlayerController::attachVideoSink(QObject* sink) { player_->setVideoSink(qobject_cast<QVideoSink*>(sink)); }

void MediaPlayerController::tick() {
    setTimeLabel();
    const qint64 duration = player_->duration();
    // An unknown duration is 0 and would be a division by zero, so the slider stays put. Otherwise
    // position 3700 of 8000 ms gives 3 / 8 = 0.375.
    if (duration <= 0) return;
    // Whole seconds of the position over the duration: the slider moves in steps of a second.
    setProgress(double(player_->position() / 1000) / (double(duration) / 1000.0));
}

void MediaPlayerController::setTimeLabel() {
    const QString text = timeText(player_->position());
    if (text == playTime_) return;
    playTime_ = text;
    emit timesChanged();
}

void MediaPlayerController::setTotalTimeLabel() {
    const QString text = timeText(player_->duration());
    if (text == totalTime_) return;
    totalTime_ = text;
    emit timesChanged();
}

void MediaPlayerController::setProgress(double value) {
    value = qBound(0.0, value, 1.0);
    // qFuzzyCompare compares relatively and does not work against 0; adding 1 moves both values
    // into 1 to 2, where it does.
    if (qFuzzyCompare(value + 1, progress_ + 1)) return;
    progress_ = value;
    emit progressChanged();
}

void MediaPlayerController::setPaused(bool paused, bool playButton) {
    if (paused == paused_ && playButton == playButtonVisible_) return;
    paused_ = paused;
    playButtonVisible_ = playButton;
    emit playStateChanged();
}

void MediaPlayerController::playbackFinished() {
    // Leaves progress at exactly 1, which btnCheckSelect takes as the sign to rewind before
    // playing again.
    setProgress(1);
    player_->pause();
    setPaused(true, true);
}

void MediaPlayerController::btnCheckSelect() {
    if (!paused_) {
        setPaused(true, true);
        player_->pause();
        return;
    }
    setPaused(false, false);
    // After the end, play has to seek back to 0 first; after an ordinary pause it goes on from
    // where it stopped.
    if (progress_ >= 1) {
        player_->seek(0);
        setProgress(0);
    }
    player_->play();
}

void MediaPlayerController::clickPlayBtn() {
    // Forces the paused state first, so that btnCheckSelect, which toggles, is sure to take its
    // play branch.
    setPaused(true, false);
    btnCheckSelect();
}

void MediaPlayerController::sliderTouchBegin() {
    IMLOG(QStringLiteral("开始拖动"));
    // Pauses the player but leaves paused_ alone, so the play button does not appear during a
    // drag.
    player_->pause();
}

void MediaPlayerController::sliderValueChanged(double value) {
    IMLOG(QStringLiteral("正在拖动"));
    setProgress(value);
    // Shows the time under the thumb without seeking: 0.25 of 60000 ms reads "00:15". The player
    // moves only when the slider is released.
    const QString text = timeText(qint64(double(player_->duration()) * value));
    if (text == playTime_) return;
    playTime_ = text;
    emit timesChanged();
}

void MediaPlayerController::sliderTouchEnd(double value) {
    IMLOG(QStringLiteral("结束拖动"));
    const qint64 duration = player_->duration();
    qint64 target = qint64(double(duration) * value);
    // A release at the very end steps back half a second: 60000 ms gives 59500, so there is
    // something left to play. For a 300 ms clip this gives -200, which qMax below raises to 0.
    if (duration > 0 && target >= duration) target = duration - 500;
    player_->seek(qMax<qint64>(0, target));
    setProgress(value);
    // Letting go of the slider starts playback even if the video was paused before the drag.
    if (paused_) setPaused(false, false);
    player_->play();
}

void MediaPlayerController::tapScreen() {
    bottomBarVisible_ = !bottomBarVisible_;
    emit bottomBarChanged();
}

void MediaPlayerController::back() { dismissViewControllerAnimated(true); }

void MediaPlayerController::clickMore() {
    menuVisible_ = true;
    emit menuChanged();
}

void MediaPlayerController::menuChosen(int index) {
    menuVisible_ = false;
    emit menuChanged();
    // Index 0 is the single entry of menuEntries(); another index just closes the menu.
    if (index == 0) save();
}

void MediaPlayerController::save() {
    // Ignores a second save while one is running; finishSave clears the flag on success and
    // failure alike.
    if (saving_) return;
    saving_ = true;
    if (Toast* toast = context().toast()) toast->showLoadingWithContent(mlxTr(QStringLiteral("请稍候")));
    // The original address decides: if it is remote, that version is fetched and an empty path
    // means the fetch failed. Otherwise the local file named by urlString_ is saved.
    if (isRemote(originalUrl_)) {
        fetcher_->fetch(originalUrl_, whileAlive([this](const QString& path) {
                            if (path.isEmpty())
                                finishSave(false);
                            else
                                saveVideo(path, true);
                        }));
        return;
    }
    saveVideo(localFileFor(urlString_), false);
}

void MediaPlayerController::saveVideo(const QString& path, bool fetched) {
    const bool ok = library_->saveVideo(path).has_value();
    // A fetched file is temporary and is removed whether or not the library took it, but only
    // after saveVideo has used it. A local file is kept.
    if (fetched) VideoFetcher::removeFetched(path);
    finishSave(ok);
}

void MediaPlayerController::finishSave(bool ok) {
    saving_ = false;
    if (Toast* toast = context().toast()) {
        // The loading toast has to go before the result is shown.
        toast->removeToast();
        toast->showToastInfo(mlxTr(ok ? QStringLiteral("保存成功") : QStringLiteral("保存失败")));
    }
}
