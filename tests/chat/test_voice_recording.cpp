// Voice recording on the fake audio back end: scripted PCM is recorded, metered, encoded, decoded
// and played; the overlay's level and hints; the 60-second limit ends the recording once; a
// cancel leaves no file; the null back end refuses without crashing.
#include "chat/voice/AmrConversion.h"
#include "chat/voice/AudioDevices.h"
#include "chat/voice/VoiceLevels.h"
#include "chat/voice/VoiceRecordHUD.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// The player's finished signals, in order.
struct Endings {
    // The lambda captures this address and the connection lasts as long as the player, so an
    // Endings must stay where it was built: a copy or a move would leave the signals going to the
    // old object.
    explicit Endings(audio::VoicePlayer* player) {
        QObject::connect(player, &audio::VoicePlayer::finished,
                         [this](bool ok, const QString& error) { list.append({ok, error}); });
    }
    QList<std::pair<bool, QString>> list;
};

class VoiceRecording : public ::testing::Test {
protected:
    VoiceRecording() { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }

    // Feeds `ms` of PCM in 100 ms steps, ticking the clock with it.
    void speak(int amplitude, int ms) {
        // Whole steps only: a length that is no multiple of 100 is rounded up, so 250 would feed
        // 300 ms.
        for (int done = 0; done < ms; done += 100) {
            // The samples go in before the clock moves, so whatever ticks at the new time already
            // finds the audio that belongs to it.
            audio->feed(audio::FakeAudio::tone(amplitude, 100));
            clock->advance(100);
        }
    }

    // Members are built before the constructor body runs, so the data directory is in place when
    // the language is set; being declared first, it is also destroyed last.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<audio::FakeAudio> audio = std::make_shared<audio::FakeAudio>();
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
};

TEST(VoiceLevelTable, PowerToOverlayPicture) {
    struct Case {
        double decibels;
        const char* picture;
    };
    // The mapping is pinned as it stands, gaps included: -40 and -12 dB give the bare name without
    // a last digit, although the values on both sides of them get numbered pictures. Smoothing the
    // ranges would fail here.
    const Case cases[] = {
        {-60, "RecordingSignal002"}, {0, "RecordingSignal008"}, {-40, "RecordingSignal00"}, {-160, "RecordingSignal001"},
        {-70, "RecordingSignal001"}, {-30, "RecordingSignal003"}, {-22, "RecordingSignal004"}, {-15, "RecordingSignal005"},
        {-12, "RecordingSignal00"},  {-7, "RecordingSignal006"},  {-4, "RecordingSignal007"},  {-2, "RecordingSignal008"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelPictureName(levelDigit(levelForPower(c.decibels))), QString::fromLatin1(c.picture)) << c.decibels;
    // A level outside 0 to 1 is not pulled to the nearest end but gives digit 0, whereas the ends
    // of the power scale above, -160 and 0 dB, still give pictures 001 and 008.
    EXPECT_EQ(levelDigit(-0.01), 0);
    EXPECT_EQ(levelDigit(1.01), 0);
}

TEST(VoiceLevelTable, MeterViewBounds) {
    struct Case {
        double progress;
        int picture;
    };
    // Upper bounds belong to the lower picture: 115 is still 1 and 115.5 is 2, 150 is still 7 and
    // 150.1 is 8. Input outside 0 to 160 is accepted and lands on the first or the last index.
    const Case cases[] = {{-5, 1}, {0, 1}, {115, 1}, {115.5, 2}, {125, 2}, {130, 3}, {135, 4},
                          {140, 5}, {145, 6}, {150, 7}, {150.1, 8}, {160, 8}, {200, 8}};
    for (const Case& c : cases) EXPECT_EQ(meterPictureIndex(c.progress), c.picture) << c.progress;
    EXPECT_EQ(clampMeterProgress(200), 160);
    EXPECT_EQ(clampMeterProgress(-5), 0);
    EXPECT_EQ(meterPictureNames().first(), QStringLiteral("record_animate2_01"));
    EXPECT_EQ(meterPictureNames().last(), QStringLiteral("record_animate2_14"));
}

TEST_F(VoiceRecording, ScriptedSpeechIsRecordedMeteredEncodedDecodedAndPlayed) {
    VoiceRecordHUD hud(audio, clock);
    EXPECT_EQ(audio->startedInputs(), 0);  // the device opens only when recording starts
    ASSERT_TRUE(hud.startRecordingHUD());
    EXPECT_EQ(audio->startedInputs(), 1);
    EXPECT_TRUE(hud.shown());
    EXPECT_EQ(hud.remindText(), QStringLiteral("手指上滑，取消发送"));

    speak(0, 300);  // silence
    EXPECT_EQ(hud.levelDigit(), 1);
    // The figure fits the RMS of a sine: 32000 of 32768 is about -0.2 dB at the peak, and RMS lies
    // 3 dB lower. For 1000 the same sum gives -30.3 - 3, about -33 dB.
    speak(32000, 500);  // loud: about -3.2 dB, L about 0.895
    EXPECT_EQ(hud.levelDigit(), 7);
    speak(1000, 700);  // quiet: about -33 dB
    EXPECT_EQ(hud.levelDigit(), 3);

    int done = 0;
    // Stopping works in two stages: the device is released at once, while the completion waits
    // until the overlay has faded for one second. The 999 + 1 ms below pin that moment exactly.
    hud.stopRecord([&] { ++done; });
    EXPECT_EQ(audio->startedInputs(), 0);
    EXPECT_TRUE(hud.fading());
    clock->advance(999);
    EXPECT_EQ(done, 0);
    clock->advance(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(hud.shown());

    // 300 + 500 + 700 ms of speech; the second of fading adds nothing because the input was
    // already closed.
    EXPECT_DOUBLE_EQ(recordingSeconds(hud.recordingFilePath()), 1.5);
    // Finishing consumes the recording: the encoded file appears in the voice directory and the
    // source file is deleted, so it works once per recording. An empty path means that nothing was
    // made.
    const QString voice = finishRecording(hud.recordingFilePath(), voiceDirectory());
    ASSERT_FALSE(voice.isEmpty());
    EXPECT_FALSE(QFile::exists(hud.recordingFilePath()));
    // The file name starts with the length in milliseconds.
    EXPECT_TRUE(QFileInfo(voice).fileName().startsWith(QStringLiteral("1500_")));
    QFile file(voice);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = amr::decodeAmrToWav(file.readAll());
    // AMR narrowband has 20 ms frames, so 1.5 s makes 75 of them; each decodes to 160 samples of
    // 16 bits, which is 320 bytes. The other 48 bytes are what the decoder puts in front of the
    // samples.
    EXPECT_EQ(wav.size(), 48 + 75 * 320);

    auto player = audio->makePlayer();
    // Connected before play(), because a refusing player can report its ending during that very
    // call.
    Endings ended(player.get());
    ASSERT_TRUE(player->play(wav));
    EXPECT_TRUE(player->isPlaying());
    ASSERT_EQ(audio->played().size(), 1);
    EXPECT_EQ(audio->played().first(), wav);
    // The fake does not end playback by itself here; this call stands for the sound reaching its
    // end, and only then does the player report success and stop being busy.
    audio->finishPlayback();
    ASSERT_EQ(ended.list.size(), 1);
    EXPECT_TRUE(ended.list.first().first);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VoiceRecording, UnderOneSecondNothingIsMade) {
    VoiceRecordHUD hud(audio, clock);
    ASSERT_TRUE(hud.startRecordingHUD());
    speak(8000, 900);
    hud.stopRecord([] {});
    // The fade is not waited for: the recording can be finished straight after stopRecord(). At
    // 900 ms it is too short, so the result is empty, yet the source file is removed all the same.
    EXPECT_TRUE(finishRecording(hud.recordingFilePath(), voiceDirectory()).isEmpty());
    EXPECT_FALSE(QFile::exists(hud.recordingFilePath()));
    EXPECT_TRUE(QDir(voiceDirectory()).entryList(QDir::Files).isEmpty());
}

TEST_F(VoiceRecording, HintsFollowTheFinger) {
    VoiceRecordHUD hud(audio, clock);
    hud.startRecordingHUD();
    hud.showCancelHint();
    // This state says which hint is showing, not whether audio is being captured; isRecording()
    // below answers that.
    EXPECT_FALSE(hud.recordingState());
    EXPECT_EQ(hud.remindText(), QStringLiteral("松开手指，取消发送"));
    EXPECT_TRUE(hud.isRecording());  // the recording goes on
    hud.showRecordingHint();
    EXPECT_TRUE(hud.recordingState());
    EXPECT_EQ(hud.remindText(), QStringLiteral("手指上滑，取消发送"));
    // Ends the recording, so that its temporary file does not outlive the test.
    hud.cancelRecord([] {});
}

TEST_F(VoiceRecording, PastSixtySecondsTheOverlayEndsTheRecordingOnce) {
    VoiceRecordHUD hud(audio, clock);
    int posted = 0;
    int sent = 0;
    QObject observer;
    // The input bar's part: the notification finishes the recording with the sending completion.
    NotificationCenter::defaultCenter().addObserver(VoiceRecordHUD::sendVoiceNotification, &observer,
                                                    [&](const QVariant&, const QVariantMap&) {
                                                        // Two counters, because the events lie apart: the
                                                        // notification comes at the limit, the completion
                                                        // only after the fade.
                                                        ++posted;
                                                        hud.stopRecord([&] { ++sent; });
                                                    });
    ASSERT_TRUE(hud.startRecordingHUD());
    hud.showCancelHint();  // a finger outside the button does not stop the sending
    // One second more than the limit, so ten further ticks get the chance to post a second time.
    speak(8000, 61000);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(hud.isRecording());
    EXPECT_EQ(hud.remindText(), QStringLiteral("即将发送语音"));
    clock->advance(2000);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(hud.shown());
    // Exactly 60 s of samples were kept.
    EXPECT_DOUBLE_EQ(recordingSeconds(hud.recordingFilePath()), 60.0);
    // More ticks or speech change nothing.
    speak(8000, 500);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sent, 1);
    const QString voice = finishRecording(hud.recordingFilePath(), voiceDirectory());
    EXPECT_TRUE(QFileInfo(voice).fileName().startsWith(QStringLiteral("60000_")));
}

TEST_F(VoiceRecording, ACancelLeavesNoFile) {
    // A temporary folder of this test's own: other tests record into the shared one meanwhile.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Must come before the overlay is built, since its file path is already fixed at construction
    // and QDir::temp() follows this variable on Unix.
    qputenv("TMPDIR", QFile::encodeName(dataDir.path()));
    // A guard rather than a last line, because a failing ASSERT returns from the test early.
    // qgetenv() gives an empty result for an unset variable too, so both cases end in unsetting
    // it.
    const auto restoreTmp = qScopeGuard([&] {
        if (oldTmp.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", oldTmp);
    });
    const QStringList before = QDir::temp().entryList({QStringLiteral("*.caf")});
    int done = 0;
    QString path;
    {
        VoiceRecordHUD hud(audio, clock);
        path = hud.recordingFilePath();
        ASSERT_TRUE(hud.startRecordingHUD());
        speak(8000, 2000);
        // Shows that the file was really there, so its absence below is the work of the cancel.
        EXPECT_TRUE(QFile::exists(path));
        hud.showCancelHint();
        // The file goes at once, but the completion waits for the fade, as it does with
        // stopRecord().
        hud.cancelRecord([&] { ++done; });
        EXPECT_FALSE(QFile::exists(path));
        clock->advance(1000);
        EXPECT_EQ(done, 1);
    }
    // Checked again after the overlay is destroyed, whose teardown must not bring the file back.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("*.caf")}), before);
    EXPECT_EQ(audio->startedInputs(), 0);
}

TEST_F(VoiceRecording, TheRecordersFileIsACafWithOneDataChunk) {
    auto recorder = audio->makeRecorder();
    const QString path = dataDir.file(QStringLiteral("r.caf"));
    ASSERT_TRUE(recorder->record(path, 0));
    EXPECT_FALSE(recorder->record(path, 0));  // one recording at a time
    const QByteArray pcm = audio::FakeAudio::tone(5000, 250);
    audio->feed(pcm);
    // No clock moves in this test, so the time comes from the samples received.
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 0.25);
    // The file is read only after stopping, when the size in its data chunk has to be final.
    recorder->stop();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray caf = file.readAll();
    EXPECT_TRUE(caf.startsWith("caff"));
    const qsizetype offset = amr::cafDataOffset(caf);
    ASSERT_GT(offset, 0);
    EXPECT_EQ(caf.mid(offset), pcm);
    // In a CAF data chunk an 8-byte size and a 4-byte edit count come before the samples, so the
    // size starts 12 bytes ahead of them. It counts the edit count too, hence 4 more than the
    // samples.
    EXPECT_EQ(amr::readBigEndian64(reinterpret_cast<const unsigned char*>(caf.constData()) + offset - 12),
              quint64(4 + pcm.size()));
}

TEST_F(VoiceRecording, TheNullBackEndRefusesWithoutCrashing) {
    auto null = audio::AudioBackend::make(audio::AudioBackend::Kind::Null);
    EXPECT_FALSE(null->microphone().granted());
    null->sounds().play(QStringLiteral("message_received"), true);

    auto recorder = null->makeRecorder();
    EXPECT_FALSE(recorder->record(dataDir.file(QStringLiteral("n.caf")), 60));
    EXPECT_FALSE(QFile::exists(dataDir.file(QStringLiteral("n.caf"))));
    EXPECT_FALSE(recorder->isRecording());
    // Stopping a recorder that never started has to be harmless.
    recorder->stop();

    auto player = null->makePlayer();
    Endings ended(player.get());
    // One complete AMR frame, a header byte and 31 bytes of payload, behind the file magic. The
    // refusal is reported twice: by the return value, and by a finished signal with an error text
    // that has already arrived when play() returns.
    EXPECT_FALSE(player->play(amr::decodeAmrToWav(QByteArray("#!AMR\n") + QByteArray(1, '\x3C') + QByteArray(31, '\1'))));
    ASSERT_EQ(ended.list.size(), 1);
    EXPECT_FALSE(ended.list.first().first);
    EXPECT_FALSE(ended.list.first().second.isEmpty());

    // The overlay: the first tick finishes the recording that never started.
    VoiceRecordHUD hud(null, clock);
    int posted = 0;
    QObject observer;
    // This observer only counts and does not call stopRecord(), yet the overlay still fades away
    // below, so it does not depend on an answer.
    NotificationCenter::defaultCenter().addObserver(VoiceRecordHUD::sendVoiceNotification, &observer,
                                                    [&](const QVariant&, const QVariantMap&) { ++posted; });
    EXPECT_FALSE(hud.startRecordingHUD());
    clock->advance(100);
    EXPECT_EQ(posted, 1);
    clock->advance(1000);
    EXPECT_FALSE(hud.shown());
    EXPECT_TRUE(finishRecording(hud.recordingFilePath(), voiceDirectory()).isEmpty());
}

TEST(AudioBackendChoice, TheVariableNamesTheBackEnd) {
    // The name is passed as an argument, so the choice is tested without touching the process
    // environment.
    EXPECT_EQ(audio::AudioBackend::kindFor(QStringLiteral("fake")), audio::AudioBackend::Kind::Fake);
    EXPECT_EQ(audio::AudioBackend::kindFor(QStringLiteral("null")), audio::AudioBackend::Kind::Null);
    EXPECT_EQ(audio::AudioBackend::kindFor(QStringLiteral("qt")), audio::AudioBackend::Kind::Qt);
    EXPECT_EQ(audio::AudioBackend::make(audio::AudioBackend::Kind::Fake)->kind(), audio::AudioBackend::Kind::Fake);
}

TEST(WavReading, LayoutAndPcm) {
    QFile f(QStringLiteral(":/sounds/message_received.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const audio::WavInfo info = audio::readWav(f.readAll());
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bits, 16);
    EXPECT_FALSE(info.pcm.isEmpty());
    // The explicit length is needed because the literal contains zero bytes, at the first of which
    // QByteArray would otherwise stop. The header has no format chunk, and a rate of 0 is how
    // readWav() reports failure.
    EXPECT_EQ(audio::readWav(QByteArray("RIFF\0\0\0\0WAVEdata", 16)).rate, 0);
    EXPECT_EQ(audio::readWav(QByteArray()).rate, 0);
}

}  // namespace
