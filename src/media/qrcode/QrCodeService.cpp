/*
 * Answers the scanner's questions from the signed-in account, which is held weakly, so the service
 * never keeps it alive. Plain reads go through withAccount with an empty value as the fallback.
 * Look-ups and uploads go through withAccountOrFail, whose trailing arguments are the values
 * `done` gets as a failure. The server calls then turn a helper's success and error callbacks into
 * one `done`, which can also run before the method returns when a helper is absent.
 */
#include "media/qrcode/QrCodeService.h"

#include "engine/Account.h"
#include "engine/QunProvider.h"
#include "foundation/UserDefaults.h"
#include "server/HttpRestHelper.h"
#include "server/HttpService.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"
#include "shell/services/AccountBound.h"
#include "storage/FileManager.h"

#include <QUrl>

namespace {

class AccountQrCodeService final : public QrCodeService, AccountBound {
public:
    explicit AccountQrCodeService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    Me me() const override {
        return withAccount(Me(), [](Account& a) {
            const IMLoginUser user = a.loginUser();
            Me m;
            m.uid = user.userUidText();
            m.mobile = user.mobile;
            m.nickname = user.nickname;
            m.userDesc = user.userDesc;
            // An unset sex counts as not female; only a stored 0 sets the flag.
            m.female = user.userSex && *user.userSex == 0;
            m.avatarVersion = user.avatarVersion.toLongLong();
            // Read from the user defaults rather than the login record, so a missing entry gives
            // false.
            m.certified = UserDefaults::stringValue(QStringLiteral("isCert")) == QLatin1String("1");
            return m;
        });
    }

    QString restBase() const override {
        return withAccount(QString(), [](Account& a) {
            SharedContext* c = a.sharedContext();
            // Without a context or server the base is empty, and cardAddress would then start with
            // "/api".
            return c && c->ipServer() ? c->ipServer()->BASE_URL : QString();
        });
    }

    void findUser(const QString& uid, std::function<void(RosterElementEntityPtr)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                SharedContext* c = a.sharedContext();
                if (!c || !c->httpHelper()) return done(nullptr);
                // The pending request holds only a weak handle; if the account is gone when the
                // reply comes, the mute step is skipped but `done` still runs.
                std::weak_ptr<Account> weak = a.weak_from_this();
                c->httpHelper()->QX_FindFriendCheckToServer(
                    QVariantMap{{QStringLiteral("account"), uid}, {QStringLiteral("type"), QStringLiteral("qrcode")}},
                    [weak, done](const std::optional<QVariant>& reply) {
                        // No reply and an empty map both end as a null user.
                        const RosterElementEntityPtr user =
                            reply && !reply->toMap().isEmpty() ? HttpRestHelper::rosterFromReply(*reply) : nullptr;
                        // Stored before `done`, so a screen opened from there already finds the
                        // mute state.
                        if (user && !user->gId.isEmpty())
                            if (const auto account = weak.lock()) account->muteGid(user->gId, user->mute);
                        if (done) done(user);
                    });
            },
            nullptr);
    }

    void queryGroup(const QString& gid, std::function<void(bool, GroupEntityPtr)> done) override {
        withAccountOrFail(
            done, [&](Account& a) { a.qunProvider()->queryGroupInfoToServer(gid, done); }, false, nullptr);
    }

    void fetchCardPicture(const QString& address, std::function<void(bool, QByteArray)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                SharedContext* c = a.sharedContext();
                if (!c || !c->httpManager()) return done(false, QByteArray());
                c->httpManager()->requestWithUrl(
                    address, HttpService::GET, QVariantMap(), nullptr,
                    [done](const HttpTask&, const QByteArray& data) { done(true, data); },
                    [done](const HttpTask&, const HttpError&) { done(false, QByteArray()); });
            },
            false, QByteArray());
    }

    void uploadPicture(const QImage& image, std::function<void(Upload, QString)> done) override {
        withAccountOrFail(
            done,
            [&](Account& a) {
                const std::shared_ptr<FileManager> files = a.fileManager();
                const std::optional<QString> name = files ? files->preparedImageForUpload(image, false) : std::nullopt;
                // Nothing has been sent at this point, which is what sets NotPrepared apart from
                // Failed.
                if (!name) return done(Upload::NotPrepared, QString());
                files->processImageUpload(
                    name, false, nullptr, nullptr, [done] { done(Upload::Failed, QString()); },
                    [done](const QVariant& data) {
                        const QString url = data.toMap().value(QStringLiteral("fileUrl")).toString();
                        // A finished upload without an address is of no use to share, so it counts
                        // as Failed.
                        done(url.isEmpty() ? Upload::Failed : Upload::Done, url);
                    });
            },
            Upload::Failed, QString());
    }
};

}  // namespace

QString QrCodeService::cardAddress(const QString& base, const QString& id, const QString& type, const QString& owner) {
    // Encodes "/" too: "a/b" becomes "a%2Fb" and stays one path segment.
    const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // One arg() call fills all five places in a single pass. Chained calls would take the "%2" of
    // an encoded "%2F" for a placeholder.
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(base, QStringLiteral("api/general/getQRcode"), enc(id), enc(type), enc(owner));
}

std::shared_ptr<QrCodeService> QrCodeService::overAccount(const std::shared_ptr<Account>& account) {
    // The result is null without an account, so callers must check it.
    return account ? std::make_shared<AccountQrCodeService>(account) : nullptr;
}
