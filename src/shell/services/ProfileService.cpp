/*
 * Gives the signed-in user's own profile: the roster record, the certified flag, the avatar's
 * address and word of its changes. The account is held weakly and locked at each use, so without
 * one me() is a default record and the avatar base is empty.
 */
#include "shell/services/ProfileService.h"

#include "engine/Account.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/UserDefaults.h"
#include "server/IPServer.h"
#include "server/ImageCache.h"
#include "server/SharedContext.h"
#include "shell/app/AvatarSource.h"
#include "shell/navigation/BaseViewController.h"
#include "ui/AvatarImageProvider.h"

namespace {

class AccountProfileService final : public ProfileService {
public:
    explicit AccountProfileService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    RosterElementEntity me() const override {
        const auto a = account_.lock();
        return a ? a->loginRostoer() : RosterElementEntity();
    }

    // Read from UserDefaults alone, so it does not depend on the account; any text but "1" means
    // not certified.
    bool isCertified() const override {
        return UserDefaults::stringValue(QStringLiteral("isCert")) == QLatin1String("1");
    }

    QString avatarAddress(qint64 version) const override {
        const auto a = account_.lock();
        SharedContext* context = a ? a->sharedContext() : nullptr;
        const auto server = context ? context->ipServer() : std::shared_ptr<IPServer>();
        return shell::avatarAddress(server ? server->ALIYUNOSS : QString(), ui::AvatarImages::kUser,
                                    me().user_uid, version);
    }

    DisposablePtr observeAvatarChanges(std::function<void()> changed) override {
        // The observers' context: gone with the disposable.
        auto context = std::make_shared<QObject>();
        const std::weak_ptr<Account> weak = account_;
        // Compares with the user signed in when the event arrives, not when observing began. The
        // empty test keeps an event without an id from matching a record without one.
        auto mine = [weak](const QString& userId) {
            const auto a = weak.lock();
            return a && !userId.isEmpty() && userId == a->loginRostoer().user_uid;
        };
        NotificationCenter::defaultCenter().addObserver(
            NotificationCenter::K_MsgType_UPDATE_AVATAR, context.get(),
            [mine, changed](const QVariant& object, const QVariantMap&) {
                if (mine(object.toString())) changed();
            });
        // The second source of changes; it reports other kinds of pictures too, so the kind is
        // checked as well as the id.
        QObject::connect(&ui::AvatarImages::instance(), &ui::AvatarImages::changed, context.get(),
                         [mine, changed](const QString& kind, const QString& id) {
                             if (kind == ui::AvatarImages::kUser && mine(id)) changed();
                         });
        // After the return this closure holds the last reference to the context; resetting it
        // destroys the QObject, and Qt then drops the connections bound to it.
        return makeDisposable([context]() mutable { context.reset(); });
    }

    void showAvatarFullScreen(UIWindow* window) override {
        BaseViewController::showUserAvatarBigImage(me().user_uid, avatarAddress(me().avatarVersion),
                                                   &ImageCache::shared(), window);
    }

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<ProfileService> ProfileService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountProfileService>(account);
}
