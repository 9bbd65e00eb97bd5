/*
 * Plays the message tones and the prompt sounds. Tones go to the short-sound player of the back
 * end in force; a received tone first has to pass received(), which drops it while the quiet
 * second of its kind runs and then asks the user's switch. The quiet flags are atomic, while
 * timerMutex_ guards the timers. Prompts take another path: their file is read on the main queue
 * and handed to a VoicePlayer.
 */
#include "chat/voice/MessageTones.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"
#include "storage/UserDefaultsToolKits.h"

#include <QFile>

namespace chat {

// Asks for the current back end at each tone, so one installed later is followed. With null
// timers, received() takes the default factory each time.
MessageTones::MessageTones()
    : MessageTones([] { return &audio::AudioBackend::current()->sounds(); }, nullptr) {}

MessageTones::MessageTones(SoundsOf sounds, std::shared_ptr<TimerFactory> timers)
    : sounds_(std::move(sounds)), timers_(std::move(timers)) {}

MessageTones::~MessageTones() = default;

MessageTones& MessageTones::shared() {
    static MessageTones tones;
    return tones;
}

// Does not ask the switch, which is left to the callers. No sound source or a null player means
// silence.
void MessageTones::playSoundFromChatBundleWithName(const QString& name, bool asAlert) {
    if (audio::ShortSoundPlayer* player = sounds_ ? sounds_() : nullptr) player->play(name, asAlert);
}

void MessageTones::received(Quiet& quiet, bool asAlert) {
    const auto factory = timers_ ? timers_ : TimerFactory::defaultFactory();
    {
        // The shared tones outlive the timers they were first given (a test's clock): a quiet
        // second measured by timers that are gone or no longer in force is over.
        std::lock_guard<std::mutex> lock(timerMutex_);
        if (quiet.timer && quiet.timers.lock() != factory) {
            quiet.timer.reset();
            quiet.on.store(false);
        }
    }
    bool expected = false;
    // One of several threads wins the exchange and goes on; the others drop their tone without
    // restarting the timer, so tones at 0, 400 and 900 ms sound once.
    if (!quiet.on.compare_exchange_strong(expected, true)) return;
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        if (!quiet.timer) {
            quiet.timer = factory->createTimer([&quiet] { quiet.on.store(false); });
            quiet.timers = factory;
        }
        quiet.timer->start(std::chrono::milliseconds(1000), false);
    }
    if (UserDefaultsToolKits::isAPPMsgToneOpen())
        playSoundFromChatBundleWithName(QStringLiteral("message_received"), asAlert);
}

void MessageTones::endQuietSeconds() {
    std::lock_guard<std::mutex> lock(timerMutex_);
    for (Quiet* quiet : {&sound_, &alert_}) {
        // A stopped timer cannot later cut short a quiet second opened after this call.
        if (quiet->timer) quiet->timer->stop();
        quiet->on.store(false);
    }
}

void MessageTones::playMessageReceivedSound() { received(sound_, false); }
void MessageTones::playMessageReceivedAlert() { received(alert_, true); }

void MessageTones::playMessageSentSound() {
    if (UserDefaultsToolKits::isAPPMsgToneOpen()) playSoundFromChatBundleWithName(QStringLiteral("message_sent"), false);
}

void MessageTones::playMessageSentAlert() {
    if (UserDefaultsToolKits::isAPPMsgToneOpen()) playSoundFromChatBundleWithName(QStringLiteral("message_sent"), true);
}

// ---- prompts ----

PromtHelper& PromtHelper::sharedInstance() {
    static PromtHelper helper;
    return helper;
}

void PromtHelper::tixintPromt() { playSoundWithName(QStringLiteral("audio_msg"), QStringLiteral("wav")); }
void PromtHelper::newFriendAddSucessPromt() {
    playSoundWithName(QStringLiteral("audio_new_friend_add_sucess"), QStringLiteral("wav"));
}
void PromtHelper::audioRecordingPromt() { playSoundWithName(QStringLiteral("audio_voice_recording"), QStringLiteral("wav")); }
void PromtHelper::audioPlayEndPromt() { playSoundWithName(QStringLiteral("audio_voice_stoped"), QStringLiteral("wav")); }

void PromtHelper::playSoundWithName(const QString& name, const QString& type) {
    const QString path = QStringLiteral(":/sounds/%1.%2").arg(name, type);
    IMLOG(QStringLiteral("[PromtHelper] 提示音要播放的声音文件完整url=%1").arg(path));
    // The player lives on the main thread.
    Queue::main()->async([this, path] {
        QFile file(path);
        // A missing file returns before stop(), so a prompt already playing goes on.
        if (!file.open(QIODevice::ReadOnly)) return;
        if (player_) player_->stop();
        // Kept in a member, since playback continues after this block returns.
        player_ = audio::AudioBackend::current()->makePlayer();
        player_->play(file.readAll());
    });
}

}  // namespace chat
