/*
 * Drives the recorder page from appearance to send or cancel. The first appearance starts the
 * recording, and a 100 ms timer copies the recorder's power and time into the properties QML
 * reads. The recorder's finished signal stops that timer and settles the display. Sending and
 * cancelling both stop the recorder before touching the file, then either call the route's
 * callback or, when none was given, dismiss the page.
 */
#include "chat/voice/VoiceRecorderViewController.h"

#include "chat/voice/VoiceLevels.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/routes/ChatRoutes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QUuid>

namespace chat {

// A null backend or timer factory falls back to the shared default. recorder_ is built from
// audio_, so the declaration order of the members matters.
VoiceRecorderViewController::VoiceRecorderViewController(Routes::VoiceRecordArgs args,
                                                         std::shared_ptr<audio::AudioBackend> audio,
                                                         std::shared_ptr<TimerFactory> timers)
    : BaseViewController(QStringLiteral("VoiceRecorderView"), QStringLiteral("Chat")),
      args_(std::move(args)),
      audio_(audio ? std::move(audio) : audio::AudioBackend::current()),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()),
      recorder_(audio_->makeRecorder()),
      path_(QDir(QDir::tempPath())
                .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf"))) {
    navigationItem()->setBarHidden(true);
    QPointer<VoiceRecorderViewController> self(this);
    timer_ = timers_->createTimer([self] {
        if (self) self->tick();
    });
    connect(recorder_.get(), &audio::VoiceRecorder::finished, this,
            [this](bool successfully) { recorderFinished(successfully); });
}

VoiceRecorderViewController::~VoiceRecorderViewController() {
    if (timer_) timer_->stop();
    if (recorder_) recorder_->stop();
}

int VoiceRecorderViewController::meterIndex() const { return meterPictureIndex(meterProgress_); }

QString VoiceRecorderViewController::sendButtonText() const { return mlxTr(QStringLiteral("点击发送")); }
QString VoiceRecorderViewController::cancelButtonText() const { return mlxTr(QStringLiteral("取消录制")); }

// Fractions are cut and negative times become zero: 75.9 gives "01:15", and 3725 gives "1:02:05",
// with the hour unpadded.
QString VoiceRecorderViewController::formatElapsed(double seconds) {
    const qint64 total = qMax<qint64>(0, qint64(seconds));
    const qint64 h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

void VoiceRecorderViewController::viewDidAppear() {
    timer_->start(std::chrono::milliseconds(100), true);
    if (!activeWatch_)
        activeWatch_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive) checkMicrophone();
        });
    checkMicrophone();
    // Appearing again restarts the timer and the watch but not the recording, which would delete
    // the file already made.
    if (!started_) {
        started_ = true;
        startRecording();
    }
}

void VoiceRecorderViewController::viewWillDisappear() {
    disconnect(activeWatch_);
    // Emptied so that the check in viewDidAppear connects again at the next appearance.
    activeWatch_ = {};
    recorder_->stop();
    timer_->stop();
}

void VoiceRecorderViewController::checkMicrophone() {
    const bool granted = audio_->microphone().granted();
    // granted_ starts as true, so the first check emits only when access is absent.
    if (granted == granted_) return;
    granted_ = granted;
    emit changed();
}

void VoiceRecorderViewController::startRecording() {
    // Clears whatever lies at the path before the recorder writes there.
    QFile::remove(path_);
    recorder_->record(path_, args_.maxDuration);
    emit changed();
}

void VoiceRecorderViewController::tick() {
    if (recorder_->isRecording()) {
        // Shifts decibels from -160..0 to the meter's 0..160, so -40 dB becomes 120. meterIndex
        // derives the picture from this value.
        meterProgress_ = recorder_->averagePower() + 160.0;
        elapsedText_ = formatElapsed(recorder_->currentTime());
    } else {
        meterProgress_ = 0;
    }
    emit changed();
}

void VoiceRecorderViewController::recorderFinished(bool successfully) {
    timer_->stop();
    // A failed recording leaves no file behind.
    if (!successfully) QFile::remove(path_);
    elapsedText_ = formatElapsed(recorder_->currentTime());
    meterProgress_ = 0;
    emit changed();
}

void VoiceRecorderViewController::send() {
    // Stopped first, so that the callback does not receive a file still being recorded. The file
    // is not deleted here; the callback gets its path.
    recorder_->stop();
    emit changed();
    if (args_.didFinishWithAudioAtPath) args_.didFinishWithAudioAtPath(path_);
    else dismissViewControllerAnimated(true);
}

void VoiceRecorderViewController::cancel() {
    // The recorder must let go of the file before it is removed.
    recorder_->stop();
    QFile::remove(path_);
    elapsedText_ = formatElapsed(0);
    emit changed();
    if (args_.didCancel) args_.didCancel();
    else dismissViewControllerAnimated(true);
}

}  // namespace chat
