#include "shell/services/MomentsService.h"

#include "engine/Account.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/RestEndpoints.h"
#include "server/SharedContext.h"

namespace {

class AccountMomentsService final : public MomentsService {
public:
    explicit AccountMomentsService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

    void changeBackground(const QString& address, std::function<void(bool)> done) override {
        const auto a = account_.lock();
        RestEndpoints* rest = a && a->sharedContext() ? a->sharedContext()->httpHelper() : nullptr;
        if (!rest) {
            IMLOG(QStringLiteral("changeBackground: no REST client"));
            if (done) done(false);
            return;
        }
        const QVariantMap params{
            {QStringLiteral("userUid"), a->currentLoginUserId()},
            {QStringLiteral("backgroundAddress"), address},
        };
        rest->apiChangeBgToServer(params, [done](const RestOutcome& outcome) {
            bool stored = false;
            if (outcome.ok()) {
                const QVariant value = outcome.object.toMap().value(QStringLiteral("backgroundAddress"));
                // A reply without the address keeps the one stored before.
                if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
                    UserDefaults::setValue(QStringLiteral("backgroundPath"), value.toString());
                    stored = true;
                } else {
                    IMLOG(QStringLiteral("changeBackground: the reply carries no \"backgroundAddress\""));
                }
            }
            if (done) done(stored);
        });
    }

private:
    std::weak_ptr<Account> account_;
};

}  // namespace

std::shared_ptr<MomentsService> MomentsService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountMomentsService>(account);
}
