/*
 * Turns sound levels into picture names and finished CAF recordings into AMR files. Two scales
 * stand side by side: levelForPower() maps decibels to a fraction that levelDigit() turns into a
 * digit, while the meter maps a progress of 0 to 160 to one of eight pictures. finishRecording()
 * measures the CAF, encodes it if it is long enough and removes it.
 */
#include "chat/voice/VoiceLevels.h"

#include "chat/voice/AmrConversion.h"
#include "foundation/AppPaths.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace chat {

// 0 dB gives 1, -20 dB gives about 0.5 and -160 dB about 0.004.
double levelForPower(double decibels) { return std::pow(10.0, 0.015 * decibels); }

int levelDigit(double l) {
    if (l < 0 || l > 1) return 0;
    if (l <= 0.1) return 1;
    if (l <= 0.2) return 2;
    if (l <= 0.3) return 0;
    if (l <= 0.4) return 3;
    if (l <= 0.5) return 4;
    if (l <= 0.6) return 5;
    if (l <= 0.7) return 0;
    if (l <= 0.8) return 6;
    if (l <= 0.9) return 7;
    return 8;
}

QString levelPictureName(int digit) {
    return digit > 0 ? QStringLiteral("RecordingSignal00%1").arg(digit) : QStringLiteral("RecordingSignal00");
}

double clampMeterProgress(double progress) { return std::clamp(progress, 0.0, 160.0); }

// The steps are uneven: everything up to 115 is picture 1, and 128 gives 3. Results run from 1 to
// 8, not from 0.
int meterPictureIndex(double progress) {
    const double v = clampMeterProgress(progress);
    if (v <= 115) return 1;
    if (v <= 125) return 2;
    if (v <= 130) return 3;
    if (v <= 135) return 4;
    if (v <= 140) return 5;
    if (v <= 145) return 6;
    if (v <= 150) return 7;
    return 8;
}

const QStringList& meterPictureNames() {
    static const QStringList names = {
        QStringLiteral("record_animate2_01"), QStringLiteral("record_animate2_03"), QStringLiteral("record_animate2_05"),
        QStringLiteral("record_animate2_07"), QStringLiteral("record_animate2_09"), QStringLiteral("record_animate2_11"),
        QStringLiteral("record_animate2_13"), QStringLiteral("record_animate2_14"),
    };
    return names;
}

QString voiceDirectory() { return AppPaths::documentsDir() + QStringLiteral("/mirelux_pro/voice"); }

double recordingSeconds(const QString& cafPath) {
    QFile file(cafPath);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray caf = file.readAll();
    const qsizetype offset = amr::cafDataOffset(caf);
    if (offset < 0) return 0;
    // Counted from the file's length, not from the size in its header: 16000 bytes of samples are
    // 1 second.
    return double(caf.size() - offset) / 2.0 / 8000.0;
}

QString finishRecording(const QString& cafPath, const QString& voiceDir) {
    QFile file(cafPath);
    QByteArray caf;
    if (file.open(QIODevice::ReadOnly)) caf = file.readAll();
    file.close();
    const double seconds = recordingSeconds(cafPath);
    QString path;
    // Under one full second nothing is encoded and the path stays empty. The CAF is removed either
    // way, so it has to be read and measured before that.
    if (std::floor(seconds) >= 1) path = amr::encodeCafToAmrFile(caf, 1, 16, voiceDir);
    QFile::remove(cafPath);
    return path;
}

}  // namespace chat
