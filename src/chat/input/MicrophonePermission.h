#pragma once
// The microphone's authorisation as the hold-to-talk button sees it: not asked yet, restricted,
// denied or authorised, or no microphone at all, and a request whose answer arrives later (on any
// thread). The real one follows the audio back end's microphone: Qt 6.4 has no permission
// interface, so a machine either has an input device (access) or has none (NoDevice, not a
// refusal), and is never "not asked".

#include "chat/voice/AudioDevices.h"

#include <functional>
#include <memory>

namespace chat {

class MicrophonePermission {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized, NoDevice };
    virtual ~MicrophonePermission() = default;
    virtual Status status() const = 0;
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;

    // Over the process's audio back end (AudioBackend::current()).
    static std::shared_ptr<MicrophonePermission> fromAudio(std::shared_ptr<audio::AudioBackend> backend = nullptr);
};

// For tests and demos: a status set by hand; requests are counted and answered by hand.
class ManualMicrophonePermission : public MicrophonePermission {
public:
    explicit ManualMicrophonePermission(Status status = Status::Authorized) : status_(status) {}
    Status status() const override { return status_; }
    void setStatus(Status status) { status_ = status; }
    void requestAccess(std::function<void(bool)> answer) override {
        ++requests_;
        pending_ = std::move(answer);
    }
    int requests() const { return requests_; }
    // Answers the last request; the status follows the answer.
    void answer(bool granted) {
        status_ = granted ? Status::Authorized : Status::Denied;
        if (auto done = std::exchange(pending_, nullptr)) done(granted);
    }

private:
    Status status_;
    int requests_ = 0;
    std::function<void(bool)> pending_;
};

}  // namespace chat
