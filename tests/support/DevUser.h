#pragma once
// The REST client of one demo user of the local server, signed in through its test session
// ("api/dev/session"), for tests that call endpoints as that user.

#include "server/HttpServiceManager.h"
#include "server/IPServer.h"
#include "server/QX_HttpRestHelper.h"
#include "server/SharedContext.h"
#include "server/ToastWindow.h"
#include "storage/IMLoginUser.h"
#include "support/DevServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// Keeps the warnings and errors it is asked to show.
struct RecordedToasts : ToastWindow {
    QStringList shown;
    void removeToast() override {}
    void showToastWarn(const QString& t) override { shown << t; }
    void showToastError(const QString& t) override { shown << t; }
};

class DevUser : public SharedContext {
public:
    DevUser() { rest = std::make_unique<QX_HttpRestHelper>(&toasts, ip, &manager); }
    std::shared_ptr<IPServer> ipServer() override { return ip; }
    QX_HttpRestHelper* httpHelper() override { return rest.get(); }
    HttpServiceManager* httpManager() override { return &manager; }
    ToastWindow* window() override { return &toasts; }
    void setServerInfo(const std::optional<ServerConfigInfo>&) override {}
    void getConfigJson() override {}
    void appVersionUpdate() override {}
    QString uid() const { return user ? user->userUidText() : QString(); }

    struct Reply {
        bool ok = false;
        QVariant data;
    };
    // Posts and waits for the answer.
    Reply post(const QString& path, const QVariantMap& params) {
        Reply reply;
        bool done = false;
        rest->post_interface(path, params, [&](bool ok, const QVariant& data) {
            reply = {ok, data};
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 20000)) << path.toStdString();
        return reply;
    }

    // A demo account ("demo1", "demo2") of the server, signed in.
    static std::unique_ptr<DevUser> signIn(DevServer& server, const QString& account) {
        auto context = std::make_unique<DevUser>();
        context->ip->BASE_URL = server.httpBase();
        const Reply session = context->post(QStringLiteral("api/dev/session"), {{"account", account}});
        EXPECT_TRUE(session.ok);
        auto user = std::make_shared<IMLoginUser>();
        user->userUid = session.data.toMap().value("userUid").toLongLong();
        user->accessToken = session.data.toMap().value("accessToken").toString();
        context->user = user;
        return context;
    }

    std::shared_ptr<IPServer> ip = std::make_shared<IPServer>();
    IMLoginUserPtr user;
    HttpServiceManager manager{[this] { return user; }};
    RecordedToasts toasts;
    std::unique_ptr<QX_HttpRestHelper> rest;
};

}  // namespace testsupport
