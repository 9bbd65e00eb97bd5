#pragma once
// A recording ProfileService: the user, the certification and the avatar base are fields; every
// call goes into `log` with its arguments, and changeAvatar() tells the live observers.
//
//     profile->user.avatarVersion = 5;
//     profile->changeAvatar();

#include "shell/services/ProfileService.h"
#include "support/CallLog.h"

#include <map>

namespace testsupport {

class FakeProfileService : public ProfileService {
public:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    RosterElementEntity user;
    bool certified = false;
    QString avatarBase = QStringLiteral("http://oss.test/");

    RosterElementEntity me() const override {
        log->record("me");
        return user;
    }
    bool isCertified() const override {
        log->record("isCertified");
        return certified;
    }
    QString avatarAddress(qint64 version) const override {
        log->record("avatarAddress", {{"version", version}});
        QString url = QStringLiteral("%1user/%2/%2.png").arg(avatarBase, user.user_uid);
        if (version > 0) url += QStringLiteral("?timestamp=%1").arg(version);
        return url;
    }
    DisposablePtr observeAvatarChanges(std::function<void()> changed) override {
        log->record("observeAvatarChanges");
        const int key = nextObserver_++;
        observers_->emplace(key, std::move(changed));
        std::weak_ptr<std::map<int, std::function<void()>>> weak = observers_;
        return makeDisposable([weak, key] {
            if (auto o = weak.lock()) o->erase(key);
        });
    }
    void showAvatarFullScreen(UIWindow* window) override {
        log->record("showAvatarFullScreen", {{"window", QVariant::fromValue(static_cast<void*>(window))}});
    }

    // Tells every live observer that the avatar changed.
    void changeAvatar() {
        const auto copy = *observers_;
        for (const auto& [key, changed] : copy) changed();
    }
    int observerCount() const { return int(observers_->size()); }

private:
    std::shared_ptr<std::map<int, std::function<void()>>> observers_ =
        std::make_shared<std::map<int, std::function<void()>>>();
    int nextObserver_ = 0;
};

}  // namespace testsupport
