// The signed-in user archive "archive.da": what it holds, what it never holds, and how a broken
// file is read.
#include "storage/LoginUserArchive.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Must stay equal to the accessToken text inside sampleUser, because the tests compare the store,
// the file and the log with this constant.
const QString kToken = QStringLiteral("tok-ZX81-very-secret");

// Goes through JSON and a variant map, so the user is filled by fromMap. The mobile and isOnline
// keys are left out on purpose of the checks that expect absent fields to come back null or unset;
// adding them here breaks those checks.
IMLoginUser sampleUser() {
    IMLoginUser u = IMLoginUser::fromMap(QJsonDocument::fromJson(R"({
        "userUid": 10086, "nickname": "王五", "userSex": 1, "mute": 0, "isCert": "1",
        "accessToken": "tok-ZX81-very-secret", "userPsw": "hunter2", "payPassword": "135790",
        "avatarVersion": "1700000000000", "authStatus": 2, "selfInviteCode": "INV9"})")
                                        .object()
                                        .toVariantMap());
    return u;
}

// A file that cannot be opened and an empty file both give an empty array, so a caller that looks
// for missing text must first check that something was read.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
// therefore ends only this helper and marks the test failed; the calling test runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(LoginUserArchive, RoundTripKeepsTheTokenOutOfTheFile) {
    testsupport::ScopedDataDir dir;
    MemorySecretStore store;
    const IMLoginUser u = sampleUser();
    ASSERT_TRUE(LoginUserArchive::write(u, store));

    const QString path = dir.file("Documents/archive.da");
    EXPECT_EQ(LoginUserArchive::filePath(), path);
    const QByteArray bytes = readBytes(path);
    // Without this check, every "does not contain" expectation below would pass on an unreadable
    // file.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(kToken.toUtf8()));
    EXPECT_FALSE(bytes.contains("accessToken"));
    EXPECT_FALSE(bytes.contains("hunter2"));
    EXPECT_FALSE(bytes.contains("userPsw"));
    // Only the value must be missing. The fact that a pay password exists does survive, as
    // hasPayPassword is still true after reading back.
    EXPECT_FALSE(bytes.contains("135790"));
    const QJsonObject record = QJsonDocument::fromJson(bytes).object().value("archive").toObject();
    // toInteger falls back to 0 for a JSON string, so this also shows that the id is written as a
    // number.
    EXPECT_EQ(record.value("userUid").toInteger(), 10086);
    EXPECT_FALSE(record.contains("mobile"));  // absent stays absent
    EXPECT_EQ(store.get(SecretStore::accessTokenKey), kToken);

    // The file has no token, so the accessToken in this result can only have been joined in from
    // the store.
    const LoginUserArchive::ReadResult back = LoginUserArchive::read(store);
    ASSERT_TRUE(back.user.has_value());
    EXPECT_TRUE(back.error.isEmpty());
    EXPECT_TRUE(back.signedIn());
    EXPECT_EQ(back.user->accessToken, kToken);
    EXPECT_EQ(back.user->userUid, 10086);
    EXPECT_EQ(back.user->nickname, QStringLiteral("王五"));
    EXPECT_EQ(back.user->userSex, 1);
    EXPECT_EQ(back.user->mute, 0);
    EXPECT_EQ(back.user->isCert, "1");
    EXPECT_EQ(back.user->avatarVersion, "1700000000000");
    EXPECT_EQ(back.user->authStatus, 2);
    EXPECT_TRUE(back.user->hasPayPassword());
    EXPECT_TRUE(back.user->userPsw.isEmpty());
    // isNull is stricter than isEmpty: a field that was never written must not come back as a
    // present but empty text.
    EXPECT_TRUE(back.user->mobile.isNull());
    EXPECT_FALSE(back.user->isOnline.has_value());
}

TEST(LoginUserArchive, TokenComesOnlyFromTheSecretStore) {
    testsupport::ScopedDataDir dir;
    MemorySecretStore store;
    ASSERT_TRUE(LoginUserArchive::write(sampleUser(), store));

    // A file carrying a token of its own (an older or edited archive) does not supply it.
    const QString path = LoginUserArchive::filePath();
    // The written file is parsed and edited rather than built by hand, so the added token is the
    // one difference from a valid archive.
    QJsonObject root = QJsonDocument::fromJson(readBytes(path)).object();
    QJsonObject record = root.value("archive").toObject();
    record.insert("accessToken", "planted");
    // toObject returned a copy, so the changed record has to be put back into root before saving.
    root.insert("archive", record);
    writeBytes(path, QJsonDocument(root).toJson());
    EXPECT_EQ(LoginUserArchive::read(store).user->accessToken, kToken);

    // The file still carries "planted" at this point, so an empty token afterwards shows that read
    // does not fall back to the file.
    ASSERT_TRUE(store.remove(SecretStore::accessTokenKey));
    const auto noToken = LoginUserArchive::read(store);
    // The record alone still gives a user; it is the missing token that makes signedIn false.
    ASSERT_TRUE(noToken.user.has_value());
    EXPECT_TRUE(noToken.user->accessToken.isEmpty());
    EXPECT_FALSE(noToken.signedIn());

    // A record written without a token clears the stored one.
    ASSERT_TRUE(store.set(SecretStore::accessTokenKey, "stale"));
    IMLoginUser withoutToken = sampleUser();
    withoutToken.accessToken.clear();
    ASSERT_TRUE(LoginUserArchive::write(withoutToken, store));
    EXPECT_FALSE(store.get(SecretStore::accessTokenKey).has_value());
}

TEST(LoginUserArchive, MissingFileIsSignedOutWithoutError) {
    testsupport::ScopedDataDir dir;
    MemorySecretStore store;
    // A token left in the store must not count as signed in when there is no record to go with it.
    store.set(SecretStore::accessTokenKey, kToken);
    const auto r = LoginUserArchive::read(store);
    EXPECT_FALSE(r.user.has_value());
    // An empty error tells a missing file, the normal signed-out state, from a broken one, which
    // does report an error.
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_FALSE(r.signedIn());
}

TEST(LoginUserArchive, MalformedFileGivesAClearErrorAndSignedOut) {
    // The inputs fail at different stages: no JSON, cut-off JSON, a top level that is not an
    // object, a missing record, a record of the wrong kind, and a foreign class name. The last
    // array needs its explicit length of 5, since its third byte is zero and would otherwise end
    // the string after two bytes.
    const QByteArray cases[] = {
        "",
        "not json at all",
        "{\"archive\": {\"userUid\": 1",
        "[1, 2, 3]",
        "\"archive\"",
        "{}",
        "{\"archive\": 5}",
        "{\"archive\": \"x\"}",
        "{\"archive\": [ {\"userUid\": 1} ]}",
        "{\"class\": \"SomethingElse\", \"archive\": {\"userUid\": 1}}",
        QByteArray("\xff\xfe\x00\x01\x80", 5),
    };
    for (const QByteArray& bytes : cases) {
        // Directory and store are made anew for each input, so no case sees the file of the one
        // before.
        testsupport::ScopedDataDir dir;
        MemorySecretStore store;
        store.set(SecretStore::accessTokenKey, kToken);
        writeBytes(LoginUserArchive::filePath(), bytes);
        // Capturing starts after the file is written, so the messages checked are those of read.
        testsupport::LogCapture log;
        const auto r = LoginUserArchive::read(store);
        EXPECT_FALSE(r.user.has_value()) << bytes.toStdString();
        EXPECT_FALSE(r.signedIn());
        EXPECT_TRUE(r.error.contains("archive.da")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains("signed out"));
        EXPECT_TRUE(log.contains("archive.da"));
        EXPECT_FALSE(log.contains(kToken));
    }
}

TEST(LoginUserArchive, OddValueKindsAreTolerated) {
    testsupport::ScopedDataDir dir;
    MemorySecretStore store;
    store.set(SecretStore::accessTokenKey, kToken);
    // This class name is accepted, while another name is refused as malformed. Single bad values
    // do not spoil the record: the number 5 turns into the text "5", whereas "abc", an object and
    // an array leave their fields unset.
    writeBytes(LoginUserArchive::filePath(),
               R"({"class": "QX_NetworkModel", "archive": {"userUid": "abc", "nickname": 5, "mute": {},
                   "isFriend": [1], "userPsw": "pw", "payPassword": "", "unknown": true}})");
    const auto r = LoginUserArchive::read(store);
    ASSERT_TRUE(r.user.has_value()) << r.error.toStdString();
    EXPECT_FALSE(r.user->userUid.has_value());
    EXPECT_EQ(r.user->nickname, "5");
    EXPECT_FALSE(r.user->mute.has_value());
    EXPECT_FALSE(r.user->isFriend.has_value());
    EXPECT_TRUE(r.user->userPsw.isEmpty());
    EXPECT_FALSE(r.user->hasPayPassword());
    // signedIn holds although userUid is unset, so it does not depend on a usable id.
    EXPECT_TRUE(r.signedIn());
}

TEST(LoginUserArchive, RemoveDeletesFileAndToken) {
    testsupport::ScopedDataDir dir;
    MemorySecretStore store;
    // Created before write, so the token check at the end covers writing, reading and both
    // removals.
    testsupport::LogCapture log;
    ASSERT_TRUE(LoginUserArchive::write(sampleUser(), store));
    ASSERT_TRUE(QFile::exists(LoginUserArchive::filePath()));
    EXPECT_TRUE(LoginUserArchive::remove(store));
    EXPECT_FALSE(QFile::exists(LoginUserArchive::filePath()));
    EXPECT_FALSE(store.get(SecretStore::accessTokenKey).has_value());
    EXPECT_FALSE(LoginUserArchive::read(store).user.has_value());
    EXPECT_TRUE(LoginUserArchive::remove(store));  // nothing left to remove
    EXPECT_TRUE(log.contains("删除成功"));
    EXPECT_FALSE(log.contains(kToken));
}

TEST(LoginUserArchive, RewriteReplacesThePreviousRecord) {
    testsupport::ScopedDataDir dir;
    MemorySecretStore store;
    ASSERT_TRUE(LoginUserArchive::write(sampleUser(), store));
    IMLoginUser u = sampleUser();
    u.nickname = "Renamed";
    // clear makes the text null. It must come back null rather than as the earlier
    // "1700000000000", which shows that write replaces the record and does not merge into it.
    u.avatarVersion.clear();
    u.accessToken = "tok-2";
    ASSERT_TRUE(LoginUserArchive::write(u, store));
    const auto r = LoginUserArchive::read(store);
    ASSERT_TRUE(r.user.has_value());
    EXPECT_EQ(r.user->nickname, "Renamed");
    EXPECT_TRUE(r.user->avatarVersion.isNull());
    EXPECT_EQ(r.user->accessToken, "tok-2");
    // QDir::Hidden is needed because a temporary file with a leading dot would otherwise be
    // missing from the listing.
    const QStringList leftovers = QDir(dir.file("Documents")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftovers, QStringList{"archive.da"});  // no temporary files left behind
}
