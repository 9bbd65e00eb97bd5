// Message tones on a fake clock: a received tone sounds at most once a second, the switch silences
// every tone, the quiet second holds across threads, and the engine's services reach the tones
// and the sticker file once the subsystem is installed.
#include "chat/ChatScreens.h"
#include "chat/stickers/StickerSets.h"
#include "chat/voice/MessageTones.h"
#include "engine/NeighbourServices.h"
#include "storage/UserDefaultsToolKits.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace chat;

namespace {

// Drives MessageTones against a fake audio device that lists the names it was asked to sound, an
// alert being marked by a trailing "!". The fixture's tests move time by hand, so a quiet second
// can be probed to the millisecond. The last two tests do without the fixture: they install the
// fake as the process-wide audio backend, go through the static entry points, and take it out
// again at the end.
class Tones : public ::testing::Test {
protected:
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<audio::FakeAudio> audio = std::make_shared<audio::FakeAudio>();
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>();
    // Declared last because it is given the clock and reaches audio through this; the lambda looks
    // the device up when it is called.
    MessageTones tones{[this] { return &audio->sounds(); }, clock};
};

// Calls fall at 0, 50 and so on up to 450 ms. The first one sounds and the other nine fall inside
// its second.
TEST_F(Tones, TenMessagesInHalfASecondSoundOnceAndOneLaterAgain) {
    for (int i = 0; i < 10; ++i) {
        tones.playMessageReceivedSound();
        clock->advance(50);
    }
    EXPECT_EQ(audio->soundsPlayed(), QStringList{QStringLiteral("message_received")});
    clock->advance(700);  // 1.2 s after the first
    tones.playMessageReceivedSound();
    EXPECT_EQ(audio->soundsPlayed(), QStringList({QStringLiteral("message_received"), QStringLiteral("message_received")}));
}

// The alert sounds though the plain tone has just played, so the two are timed apart; the second
// alert is the one held back.
TEST_F(Tones, TheAlertHasItsOwnQuietSecond) {
    tones.playMessageReceivedSound();
    tones.playMessageReceivedAlert();
    tones.playMessageReceivedAlert();
    EXPECT_EQ(audio->soundsPlayed(), QStringList({QStringLiteral("message_received"), QStringLiteral("message_received!")}));
}

TEST_F(Tones, TheSwitchSilencesSendingAndReceiving) {
    EXPECT_TRUE(UserDefaultsToolKits::isAPPMsgToneOpen());  // never touched: on
    tones.playMessageSentSound();
    tones.playMessageSentAlert();
    EXPECT_EQ(audio->soundsPlayed(), QStringList({QStringLiteral("message_sent"), QStringLiteral("message_sent!")}));

    UserDefaultsToolKits::setAPPMsgToneOpen(false);
    tones.playMessageSentSound();
    tones.playMessageSentAlert();
    // Silenced by the switch, yet it still starts the quiet second that the steps below measure.
    tones.playMessageReceivedSound();
    EXPECT_EQ(audio->soundsPlayed().size(), 2);
    // Switched on during that quiet second: the next received tone sounds only after it.
    UserDefaultsToolKits::setAPPMsgToneOpen(true);
    clock->advance(500);
    tones.playMessageReceivedSound();
    EXPECT_EQ(audio->soundsPlayed().size(), 2);
    // Exactly 1000 ms after the silenced tone, which is enough: the second ends at 1000, not after
    // it.
    clock->advance(500);
    tones.playMessageReceivedSound();
    EXPECT_EQ(audio->soundsPlayed().last(), QStringLiteral("message_received"));
    EXPECT_EQ(audio->soundsPlayed().size(), 3);
}

TEST_F(Tones, TheQuietSecondHoldsAcrossThreads) {
    // The engine plays from its own queues; many at once still sound once.
    for (int round = 0; round < 20; ++round) {
        // The list grows over the rounds, so each round is judged by its increase.
        const int before = int(audio->soundsPlayed().size());
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([this] {
                // Eight threads make 400 calls while the clock stands still, so exactly one may
                // sound. A check and update of the last time that were not one atomic step could
                // let two through; the twenty rounds give such a race more chances to show.
                for (int i = 0; i < 50; ++i) tones.playMessageReceivedSound();
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(audio->soundsPlayed().size(), before + 1) << "round " << round;
        // Opens the next quiet second, once all threads have been joined.
        clock->advance(1000);
    }
}

TEST(ChatEngineServices, InstalledBesideTheOthers) {
    testsupport::ScopedDataDir dataDir;
    auto audio = std::make_shared<audio::FakeAudio>();
    audio::AudioBackend::install(audio);
    bool cancelled = false;
    EngineServices others;
    others.cancelLocalNotifications = [&] { cancelled = true; };
    // Installed first on purpose: installEngineServices has to add its own services and keep this
    // callback, which is called near the end to prove it.
    EngineServices::install(others);

    installEngineServices();
    ChatSoundPlayer::playMessageReceivedSound();
    ChatSoundPlayer::playMessageSentAlert();
    EXPECT_EQ(audio->soundsPlayed(), QStringList({QStringLiteral("message_received"), QStringLiteral("message_sent!")}));
    EmojiWriteData::writeDataArr({});
    EXPECT_TRUE(QFile::exists(StickerSetFile::path()));
    // Even an empty list written through the engine leaves one section to read back.
    EXPECT_EQ(StickerSetFile::readSecData().size(), 1);
    EngineServices::current().cancelLocalNotifications();
    EXPECT_TRUE(cancelled);

    // The installed callback refers to the local cancelled, so the services must be reset before
    // this test returns. The checks above are EXPECTs, so a failed one still reaches this cleanup.
    EngineServices::reset();
    audio::AudioBackend::install(nullptr);
}

TEST(Prompts, APromptPlaysItsFileOnTheMainThread) {
    auto audio = std::make_shared<audio::FakeAudio>();
    audio::AudioBackend::install(audio);
    PromtHelper::sharedInstance().audioPlayEndPromt();
    PromtHelper::sharedInstance().playSoundWithName(QStringLiteral("no_such_sound"), QStringLiteral("wav"));
    // Runs the queued playback; without it the prompt would not have reached the fake yet.
    QCoreApplication::processEvents();
    // Two prompts were asked for and one played: a name with no sound file is skipped without a
    // trace.
    ASSERT_EQ(audio->played().size(), 1);
    QFile f(QStringLiteral(":/sounds/audio_voice_stoped.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(audio->played().first(), f.readAll());
    audio::AudioBackend::install(nullptr);
}

}  // namespace
