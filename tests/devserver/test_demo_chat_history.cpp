// demo1's seeded chat with demo2: waiting as demo1's offline messages, one of each kind the client
// forwards and a red packet, from demo2, numbered in order, with media the server serves (the
// sizes the messages give); no upload of demo1's counted; a restart on other ports rewrites the
// addresses and seeds nothing twice; demo2's balance stays as seeded; and servers of other tests
// leave it out.
#include "server/ClientConfig.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/Wait.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace test_demo_chat_history {
namespace {

using testsupport::DevServer;
using testsupport::DevUser;

QByteArray fetch(const QString& url) {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000)) << url.toStdString();
    return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
}

// Starts the server and installs its client configuration (the REST signing keys).
bool start(DevServer& server) {
    if (!server.start()) return false;
    const auto loaded = ClientConfig::load(server.clientConfigPath());
    if (!loaded.config) return false;
    ClientConfig::install(*loaded.config);
    return true;
}

DevServer::Options withHistory(bool history) {
    DevServer::Options o;
    o.seedDemo = true;
    o.demoHistory = history;
    return o;
}

// demo1's waiting one-to-one conversations (the brief), every waiting conversation, and the
// messages of its chat with demo2, oldest first.
struct Waiting {
    QVariantList brief;
    QVariantList all;
    QVariantList messages;
};
Waiting waitingFor(DevServer& server) {
    auto demo1 = DevUser::signIn(server, QStringLiteral("demo1"));
    Waiting w;
    const QVariantMap times{{"readTime", "1"}, {"currTime", "2"}};
    w.all = demo1->post(QStringLiteral("api/msg/brief"), times).data.toMap().value("brief").toList();
    // The demo group's texts (for the chat-record search) wait beside the chat with demo2.
    for (const QVariant& b : w.all)
        if (b.toMap().value("gId").toString().contains(QLatin1Char('_'))) w.brief << b;
    if (w.brief.isEmpty()) return w;
    QVariantMap page = times;
    page.insert("gId", w.brief.first().toMap().value("gId"));
    page.insert("chatType", 0);
    page.insert("pageIndex", 1);
    page.insert("pageSize", 20);
    w.messages = demo1->post(QStringLiteral("api/msg/query"), page).data.toMap().value("content").toList();
    return w;
}

TEST(DemoChatHistory, Demo1FindsOneMessageOfEachKindFromDemo2WithItsMedia) {
    DevServer server(withHistory(true));
    ASSERT_TRUE(start(server)) << server.errorText().toStdString();
    auto demo2 = DevUser::signIn(server, QStringLiteral("demo2"));
    const Waiting w = waitingFor(server);
    ASSERT_EQ(w.brief.size(), 1);
    EXPECT_EQ(w.all.size(), 2) << "the chat with demo2 and the demo group";
    ASSERT_EQ(w.messages.size(), 7);
    QList<int> kinds;
    qint64 seq = 0;
    for (const QVariant& v : w.messages) {
        const QVariantMap m = v.toMap();
        kinds << m.value("msgType").toInt();
        EXPECT_EQ(m.value("fid").toString(), demo2->uid());
        EXPECT_EQ(m.value("type").toInt(), 0);
        EXPECT_GT(m.value("seq").toLongLong(), seq) << "numbered in order";
        seq = m.value("seq").toLongLong();
        for (const char* key : {"media", "mediaAlbum"}) {
            const QString address = m.value(QLatin1String(key)).toString();
            if (address.isEmpty()) continue;
            EXPECT_TRUE(address.startsWith(server.httpBase() + QStringLiteral("/download/"))) << address.toStdString();
            EXPECT_FALSE(fetch(address).isEmpty()) << address.toStdString();
        }
    }
    EXPECT_EQ(kinds, (QList<int>{5, 6, 15, 16, 14, 14, 7}));
    const QVariantMap picture = w.messages[1].toMap();
    const QImage served = QImage::fromData(fetch(picture.value("media").toString()));
    EXPECT_EQ(served.size(), QSize(picture.value("width").toInt(), picture.value("height").toInt()));
    EXPECT_TRUE(fetch(w.messages[2].toMap().value("media").toString()).startsWith("#!AMR\n"));
    const QVariantMap file = w.messages[4].toMap();
    EXPECT_EQ(fetch(file.value("media").toString()).size(), file.value("mediaFileLength").toLongLong());
    // The PDF report drawn at seed time, whole and matching its MD5.
    const QVariantMap report = w.messages[5].toMap();
    EXPECT_EQ(report.value("mediaName").toString(), QStringLiteral("季度报告.pdf"));
    const QByteArray pdf = fetch(report.value("media").toString());
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdf.size(), report.value("mediaFileLength").toLongLong());
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Md5).toHex()),
              report.value("mediaMd5").toString());
    EXPECT_GT(w.messages[6].toMap().value("redId").toLongLong(), qint64(1) << 53);

    // demo2 paid nothing in the end; demo1 has uploaded nothing.
    EXPECT_EQ(demo2->post(QStringLiteral("api/account/apiAccountBalance"), {}).data.toMap().value("balance").toString(),
              QStringLiteral("1000.00"));
    auto demo1 = DevUser::signIn(server, QStringLiteral("demo1"));
    EXPECT_EQ(demo1->post(QStringLiteral("api/dev/uploads"), {}).data.toMap().value("count").toInt(), 0);

    // Started again on other ports: the same messages, at the new address.
    const QString before = server.httpBase();
    server.stop();
    ASSERT_TRUE(start(server)) << server.errorText().toStdString();
    ASSERT_NE(server.httpBase(), before);
    auto again = DevUser::signIn(server, QStringLiteral("demo1"));
    QVariantMap page{{"readTime", "1"}, {"currTime", "2"}, {"gId", w.brief.first().toMap().value("gId")}, {"chatType", 0},
                     {"pageIndex", 1}, {"pageSize", 20}};
    const QVariantList rewritten = again->post(QStringLiteral("api/msg/query"), page).data.toMap().value("content").toList();
    ASSERT_EQ(rewritten.size(), 7);
    EXPECT_TRUE(rewritten[1].toMap().value("media").toString().startsWith(server.httpBase()));
    EXPECT_EQ(rewritten[6].toMap().value("redId"), w.messages[6].toMap().value("redId"));
    EXPECT_FALSE(fetch(rewritten[3].toMap().value("mediaAlbum").toString()).isEmpty());
}

// The test switch that holds a download after a byte of the file until released: the seeded
// report's answer stops there, and the rest follows the release; an answer that starts after
// the byte is not held.
TEST(DemoChatHistory, ADownloadHeldAfterAByteGoesOnWhenReleased) {
    DevServer server(withHistory(true));
    ASSERT_TRUE(start(server)) << server.errorText().toStdString();
    const QVariantMap report = waitingFor(server).messages.value(5).toMap();
    const QString md5 = report.value("mediaMd5").toString();
    const qint64 size = report.value("mediaFileLength").toLongLong();
    ASSERT_GT(size, 2000);
    const QByteArray whole = fetch(report.value("media").toString());
    auto dev = [&](const QString& what) {
        return QJsonDocument::fromJson(fetch(server.httpBase() + QStringLiteral("/dev/") + what)).object();
    };
    EXPECT_TRUE(dev(QStringLiteral("holdDownload?md5=%1&after=1000").arg(md5)).value("held").toBool());

    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> held(manager.get(QNetworkRequest(QUrl(report.value("media").toString()))));
    QByteArray got;
    QObject::connect(held.get(), &QNetworkReply::readyRead, [&] { got += held->readAll(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return got.size() == 1000; }));
    EXPECT_EQ(dev(QStringLiteral("heldDownloads?md5=") + md5).value("held").toInt(), 1);
    EXPECT_FALSE(held->isFinished());

    QNetworkRequest fromLater{QUrl(report.value("media").toString())};
    fromLater.setRawHeader("Range", "bytes=2000-");
    std::unique_ptr<QNetworkReply> later(manager.get(fromLater));
    ASSERT_TRUE(testsupport::waitUntil([&] { return later->isFinished(); }));
    EXPECT_EQ(later->readAll(), whole.mid(2000)) << "not held";

    EXPECT_EQ(dev(QStringLiteral("releaseDownload?md5=") + md5).value("released").toInt(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return held->isFinished(); }));
    got += held->readAll();
    EXPECT_EQ(held->error(), QNetworkReply::NoError);
    EXPECT_TRUE(got == whole);
}

TEST(DemoChatHistory, OtherTestsServersLeaveItOut) {
    DevServer server(withHistory(false));
    ASSERT_TRUE(start(server)) << server.errorText().toStdString();
    EXPECT_TRUE(waitingFor(server).brief.isEmpty());
}

}  // namespace
}  // namespace test_demo_chat_history
