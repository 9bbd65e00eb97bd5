/*
 * Checks how the client configuration is parsed, loaded and installed. The tests build their text
 * from one good sample and change it a little, then feed it to parse() directly, or write it to a
 * temporary folder when the file itself matters. loadAndInstall() finds its file through a path
 * set for the whole process, so the tests that use it set that path first and reset it afterwards.
 * What it installs also stays for the process and is read back through ClientConfig::current().
 */
#include "foundation/AppPaths.h"
#include "foundation/QX_DES3.h"
#include "server/ClientConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_client_config {

namespace {

// Made-up values in the form the parser accepts; the IV, for one, must be 8 digits.
const char kKey[] = "AbCdEfGhIjKlMnOpQrStUvWxYz012345";
const char kIv[] = "12345678";

// The extra text lands at the end, still inside the [estate] section, so it should be whole
// key=value lines.
QByteArray goodText(const QString& extra = QString()) {
    return QStringLiteral("; test configuration\n"
                          "[estate]\n"
                          "signingKey=%1\n"
                          "cipherIv=%2\n"
                          "uploadPathKey1=abcdefghij01234567\n"
                          "uploadPathKey2=ABCDEFGHIJ01234567\n"
                          "uploadToken=123456789012345\n"
                          "routeFileUrl=https://storage.example.test/route.json\n"
                          "avatarBaseUrl=https://storage.example.test/avatar/\n%3")
        .arg(QLatin1String(kKey), QLatin1String(kIv), extra)
        .toUtf8();
}

// The key must stand at the start of a line with "=" right after it. An empty new line leaves a
// blank one, which is how the cases drop a key. A name that matches no line changes nothing, so a
// misspelt one would leave the sample good.
QByteArray replaceLine(const QByteArray& text, const char* key, const QByteArray& newLine) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines)
        if (l.startsWith(QByteArray(key) + '=')) l = newLine;
    return lines.join('\n');
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(ClientConfig, SoundFileLoadsEveryKeyAndInstallsTheCipher) {
    QTemporaryDir dir;
    // The list file has to exist, because a path that leads nowhere is refused.
    ASSERT_TRUE(writeFile(dir.filePath("servers.json"), "{}"));
    const QString path = dir.filePath("imclient.conf");
    ASSERT_TRUE(writeFile(path, goodText("defaultServerList=servers.json\n")));
    AppPaths::setConfigFile(path);
    const auto r = ClientConfig::loadAndInstall();
    // Reset before the ASSERT below, which leaves the test at once and would otherwise pass the
    // path on to later tests.
    AppPaths::setConfigFile(QString());
    ASSERT_TRUE(r.config) << r.error.toStdString();
    EXPECT_EQ(r.config->signingKey, QLatin1String(kKey));
    EXPECT_EQ(r.config->cipherIv, QLatin1String(kIv));
    EXPECT_EQ(r.config->uploadPathKey1, "abcdefghij01234567");
    EXPECT_EQ(r.config->uploadPathKey2, "ABCDEFGHIJ01234567");
    EXPECT_EQ(r.config->uploadToken, "123456789012345");
    EXPECT_EQ(r.config->routeFileUrl, "https://storage.example.test/route.json");
    EXPECT_EQ(r.config->avatarBaseUrl, "https://storage.example.test/avatar/");
    // A relative server-list path is taken from the configuration file's folder.
    EXPECT_EQ(r.config->defaultServerList, QDir(dir.path()).filePath("servers.json"));
    EXPECT_EQ(ClientConfig::current().signingKey, QLatin1String(kKey));
    // The installed key and IV are the cipher's: text enciphered under them deciphers.
    const QString sealed = QX_DES3::encrypt("hello", QX_DES3::Encrypt, kKey, kIv);
    // Only the text is given here, so the key and IV must be the installed ones; encrypt() above
    // was handed them by name.
    EXPECT_EQ(QX_DES3::decryptWithText(sealed), "hello");
}

TEST(ClientConfig, ByteOrderMarkAndWindowsLineEndsAreAccepted) {
    const QByteArray text = "\xEF\xBB\xBF" + goodText().replace("\n", "\r\n");
    const auto r = ClientConfig::parse(text, "/tmp", "x.conf");
    ASSERT_TRUE(r.config) << r.error.toStdString();
    // The value is compared exactly, so a carriage return left at its end would show.
    EXPECT_EQ(r.config->cipherIv, QLatin1String(kIv));
}

TEST(ClientConfig, DefaultServerListIsOptional) {
    const auto r = ClientConfig::parse(goodText(), "/tmp", "x.conf");
    ASSERT_TRUE(r.config) << r.error.toStdString();
    EXPECT_TRUE(r.config->defaultServerList.isEmpty());
}

struct BadCase {
    const char* name;
    QByteArray text;
    const char* errorNames;  // the error must name this
};

TEST(ClientConfig, MalformedFilesGiveAnErrorNamingTheKey) {
    const QByteArray good = goodText();
    // Key names are case-sensitive: "signingkey" is unknown although the sample has "signingKey".
    // A repeated key is refused even when it has the same value, as the second cipherIv does. Text
    // before the section line is an error too, not skipped.
    const std::vector<BadCase> cases{
        {"signing key missing", replaceLine(good, "signingKey", ""), "\"signingKey\" is missing"},
        {"signing key empty", replaceLine(good, "signingKey", "signingKey="), "\"signingKey\" is missing"},
        {"signing key too short", replaceLine(good, "signingKey", "signingKey=abc"), "\"signingKey\" must be"},
        {"signing key with a symbol", replaceLine(good, "signingKey", "signingKey=AbCdEfGhIjKlMnOpQrStUvWxYz01234!"),
         "\"signingKey\""},
        {"iv with a letter", replaceLine(good, "cipherIv", "cipherIv=1234567a"), "\"cipherIv\" must be 8 digits"},
        {"iv missing", replaceLine(good, "cipherIv", ""), "\"cipherIv\" is missing"},
        {"path key 1 of 17", replaceLine(good, "uploadPathKey1", "uploadPathKey1=abcdefghij0123456"),
         "\"uploadPathKey1\""},
        {"path key 2 missing", replaceLine(good, "uploadPathKey2", ""), "\"uploadPathKey2\" is missing"},
        {"token of letters", replaceLine(good, "uploadToken", "uploadToken=12345678901234x"), "\"uploadToken\""},
        {"route file not an address", replaceLine(good, "routeFileUrl", "routeFileUrl=route.json"),
         "\"routeFileUrl\""},
        {"route file ftp", replaceLine(good, "routeFileUrl", "routeFileUrl=ftp://h/route.json"), "\"routeFileUrl\""},
        {"avatar base missing", replaceLine(good, "avatarBaseUrl", ""), "\"avatarBaseUrl\" is missing"},
        {"server list not there", good + "defaultServerList=/nonexistent/servers.json\n", "\"defaultServerList\""},
        {"unknown key", good + "signingkey=x\n", "unknown key \"signingkey\""},
        {"repeated key", good + "cipherIv=12345678\n", "\"cipherIv\" given twice"},
        {"no section", good.mid(good.indexOf("signingKey")), "outside the section [estate]"},
        {"other section", "[other]\n" + good, "unknown section [other]"},
        {"not key=value", good + "garbage line\n", "is not key=value"},
        {"binary", QByteArray("\x01\x02\x03\xff", 4), "not key=value"},
        {"empty file", QByteArray(), "[estate] is missing"},
    };
    for (const BadCase& c : cases) {
        const auto r = ClientConfig::parse(c.text, "/tmp", "bad.conf");
        EXPECT_FALSE(r.config) << c.name;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.errorNames))) << c.name << ": " << r.error.toStdString();
        // The name passed to parse() must appear in the message, so that a user knows which file
        // to correct.
        EXPECT_TRUE(r.error.contains("bad.conf")) << c.name;
    }
}

TEST(ClientConfig, ErrorsNeverCarryTheSecretValues) {
    // The value has 8 characters, so its length is right and it is refused for not being digits.
    const QByteArray text = replaceLine(goodText(), "cipherIv", "cipherIv=SECRETIV");
    const auto r = ClientConfig::parse(text, "/tmp", "bad.conf");
    ASSERT_FALSE(r.config);
    EXPECT_FALSE(r.error.contains("SECRETIV"));
}

TEST(ClientConfig, MissingOrUnreadableFileIsAClearError) {
    QTemporaryDir dir;
    const auto missing = ClientConfig::load(dir.filePath("imclient.conf"));
    EXPECT_FALSE(missing.config);
    EXPECT_TRUE(missing.error.contains("imclient.conf")) << missing.error.toStdString();
    EXPECT_TRUE(missing.error.contains("not found"));

    // The path exists but cannot be read as a file, so only the presence of an error is checked,
    // not its words.
    const auto folder = ClientConfig::load(dir.path());  // a folder, not a file
    EXPECT_FALSE(folder.config);
    EXPECT_FALSE(folder.error.isEmpty());
}

TEST(ClientConfig, AFailedLoadInstallsNothing) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.conf");
    const QString bad = dir.filePath("bad.conf");
    ASSERT_TRUE(writeFile(good, goodText()));
    ASSERT_TRUE(writeFile(bad, replaceLine(goodText(), "signingKey", "signingKey=short")));
    AppPaths::setConfigFile(good);
    // The good file is installed first, so that there is a known value to find unchanged after the
    // failed load.
    ASSERT_TRUE(ClientConfig::loadAndInstall().config);
    AppPaths::setConfigFile(bad);
    EXPECT_FALSE(ClientConfig::loadAndInstall().config);
    AppPaths::setConfigFile(QString());
    EXPECT_EQ(ClientConfig::current().signingKey, QLatin1String(kKey));
}

}  // namespace

}  // namespace test_client_config
