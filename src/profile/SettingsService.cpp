/*
 * Puts the settings screens' requests on top of a Parts bundle: a shared context for the server
 * and functions for the user, the sign-out and the rebuilding of screens. Each request fetches the
 * REST helper, adds the user's uid and passes the outcome to the caller's callback; without a
 * helper the callback gets a failure. overAccount() fills the bundle from an account, while over()
 * accepts one from elsewhere.
 */
#include "profile/SettingsService.h"

#include "engine/Account.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "shell/app/AppDelegate.h"

namespace {

// Any part may be missing: the getters then return empty values, requests fail, and logout or
// rebuilding does nothing.
class ContextSettingsService final : public SettingsService {
public:
    explicit ContextSettingsService(Parts parts) : parts_(std::move(parts)) {}

    RosterElementEntity me() const override { return parts_.me ? parts_.me() : RosterElementEntity(); }

    QString appVersion() const override {
        // Looked up at each call instead of being stored, so a server that is replaced or absent
        // in the context is noticed.
        const auto server = parts_.context ? parts_.context->ipServer() : nullptr;
        return server ? server->appVersion() : QString();
    }
    QString versionStatus() const override {
        const auto server = parts_.context ? parts_.context->ipServer() : nullptr;
        return server ? server->versionStatus : QString();
    }

    void updateFriendVerification(const QString& value, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->updateUserCheckToServer({{QStringLiteral("userUid"), me().user_uid},
                                       {QStringLiteral("friendVerification"), value}},
                                      [done](bool ok, const QVariant& data) {
                                          // An empty std::function throws when called, so a caller
                                          // without interest in the reply may pass none.
                                          if (done) done(ok, data);
                                      });
    }
    void getAddMethods(Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->addMethodToServer({{QStringLiteral("userUid"), me().user_uid}}, outcome(done));
    }
    void saveAddMethod(const QString& key, const QString& value, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        // The caller's key becomes a field name of the request: "mobileType" with "1" is sent as
        // mobileType = "1" beside the uid.
        rest->saveMethodToServer({{QStringLiteral("userUid"), me().user_uid}, {key, value}}, outcome(done));
    }
    void addComplaint(const QString& text, Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->addComplaintToServer({{QStringLiteral("userUid"), me().user_uid},
                                    {QStringLiteral("complaintContent"), text}},
                                   outcome(done));
    }
    void destroyAccount(Done done) override {
        QX_HttpRestHelper* rest = this->rest();
        if (!rest) return fail(done);
        rest->destroyAccount({{QStringLiteral("userUid"), me().user_uid}}, [done](bool ok, const QVariant& data) {
            if (done) done(ok, data);
        });
    }

    void logout() override {
        if (parts_.logout) parts_.logout();
    }
    void rebuildScreens() override {
        if (parts_.rebuildScreens) parts_.rebuildScreens();
    }

private:
    QX_HttpRestHelper* rest() const { return parts_.context ? parts_.context->httpHelper() : nullptr; }
    // Answers before the request method returns, so a caller must set its busy mark before the
    // call; set afterwards, it would never be cleared.
    static void fail(const Done& done) {
        if (done) done(false, QVariant());
    }
    // Adapts a callback of the (ok, data) form to the helper's calls that deliver a RestOutcome.
    static RestEndpoints::SuccessOnly outcome(Done done) {
        return [done](const RestOutcome& o) {
            if (done) done(o.ok(), o.object);
        };
    }

    Parts parts_;
};

}  // namespace

std::shared_ptr<SettingsService> SettingsService::over(Parts parts) {
    return std::make_shared<ContextSettingsService>(std::move(parts));
}

std::shared_ptr<SettingsService> SettingsService::overAccount(const std::shared_ptr<Account>& account) {
    // The functions below hold the account weakly, so they do not extend its life; once it is
    // gone, me() returns an empty entity and logout does nothing.
    const std::weak_ptr<Account> weak = account;
    Parts parts;
    parts.context = account ? account->sharedContext() : nullptr;
    parts.me = [weak] {
        const auto a = weak.lock();
        return a ? a->loginRostoer() : RosterElementEntity();
    };
    parts.logout = [weak] {
        if (const auto a = weak.lock()) {
            // The stored sign-in data is removed before the account logs out, and only while the
            // account still exists.
            AppDelegate::removeSignedInUserDefaults();
            a->logout();
        }
    };
    parts.rebuildScreens = [] {
        if (AppDelegate* app = AppDelegate::shared()) app->rebuildForSettingsChange();
    };
    return over(std::move(parts));
}

namespace profile {

// True for a number other than 0: "1" and " 2 " announce an update, while "0", "0.0", an empty
// text and "abc" do not.
bool announcesUpdate(const QString& versionStatus) {
    bool number = false;
    const double value = versionStatus.trimmed().toDouble(&number);
    return number && value != 0;
}

}  // namespace profile
