// The secret store: the common contract of every kind, the owner-only file, and the fallback
// from an unreachable keychain to the file.
#include "storage/SecretStore.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Runs the same get, set and remove checks over several store setups, then checks where secrets
// land on disk and with which permissions. Tests that touch the file create a ScopedDataDir first,
// because a FileSecretStore without a path writes secrets.json in the data folder. For the
// fallback, an in-memory store takes the keychain's place and can be switched off and on during a
// test. Permission bits are read with stat and come back as 0 when that fails, so a missing file
// cannot pass for one with mode 0600.
mode_t fileMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// A store standing for the keychain: it can be made unreachable.
class SwitchableStore : public MemorySecretStore {
public:
    bool up = true;
    // While the store is down, get gives the same answer as for a missing key, and available()
    // tells the two apart. The values stay in memory and show again once it is up.
    std::optional<QString> get(const QString& key) override {
        return up ? MemorySecretStore::get(key) : std::nullopt;
    }
    bool set(const QString& key, const QString& value) override { return up && MemorySecretStore::set(key, value); }
    bool remove(const QString& key) override { return up && MemorySecretStore::remove(key); }
    bool available() const override { return up; }
};

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value clears the variable. had_ is kept beside the old value because qgetenv gives
    // empty bytes both for an unset and for an empty variable. The name is held as a pointer, so
    // it has to outlive the object, as a literal does.
    ScopedEnv(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Holds a function that makes the store, not a store, so each test builds a fresh one after its
// data folder is in place.
struct StoreKind {
    const char* name;
    std::function<std::shared_ptr<SecretStore>(const QString& dir)> make;
};

// GoogleTest calls this to show the parameter; without it a failure would print raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class SecretStoreContract : public ::testing::TestWithParam<StoreKind> {};

}  // namespace

TEST_P(SecretStoreContract, GetSetRemove) {
    // The folder comes before the store, since some of the kinds ignore the path they are given
    // and use the data folder.
    testsupport::ScopedDataDir dir;
    auto store = GetParam().make(dir.path());
    EXPECT_FALSE(store->get("accessToken").has_value());
    EXPECT_TRUE(store->remove("accessToken"));  // removing nothing succeeds

    EXPECT_TRUE(store->set("accessToken", "t-1"));
    EXPECT_TRUE(store->set("deviceId", "dev-7"));
    EXPECT_EQ(store->get("accessToken"), "t-1");
    EXPECT_TRUE(store->set("accessToken", "t-2"));
    EXPECT_EQ(store->get("accessToken"), "t-2");
    // An empty secret is still a stored one: get has to return an empty text and not nothing.
    EXPECT_TRUE(store->set("empty", ""));
    EXPECT_EQ(store->get("empty"), "");

    EXPECT_TRUE(store->remove("accessToken"));
    EXPECT_FALSE(store->get("accessToken").has_value());
    EXPECT_EQ(store->get("deviceId"), "dev-7");
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SecretStoreContract,
    ::testing::Values(
        StoreKind{"memory", [](const QString&) { return std::make_shared<MemorySecretStore>(); }},
        StoreKind{"file", [](const QString& d) { return std::make_shared<FileSecretStore>(d + "/s.json"); }},
        StoreKind{"fileInDataFolder", [](const QString&) { return std::make_shared<FileSecretStore>(); }},
        StoreKind{"fallbackWithoutKeychain",
                  [](const QString&) {
                      return std::make_shared<FallbackSecretStore>(nullptr, std::make_shared<FileSecretStore>());
                  }},
        StoreKind{"fallbackWithKeychain",
                  [](const QString&) {
                      return std::make_shared<FallbackSecretStore>(std::make_shared<SwitchableStore>(),
                                                                   std::make_shared<FileSecretStore>());
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileSecretStore, FileIsOwnerOnlyAndPersists) {
    testsupport::ScopedDataDir dir;
    const QString path = dir.file("secrets.json");
    EXPECT_EQ(FileSecretStore::defaultPath(), path);
    {
        // The inner block ends the first store before the file is examined. The value read
        // afterwards comes from a new object, so it must have been on disk.
        FileSecretStore store;
        ASSERT_TRUE(store.set("accessToken", "t-1"));
    }
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(FileSecretStore().get("accessToken"), "t-1");

    // A file someone widened is narrowed again on the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // A different key is written here, to show that a write keeps the secrets already in the file.
    ASSERT_TRUE(FileSecretStore().set("deviceId", "d"));
    EXPECT_EQ(fileMode(path), 0600u);
    EXPECT_EQ(FileSecretStore().get("accessToken"), "t-1");
}

TEST(FileSecretStore, MalformedFileIsAnErrorNotACrash) {
    testsupport::ScopedDataDir dir;
    const QString path = dir.file("secrets.json");
    // The inputs are broken text, an array, bytes that are not text, and an object whose value is
    // not a text. The third needs its length given, because a zero byte would otherwise end it.
    for (const QByteArray& junk : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray("\xff\xfe\x00", 3),
                                   QByteArray("{\"accessToken\": 5}")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
        f.close();
        FileSecretStore store;
        EXPECT_FALSE(store.get("accessToken").has_value()) << junk.toStdString();
        // A write has to replace the unreadable content, or the user could not store a secret
        // again.
        EXPECT_TRUE(store.set("accessToken", "fresh"));
        EXPECT_EQ(store.get("accessToken"), "fresh");
        EXPECT_EQ(fileMode(path), 0600u);
    }
}

TEST(FileSecretStore, SecretsNeverReachTheLog) {
    testsupport::ScopedDataDir dir;
    testsupport::LogCapture log;
    auto store = std::make_shared<FallbackSecretStore>(nullptr, std::make_shared<FileSecretStore>());
    store->set("accessToken", "s3cr3t-value");
    store->get("accessToken");
    QFile f(dir.file("secrets.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The closing brace is missing, so the parser fails on a file that holds the secret. An error
    // message that quotes the content would show up here.
    f.write("{\"accessToken\": \"s3cr3t-value\"");  // truncated
    f.close();
    store->get("accessToken");
    store->remove("accessToken");
    EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST(FallbackSecretStore, SwitchesToTheFileWhenTheKeychainGoesAway) {
    testsupport::ScopedDataDir dir;
    auto keychain = std::make_shared<SwitchableStore>();
    auto file = std::make_shared<FileSecretStore>();
    FallbackSecretStore store(keychain, file);

    ASSERT_TRUE(store.set("accessToken", "in-keychain"));
    EXPECT_TRUE(store.usingPrimary());
    // Calling the base class directly goes round the switch and shows what the keychain itself
    // holds.
    EXPECT_EQ(keychain->MemorySecretStore::get("accessToken"), "in-keychain");
    EXPECT_FALSE(file->get("accessToken").has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.file("secrets.json")));

    keychain->up = false;
    ASSERT_TRUE(store.set("accessToken", "in-file"));
    EXPECT_FALSE(store.usingPrimary());
    EXPECT_EQ(file->get("accessToken"), "in-file");
    EXPECT_EQ(store.get("accessToken"), "in-file");
    EXPECT_EQ(fileMode(dir.file("secrets.json")), 0600u);

    // Back again: a secret only in the file is still found, and moves to the keychain on write.
    keychain->up = true;
    // The keychain kept its old value while it was down. Without this removal, that value could
    // answer in place of the one in the file.
    ASSERT_TRUE(keychain->remove("accessToken"));
    EXPECT_EQ(store.get("accessToken"), "in-file");
    ASSERT_TRUE(store.set("accessToken", "moved"));
    // After the move the file copy must be gone, or an outdated secret could come back the next
    // time the keychain is down.
    EXPECT_FALSE(file->get("accessToken").has_value());
    EXPECT_EQ(store.get("accessToken"), "moved");

    EXPECT_TRUE(store.remove("accessToken"));
    EXPECT_FALSE(store.get("accessToken").has_value());
}

TEST(DefaultSecretStore, WithoutASessionBusUsesTheOwnerOnlyFile) {
    testsupport::ScopedDataDir dir;
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    auto store = SecretStore::createDefault();
    ASSERT_TRUE(store->set(SecretStore::accessTokenKey, "tok"));
    EXPECT_EQ(store->get(SecretStore::accessTokenKey), "tok");
    EXPECT_EQ(fileMode(dir.file("secrets.json")), 0600u);
    // A separate file store reads the value back, which proves that the default store used the
    // file.
    EXPECT_EQ(FileSecretStore().get(SecretStore::accessTokenKey), "tok");
}

TEST(DefaultSecretStore, UnreachableSessionBusFallsBackWithoutHanging) {
    testsupport::ScopedDataDir dir;
    // The address is well formed but points into a fresh folder where no socket exists, so the
    // connection itself fails. The test above covers the missing address.
    const QByteArray bogus = "unix:path=" + dir.file("no-such-bus").toUtf8();
    ScopedEnv badBus("DBUS_SESSION_BUS_ADDRESS", &bogus);
    QElapsedTimer t;
    t.start();
    auto store = SecretStore::createDefault();
    ASSERT_TRUE(store->set(SecretStore::accessTokenKey, "tok"));
    EXPECT_EQ(store->get(SecretStore::accessTokenKey), "tok");
    EXPECT_EQ(fileMode(dir.file("secrets.json")), 0600u);
    EXPECT_LT(t.elapsed(), 10000);  // bounded by the job time-out, not the D-Bus default
}

// The test holds the fake until the end, so its address cannot be reused and the comparison stays
// reliable. The last call drops what shared() handed out, so that it does not carry over to later
// tests.
TEST(SharedSecretStore, InstalledStoreIsUsed) {
    auto fake = std::make_shared<MemorySecretStore>();
    SecretStore::setShared(fake);
    EXPECT_EQ(SecretStore::shared(), fake);
    SecretStore::setShared(nullptr);
    EXPECT_NE(SecretStore::shared(), fake);
    SecretStore::setShared(nullptr);
}

// Runs only where a Secret Service answers on the session bus (a desktop, or
// dbus-run-session with gnome-keyring-daemon); CI has none and skips it.
TEST(KeychainSecretStore, RealSecretServiceWhenOneAnswers) {
    if (!KeychainSecretStore::sessionBusPresent()) GTEST_SKIP() << "no D-Bus session";
    KeychainSecretStore store(QStringLiteral("imclient-test"), 5000);
    // The process id keeps runs at the same time from touching each other's entry.
    const QString key = QStringLiteral("probe-") + QString::number(QCoreApplication::applicationPid());
    // The value is ignored. A first request is made so that available() is asked after a real
    // attempt.
    store.get(key);
    if (!store.available()) GTEST_SKIP() << "no Secret Service answers";
    ASSERT_TRUE(store.set(key, "kc-value"));
    EXPECT_EQ(store.get(key), "kc-value");
    EXPECT_TRUE(store.remove(key));
    EXPECT_FALSE(store.get(key).has_value());
    EXPECT_TRUE(store.available());

    // The default store then keeps secrets in the keychain, not in the file.
    testsupport::ScopedDataDir dir;
    auto def = SecretStore::createDefault();
    ASSERT_TRUE(def->set(key, "kc-default"));
    EXPECT_EQ(def->get(key), "kc-default");
    EXPECT_FALSE(QFileInfo::exists(dir.file("secrets.json")));
    // The entry sits in a real keychain that outlives the test, so it has to be removed by hand.
    EXPECT_TRUE(def->remove(key));
}
