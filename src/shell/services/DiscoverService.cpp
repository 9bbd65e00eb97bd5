/*
 * Reads what the discover tab and the floating ball show from three places: the server settings in
 * the shared context, the MeunPathTable in the database and the user defaults. pages() passes the
 * raw setting to parseH5Config, which needs no account and drops bad entries one by one. With the
 * account gone, the answers are empty or false.
 */
#include "shell/services/DiscoverService.h"

#include "engine/Account.h"
#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"
#include "shell/services/AccountBound.h"
#include "storage/MeunPathTable.h"
#include "storage/MyDataBase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {

// AccountBound is inherited privately, so the account access stays an implementation detail and
// callers see just the DiscoverService interface.
class AccountDiscoverService final : public DiscoverService, AccountBound {
public:
    explicit AccountDiscoverService(std::weak_ptr<Account> account) : AccountBound(std::move(account)) {}

    QList<Page> pages() const override {
        const auto s = server();
        return parseH5Config(s ? s->h5config : QString());
    }
    QString discoveryAddress() const override {
        const auto s = server();
        return s ? s->discovery : QString();
    }
    QString exploreAddress() const override {
        const auto s = server();
        return s ? s->explore : QString();
    }

    QString floatingBallImage() const override {
        return withAccount(QString(), [](Account& a) {
            if (!a.database() || !a.database()->meunPathTable()) return QString();
            const QString uid = a.currentLoginUserId();
            std::optional<QString> stored;
            // The table is read on the database queue; sync returns after the block has run, which
            // is why the block may write to the local `stored` by reference.
            a.dbQueue()->sync([&] { stored = a.database()->meunPathTable()->getAppFloatImagePathWithAccountid(uid); });
            return stored.value_or(QString());
        });
    }
    bool floatingBallShown() const override {
        return withAccount(false, [](Account& a) {
            // The key starts with the user id, so accounts on one device keep separate settings:
            // user 42 reads "42+FloatingBall_ISSHOW_KEY".
            const QString key = QStringLiteral("%1+FloatingBall_ISSHOW_KEY").arg(a.currentLoginUserId());
            // Read as number text: "1" shows the ball, while "0", an empty value or a word such as
            // "true" converts to 0 and hides it.
            return UserDefaults::stringValue(key).toLongLong() != 0;
        });
    }
    WebBallTarget floatingBallTarget() const override {
        return withAccount(WebBallTarget(), [](Account& a) {
            if (!a.database() || !a.database()->meunPathTable()) return WebBallTarget();
            const QString uid = a.currentLoginUserId();
            std::optional<QVariantMap> row;
            a.dbQueue()->sync([&] {
                row = a.database()->meunPathTable()->getAllPathWithGroupid(MeunPathTable::appLastPathGroupId(uid), uid);
            });
            // No row gives an empty target; a row lacking one of the two keys gives an empty
            // string for that field alone.
            if (!row) return WebBallTarget();
            return WebBallTarget{row->value(QStringLiteral("path")).toString(),
                                 row->value(QStringLiteral("home_path")).toString()};
        });
    }

private:
    std::shared_ptr<IPServer> server() const {
        return withAccount(std::shared_ptr<IPServer>(), [](Account& a) {
            return a.sharedContext() ? a.sharedContext()->ipServer() : nullptr;
        });
    }
};

}  // namespace

QList<DiscoverService::Page> DiscoverService::parseH5Config(const QString& text) {
    QList<Page> pages;
    // A blank setting counts as no pages and returns without the log line below.
    if (text.trimmed().isEmpty()) return pages;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        IMLOG(QStringLiteral("h5config is not a JSON array; only the fixed rows are shown"));
        return pages;
    }
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // toObject() on a non-object gives an empty object, so title and url can be read before
        // the checks reject the entry.
        const QJsonValue element = array.at(i);
        const QJsonValue title = element.toObject().value(QStringLiteral("title"));
        const QJsonValue url = element.toObject().value(QStringLiteral("url"));
        // Strict parsing refuses malformed addresses that the tolerant mode would repair. A
        // relative url such as "news/1" parses but has no host or scheme, so it is skipped too.
        const QUrl address(url.toString(), QUrl::StrictMode);
        const QString scheme = address.scheme().toLower();
        // Pages load at once, without a tap: only web addresses.
        if (!element.isObject() || !title.isString() || !url.isString() || !address.isValid() ||
            address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            IMLOG(QStringLiteral("h5config entry %1 skipped: it needs a \"title\" text and an http(s) \"url\"").arg(i));
            continue;
        }
        pages.append(Page{title.toString(), url.toString()});
    }
    return pages;
}

std::shared_ptr<DiscoverService> DiscoverService::overAccount(const std::shared_ptr<Account>& account) {
    return std::make_shared<AccountDiscoverService>(account);
}
