/*
 * Runs one press-and-hold recording together with the state its overlay shows. A repeating timer
 * polls the recorder: while it records, a tick turns the average power into a level digit, and
 * once it is idle the tick treats the recording as over and calls willsendRecord. Stopping,
 * cancelling and running out of time all end in dismiss, which queues completions behind one
 * shared fade timer.
 */
#include "chat/voice/VoiceRecordHUD.h"

#include "chat/voice/VoiceLevels.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>

namespace chat {

// recorder_ is made from audio_, so audio_ must stay declared before it in the class. The fresh
// UUID gives each overlay its own file.
VoiceRecordHUD::VoiceRecordHUD(std::shared_ptr<audio::AudioBackend> audio, std::shared_ptr<TimerFactory> timers,
                               QObject* parent)
    : QObject(parent),
      audio_(audio ? std::move(audio) : audio::AudioBackend::current()),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()),
      recorder_(audio_->makeRecorder()),
      recordingFilePath_(QDir(QDir::tempPath())
                             .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf"))),
      remindText_(mlxTr(QStringLiteral("手指上滑，取消发送"))) {
    QPointer<VoiceRecordHUD> self(this);
    fadeTimer_ = timers_->createTimer([self] {
        if (!self) return;
        self->shown_ = false;
        self->fading_ = false;
        emit self->changed();
        // The list is taken out and fading_ cleared before anything runs, so a completion that
        // calls dismiss again starts a new fade with a new list.
        auto completions = std::move(self->completions_);
        self->completions_.clear();
        for (auto& done : completions)
            if (done) done();
    });
}

VoiceRecordHUD::~VoiceRecordHUD() {
    stopUpdatingMeter();
    if (fadeTimer_) fadeTimer_->stop();
}

QString VoiceRecordHUD::levelPicture() const { return levelPictureName(levelDigit_); }

void VoiceRecordHUD::configRecording(bool recording) {
    recordingState_ = recording;
    emit changed();
}

bool VoiceRecordHUD::startRecordingHUD() {
    shown_ = true;
    fading_ = false;
    configRecording(true);
    const bool started = recorder_->record(recordingFilePath_, kMaxSeconds);
    if (!started) IMLOG(QStringLiteral("voice recording could not start"));
    QPointer<VoiceRecordHUD> self(this);
    if (!meterTimer_)
        meterTimer_ = timers_->createTimer([self] {
            if (self) self->updateMeters();
        });
    // Started even when record failed, since only a tick that finds the recorder idle closes the
    // overlay then.
    meterTimer_->start(std::chrono::milliseconds(100), true);
    return started;
}

void VoiceRecordHUD::showRecordingHint() {
    // Set before configRecording, whose single changed signal then covers both the text and the
    // picture.
    remindText_ = mlxTr(QStringLiteral("手指上滑，取消发送"));
    configRecording(true);
}

void VoiceRecordHUD::showCancelHint() {
    remindText_ = mlxTr(QStringLiteral("松开手指，取消发送"));
    configRecording(false);
}

void VoiceRecordHUD::stopUpdatingMeter() {
    // Stopped, not destroyed: this may run inside the timer's own tick.
    if (meterTimer_) meterTimer_->stop();
}

void VoiceRecordHUD::stopRecord(std::function<void()> completion) {
    // The ticks end first: one that met the stopped recorder would take it for the time limit and
    // post the send notification.
    stopUpdatingMeter();
    recorder_->stop();
    dismiss(std::move(completion));
}

void VoiceRecordHUD::cancelRecord(std::function<void()> completion) {
    recorder_->stop();
    QFile::remove(recordingFilePath_);
    dismiss(std::move(completion));
    stopUpdatingMeter();
}

void VoiceRecordHUD::dismiss(std::function<void()> completion) {
    // A call 400 ms into a fade only joins the list, so its completion runs about 600 ms later
    // with the others.
    completions_.push_back(std::move(completion));
    if (fading_) return;  // one fade ends every stop asked for meanwhile
    fading_ = true;
    emit changed();
    fadeTimer_->start(std::chrono::milliseconds(1000), false);
}

void VoiceRecordHUD::willsendRecord() {
    if (sent_) return;
    // Set before posting, so an observer that leads back here is turned away.
    sent_ = true;
    NotificationCenter::defaultCenter().post(sendVoiceNotification);
    remindText_ = mlxTr(QStringLiteral("即将发送语音"));
    configRecording(false);
    stopRecord([] {});
}

void VoiceRecordHUD::updateMeters() {
    if (recorder_->isRecording()) {
        // The level comes from the average power, despite the callee's name: -40 dB gives 10^-0.6,
        // about 0.25, which is digit 0.
        configRecordingHUDImageWithPeakPower(levelForPower(recorder_->averagePower()));
        return;
    }
    willsendRecord();
    IMLOG(QStringLiteral("---- 完成录制"));
}

void VoiceRecordHUD::configRecordingHUDImageWithPeakPower(double level) {
    const int digit = chat::levelDigit(level);
    // Most ticks can keep the same digit; returning here spares QML a needless update.
    if (digit == levelDigit_) return;
    levelDigit_ = digit;
    emit changed();
}

}  // namespace chat
