// The sign-out record: of its three fields only the user id leaves the device, beside the push
// device token.
#include "EndpointTestSupport.h"
#include "foundation/QX_DES3.h"
#include "foundation/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

namespace {

// Runs the logout twice, with no stored push token and with "tok-7", each pass with its own
// server, client and account, so that a pass reads back only its own request.
TEST(SignOutRecord, TheRequestCarriesOnlyTheUserIdAndThePushToken) {
    servertest::installServerConfig();
    testsupport::ScopedDataDir dataDir;
    struct Case {
        QVariant stored;  // "Device_Toke"; invalid: none
        QString token;
    };
    for (const Case& c : {Case{QVariant(), ""}, Case{"tok-7", "tok-7"}}) {
        // Both passes share one data directory, so the pass without a token removes the key
        // outright. The request must then still carry "umDeviceToken", as an empty string.
        if (c.stored.isValid()) UserDefaults::setValue("Device_Toke", c.stored);
        else UserDefaults::remove("Device_Toke");
        const QByteArray ok = QJsonDocument::fromVariant(QVariantMap{{"status", 200}, {"data", QX_DES3::encryptWithText("{}")}})
                                  .toJson(QJsonDocument::Compact);
        servertest::CapturingServer server(ok);
        endpointtest::Client client(server.base());
        auto clock = std::make_shared<testsupport::FakeClock>();
        client.helper->setGateClock(clock);
        clock->advance(RestEndpoints::kGateMs);
        endpointtest::TestAccount account(QStringLiteral("100001"));
        HttpRestHelper facade(client.helper.get(), &account);

        LogoutInfo info;
        info.uid = "100001";
        info.deviceInfo = "just at ios device!";
        info.osType = "1";
        facade.submitLogoutToServer(info);
        // The body starts four bytes after the start of the blank-line separator. Text that isn't
        // complete JSON yields an empty map.
        const auto bodyOf = [](const QByteArray& request) {
            return QJsonDocument::fromJson(request.mid(request.indexOf("\r\n\r\n") + 4)).toVariant().toMap();
        };
        // A request may arrive in pieces, so the wait is for a body that parses and holds
        // "userUid", not just for the first bytes.
        ASSERT_TRUE(testsupport::waitUntil([&] { return bodyOf(server.requests()).contains("userUid"); }));
        const QByteArray request = server.requests();
        EXPECT_TRUE(request.startsWith("POST ")) << request.constData();
        EXPECT_TRUE(request.left(request.indexOf("\r\n")).contains("api/auth/logout"));
        const QVariantMap body = bodyOf(request);
        // Beside what the client adds to every request, only the user id and the token.
        QStringList keys = body.keys();
        // Removing an absent key does nothing, so these three are tolerated, not required.
        // QVariantMap keeps its keys sorted, hence the alphabetical order of the expected list.
        for (const char* common : {"accessToken", "loginId", "modleType"}) keys.removeAll(QLatin1String(common));
        EXPECT_EQ(keys, (QStringList{"umDeviceToken", "userUid"}));
        EXPECT_EQ(body.value("userUid"), "100001");
        EXPECT_EQ(body.value("umDeviceToken"), c.token);
        EXPECT_FALSE(request.contains("just at ios device!"));
    }
}

}  // namespace
