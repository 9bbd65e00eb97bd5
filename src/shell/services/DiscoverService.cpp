#include "shell/services/DiscoverService.h"

#include "engine/Account.h"
#include "foundation/Log.h"
#include "server/IPServer.h"
#include "server/SharedContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {

class AccountDiscoverService final : public DiscoverService {
public:
    explicit AccountDiscoverService(std::weak_ptr<Account> account) : account_(std::move(account)) {}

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

private:
    std::shared_ptr<IPServer> server() const {
        const auto a = account_.lock();
        return a && a->sharedContext() ? a->sharedContext()->ipServer() : nullptr;
    }

    std::weak_ptr<Account> account_;
};

}  // namespace

QList<DiscoverService::Page> DiscoverService::parseH5Config(const QString& text) {
    QList<Page> pages;
    if (text.trimmed().isEmpty()) return pages;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        IMLOG(QStringLiteral("h5config is not a JSON array; only the fixed rows are shown"));
        return pages;
    }
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        const QJsonValue title = element.toObject().value(QStringLiteral("title"));
        const QJsonValue url = element.toObject().value(QStringLiteral("url"));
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
