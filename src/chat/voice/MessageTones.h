#pragma once
// The message tones and prompt sounds. Every tone obeys the message-tone switch
// ("__app_message_tone__", on until the user turns it off); a received tone opens a quiet second
// in which further received tones of the same kind are dropped (whether or not the switch let the
// first one sound). The quiet flags are atomic: the engine plays from its own threads.

#include "chat/voice/AudioDevices.h"
#include "foundation/Timer.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace chat {

class MessageTones {
public:
    using SoundsOf = std::function<audio::ShortSoundPlayer*()>;
    // The sounds of the current audio back end, quiet seconds on the default timers.
    MessageTones();
    MessageTones(SoundsOf sounds, std::shared_ptr<TimerFactory> timers);
    ~MessageTones();

    static MessageTones& shared();

    void playMessageReceivedSound();
    void playMessageReceivedAlert();
    void playMessageSentSound();
    void playMessageSentAlert();
    void playSoundFromChatBundleWithName(const QString& name, bool asAlert);
    // Ends the quiet seconds running now: the next received tones sound.
    void endQuietSeconds();

private:
    struct Quiet {
        std::atomic<bool> on{false};
        std::unique_ptr<Timer> timer;
        std::weak_ptr<TimerFactory> timers;  // whose timer measures the quiet second
    };
    void received(Quiet& quiet, bool asAlert);

    SoundsOf sounds_;
    std::shared_ptr<TimerFactory> timers_;
    std::mutex timerMutex_;
    Quiet sound_;
    Quiet alert_;
};

// Prompt sounds of the application; a new prompt cuts off the one playing.
class PromtHelper {
public:
    static PromtHelper& sharedInstance();
    void tixintPromt();
    void newFriendAddSucessPromt();
    void audioRecordingPromt();
    void audioPlayEndPromt();
    // Plays ":/sounds/<name>.<type>"; nothing (but a log line) when it is missing.
    void playSoundWithName(const QString& name, const QString& type);

private:
    std::unique_ptr<audio::VoicePlayer> player_;
};

}  // namespace chat
