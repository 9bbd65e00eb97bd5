/*
 * Implements the account side of mass sending: a reachability check and one server request for
 * many recipients. transfer obtains the account, builds the message with messageJson from the
 * signed-in user's record, and passes it with both id lists to the REST helper. The outcome comes
 * back as a single bool through done.
 */
#include "chatextras/masssend/MassSendService.h"

#include "engine/Account.h"
#include "engine/ChatMessageHelpers.h"
#include "foundation/Reachability.h"
#include "server/HttpRestHelper.h"
#include "shell/services/AccountBound.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace chatextras {
namespace {

class AccountMassSendService final : public MassSendService, AccountBound {
public:
    explicit AccountMassSendService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    bool networkReachable() const override {
        const std::shared_ptr<Reachability> r = Reachability::shared();
        // Only a known NotReachable blocks sending; a missing Reachability object counts as
        // reachable.
        return !r || r->currentStatus() != Reachability::NotReachable;
    }

    void transfer(const QString& text, const QStringList& gids, const QStringList& userUids,
                  std::function<void(bool)> done) override {
        // The lambda captures by reference, so it relies on being run before transfer returns.
        withAccountOrFail(
            done,
            [&](Account& a) {
                HttpRestHelper* rest = a.httpRestHelper();
                // done must be called here too, or the caller would go on waiting for a result.
                if (!rest) {
                    if (done) done(false);
                    return;
                }
                const IMLoginUser& me = a.loginUser();
                const QString json = messageJson(me.userUidText(), me.nickname,
                                                 me.avatarVersion, text);
                // done is captured by value because the reply may come after transfer has
                // returned. A completed request is not enough: the reply's code must also be "1".
                rest->transferToGroupToServer(json, gids, userUids, [done](bool ok, const QString& code) {
                    if (done) done(ok && code == QLatin1String("1"));
                });
            },
            false);
    }
};

}  // namespace

std::shared_ptr<MassSendService> MassSendService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountMassSendService>(account);
}

// Builds a message record first and serialises its fields afterwards. The chosen targets are not
// part of it; they travel beside it as gids and userUids.
QString MassSendService::messageJson(const QString& uid, const QString& nickname, const QString& avatarVersion,
                                     const QString& text) {
    const ChatMessagePtr m =
        ChatMessageHelpers::createTextInfoWihtToId(QStringLiteral("0"), QString(), 0, text, nickname, avatarVersion, {});
    // The sender is not among the helper's arguments above, so it is set before the fields are
    // read out.
    m->fid = uid;
    const QVariantMap fields = ChatMessageHelpers::toMutableDictionary(*m, true);
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact));
}

}  // namespace chatextras
