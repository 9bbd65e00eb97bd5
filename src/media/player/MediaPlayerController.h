#pragma once
// The video player, presented over the whole window: the picture, a back button, a menu with
// "保存", a big play button, and a bottom bar with the play/pause toggle, elapsed and total time
// and a seek slider. A play address that starts with "http://" or "https://" is streamed;
// anything else is a file name in the video folder, reduced to a safe base name first. Saving
// copies the video into the photo library (a remote one is fetched into a temporary folder
// first).

#include "media/player/MediaPlayer.h"
#include "media/player/VideoFetcher.h"
#include "shell/media/PhotoLibrary.h"
#include "shell/navigation/BaseViewController.h"

#include <QUrl>
#include <memory>

class Timer;

class MediaPlayerController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString playTime READ playTime NOTIFY timesChanged)
    Q_PROPERTY(QString totalTime READ totalTime NOTIFY timesChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY playStateChanged)        // the toggle is selected
    Q_PROPERTY(bool playButtonVisible READ playButtonVisible NOTIFY playStateChanged)
    Q_PROPERTY(bool bottomBarVisible READ bottomBarVisible NOTIFY bottomBarChanged)
    Q_PROPERTY(bool menuVisible READ menuVisible NOTIFY menuChanged)
    Q_PROPERTY(QStringList menuEntries READ menuEntries CONSTANT)

public:
    struct Parts {
        std::unique_ptr<MediaPlayer> player;       // null: MediaPlayer::create()
        std::shared_ptr<VideoFetcher> fetcher;     // null: the network one
        std::shared_ptr<PhotoLibrary> library;     // null: PhotoLibrary::shared()
    };
    MediaPlayerController(QString urlString, QString originalUrl, Parts parts = {});
    ~MediaPlayerController() override;

    // "%02ld:%02ld": whole minutes (not wrapped into hours) and seconds.
    static QString timeText(qint64 ms);
    // Whether the address is streamed or fetched (by prefix).
    static bool isRemote(const QString& address);
    // The local file of a play address that is no remote one.
    static QString localFileFor(const QString& urlString);

    QUrl playSource() const;
    QString playTime() const { return playTime_; }
    QString totalTime() const { return totalTime_; }
    double progress() const { return progress_; }
    bool paused() const { return paused_; }
    bool playButtonVisible() const { return playButtonVisible_; }
    bool bottomBarVisible() const { return bottomBarVisible_; }
    bool menuVisible() const { return menuVisible_; }
    QStringList menuEntries() const;
    MediaPlayer* player() const { return player_.get(); }

    Q_INVOKABLE void attachVideoSink(QObject* sink);
    Q_INVOKABLE void back();
    Q_INVOKABLE void clickMore();
    // The menu's choice: 0 "保存", anything else cancels.
    Q_INVOKABLE void menuChosen(int index);
    Q_INVOKABLE void clickPlayBtn();
    Q_INVOKABLE void btnCheckSelect();
    Q_INVOKABLE void sliderTouchBegin();
    Q_INVOKABLE void sliderValueChanged(double value);
    Q_INVOKABLE void sliderTouchEnd(double value);
    // A tap on the picture (outside the bar and the buttons) hides or shows the bar.
    Q_INVOKABLE void tapScreen();
    Q_INVOKABLE void save();

    // The once-a-second refresh (the periodic observer).
    void tick();
    void viewDidLoad() override;

signals:
    void timesChanged();
    void progressChanged();
    void playStateChanged();
    void bottomBarChanged();
    void menuChanged();

private:
    void setTimeLabel();
    void setTotalTimeLabel();
    void setProgress(double value);
    void setPaused(bool paused, bool playButton);
    void playbackFinished();
    void saveVideo(const QString& path, bool fetched);
    void finishSave(bool ok);

    QString urlString_;
    QString originalUrl_;
    std::unique_ptr<MediaPlayer> player_;
    std::shared_ptr<VideoFetcher> fetcher_;
    std::shared_ptr<PhotoLibrary> library_;
    std::unique_ptr<Timer> ticker_;
    QString playTime_ = QStringLiteral("00:00");
    QString totalTime_ = QStringLiteral("00:00");
    double progress_ = 0;
    bool paused_ = false;
    bool playButtonVisible_ = false;
    bool bottomBarVisible_ = true;
    bool menuVisible_ = false;
    bool buffered_ = false;
    bool saving_ = false;
};
