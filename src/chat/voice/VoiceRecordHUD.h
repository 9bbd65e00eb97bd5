#pragma once
// The dark square over the chat screen while the hold-to-talk button is held: it records into a
// temporary CAF file, shows the microphone with a level picture ten times a second or the cancel
// picture, ends the recording by itself at 60 seconds (posting "_kNotificationCenter_For_sendVoice_"
// so that the input bar finishes it) and fades out over one second when stopped or cancelled,
// then runs the caller's completion. One overlay per recording.

#include "chat/voice/AudioDevices.h"
#include "foundation/Timer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace chat {

class VoiceRecordHUD : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool fading READ fading NOTIFY changed)
    Q_PROPERTY(bool recordingState READ recordingState NOTIFY changed)
    Q_PROPERTY(QString remindText READ remindText NOTIFY changed)
    Q_PROPERTY(int levelDigit READ levelDigit NOTIFY changed)
    Q_PROPERTY(QString levelPicture READ levelPicture NOTIFY changed)

public:
    static inline const QString sendVoiceNotification = QStringLiteral("_kNotificationCenter_For_sendVoice_");
    static constexpr double kMaxSeconds = 60.0;

    explicit VoiceRecordHUD(std::shared_ptr<audio::AudioBackend> audio = nullptr,
                            std::shared_ptr<TimerFactory> timers = nullptr, QObject* parent = nullptr);
    ~VoiceRecordHUD() override;

    QString recordingFilePath() const { return recordingFilePath_; }
    bool shown() const { return shown_; }
    bool fading() const { return fading_; }
    bool recordingState() const { return recordingState_; }
    QString remindText() const { return remindText_; }
    int levelDigit() const { return levelDigit_; }
    QString levelPicture() const;
    bool isRecording() const { return recorder_ && recorder_->isRecording(); }

    // Shows the overlay and starts recording (at most 60 s) and the level updates. False when the
    // recorder cannot record (no device, or access refused): the first tick then finishes it.
    bool startRecordingHUD();
    // The finger is back on the button: the microphone and "手指上滑，取消发送".
    void showRecordingHint();
    // The finger left the button: the cancel picture and "松开手指，取消发送".
    void showCancelHint();
    // Stops the level updates and the recorder (the file is complete), then fades out.
    void stopRecord(std::function<void()> completion);
    // Stops the recorder, deletes the file, fades out.
    void cancelRecord(std::function<void()> completion);
    // Fades out over one second, then runs the completion.
    void dismiss(std::function<void()> completion);
    // The recorder stopped by itself.
    void willsendRecord();
    // One level update (the timer's tick).
    void updateMeters();
    void configRecordingHUDImageWithPeakPower(double level);

signals:
    void changed();

private:
    void configRecording(bool recording);
    void stopUpdatingMeter();

    std::shared_ptr<audio::AudioBackend> audio_;
    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<audio::VoiceRecorder> recorder_;
    std::unique_ptr<Timer> meterTimer_;
    std::unique_ptr<Timer> fadeTimer_;
    std::vector<std::function<void()>> completions_;
    QString recordingFilePath_;
    QString remindText_;
    bool shown_ = false;
    bool fading_ = false;
    bool recordingState_ = true;
    bool sent_ = false;
    int levelDigit_ = 1;
};

}  // namespace chat
