/*
 * Answers permission questions through one provider shared by the whole process. Each
 * PermissionHelper method gives ask() a kind and a rule; ask() reads the status, sends a request
 * only while it is undecided, and lets the rule turn the outcome into yes or no. deliver() then
 * queues the completion on the application object.
 */
#include "media/picker/PermissionHelper.h"

#include <QCoreApplication>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QMutex>
#include <atomic>

namespace {

QMutex& providerMutex() {
    static QMutex m;
    return m;
}
// Built at first use, so it works during static initialization too. Hold providerMutex while
// touching the slot.
std::shared_ptr<PermissionProvider>& providerSlot() {
    static std::shared_ptr<PermissionProvider> provider;
    return provider;
}

using Kind = PermissionProvider::Kind;
using Status = PermissionProvider::Status;

// Runs the completion once, on the main thread, after the current work.
void deliver(PermissionHelper::Completion completion, bool granted) {
    if (!completion) return;
    // Needs a living QCoreApplication, whose thread runs the completion.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [completion = std::move(completion), granted] { completion(granted); },
        Qt::QueuedConnection);
}

// The platform's answer may come more than once or from any thread; only the first counts.
void ask(Kind kind, PermissionHelper::Completion completion,
         const std::function<bool(Status before, Status after, bool answer)>& decide) {
    auto provider = PermissionProvider::shared();
    const Status before = provider->status(kind);
    if (before != Status::NotDetermined) {
        // A settled status sends no request. The false is only a filler, as the rules look at the
        // answer only when the status before was NotDetermined.
        deliver(std::move(completion), decide(before, before, false));
        return;
    }
    auto once = std::make_shared<std::atomic_bool>(false);
    auto shared = std::make_shared<PermissionHelper::Completion>(std::move(completion));
    // The completion sits behind a shared_ptr so that copies of this callback share it, and the
    // flag makes sure it is moved out only once. Capturing the provider keeps it usable for the
    // second status() call even if setShared replaces it meanwhile.
    provider->request(kind, [provider, kind, once, shared, decide](bool answer) {
        if (once->exchange(true)) return;
        deliver(std::move(*shared), decide(Status::NotDetermined, provider->status(kind), answer));
    });
}

}  // namespace

std::shared_ptr<PermissionProvider> PermissionProvider::shared() {
    QMutexLocker lock(&providerMutex());
    // The caller gets its own reference, so a later setShared does not pull the provider away from
    // work in progress.
    if (!providerSlot()) providerSlot() = std::make_shared<StandInPermissionProvider>();
    return providerSlot();
}

void PermissionProvider::setShared(std::shared_ptr<PermissionProvider> provider) {
    QMutexLocker lock(&providerMutex());
    providerSlot() = std::move(provider);
}

bool StandInPermissionProvider::hasVideoInput() { return !QMediaDevices::videoInputs().isEmpty(); }

PermissionProvider::Status StandInPermissionProvider::status(Kind kind) {
    switch (kind) {
    case Kind::Camera: return hasVideoInput() ? Status::Granted : Status::NotDetermined;
    case Kind::Photos:
    case Kind::Microphone: return Status::Granted;
    }
    return Status::Granted;
}

void StandInPermissionProvider::request(Kind kind, std::function<void(bool)> answer) {
    // Answers before request() returns, so callers must cope with a nested callback.
    if (answer) answer(kind == Kind::Camera ? hasVideoInput() : true);
}

void PermissionHelper::getPhotosPermission(Completion completion) {
    // Goes by the status read after the request, not by the answer: Limited afterwards is a yes
    // even if the answer was false.
    ask(Kind::Photos, std::move(completion), [](Status before, Status after, bool) {
        // Asked now: any status but restricted or denied is a yes (limited access included).
        const Status s = before == Status::NotDetermined ? after : before;
        return s != Status::Restricted && s != Status::Denied;
    });
}

void PermissionHelper::getCaptureDevicePermission(Completion completion) {
    ask(Kind::Camera, std::move(completion), [](Status before, Status, bool answer) {
        return before == Status::NotDetermined ? answer : before == Status::Granted || before == Status::Limited;
    });
}

void PermissionHelper::getAudioRecordPermission(Completion completion) {
    ask(Kind::Microphone, std::move(completion), [](Status before, Status, bool answer) {
        return before == Status::NotDetermined ? answer : before == Status::Granted || before == Status::Limited;
    });
}
