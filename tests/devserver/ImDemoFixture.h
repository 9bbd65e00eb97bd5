#pragma once
// A fresh local server with the demo users for tests of its IM side: demo1 and demo2 with
// sessions, raw links signed in as either, the server's counters, and receipts seen on a link.
#include "support/DevServer.h"
#include "transport/RawImClient.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace imtest {

struct Session {
    QString uid, token;
};

class ImDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorText().toStdString();
        ASSERT_TRUE(control.open(server.imAddress()));
        for (auto [name, s] : {std::pair{"demo1", &demo1}, std::pair{"demo2", &demo2}}) {
            const QJsonObject r = control.control({{"session", name}});
            *s = {r.value("uid").toString(), r.value("token").toString()};
            ASSERT_FALSE(s->uid.isEmpty());
        }
    }

    std::unique_ptr<RawImClient> signedIn(const Session& s) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(server.imAddress()));
        EXPECT_EQ(c->signIn(s.uid, s.token), 200);
        return c;
    }
    // A counter of the server's test controls ("offlineCountFor", "devicesOf", ...) for the user.
    int count(const char* key, const Session& s) { return control.control({{key, s.uid}}).value("count").toInt(); }
    // Whether the link got the server's receipt of the packet.
    static bool receipted(const RawImClient& c, const QString& fp) {
        for (const QJsonObject& p : c.received)
            if (p.value("msgType").toInteger() == 3 && p.value("ack").toString() == fp) return true;
        return false;
    }

    testsupport::DevServer server{testsupport::DevServer::Options{.seedDemo = true, .smsCode = {},
                                                                  .writeClientConfig = false, .testEndpoints = true,
                                                                  .extraArgs = {}}};
    RawImClient control;
    Session demo1, demo2;
};

}  // namespace imtest
