#pragma once
// Whether the application may use the photo library, the camera or the microphone. Qt 6.4 has no
// permission API, so a PermissionProvider answers: the stand-in grants the camera while a video
// input exists, the photo library always and the microphone for the voice recorder; tests install
// one that refuses.
//
// PermissionHelper's completions always run later on the main thread (after the calling
// operation has returned), exactly once.

#include <functional>
#include <memory>

class PermissionProvider {
public:
    enum class Kind { Photos, Camera, Microphone };
    enum class Status { NotDetermined, Restricted, Denied, Granted, Limited };

    virtual ~PermissionProvider() = default;
    virtual Status status(Kind kind) = 0;
    // Asks the user (where a platform asks); `answer` gets the decision, on any thread.
    virtual void request(Kind kind, std::function<void(bool granted)> answer) = 0;

    // The provider in use (the stand-in unless replaced; null restores it).
    static std::shared_ptr<PermissionProvider> shared();
    static void setShared(std::shared_ptr<PermissionProvider> provider);
};

// The desktop stand-in. The camera's answer is looked up at each question (no prompt, no memory):
// granted while a video input exists, otherwise not yet decided, and a request then answers no.
class StandInPermissionProvider : public PermissionProvider {
public:
    Status status(Kind kind) override;
    void request(Kind kind, std::function<void(bool granted)> answer) override;

private:
    static bool hasVideoInput();
};

class PermissionHelper {
public:
    using Completion = std::function<void(bool granted)>;
    static void getPhotosPermission(Completion completion);
    static void getCaptureDevicePermission(Completion completion);
    static void getAudioRecordPermission(Completion completion);
};
