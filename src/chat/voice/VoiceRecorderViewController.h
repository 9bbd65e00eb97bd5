#pragma once
// The full-screen voice recorder, presented over a chat: it records at once (8000 Hz mono PCM
// into a temporary CAF file, up to the limit), turns its ring, shows the elapsed time and a level
// meter, and offers sending and cancelling. Without microphone access only a notice shows; it is
// checked again whenever the application becomes active.

#include "chat/voice/AudioDevices.h"
#include "foundation/Timer.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/ChatRoutes.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

namespace chat {

class VoiceRecorderViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(double meterProgress READ meterProgress NOTIFY changed)
    Q_PROPERTY(int meterIndex READ meterIndex NOTIFY changed)
    Q_PROPERTY(bool microphoneGranted READ microphoneGranted NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString sendButtonText READ sendButtonText CONSTANT)
    Q_PROPERTY(QString cancelButtonText READ cancelButtonText CONSTANT)

public:
    VoiceRecorderViewController(Routes::VoiceRecordArgs args, std::shared_ptr<audio::AudioBackend> audio = nullptr,
                                std::shared_ptr<TimerFactory> timers = nullptr);
    ~VoiceRecorderViewController() override;

    bool hasBackButton() const override { return false; }

    QString elapsedText() const { return elapsedText_; }
    double meterProgress() const { return meterProgress_; }
    int meterIndex() const;
    bool microphoneGranted() const { return granted_; }
    bool recording() const { return recorder_ && recorder_->isRecording(); }
    QString sendButtonText() const;
    QString cancelButtonText() const;
    QString recordingPath() const { return path_; }

    void viewDidAppear() override;
    void viewWillDisappear() override;

    Q_INVOKABLE void send();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void checkMicrophone();
    // One tick of the level timer.
    void tick();
    // "mm:ss", hours first from one hour on.
    static QString formatElapsed(double seconds);

signals:
    void changed();

private:
    void startRecording();
    void recorderFinished(bool successfully);

    Routes::VoiceRecordArgs args_;
    std::shared_ptr<audio::AudioBackend> audio_;
    std::shared_ptr<TimerFactory> timers_;
    std::unique_ptr<audio::VoiceRecorder> recorder_;
    std::unique_ptr<Timer> timer_;
    QMetaObject::Connection activeWatch_;
    QString path_;
    QString elapsedText_ = QStringLiteral("00:00");
    double meterProgress_ = 0;
    bool granted_ = true;
    bool started_ = false;
};

}  // namespace chat
