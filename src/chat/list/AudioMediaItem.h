#pragma once
// The bubble of a voice message (message type 15): a speaker and the duration. A tap plays the
// voice: from the decoded WAV in the temporary cache, else decoded from the voice folder, else
// downloaded first. One voice plays in the whole application: an item that starts posts the stop
// request (synchronously, on the main thread) before it listens for it, so every other playing
// item stops and this one does not.
//
//     auto* item = new AudioMediaItem(FaSoundHelper::audioFileNameForMedia(m.media),
//                                     m.mediaRuntime, voiceAccount, m.fid, parent);
//     item->tappedMediaItem();

#include "chat/list/ChatMediaItem.h"
#include "chat/list/FaSoundHelper.h"

#include <QVariantMap>
#include <QMetaObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class ChatMessage;

namespace chat {

namespace audio {
class VoicePlayer;
}

class AudioMediaItem : public ChatMediaItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool animating READ animating NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(qreal voiceWidth READ voiceWidth NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString stillImage READ stillImage NOTIFY changed)
    Q_PROPERTY(QStringList animationImages READ animationImages NOTIFY changed)
    Q_PROPERTY(bool viewReleased READ viewReleased NOTIFY changed)
    // The bubble picture (outgoing or incoming) as a nine-patch.
    Q_PROPERTY(QUrl bubbleSource READ bubbleSource NOTIFY changed)
    Q_PROPERTY(QVariantMap bubbleCaps READ bubbleCaps NOTIFY changed)

public:
    static inline const QString stopPlayRequestNotification =
        QStringLiteral("__kNotificationCenter_For_stopPlayRequest__");
    static constexpr int kAnimationCycleMs = 750;

    // initWithData:mediaRuntime:account:fid:. The outgoing flag starts as "the sender is the
    // account's user"; the list sets it from its own "me" afterwards.
    AudioMediaItem(const QString& audioFileName, double mediaRuntime, std::shared_ptr<VoiceAccount> account,
                   const QString& fid, QObject* parent = nullptr);
    ~AudioMediaItem() override;
    // The item of a voice message (type 15): its media as the address or the voice folder's
    // file, its duration and sender; null for any other kind. For a list's media-item factory.
    static AudioMediaItem* fromMessage(const ChatMessage& message, std::shared_ptr<VoiceAccount> account,
                                       QObject* parent = nullptr);

    QString audioFileName() const { return audioFileName_; }
    double mediaRuntime() const { return mediaRuntime_; }
    QString fid() const { return fid_; }
    // Empty when no cache path can be formed.
    QString cachePath() const { return cachePath_; }
    FaSoundHelper& faSoundHelper() { return helper_; }

    // The same as onPlayButton.
    Q_INVOKABLE void tappedMediaItem() { onPlayButton(); }
    void onPlayButton();
    void playAudio();
    void stopAudio();
    bool isPlaying() const;
    bool animating() const { return animating_; }
    bool downloading() const { return downloading_; }
    bool progressVisible() const { return progressVisible_; }
    double progress() const { return progress_; }
    bool listening() const { return static_cast<bool>(stopConnection_); }
    // Downloads started by this item so far (one at a time).
    int downloadsStarted() const { return downloadsStarted_; }

    void stopAudioforNotitication() { stopAudio(); }
    // Posts the stop request with the object text (empty: from a screen); every playing item stops.
    static void stopPlayRequestNotificatin_POST(const QString& object);
    void stopPlayRequestNotificatin_ADD();
    void stopPlayRequestNotificatin_REMOVE();

    QUrl mediaViewComponent() const override;
    // W + 60 for own voices, W + 40 for others', by 40; W = min(2 × seconds, 120) + 60.
    QSizeF mediaViewDisplaySize() const override;
    QSizeF handleSize(QSizeF) const override { return mediaViewDisplaySize(); }
    static float voiceWidthFor(double seconds);
    qreal voiceWidth() const { return voiceWidthFor(mediaRuntime_); }

    // "%d''" with the whole seconds; "0''" for none.
    static QString timeFormatted1(double seconds);
    QString durationText() const { return timeFormatted1(mediaRuntime_); }
    QUrl bubbleSource() const;
    // "top", "left", "bottom", "right"
    QVariantMap bubbleCaps() const;
    QString stillImage() const;
    QStringList animationImages() const;

    bool hasCacheData(const QString& fileName) const;
    // "<temporary folder>/<safe base name without its extension>"; empty when none can be made.
    static QString generateAudioCachePath(const QString& fileName);
    // The folder of the decoded voices in the temporary folder (the user's only).
    static QString audioCacheDir();
    static bool cacheVideo(const QByteArray& data, const QString& path);

    // Stops playback, releases the icon, bar and label (the view shows none until rebuilt) and
    // lets the base drop its placeholder; the built view stays.
    void clearCachedMediaViews() override;
    bool viewReleased() const { return viewReleased_; }
    // The view asks for its parts again (after clearCachedMediaViews).
    Q_INVOKABLE void viewBuilt();

    QString description() const override;

private:
    void download();
    void decodeAndPlay(const QString& voicePath);
    void setAnimating(bool on);
    void playerFinished(bool successfully, const QString& error);

    QString audioFileName_;
    double mediaRuntime_ = 0;
    std::weak_ptr<VoiceAccount> account_;
    QString fid_;
    FaSoundHelper helper_;
    QString cachePath_;
    std::unique_ptr<audio::VoicePlayer> audioPlayer_;
    QMetaObject::Connection stopConnection_;
    bool animating_ = false;
    bool downloading_ = false;
    bool progressVisible_ = false;
    double progress_ = 0;
    int downloadsStarted_ = 0;
    bool viewReleased_ = false;
};

}  // namespace chat
