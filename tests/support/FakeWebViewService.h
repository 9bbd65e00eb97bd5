#pragma once
// A recording WebViewService: answers with the users set on it, records every stored path, copied
// text and haptic tap in `log`, and has a clipboard unless `clipboardAvailable` is off.
//
//     auto web = std::make_shared<testsupport::FakeWebViewService>(QStringLiteral("10001"));
//     new MX_WebViewController(web);

#include "media/WebViewService.h"
#include "support/CallLog.h"

#include <map>

namespace testsupport {

class FakeWebViewService : public WebViewService {
public:
    // `user`: the account's user (empty: a screen without an account); `appUser`: the
    // application's (the account's when empty).
    explicit FakeWebViewService(QString user = {}, QString appUser = {})
        : user_(std::move(user)), appUser_(appUser.isEmpty() ? user_ : std::move(appUser)) {}

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    bool clipboardAvailable = true;

    QString userId() const override { return user_; }
    QString appUserId() const override { return appUser_; }
    void updatePaths(const QString& path, const QStringList& groupIds, const QString& userId) override {
        log->record("updatePaths", {{"path", path}, {"groupIds", groupIds}, {"userId", userId}});
    }
    bool copyText(const QString& text) override {
        log->record("copyText", {{"text", text}, {"copied", clipboardAvailable}});
        return clipboardAvailable;
    }
    void impact() override { log->record("impact"); }

    // The last path stored for each "group|user".
    std::map<QString, QString> stored() const {
        std::map<QString, QString> out;
        for (const QVariantMap& c : log->callsOf(QStringLiteral("updatePaths")))
            for (const QString& g : c.value(QStringLiteral("groupIds")).toStringList())
                out[g + QLatin1Char('|') + c.value(QStringLiteral("userId")).toString()] = c.value(QStringLiteral("path")).toString();
        return out;
    }
    // The texts put on the clipboard.
    QStringList copied() const {
        QStringList out;
        for (const QVariantMap& c : log->callsOf(QStringLiteral("copyText")))
            if (c.value(QStringLiteral("copied")).toBool()) out << c.value(QStringLiteral("text")).toString();
        return out;
    }
    int impacts() const { return int(log->callsOf(QStringLiteral("impact")).size()); }

private:
    QString user_;
    QString appUser_;
};

}  // namespace testsupport
