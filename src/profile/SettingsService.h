#pragma once
// What the settings screens ask of the signed-in account: the user's record, the version texts,
// the server calls of the privacy, add-me, suggestion and deletion screens, sign-out and the
// rebuild of the screens after a language or font change. Implemented once over the account (or,
// for tests against the local server, over a shared context); tests of the screens use the
// recording fake in tests/profile.

#include "storage/RosterElementEntity.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Account;
class SharedContext;

class SettingsService {
public:
    // The request's outcome; the REST client has shown the failure's toast already.
    using Done = std::function<void(bool ok, const QVariant& data)>;

    virtual ~SettingsService() = default;

    // The signed-in user's record ("loginRostoer").
    virtual RosterElementEntity me() const = 0;
    // "v<short version>(<build>)".
    virtual QString appVersion() const = 0;
    // The app config's "versionStatus" as the configuration holds it (empty when absent).
    virtual QString versionStatus() const = 0;

    // "api/auth/updateUser" with "friendVerification" "1" or "0".
    virtual void updateFriendVerification(const QString& value, Done done) = 0;
    // "api/auth/getUserAddMethod": the four ways' flags.
    virtual void getAddMethods(Done done) = 0;
    // "api/auth/saveUserAddMethod" with one way's key and "1" or "0".
    virtual void saveAddMethod(const QString& key, const QString& value, Done done) = 0;
    // "api/complaint/addComplaint" with the text as typed.
    virtual void addComplaint(const QString& text, Done done) = 0;
    // "api/user/destroy".
    virtual void destroyAccount(Done done) = 0;

    // Signs out (a progress display, then the account's sign-out; the window shows sign-in).
    virtual void logout() = 0;
    // After a language or font change: stores what is pending (database work, settings, messages
    // being sent) and rebuilds the screens under new main tabs.
    virtual void rebuildScreens() = 0;

    // Over the signed-in account and the application delegate.
    static std::shared_ptr<SettingsService> overAccount(const std::shared_ptr<Account>& account);

    // Over a shared context's REST client; the other parts come from the callers.
    struct Parts {
        SharedContext* context = nullptr;
        std::function<RosterElementEntity()> me;
        std::function<void()> logout;
        std::function<void()> rebuildScreens;
    };
    static std::shared_ptr<SettingsService> over(Parts parts);
};

namespace profile {

// Whether the app config's "versionStatus" announces an update: a number other than 0. Absent,
// empty, 0 or anything that is no number: the client is up to date.
bool announcesUpdate(const QString& versionStatus);

}  // namespace profile
