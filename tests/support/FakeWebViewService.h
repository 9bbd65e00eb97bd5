#pragma once
// A recording WebViewService: answers with the users set on it, records each stored path and
// copied text, counts the haptic taps, and has a clipboard unless `clipboardAvailable` is off.
//
//     auto web = std::make_shared<FakeWebViewService>(QStringLiteral("10001"));
//     new MX_WebViewController(web);

#include "media/WebViewService.h"

#include <QList>
#include <QStringList>
#include <map>

class FakeWebViewService : public WebViewService {
public:
    // `user`: the account's user (empty: a screen without an account); `appUser`: the application's.
    explicit FakeWebViewService(QString user = {}, QString appUser = {})
        : user_(std::move(user)), appUser_(appUser.isEmpty() ? user_ : std::move(appUser)) {}

    struct PathCall {
        QString path;
        QStringList groupIds;
        QString userId;
    };
    QList<PathCall> pathCalls;
    QStringList copied;
    bool clipboardAvailable = true;
    int impacts = 0;

    QString userId() const override { return user_; }
    QString appUserId() const override { return appUser_; }
    void updatePaths(const QString& path, const QStringList& groupIds, const QString& userId) override {
        pathCalls.append({path, groupIds, userId});
    }
    bool copyText(const QString& text) override {
        if (!clipboardAvailable) return false;
        copied << text;
        return true;
    }
    void impact() override { ++impacts; }

    // The last path stored for each "group|user".
    std::map<QString, QString> stored() const {
        std::map<QString, QString> out;
        for (const PathCall& c : pathCalls)
            for (const QString& g : c.groupIds) out[g + QLatin1Char('|') + c.userId] = c.path;
        return out;
    }

private:
    QString user_;
    QString appUser_;
};
