/*
 * Answers permission questions from the audio back end's current microphone, reading it afresh on
 * each call and storing no status.
 */
#include "chat/input/MicrophonePermission.h"

namespace chat {

namespace {
class AudioMicrophonePermission : public MicrophonePermission {
public:
    explicit AudioMicrophonePermission(std::shared_ptr<audio::AudioBackend> backend) : backend_(std::move(backend)) {}
    Status status() const override {
        // Without a back end of its own it looks up the process's current one each time, so a
        // later replacement is picked up.
        auto backend = backend_ ? backend_ : audio::AudioBackend::current();
        if (!backend || !backend->microphone().present()) return Status::NoDevice;
        return backend->microphone().granted() ? Status::Authorized : Status::Denied;
    }
    void requestAccess(std::function<void(bool)> answer) override {
        // Answers before returning, on the caller's thread.
        if (answer) answer(status() == Status::Authorized);
    }

private:
    std::shared_ptr<audio::AudioBackend> backend_;
};
}  // namespace

std::shared_ptr<MicrophonePermission> MicrophonePermission::fromAudio(std::shared_ptr<audio::AudioBackend> backend) {
    return std::make_shared<AudioMicrophonePermission>(std::move(backend));
}

}  // namespace chat
