#pragma once
// The signed-in user: the login roster record, the avatar's address and changes, and the avatar
// shown full screen. Implemented once over the signed-in account; tests use the recording fake in
// tests/support.

#include "foundation/Disposable.h"
#include "storage/RosterElementEntity.h"

#include <QString>
#include <functional>
#include <memory>

class Account;
class UIWindow;

class ProfileService {
public:
    virtual ~ProfileService() = default;

    // The signed-in user's record ("loginRostoer"); an empty record once signed out.
    virtual RosterElementEntity me() const = 0;
    // The real name is certified: "isCert" is "1".
    virtual bool isCertified() const = 0;
    // The address of the user's avatar picture: avatar base + "user/<id>/<id>.png", with
    // "?timestamp=<version>" for a version above 0.
    virtual QString avatarAddress(qint64 version) const = 0;
    // Calls `changed` on the main thread each time the user's avatar changes (a new version from
    // the engine, or its picture arrived in the avatar provider), until disposed.
    virtual DisposablePtr observeAvatarChanges(std::function<void()> changed) = 0;
    // Shows the user's avatar (at the current version) full screen; warns on the window when there
    // is none.
    virtual void showAvatarFullScreen(UIWindow* window) = 0;

    static std::shared_ptr<ProfileService> overAccount(const std::shared_ptr<Account>& account);
};
