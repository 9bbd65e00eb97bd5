/*
 * Checks the request headers an HttpService builds, the signature among them, and the lookup
 * tables that feed them. The fixture replaces process-wide state (client config, secret store,
 * versions, device model, language, reachability) with fixed values, so each header has a
 * predictable text. Tests then build a service with a user provider, read its header list and
 * recompute the signature independently for comparison. The table tests need no fixture because
 * they pass their inputs straight to the AppConfig functions. The last tests follow the device
 * identifier through its two homes, the in-memory copy and the secret store.
 */
#include "server/AppConfig.h"
#include "server/ClientConfig.h"
#include "server/HttpService.h"
#include "storage/SecretStore.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Installed as the signing key in SetUp and also put at the front of each expected signature, so
// both sides of the comparison use the same key.
const QString kKey = QStringLiteral("K1e2y3K4e5y6K7e8y9K0e1y2K3e4y5K6");

// Hashes the UTF-8 bytes and returns 32 lowercase hex digits, so the comparisons with the "secret"
// header are sensitive to letter case.
QString md5Hex(const QString& s) {
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Allows lookup by name but loses order and merges repeated names, so tests of order or count use
// the list itself. Reading an absent name from a const map gives an empty string, which is why
// presence needs contains().
QMap<QString, QString> asMap(const HttpHeaderList& h) {
    QMap<QString, QString> m;
    for (const auto& p : h) m.insert(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
    return m;
}

class FixedReachability : public NetworkReachability {
public:
    FixedReachability(Status s, RadioTechnology t) : s_(s), t_(t) {}
    Status status() const override { return s_; }
    RadioTechnology radioTechnology() const override { return t_; }

private:
    Status s_;
    RadioTechnology t_;
};

// The replaced settings are global, so a test that changes one of them further, such as the clock
// or the store, relies on TearDown to reset it.
class HeadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClientConfig c;
        c.signingKey = kKey;
        c.cipherIv = "12345678";
        ClientConfig::install(c);
        store_ = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(store_);
        // Drops any identifier remembered from an earlier test; otherwise deviceId() could return
        // a value that the fresh store has never held.
        HttpService::forgetCachedDeviceId();
        AppConfig::setVersions("2.3.1", "231");
        AppConfig::setMachineIdentifierSource([] { return QStringLiteral("iPhone10,3"); });
        AppConfig::setLanguageSource([] { return QStringLiteral("en"); });
        AppConfig::setReachability(std::make_shared<FixedReachability>(NetworkReachability::Status::ViaWiFi,
                                                                       NetworkReachability::RadioTechnology::Unknown));
    }
    void TearDown() override {
        AppConfig::setVersions({}, {});
        AppConfig::setMachineIdentifierSource(nullptr);
        AppConfig::setLanguageSource(nullptr);
        AppConfig::setReachability(nullptr);
        // SetUp sets no clock, but several tests do, and one clock refers to a local variable of
        // its test, so it must not stay installed after that test.
        IMLoginUser::setClock(nullptr);
        SecretStore::setShared(nullptr);
    }
    // Kept by the fixture so that a test can look directly at what HttpService saved.
    std::shared_ptr<MemorySecretStore> store_;
};

IMLoginUserPtr user(qint64 uid, const QString& token) {
    auto u = std::make_shared<IMLoginUser>();
    u->userUid = uid;
    u->accessToken = token;
    return u;
}

TEST_F(HeadersTest, TwelveHeadersInOrderWithTheTimeOfTheSignature) {
    // The odd 123 milliseconds show that the time is sent in full: rounding to seconds would give
    // 1700000000000 and fail.
    const QDateTime fixed = QDateTime::fromMSecsSinceEpoch(1700000000123);
    IMLoginUser::setClock([fixed] { return fixed; });
    HttpService service("https://api.example.test/x", [] { return user(100001, "tok-en"); });
    const HttpHeaderList h = service.headers();
    QStringList names;
    for (const auto& p : h) names << QString::fromUtf8(p.first);
    EXPECT_EQ(names, (QStringList{"versionCode", "versionName", "brand", "systemVersion", "networkType", "modleType",
                                  "time", "userUid", "accessToken", "secret", "deviceId", "Accept-Language"}));
    const auto m = asMap(h);
    EXPECT_EQ(m["versionCode"], "231");
    EXPECT_EQ(m["versionName"], "2.3.1");
    EXPECT_EQ(m["brand"], "iPhone X Global");
    EXPECT_EQ(m["networkType"], "wifi");
    EXPECT_EQ(m["modleType"], "iOS");
    EXPECT_EQ(m["time"], "1700000000123");
    EXPECT_EQ(m["userUid"], "100001");
    EXPECT_EQ(m["accessToken"], "tok-en");
    // The time inside the signature is the "time" header's text.
    EXPECT_EQ(m["secret"], md5Hex(kKey + m["time"] + "100001" + "tok-en"));
    EXPECT_EQ(m["Accept-Language"], "en-US");
}

TEST_F(HeadersTest, TimeHeaderEqualsTheSignedTimeAcrossClockTicks) {
    // A clock that moves on every read: the header and the signature must still agree.
    qint64 t = 1700000000000;
    // Each read steps 7 ms before returning, so the first gives 1700000000007 and the second
    // 1700000000014. Reading the clock once for the header and again for the signature would
    // therefore break the match.
    IMLoginUser::setClock([&t] { return QDateTime::fromMSecsSinceEpoch(t += 7); });
    for (int i = 0; i < 3; ++i) {
        const auto m = asMap(HttpService("https://a.test/x", [] { return user(7, "t"); }).headers());
        EXPECT_EQ(m["secret"], md5Hex(kKey + m["time"] + "7" + "t"));
    }
}

// Being signed out sends an empty accessToken header, while a user with an empty token gets no
// such header, leaving 11 instead of 12. That user's uid still goes out in userUid but is left out
// of the signed text, which ends after the time.
TEST_F(HeadersTest, SignatureByUserState) {
    struct Case {
        const char* name;
        IMLoginUserPtr user;
        bool tokenHeaderPresent;
        QString uidHeader;
        QString signedTail;  // what follows key + time in the signed text
    };
    const std::vector<Case> cases{
        {"signed out", nullptr, true, "", ""},
        {"user with token", user(42, "abc"), true, "42", "42abc"},
        {"user without token", user(42, ""), false, "42", ""},
    };
    IMLoginUser::setClock([] { return QDateTime::fromMSecsSinceEpoch(1600000000000); });
    for (const Case& c : cases) {
        const IMLoginUserPtr u = c.user;
        const HttpHeaderList h = HttpService("https://a.test/x", [u] { return u; }).headers();
        const auto m = asMap(h);
        // Presence is checked on its own because an absent header and an empty one both read as ""
        // from the map.
        EXPECT_EQ(m.contains("accessToken"), c.tokenHeaderPresent) << c.name;
        if (c.tokenHeaderPresent && !c.user) {
            EXPECT_EQ(m["accessToken"], "") << c.name;
        }
        EXPECT_EQ(m["userUid"], c.uidHeader) << c.name;
        EXPECT_EQ(m["secret"], md5Hex(kKey + "1600000000000" + c.signedTail)) << c.name;
        EXPECT_EQ(h.size(), c.tokenHeaderPresent ? 12 : 11) << c.name;
    }
}

TEST_F(HeadersTest, UserIsTakenOnceAtCreation) {
    int calls = 0;
    HttpService s("https://a.test/x", [&calls] {
        ++calls;
        return user(1, "a");
    });
    // Checked before anything asks for the user, so the single call must have come from the
    // constructor.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.userToken()->accessToken, "a");
}

// Matching is case-sensitive, as "EN" falls through to the default zh-CN, and so do an empty code
// and "fr".
TEST(AppConfigTables, LanguageTag) {
    const std::vector<std::pair<QString, QString>> cases{
        {"id", "in-ID"},       {"id-ID", "in-ID"}, {"en", "en-US"},   {"en-GB", "en-US"}, {"vi", "vi-VN"},
        {"zh-Hans", "zh-CN"},  {"zh-CN", "zh-CN"}, {"", "zh-CN"},     {"EN", "zh-CN"},    {"fr", "zh-CN"},
        {"vi-en", "en-US"},    // "en" is tested before "vi"
    };
    for (const auto& [code, tag] : cases) EXPECT_EQ(AppConfig::languageTag(code), tag) << code.toStdString();
}

// The radio technology counts only on a mobile connection: Wi-Fi with LTE is still "wifi". Mobile
// with NR or an unknown technology gives an empty text.
TEST(AppConfigTables, NetworkType) {
    using S = NetworkReachability::Status;
    using T = NetworkReachability::RadioTechnology;
    const std::vector<std::tuple<S, T, QString>> cases{
        {S::NotReachable, T::Unknown, "no network"}, {S::ViaWiFi, T::LTE, "wifi"},
        {S::ViaWWAN, T::GPRS, "gprs"},               {S::ViaWWAN, T::Edge, "2.75g edge"},
        {S::ViaWWAN, T::WCDMA, "3g"},                {S::ViaWWAN, T::HSDPA, "3.5g hsdpa"},
        {S::ViaWWAN, T::HSUPA, "3.5g hsupa"},        {S::ViaWWAN, T::CDMA1x, "2g"},
        {S::ViaWWAN, T::CDMAEVDORev0, "3g"},         {S::ViaWWAN, T::CDMAEVDORevA, "3g"},
        {S::ViaWWAN, T::CDMAEVDORevB, "3g"},         {S::ViaWWAN, T::eHRPD, "hrpd"},
        {S::ViaWWAN, T::LTE, "4g"},                  {S::ViaWWAN, T::NR, ""},
        {S::ViaWWAN, T::Unknown, ""},                {S::Unknown, T::Unknown, ""},
    };
    for (const auto& [s, t, text] : cases) EXPECT_EQ(AppConfig::netconnType(s, t), text) << text.toStdString();
}

TEST(AppConfigTables, ModelNames) {
    const std::vector<std::pair<QString, QString>> cases{
        {"iPhone10,3", "iPhone X Global"}, {"iPhone5,3", "iPhone 5c"},  {"iPhone5,4", "iPhone 5c"},
        {"iPad2,4", "iPad 2"},             {"iPad4,9", "iPad mini 3"},  {"iPod7,1", "iTouch6"},
        {"x86_64", "Simulator 64"},        {"iPhone11,8", "iPhone XR"}, {"iPad6,12", "iPad 5"},
        // Identifiers the table skips pass unchanged.
        {"iPhone5,1", "iPhone5,1"},        {"iPhone3,3", "iPhone3,3"},  {"iPhone12,1", "iPhone12,1"},
        {"aarch64", "aarch64"},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(AppConfig::modelName(id), name) << id.toStdString();
}

// Stands for a store that holds nothing and refuses each write, so an identifier can be neither
// read back nor saved.
class FailingStore : public SecretStore {
public:
    std::optional<QString> get(const QString&) override { return std::nullopt; }
    bool set(const QString&, const QString&) override { return false; }
    bool remove(const QString&) override { return false; }
};

TEST_F(HeadersTest, DeviceIdentifierIsMadeOnceAndKept) {
    const QString first = HttpService::deviceId();
    // A "U" followed by 32 uppercase hex digits, 33 characters in all.
    static const QRegularExpression form("^U[0-9A-F]{32}$");
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(HttpService::deviceId(), first);
    EXPECT_EQ(asMap(HttpService("https://a.test/x").headers())["deviceId"], first);
    // A later start reads it back from the store.
    HttpService::forgetCachedDeviceId();
    // The in-memory copy has just been dropped, so an equal value can only have come from the
    // store.
    EXPECT_EQ(HttpService::deviceId(), first);
    // Pins the exact entry name: under another name, identifiers already saved would not be found
    // and devices would get new ones.
    EXPECT_EQ(store_->get(QStringLiteral("deviceId.5D0F3B8E-7C1A-4E29-9B64-2A7F1C8E3D50")), first);
}

TEST_F(HeadersTest, DeviceIdentifierWithoutAStoreIsMadeAfreshEachTime) {
    SecretStore::setShared(std::make_shared<FailingStore>());
    HttpService::forgetCachedDeviceId();
    // Two calls in a row differ, which shows that an identifier that could not be saved is not
    // remembered in memory either.
    EXPECT_NE(HttpService::deviceId(), HttpService::deviceId());
}

}  // namespace
