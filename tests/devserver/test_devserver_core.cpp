// The local server's own pieces: shared settings, the envelope check, the store, the codes.
#include "devserver/CodeIssuer.h"
#include "devserver/Envelope.h"
#include "devserver/Settings.h"
#include "devserver/DemoProfiles.h"
#include "devserver/SocialStore.h"
#include "devserver/Store.h"
#include "foundation/QX_DES3.h"
#include "server/ClientConfig.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace devserver;

namespace {

// The tests' own computation of a secret, over the UTF-8 bytes and in lower-case hex. The case
// matters, as checkSignature refuses the same digest in capitals.
QString md5Hex(const QString& s) {
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

TEST(DevServerSettings, GeneratedSettingsHaveTheSharedForms) {
    // Repeated because a single generated set could fit the forms by luck. invalidField() gives an
    // empty text when all is well, otherwise the name of the field at fault, which the failure
    // message prints.
    for (int i = 0; i < 20; ++i) {
        const SharedSettings s = SharedSettings::generate();
        EXPECT_TRUE(s.invalidField().isEmpty()) << s.invalidField().toStdString();
    }
    SharedSettings s = SharedSettings::generate();
    // One field of a valid set is changed, so exactly its name has to come back.
    s.cipherIv = "1234567x";
    EXPECT_EQ(s.invalidField(), "cipherIv");
}

TEST(DevServerSettings, KeptAcrossStartsAndNeverOverwrittenWhenDamaged) {
    QTemporaryDir dir;
    SharedSettings first, again;
    QString error;
    ASSERT_TRUE(SharedSettings::loadOrCreate(dir.path(), first, error)) << error.toStdString();
    // The first call creates the file and this one must read it. Newly generated keys would differ
    // from the first set and no longer fit client configurations already written.
    ASSERT_TRUE(SharedSettings::loadOrCreate(dir.path(), again, error));
    EXPECT_EQ(first.signingKey, again.signingKey);
    EXPECT_EQ(first.uploadToken, again.uploadToken);
    const QString path = QDir(dir.path()).filePath("shared_settings.json");
    // Masked to the read bits of group and others, so the owner's own permissions do not enter the
    // comparison; the result must be the empty set.
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Still valid JSON, but with a signing key of the wrong form. Loading has to fail and name the
    // field instead of falling back to a new set.
    f.write(R"({"signingKey":"short"})");
    f.close();
    EXPECT_FALSE(SharedSettings::loadOrCreate(dir.path(), again, error));
    EXPECT_TRUE(error.contains("signingKey"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes on disk are the damaged ones, so the failed load wrote nothing and the file can
    // still be repaired by hand.
    EXPECT_EQ(f.readAll(), R"({"signingKey":"short"})");
}

TEST(DevServerSettings, WrittenClientConfigIsOneTheClientAccepts) {
    QTemporaryDir dir;
    const SharedSettings s = SharedSettings::generate();
    const ServerAddresses a{"http://127.0.0.1:1234", "ws://127.0.0.1:5678", 5678};
    QString error;
    // The client directory does not exist yet in the new temporary directory, so
    // writeClientConfig() has to create it.
    const QString path = QDir(dir.path()).filePath("client/imclient.conf");
    ASSERT_TRUE(writeClientConfig(path, s, a, error)) << error.toStdString();
    const auto loaded = ClientConfig::load(path);
    ASSERT_TRUE(loaded.config) << loaded.error.toStdString();
    EXPECT_EQ(loaded.config->signingKey, s.signingKey);
    EXPECT_EQ(loaded.config->cipherIv, s.cipherIv);
    EXPECT_EQ(loaded.config->uploadPathKey1, s.uploadPathKey1);
    EXPECT_EQ(loaded.config->uploadPathKey2, s.uploadPathKey2);
    EXPECT_EQ(loaded.config->uploadToken, s.uploadToken);
    EXPECT_EQ(loaded.config->routeFileUrl, "http://127.0.0.1:1234/route.json");
    EXPECT_EQ(loaded.config->avatarBaseUrl, "http://127.0.0.1:1234/avatar/");
    // The configuration refers to the server list by path, so writing the configuration must also
    // have written this second file.
    QFile list(loaded.config->defaultServerList);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QVariantMap m = QJsonDocument::fromJson(list.readAll()).toVariant().toMap();
    // value(0) on an empty list gives an empty variant, so a missing line fails the comparisons
    // below instead of crashing.
    const QVariantMap line = m.value("server").toList().value(0).toMap();
    EXPECT_EQ(line.value("apiUrl"), a.httpBase);
    EXPECT_EQ(line.value("uploadUrl"), a.httpBase);
    EXPECT_EQ(line.value("imAddr"), a.imAddress);
    EXPECT_EQ(m.value("defaultApiUrl"), a.httpBase);
}

TEST(DevServerSettings, ListVersionFollowsTheAddresses) {
    auto version = [](const ServerAddresses& a) {
        // toInteger() gives 0 when the version is missing or no integer, which the check for a
        // value above zero then catches.
        return QJsonDocument::fromJson(serverListJson(a)).object().value("version").toInteger();
    };
    const ServerAddresses a{"http://127.0.0.1:1", "ws://127.0.0.1:2", 2};
    const ServerAddresses b{"http://127.0.0.1:3", "ws://127.0.0.1:2", 2};
    // The same addresses must give the same version on a second call, which rules out a clock or a
    // counter; a changed HTTP port alone must give another.
    EXPECT_EQ(version(a), version(a));
    EXPECT_NE(version(a), version(b));
    EXPECT_GT(version(a), 0);
}

TEST(DevServerEnvelope, SignatureAndTimeChecks) {
    SharedSettings s = SharedSettings::generate();
    // The time is a fixed number of milliseconds handed to checkSignature(), so the cases do not
    // depend on the clock of the machine.
    const qint64 now = 1700000000000;
    // Builds headers whose secret fits them. A token of nullopt means the header is absent, which
    // is not the same as an empty token: then the user id stays out of the secret as well, though
    // the header still carries it.
    auto signedHeaders = [&s](const QString& time, const QString& uid, std::optional<QString> token) {
        SignedHeaders h;
        h.time = time;
        h.userUid = uid;
        h.hasAccessToken = token.has_value();
        h.accessToken = token.value_or(QString());
        // For time 1700000000000, user 7 and token tok, the digest covers the signing key followed
        // by 17000000000007tok, with no separators.
        h.secret = md5Hex(s.signingKey + time + (token ? uid + *token : QString()));
        return h;
    };
    struct Case {
        const char* name;
        SignedHeaders h;
        bool ok;
    };
    SignedHeaders tampered = signedHeaders("1700000000000", "7", QString("tok"));
    // Changed after signing, so the secret still covers user 7.
    tampered.userUid = "8";
    SignedHeaders noSecret = signedHeaders("1700000000000", "", QString(""));
    noSecret.secret.clear();
    SignedHeaders upper = signedHeaders("1700000000000", "", QString(""));
    upper.secret = upper.secret.toUpper();
    // The late and early times lie 240000 ms (four minutes) or 360000 ms (six minutes) from now.
    // The accepted span therefore ends somewhere between the two, and a time six minutes ahead is
    // refused like one six minutes behind.
    const std::vector<Case> cases{
        {"signed out", signedHeaders("1700000000000", "", QString("")), true},
        {"signed in", signedHeaders("1700000000000", "7", QString("tok")), true},
        {"user without token", signedHeaders("1700000000000", "7", std::nullopt), true},
        {"four minutes late", signedHeaders("1699999760000", "", QString("")), true},
        {"six minutes late", signedHeaders("1699999640000", "", QString("")), false},
        {"six minutes early", signedHeaders("1700000360000", "", QString("")), false},
        {"time not a number", signedHeaders("abc", "", QString("")), false},
        {"user id changed", tampered, false},
        {"no secret", noSecret, false},
        {"secret in capitals", upper, false},
    };
    for (const Case& c : cases) EXPECT_EQ(checkSignature(s, c.h, now).ok, c.ok) << c.name;
}

TEST(DevServerEnvelope, RepliesDecipherWithTheSharedSettings) {
    const SharedSettings s = SharedSettings::generate();
    // The non-ASCII value shows that the text passes through the cipher as UTF-8 and comes back
    // whole.
    const QVariantMap payload{{"k", "值"}, {"n", 3}};
    const QVariantMap reply = QJsonDocument::fromJson(successReply(s, payload)).toVariant().toMap();
    EXPECT_EQ(reply.value("status").toInt(), 200);
    // encrypt() works in both directions, chosen by the mode. The key is the signing key, so that
    // one setting serves both the request signatures and the reply cipher.
    const QString plain = QX_DES3::encrypt(reply.value("data").toString(), QX_DES3::Decrypt, s.signingKey, s.cipherIv);
    EXPECT_EQ(QJsonDocument::fromJson(plain.toUtf8()).toVariant().toMap(), payload);
    const QVariantMap nullData = QJsonDocument::fromJson(successReply(s, QVariant())).toVariant().toMap();
    // Presence is checked on its own, because value() returns a null variant for a missing key
    // too.
    EXPECT_TRUE(nullData.contains("data"));
    EXPECT_TRUE(nullData.value("data").isNull());
    // A failure takes no settings, and its msg is read here without deciphering.
    const QVariantMap failed = QJsonDocument::fromJson(failureReply(403, "no")).toVariant().toMap();
    EXPECT_EQ(failed.value("status").toInt(), 403);
    EXPECT_EQ(failed.value("msg"), "no");
}

TEST(DevServerEnvelope, HeaderNamesIgnoreCase) {
    const HeaderList h{{"AccessToken", "t"}, {"TIME", "1"}};
    EXPECT_EQ(headerValue(h, "accessToken"), "t");
    EXPECT_EQ(headerValue(h, "time"), "1");
    // A missing header gives a null text, which a caller can tell from a header that was sent
    // empty.
    EXPECT_TRUE(headerValue(h, "secret").isNull());
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(store_.open(QDir(dir_.path()).filePath("devserver.db"), error)) << error.toStdString();
    }
    // Declared before store_ and so destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir_;
    Store store_;
};

TEST_F(StoreTest, DemoSeedIsIdempotent) {
    ASSERT_TRUE(store_.seedDemo());
    // The second run must succeed and add nothing; the single group and its four members below
    // would show a doubled seed.
    ASSERT_TRUE(store_.seedDemo());
    const auto a = store_.userByAccount("demo1");
    const auto b = store_.userByAccount("demo2");
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->uid, 100000);
    EXPECT_TRUE(store_.areFriends(a->uid, b->uid));
    EXPECT_TRUE(store_.areFriends(b->uid, a->uid));
    EXPECT_TRUE(store_.checkPassword(a->uid, "demo-pass-1"));
    EXPECT_FALSE(store_.checkPassword(a->uid, "demo-pass-2"));
    EXPECT_FALSE(store_.checkPassword(a->uid, ""));
    // Read straight from the table, so a second group would show up as a second row.
    Statement groups(store_, "SELECT gid FROM groups_");
    QStringList gids;
    while (groups.next()) gids << groups.text(0);
    ASSERT_EQ(gids.size(), 1);
    const auto c = store_.userByAccount("demo3");
    const auto d = store_.userByAccount("demo4");
    ASSERT_TRUE(c && d);
    // The list is compared in order, demo1 to demo4, and not as a set.
    EXPECT_EQ(store_.groupMembers(gids.first()), (QList<qint64>{a->uid, b->uid, c->uid, d->uid}));
    Statement owner(store_, "SELECT role FROM group_members WHERE gid = ? AND uid = ?", {gids.first(), a->uid});
    ASSERT_TRUE(owner.next());
    EXPECT_EQ(owner.text(0), "0");
}

TEST_F(StoreTest, SeededUsersHaveASexARegistrationAndALastSignIn) {
    ASSERT_TRUE(store_.seedDemo());
    const auto a = store_.userByAccount("demo1");
    const auto b = store_.userByAccount("demo2");
    ASSERT_TRUE(a && b);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ASSERT_FALSE(store_.createSession(b->uid).isEmpty());  // demo2 signed in once already: kept
    const auto demo2SignIn = store_.lastSignIn(b->uid);
    ASSERT_TRUE(demo2SignIn);
    // createSession() reads the clock itself, a little after now was taken, so the times are
    // compared with a minute's room.
    EXPECT_LE(std::llabs(*demo2SignIn - now), 60 * 1000);
    ASSERT_TRUE(seedDemoUserDetails(store_, now));
    ASSERT_TRUE(seedDemoUserDetails(store_, now + 1000));  // once only

    SocialStore social(store_);
    ASSERT_TRUE(social.open());
    const QVariantMap one = social.userObject(a->uid);
    EXPECT_EQ(one.value("userSex").toString(), "1");
    // A text in another pattern parses to an invalid date, so the two assertions on validity check
    // the format before the comparisons rely on it.
    const QDateTime registered = QDateTime::fromString(one.value("registerTime").toString(), "yyyy-MM-dd HH:mm:ss");
    const QDateTime last = QDateTime::fromString(one.value("latestLoginTime").toString(), "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(registered.isValid()) << one.value("registerTime").toString().toStdString();
    ASSERT_TRUE(last.isValid()) << one.value("latestLoginTime").toString().toStdString();
    EXPECT_LT(registered, last);
    // The text has whole seconds, so parsing it back can give a time slightly earlier than the
    // stored one, but not a later one.
    EXPECT_LE(last.toMSecsSinceEpoch(), now);
    EXPECT_GT(last.toMSecsSinceEpoch(), now - 4 * 24 * 3600 * 1000LL);
    // Twenty-nine days are 2505600000 ms, more than a 32-bit int holds, so the LL stands on the
    // first factor to make the whole product 64-bit.
    EXPECT_LT(registered.toMSecsSinceEpoch(), now - 29LL * 24 * 3600 * 1000);
    // demo2 keeps its own sign-in, and the seed gives it no sex either (its row is its own).
    EXPECT_EQ(store_.lastSignIn(b->uid), demo2SignIn);
    // A sign-in later is the last one.
    store_.createSession(a->uid);
    EXPECT_GE(*store_.lastSignIn(a->uid), now);
    // A user that never signed in and was not seeded: an empty text, not a made-up time.
    const auto fresh = store_.createUser("fresh", "", "F", "p");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(social.userObject(*fresh).value("latestLoginTime").toString(), "");
    EXPECT_FALSE(social.userObject(*fresh).value("registerTime").toString().isEmpty());
}

TEST_F(StoreTest, PasswordsAreNotStoredInTheClear) {
    const auto uid = store_.createUser("u1", "13900000000", "U", "plain-secret");
    ASSERT_TRUE(uid);
    QFile db(QDir(dir_.path()).filePath("devserver.db"));
    // In WAL mode a new row may still be in the -wal file. Without the checkpoint the main file
    // could lack the user, and finding no password in it would prove nothing.
    store_.exec("PRAGMA wal_checkpoint(FULL)");
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_FALSE(db.readAll().contains("plain-secret"));
    EXPECT_TRUE(store_.userByAccount("13900000000"));  // by mobile too
}

TEST_F(StoreTest, SessionsBelongToTheirUser) {
    const auto a = store_.createUser("a", "", "A", "p");
    const auto b = store_.createUser("b", "", "B", "p");
    ASSERT_TRUE(a && b);
    const QString token = store_.createSession(*a);
    EXPECT_EQ(token.size(), 48);
    EXPECT_TRUE(store_.sessionMatches(*a, token));
    EXPECT_FALSE(store_.sessionMatches(*b, token));
    EXPECT_FALSE(store_.sessionMatches(*a, ""));
    // The quote must reach the database as part of a value; read as SQL, the condition would match
    // any session.
    EXPECT_FALSE(store_.sessionMatches(*a, "' OR 1=1 --"));
    EXPECT_FALSE(store_.createUser("a", "", "again", "p"));  // account names are unique
}

TEST_F(StoreTest, SessionTokensAreKeptAsHashesOnly) {
    const auto a = store_.createUser("hashed", "", "H", "p");
    ASSERT_TRUE(a);
    const QString token = store_.createSession(*a);
    Statement rows(store_, "SELECT token FROM sessions WHERE uid = ?", {*a});
    ASSERT_TRUE(rows.next());
    EXPECT_NE(rows.text(0), token);
    // The token is hashed before it is stored, so a lookup has to hash what it is given. The
    // stored value offered as a token is hashed once more and matches no row.
    EXPECT_EQ(rows.text(0), QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(store_.sessionMatches(*a, rows.text(0))) << "the stored value is no token";
    // Takes the token itself, as the client holds it, and not the stored hash.
    store_.deleteSession(*a, token);
    EXPECT_FALSE(store_.sessionMatches(*a, token));
}

TEST_F(StoreTest, TheDatabaseIsItsUsersOnly) {
    // SQLite keeps the -wal and -shm files beside an open WAL database. The -wal file holds the
    // same kind of data as the main one, so it needs the same permissions.
    for (const char* name : {"devserver.db", "devserver.db-wal", "devserver.db-shm"}) {
        const QString path = QDir(dir_.path()).filePath(name);
        ASSERT_TRUE(QFileInfo::exists(path)) << name;
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions())
            << name;
    }
}

// A database written by the server before tokens were hashed and join points kept.
TEST(StoreMigration, ADatabaseFromBeforeKeepsItsDataAndItsSessionsSignIn) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("devserver.db");
    {
        // Written with plain SQLite calls, because Store would create its present tables and leave
        // nothing to convert.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The sessions hold their tokens in the clear and group_members has no join_seq column,
        // the two things that opening the file must bring up to date.
        const char* old =
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE users (uid INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT UNIQUE NOT NULL,"
            " mobile TEXT, nickname TEXT, pwd_salt BLOB, pwd_hash BLOB, created INTEGER);"
            "CREATE TABLE sessions (token TEXT PRIMARY KEY, uid INTEGER NOT NULL, created INTEGER);"
            "CREATE TABLE group_members (gid TEXT NOT NULL, uid INTEGER NOT NULL, role TEXT NOT NULL,"
            " nickname TEXT, banned INTEGER DEFAULT 0, joined INTEGER, PRIMARY KEY (gid, uid));"
            "CREATE TABLE im_seq (conv TEXT PRIMARY KEY, seq INTEGER NOT NULL);"
            "INSERT INTO users (uid, account, nickname) VALUES (100001, 'old', 'Old'), (100002, 'older', 'Older');"
            "INSERT INTO sessions VALUES ('0123456789abcdef0123456789abcdef0123456789abcdef', 100001, 1),"
            " ('fedcba9876543210fedcba9876543210fedcba9876543210', 100002, 2);"
            "INSERT INTO group_members (gid, uid, role, joined) VALUES ('g1', 100001, '0', 1), ('g1', 100002, '2', 2);"
            "INSERT INTO im_seq VALUES ('g:g1', 7);";
        ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Closed before Store opens the same file, so no second connection is in the way of the
        // conversion.
        sqlite3_close(db);
    }
    // The first round converts the file and the second meets it already converted. Hashing the
    // tokens again, or adding the column again, would show as a failure in round 1.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        Store store;
        QString error;
        ASSERT_TRUE(store.open(path, error)) << error.toStdString();
        EXPECT_TRUE(store.sessionMatches(100001, "0123456789abcdef0123456789abcdef0123456789abcdef"));
        EXPECT_TRUE(store.sessionMatches(100002, "fedcba9876543210fedcba9876543210fedcba9876543210"));
        Statement tokens(store, "SELECT token FROM sessions WHERE token LIKE '0123%' OR token LIKE 'fedc%'");
        EXPECT_FALSE(tokens.next()) << "no token is kept in the clear";
        EXPECT_EQ(store.userById(100002)->nickname, "Older");
        EXPECT_EQ(store.groupMembers("g1"), (QList<qint64>{100001, 100002}));
        // The group already stands at 7; a join point of 7 instead of 0 would cut old members off
        // from the messages before it.
        Statement joins(store, "SELECT COUNT(*) FROM group_members WHERE join_seq = 0");
        ASSERT_TRUE(joins.next());
        EXPECT_EQ(joins.integer(0), 2) << "members from before read the whole history";
        // The counter is stored under the group id with g: in front. It must survive, or new
        // messages would reuse numbers already given out.
        EXPECT_EQ(store.groupSeq("g1"), 7);
    }
}

TEST(DevServerCodes, FixedAndRandomCodesAreUsedOnce) {
    CodeIssuer fixed("246810");
    EXPECT_EQ(fixed.issue("sms:1"), "246810");
    // A code belongs to the key it was issued for, and a try under another key must not use it up:
    // the right key still works on the next line.
    EXPECT_FALSE(fixed.consume("sms:2", "246810"));
    EXPECT_TRUE(fixed.consume("sms:1", "246810"));
    EXPECT_FALSE(fixed.consume("sms:1", "246810"));

    CodeIssuer random;
    const QString code = random.issue("image:x");
    EXPECT_EQ(code.size(), 6);
    // An empty answer is refused without spending the code, which the next line then consumes.
    EXPECT_FALSE(random.consume("image:x", ""));
    EXPECT_TRUE(random.consume("image:x", code));
}

}  // namespace
