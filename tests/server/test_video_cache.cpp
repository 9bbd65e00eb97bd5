// The local caching proxy for video against the local server, which counts the bytes it serves
// per file: a video played twice is fetched once (also after the proxy starts again over its
// folder), a range from the middle fetches that range and a later whole play only the rest, the
// cap keeps the least recently used video out, a content type other than video is refused, and
// the proxy fetches nothing for requests that do not carry its secret or that name no http(s)
// video. Its request rules (the ranges it understands) are a table of their own.
#include "ServerTestEnv.h"
#include "server/FileUploadHelper.h"
#include "server/videocache/VideoCacheProxy.h"
#include "server/videocache/VideoCacheStore.h"
#include "server/videocache/VideoProxyServer.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

struct Stored {
    QString url;  // the address a video message carries
    QString md5;
    QByteArray content;
};

// Content of its own each time (the server counts by content, over the whole program).
QByteArray noise(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(QRandomGenerator::global()->generate());
    for (qint64 i = 0; i < n; ++i) b[i] = static_cast<char>(gen.bounded(256));
    return b;
}

// A chat file on the local server, as the client uploads it.
Stored upload(const QString& name, const QByteArray& content) {
    const ClientConfig config = servertest::installServerConfig();
    Stored s;
    s.content = content;
    s.md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) return s;
    f.close();
    bool done = false;
    FileUploadHelper::uploadFileImpl(
        path, name,
        servertest::server().httpBase() + "/api/files/fileUpload/" + config.uploadPathKey1 + '/' + config.uploadPathKey2,
        {{"user_uid", "1001"}, {"file_name", name}, {"token", config.uploadToken + "_token"}}, nullptr,
        [&](const QVariantMap& reply) {
            s.url = reply.value("data").toMap().value("fileUrl").toString();
            done = true;
        },
        [&](const std::optional<HttpError>&) { done = true; });
    waitUntil([&] { return done; }, 30000);
    return s;
}

struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray contentRange;
};

Answer get(const QString& url, const QByteArray& range = {}) {
    static QNetworkAccessManager* network = new QNetworkAccessManager;  // lives as long as the program
    QNetworkRequest request{QUrl(url)};
    if (!range.isEmpty()) request.setRawHeader("Range", range);
    QNetworkReply* reply = network->get(request);
    Answer a;
    EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 30000)) << url.toStdString();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.contentType = reply->rawHeader("Content-Type");
    a.contentRange = reply->rawHeader("Content-Range");
    reply->deleteLater();
    return a;
}

// The bytes of the file the local server has sent so far.
qint64 served(const Stored& s) {
    const Answer a = get(servertest::server().httpBase() + "/dev/servedBytes?md5=" + s.md5);
    return QJsonDocument::fromJson(a.body).object().value("bytes").toInteger(-1);
}

class VideoCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(servertest::server().isRunning()); }
    void TearDown() override { proxy.reset(); }

    VideoCacheProxy& start(qint64 cap = VideoCacheProxy::kDefaultMaxCacheLength) {
        proxy = std::make_unique<VideoCacheProxy>(VideoCacheProxy::Options{cacheDir(), cap});
        QString error;
        EXPECT_TRUE(proxy->start(&error)) << error.toStdString();
        return *proxy;
    }
    QString cacheDir() const { return data.file(QStringLiteral("VideoCache")); }
    // Plays the video through the proxy, as a whole or a range, and checks what the player gets.
    void play(const Stored& video, const QByteArray& range = {}, qint64 from = 0, qint64 length = -1) {
        const Answer a = get(proxy->proxyURL(video.url), range);
        EXPECT_EQ(a.status, range.isEmpty() ? 200 : 206);
        EXPECT_EQ(a.contentType, "video/mp4");
        EXPECT_TRUE(a.body == video.content.mid(from, length)) << "got " << a.body.size() << " bytes";
    }

    testsupport::ScopedDataDir data;
    std::unique_ptr<VideoCacheProxy> proxy;
};

TEST_F(VideoCacheTest, AVideoPlayedTwiceIsFetchedOnceAlsoAfterARestart) {
    const Stored video = upload(QStringLiteral("twice.mp4"), noise(200000));
    ASSERT_FALSE(video.url.isEmpty());
    testsupport::LogCapture log;
    start();
    const QString local = proxy->proxyURL(video.url);
    EXPECT_TRUE(local.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(proxy->port()))) << local.toStdString();
    EXPECT_EQ(proxy->originalURL(local), video.url);

    play(video);
    EXPECT_EQ(served(video), video.content.size());
    play(video);
    EXPECT_EQ(served(video), video.content.size()) << "the second play comes from the cache";
    EXPECT_EQ(proxy->totalCacheLength(), video.content.size());
    // The address is the video's, so the default log keeps its length only.
    EXPECT_TRUE(log.contains(QStringLiteral("URL Filter reviced URL : <%1 chars>").arg(video.url.size())));
    EXPECT_FALSE(log.contains(video.url));

    // A new run over the same folder finds the video.
    proxy.reset();
    start();
    play(video);
    EXPECT_EQ(served(video), video.content.size());

    // A data file cut short behind the proxy's back (a crash, a cleaner) is fetched again.
    proxy.reset();
    const QString dataFile = QDir(cacheDir()).filePath(VideoCacheStore::keyFor(video.url) + QStringLiteral(".data"));
    ASSERT_TRUE(QFile::resize(dataFile, 1000));
    start();
    play(video);
    EXPECT_EQ(served(video), 2 * video.content.size());
}

TEST_F(VideoCacheTest, ARangeFromTheMiddleFetchesThatRangeAndAWholePlayOnlyTheRest) {
    const Stored video = upload(QStringLiteral("middle.mp4"), noise(200000));
    ASSERT_FALSE(video.url.isEmpty());
    start();
    const Answer middle = get(proxy->proxyURL(video.url), "bytes=100000-100999");
    EXPECT_EQ(middle.status, 206);
    EXPECT_EQ(middle.contentRange, "bytes 100000-100999/200000");
    EXPECT_TRUE(middle.body == video.content.mid(100000, 1000));
    EXPECT_EQ(served(video), 1000);

    play(video);
    EXPECT_EQ(served(video), video.content.size()) << "only the bytes around the range were fetched";

    // Every other range now comes from the disk.
    struct Case {
        QByteArray range;
        qint64 from, length;
    } cases[] = {{"bytes=0-0", 0, 1}, {"bytes=199990-", 199990, 10}, {"bytes=-500", 199500, 500}, {"bytes=150000-999999", 150000, 50000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.toStdString());
        play(video, c.range, c.from, c.length);
    }
    EXPECT_EQ(served(video), video.content.size());
    const Answer beyond = get(proxy->proxyURL(video.url), "bytes=200000-");
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(beyond.contentRange, "bytes */200000");
}

TEST_F(VideoCacheTest, APausedPlayerDoesNotHoldTheDownloadBack) {
    const Stored video = upload(QStringLiteral("paused.mp4"), noise(8 * 1024 * 1024));
    ASSERT_FALSE(video.url.isEmpty());
    start();
    // A player that asks and then stops reading (paused): its socket takes no more than 64 KiB.
    const QUrl local(proxy->proxyURL(video.url));
    QTcpSocket player;
    player.setReadBufferSize(64 * 1024);
    player.connectToHost(QHostAddress::LocalHost, proxy->port());
    ASSERT_TRUE(player.waitForConnected(5000));
    player.write("GET " + local.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(waitUntil([&] { return proxy->totalCacheLength() == video.content.size(); }, 60000))
        << "the download went on into the cache: " << proxy->totalCacheLength();
    // Playing on, the player gets the whole video.
    player.setReadBufferSize(0);
    QByteArray answer;
    waitUntil([&] {
        answer += player.readAll();
        return player.state() == QAbstractSocket::UnconnectedState || answer.size() >= video.content.size() + 100;
    }, 60000);
    answer += player.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    ASSERT_GT(body, 0);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(answer.mid(body + 4) == video.content);
    EXPECT_EQ(served(video), video.content.size());
}

TEST_F(VideoCacheTest, TheCapPutsTheLeastRecentlyUsedVideoOut) {
    const Stored a = upload(QStringLiteral("cap-a.mp4"), noise(150000));
    const Stored b = upload(QStringLiteral("cap-b.mp4"), noise(150000));
    const Stored big = upload(QStringLiteral("cap-big.mp4"), noise(300000));
    ASSERT_FALSE(a.url.isEmpty() || b.url.isEmpty() || big.url.isEmpty());
    start(250000);
    play(a);
    play(b);  // a goes out to make room
    EXPECT_LE(proxy->totalCacheLength(), 250000);
    play(b);
    EXPECT_EQ(served(b), b.content.size());
    play(a);
    EXPECT_EQ(served(a), 2 * a.content.size()) << "a was put out and fetched again";
    EXPECT_EQ(served(b), b.content.size());

    // A video bigger than the cap still plays whole; the cache never passes the cap.
    play(big);
    EXPECT_LE(proxy->totalCacheLength(), 250000);
    play(big);
    EXPECT_LE(proxy->totalCacheLength(), 250000);

    // A lower cap takes effect at once.
    proxy->setMaxCacheLength(100000);
    EXPECT_LE(proxy->totalCacheLength(), 100000);
}

TEST_F(VideoCacheTest, AContentTypeOtherThanVideoIsRefused) {
    const Stored notes = upload(QStringLiteral("notes.txt"), noise(5000));
    ASSERT_FALSE(notes.url.isEmpty());
    testsupport::LogCapture log;
    start();
    const Answer a = get(proxy->proxyURL(notes.url));
    EXPECT_EQ(a.status, 415);
    EXPECT_TRUE(a.body.isEmpty());
    EXPECT_EQ(proxy->totalCacheLength(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Unsupport Content-Type Filter reviced URL : <%1 chars>, application/octet-stream")
                                 .arg(notes.url.size())))
        << log.all().toStdString();
}

TEST_F(VideoCacheTest, ClearingTheCacheMakesTheNextPlayFetchAgain) {
    const Stored video = upload(QStringLiteral("clear.mp4"), noise(80000));
    ASSERT_FALSE(video.url.isEmpty());
    start();
    play(video);
    proxy->deleteAllCaches();
    EXPECT_EQ(proxy->totalCacheLength(), 0);
    EXPECT_TRUE(QDir(cacheDir()).entryList(QDir::Files).isEmpty());
    play(video);
    EXPECT_EQ(served(video), 2 * video.content.size());

    // Also while the proxy does not run.
    proxy->stop();
    proxy->deleteAllCaches();
    EXPECT_TRUE(QDir(cacheDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(VideoCacheTest, FetchesNothingForOtherProgramsOrOtherAddresses) {
    const Stored video = upload(QStringLiteral("guarded.mp4"), noise(10000));
    ASSERT_FALSE(video.url.isEmpty());
    VideoCacheProxy stopped({cacheDir(), 1000});
    EXPECT_EQ(stopped.proxyURL(video.url), video.url) << "without a running proxy the player uses the address";
    start();
    for (const QString& other : {QStringLiteral("file:///etc/passwd"), QStringLiteral("clip.mp4"), QString()})
        EXPECT_EQ(proxy->proxyURL(other), other);

    // Without the proxy's secret, or for an address that is no http(s) one, nothing is fetched.
    QString local = proxy->proxyURL(video.url);
    const QString secret = local.section(QLatin1Char('/'), 3, 3);
    QString wrongSecret = local;
    wrongSecret.replace(secret, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(get(wrongSecret).status, 403);
    QString fileAddress = local;
    fileAddress.replace(fileAddress.indexOf(QStringLiteral("?url=")), fileAddress.size(),
                        QStringLiteral("?url=file%3A%2F%2F%2Fetc%2Fpasswd"));
    EXPECT_EQ(get(fileAddress).status, 400);
    EXPECT_EQ(served(video), 0);

    // A request that never ends its head, and garbage, do not disturb the next player.
    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, proxy->port());
    ASSERT_TRUE(garbage.waitForConnected(5000));
    garbage.write(QByteArray(20000, 'x'));
    garbage.flush();
    EXPECT_TRUE(waitUntil([&] { return garbage.state() == QAbstractSocket::UnconnectedState; }, 10000));
    play(video);
}

TEST(VideoCacheStoreFiles, WhatDoesNotAddUpIsDroppedWhenTheFolderIsRead) {
    testsupport::ScopedDataDir data;
    const QString dir = data.file(QStringLiteral("VideoCache"));
    auto keyOf = [](const char* url) { return VideoCacheStore::keyFor(QString::fromLatin1(url)); };
    {
        VideoCacheStore store(dir, 1 << 20);
        for (const char* url : {"http://h/good.mp4", "http://h/short.mp4"}) {
            const QString key = keyOf(url);
            store.setInfo(key, QString::fromLatin1(url), QStringLiteral("video/mp4"), 100);
            store.pin(key);
            ASSERT_TRUE(store.write(key, 10, QByteArray(50, 'v')));
            store.unpin(key);
        }
    }
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    ASSERT_TRUE(QFile::resize(QDir(dir).filePath(keyOf("http://h/short.mp4") + QStringLiteral(".data")), 30));
    write(keyOf("http://h/garbage.mp4") + QStringLiteral(".json"), "{not json");
    write(keyOf("http://h/beyond.mp4") + QStringLiteral(".json"),
          R"({"url":"http://h/beyond.mp4","contentType":"video/mp4","totalLength":10,"ranges":[[0,20]]})");
    write(keyOf("http://h/beyond.mp4") + QStringLiteral(".data"), QByteArray(20, 'x'));
    write(keyOf("http://h/other.mp4") + QStringLiteral(".json"),  // an index under another video's name
          R"({"url":"http://h/good.mp4","contentType":"video/mp4","totalLength":100,"ranges":[[0,10]]})");
    write(QStringLiteral("0123456789abcdef0123456789abcdef.data"), "no index");

    VideoCacheStore store(dir, 1 << 20);
    EXPECT_TRUE(store.contains(keyOf("http://h/good.mp4")));
    EXPECT_EQ(store.ranges(keyOf("http://h/good.mp4")), (QList<VideoCacheStore::Range>{{10, 60}}));
    EXPECT_EQ(store.read(keyOf("http://h/good.mp4"), 20, 5), QByteArray(5, 'v'));
    for (const char* dropped : {"http://h/short.mp4", "http://h/garbage.mp4", "http://h/beyond.mp4", "http://h/other.mp4"})
        EXPECT_FALSE(store.contains(keyOf(dropped))) << dropped;
    EXPECT_EQ(store.totalBytes(), 50);
    QStringList left = QDir(dir).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{keyOf("http://h/good.mp4") + QStringLiteral(".data"),
                                 keyOf("http://h/good.mp4") + QStringLiteral(".json")}));
}

TEST(VideoProxyRequests, RangesAreReadAsHttpSaysOrAnsweredWhole) {
    using R = VideoProxySession::Request;
    struct Case {
        const char* header;
        bool ranged;
        qint64 start, end;  // within a video of 1000 bytes; start -1: nothing inside it
    } cases[] = {
        {"", false, 0, 1000},
        {"Range: bytes=0-", true, 0, 1000},
        {"range: BYTES=10-19", true, 10, 20},
        {"Range: bytes=990-5000", true, 990, 1000},
        {"Range: bytes=-100", true, 900, 1000},
        {"Range: bytes=-5000", true, 0, 1000},
        {"Range: bytes=1000-", true, -1, -1},
        {"Range: bytes=20-10", false, 0, 1000},       // not a range: the whole video
        {"Range: bytes=0-1,5-9", false, 0, 1000},     // several ranges: the whole video
        {"Range: items=0-9", false, 0, 1000},
        {"Range: bytes=-0", false, 0, 1000},
        {"Range: bytes=x-9", false, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const QByteArray head = "GET /s3cr3t/clip.mp4?url=http%3A%2F%2Fh%2Fv.mp4 HTTP/1.1\r\nHost: x\r\n" +
                                QByteArray(c.header) + (*c.header ? "\r\n" : "") + "\r\n";
        R r;
        ASSERT_TRUE(VideoProxySession::parseRequest(head, r));
        EXPECT_EQ(r.secret, QStringLiteral("s3cr3t"));
        EXPECT_EQ(r.url, QStringLiteral("http://h/v.mp4"));
        EXPECT_EQ(r.hasRange, c.ranged);
        qint64 start = -1, end = -1;
        const bool inside = VideoProxySession::resolveRange(r, 1000, start, end);
        EXPECT_EQ(inside, c.start >= 0);
        if (inside) {
            EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.start, c.end));
        }
    }
    R r;
    for (const char* bad : {"", "GET\r\n\r\n", "GET relative HTTP/1.1\r\n\r\n", "GET / SPDY/3\r\n\r\n"})
        EXPECT_FALSE(VideoProxySession::parseRequest(bad, r)) << bad;
}

}  // namespace
