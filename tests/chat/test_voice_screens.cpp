// The recording overlay and the full-screen recorder: every view loads without warnings, the
// recorder records at once, shows time and level, sends or cancels, stops at its limit, shows
// only the notice without microphone access; screenshots in Chinese and English.
#include "chat/ChatScreens.h"

#include "chat/voice/VoiceLevels.h"
#include "chat/voice/VoiceRecordHUD.h"
#include "chat/voice/VoiceRecorderViewController.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// Initial properties for a view whose root takes its controller under this name.
QVariantMap with(QObject* controller) { return {{QStringLiteral("controller"), QVariant::fromValue(controller)}}; }

class VoiceScreens : public ::testing::Test {
protected:
    VoiceScreens() {
        // Registered before any test loads a view, as the QML names these C++ types.
        chat::registerQmlTypes();
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        stack.timers = clock;
    }
    // The language is global and some tests end in English, so it is put back for whatever runs
    // next in the same process.
    ~VoiceScreens() override { MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans")); }

    // Tests use the returned pointer without deleting it; the screen was handed to the stack.
    VoiceRecorderViewController* showRecorder(Routes::VoiceRecordArgs args = {}) {
        return stack.show(new VoiceRecorderViewController(std::move(args), audio, clock));
    }
    void speak(int amplitude, int ms) {
        for (int done = 0; done < ms; done += 100) {
            // Samples first, then the clock, so the tick reads the level and the time of this
            // step.
            audio->feed(audio::FakeAudio::tone(amplitude, 100));
            clock->advance(100);
        }
    }

    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<audio::FakeAudio> audio = std::make_shared<audio::FakeAudio>();
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    // Declared last and so destroyed first, while the clock it uses for its timers and the audio
    // are still there.
    testsupport::ScreenStack stack;
};

TEST_F(VoiceScreens, EveryViewLoadsWithoutWarnings) {
    VoiceRecordHUD hud(audio, clock);
    hud.startRecordingHUD();
    auto* recorder = showRecorder();
    // Only the two full views need a controller; the meter and the level bars must load with no
    // properties at all.
    const std::map<QString, QVariantMap> views = {
        {QStringLiteral("VoiceRecordHUDView"), with(&hud)},
        {QStringLiteral("VoiceRecorderView"), with(recorder)},
        {QStringLiteral("VoiceMeterView"), {}},
        {QStringLiteral("VoiceLevelBars"), {}},
    };
    // The directory macro has to be a string literal, since it is joined to the path at compile
    // time.
    testsupport::expectEveryViewLoads(QStringLiteral(IMCLIENT_SOURCE_DIR "/src/chat"), QStringLiteral("IMClient.Chat"), views,
                                      [](QQmlEngine& engine) { shell::setupEngine(engine); });
    hud.cancelRecord([] {});
}

TEST_F(VoiceScreens, TheRecorderRecordsAtOnceAndSends) {
    QString sent;
    // The arguments are the limit in seconds, the handler for sending and the handler for
    // cancelling; either handler may be null when the test does not reach it.
    auto* screen = showRecorder({60, [&](const QString& path) { sent = path; }, nullptr});
    EXPECT_TRUE(screen->recording());  // no tap needed
    EXPECT_TRUE(screen->microphoneGranted());
    EXPECT_EQ(screen->elapsedText(), QStringLiteral("00:00"));
    speak(20000, 2300);
    // Elapsed time is cut to whole seconds, so 2.3 s reads 00:02, while the file below keeps the
    // full 2.3 s.
    EXPECT_EQ(screen->elapsedText(), QStringLiteral("00:02"));
    EXPECT_GT(screen->meterProgress(), 150);
    EXPECT_EQ(screen->meterIndex(), 8);
    // Sending ends the recording first and then hands over the path, so the receiver gets a
    // finished file.
    screen->send();
    EXPECT_FALSE(screen->recording());
    EXPECT_EQ(sent, screen->recordingPath());
    EXPECT_TRUE(QFile::exists(sent));  // the delegate's to keep
    EXPECT_DOUBLE_EQ(recordingSeconds(sent), 2.3);
    QFile::remove(sent);
}

TEST_F(VoiceScreens, CancellingDeletesTheRecording) {
    int cancelled = 0;
    auto* screen = showRecorder({60, nullptr, [&] { ++cancelled; }});
    speak(8000, 1000);
    // Taken before the cancel, so that the check afterwards looks at the file that was recorded.
    const QString path = screen->recordingPath();
    EXPECT_TRUE(QFile::exists(path));
    screen->cancel();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(screen->elapsedText(), QStringLiteral("00:00"));
}

TEST_F(VoiceScreens, TheLimitStopsTheRecorder) {
    // Both handlers are null: reaching the limit only stops the recorder, and the user still has
    // to send or cancel.
    auto* screen = showRecorder({3, nullptr, nullptr});
    // 35 steps, of which the last five come after the limit and must not lengthen the file.
    speak(8000, 3500);
    EXPECT_FALSE(screen->recording());
    // The time reached stays on display and the meter falls to 0, whereas a cancel also sets the
    // time back to 00:00.
    EXPECT_EQ(screen->elapsedText(), QStringLiteral("00:03"));
    EXPECT_EQ(screen->meterProgress(), 0);
    EXPECT_DOUBLE_EQ(recordingSeconds(screen->recordingPath()), 3.0);
    // Neither sent nor cancelled, the file is still there and the test has to remove it.
    QFile::remove(screen->recordingPath());
}

TEST_F(VoiceScreens, ElapsedTimeTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are dropped, so 59.9 is still 00:59. The hour appears from 3600 on and has no
    // leading zero: 3725 is 1 x 3600 + 2 x 60 + 5, giving 1:02:05.
    const Case cases[] = {{0, "00:00"}, {59.9, "00:59"}, {61, "01:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}};
    for (const Case& c : cases)
        EXPECT_EQ(VoiceRecorderViewController::formatElapsed(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(VoiceScreens, WithoutMicrophoneOnlyTheNoticeShows) {
    // Refused before the screen is created, because the recorder tries to record as soon as it is
    // shown.
    audio->setMicrophoneGranted(false);
    auto* screen = showRecorder();
    EXPECT_FALSE(screen->microphoneGranted());
    testsupport::QmlHarness h;
    shell::setupEngine(h.engine());
    ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("VoiceRecorderView"), QStringLiteral("IMClient.Chat")),
                       with(screen)));
    EXPECT_TRUE(h.find(QStringLiteral("microphoneNotice"))->isVisible());
    EXPECT_FALSE(h.find(QStringLiteral("recorderContent"))->isVisible());
    for (const char* language : {"zh-Hans", "en"}) {
        // The view stays loaded while the language changes, so this also exercises its texts
        // changing in place; settling lets them update before the picture is taken.
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(language));
        h.settle();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/voice-recorder-refused-%1.png").arg(QString::fromLatin1(language))));
    }
    // Access granted in the settings: checking again shows the recorder.
    audio->setMicrophoneGranted(true);
    // The button makes the controller ask for access again, after which the same view switches
    // over without being reloaded.
    EXPECT_TRUE(h.click(QStringLiteral("noticeButton")));
    EXPECT_TRUE(screen->microphoneGranted());
    h.settle();
    EXPECT_TRUE(h.find(QStringLiteral("recorderContent"))->isVisible());
    // Read last, so that it covers the notice, both languages and the switch to the recorder.
    EXPECT_EQ(h.warnings(), QStringList());
}

TEST_F(VoiceScreens, TheRouteOpensTheRecorder) {
    // Starting from an empty route table proves that chat::install() itself registers the
    // recorder's route.
    ViewControllerFactory::ScopedRoutes routes{ViewControllerFactory::ScopedRoutes::Empty};
    // The route passes no audio to the screen, so the fake has to be installed for the whole
    // process before the screen is created.
    audio::AudioBackend::install(audio);
    chat::install();
    std::unique_ptr<BaseViewController> screen(ViewControllerFactory::create<Routes::VoiceRecord>({}));
    auto* recorder = qobject_cast<VoiceRecorderViewController*>(screen.get());
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->viewUrl(),
              testsupport::QmlHarness::moduleUrl(QStringLiteral("VoiceRecorderView"), QStringLiteral("IMClient.Chat")));
    // The screen goes first, so that it never outlives the installed back end.
    screen.reset();
    audio::AudioBackend::install(nullptr);
}

TEST_F(VoiceScreens, Screenshots) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    for (const char* language : {"zh-Hans", "en"}) {
        SCOPED_TRACE(language);
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(language));
        {
            VoiceRecordHUD hud(audio, clock);
            ASSERT_TRUE(hud.startRecordingHUD());
            speak(6000, 300);
            // Declared after the overlay, so the view is destroyed before the controller it is
            // bound to.
            testsupport::QmlHarness h;
            shell::setupEngine(h.engine());
            // The overlay is placed on a page with the theme's background, to be pictured as it
            // looks over a screen. The required property makes loading fail if the controller is
            // not passed.
            ASSERT_TRUE(h.loadInline("import QtQuick\nimport IMClient.UI\nimport IMClient.Chat\n"
                                     "Rectangle {\n"
                                     "    id: page\n"
                                     "    required property VoiceRecordHUD hud\n"
                                     "    color: Theme.background\n"
                                     "    VoiceRecordHUDView { anchors.fill: parent; controller: page.hud }\n"
                                     "}\n",
                                     {{QStringLiteral("hud"), QVariant::fromValue(&hud)}}));
            EXPECT_TRUE(h.find(QStringLiteral("voiceMicrophone"))->isVisible());
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/voice-overlay-recording-%1.png").arg(QString::fromLatin1(language))));
            hud.showCancelHint();
            // Lets the view take up the new hint before its items are checked: the microphone and
            // the cancel picture replace each other.
            h.settle();
            EXPECT_TRUE(h.find(QStringLiteral("voiceCancel"))->isVisible());
            EXPECT_FALSE(h.find(QStringLiteral("voiceMicrophone"))->isVisible());
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/voice-overlay-cancel-%1.png").arg(QString::fromLatin1(language))));
            EXPECT_EQ(h.warnings(), QStringList());
            // Ends this recording before the recorder below starts its own on the same fake audio.
            hud.cancelRecord([] {});
        }
        {
            auto* screen = showRecorder();
            speak(9000, 1200);
            testsupport::QmlHarness h;
            shell::setupEngine(h.engine());
            ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("VoiceRecorderView"), QStringLiteral("IMClient.Chat")),
                               with(screen)));
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/voice-recorder-%1.png").arg(QString::fromLatin1(language))));
            EXPECT_EQ(h.warnings(), QStringList());
            // Deletes the recording, so that each language starts without files from the one
            // before.
            screen->cancel();
        }
    }
}

}  // namespace
