#pragma once
// The level pictures of the recording overlay and of the full-screen recorder's meter, and what
// becomes of a finished recording.

#include <QString>
#include <QStringList>

namespace chat {

// The overlay's level L = 10^(0.015 × P) of an average power P in decibels.
double levelForPower(double decibels);
// The digit of the overlay's level picture "RecordingSignal00<digit>" for a level L; 0 where the
// picture has no digit ("RecordingSignal00": 0.2 to 0.3, 0.6 to 0.7, or outside 0 to 1).
int levelDigit(double level);
QString levelPictureName(int digit);

// VoiceMeterView: the progress (clamped to 0 to 160) picks one of eight pictures, 1 to 8.
double clampMeterProgress(double progress);
int meterPictureIndex(double progress);
const QStringList& meterPictureNames();

// <documents>/mirelux_pro/voice
QString voiceDirectory();

// The seconds of PCM in a recording file (0 when it is none).
double recordingSeconds(const QString& cafPath);
// A finished recording: under one whole second it is deleted and nothing is made; otherwise it
// is converted to a voice file in the directory and deleted. The voice file's path, or empty.
QString finishRecording(const QString& cafPath, const QString& voiceDir);

}  // namespace chat
