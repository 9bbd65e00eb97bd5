// Two clients of the local server and the video cache: demo2 (a second run of this program, the
// talk peer) sends every kind, among them a real MPEG-4 clip; demo1 opens the chat from the
// messages tab, whose screen starts the process's caching proxy, and taps the received video
// twice. Both times the player gets the proxy's local address and reads the whole clip from it;
// the server sends the clip's bytes once.
#include "TalkLiveSupport.h"

#include "chat/talk/TalkViewController.h"
#include "server/videocache/VideoCacheProxy.h"
#include "shell/tabs/MessageViewController.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace test_video_cache_live {

using talklive::Row;

// The player's side of a tap: the addresses it was given.
class PlayerAddresses : public chat::ChatMediaOpener {
public:
    explicit PlayerAddresses(std::shared_ptr<QList<QPair<QString, QString>>> played) : played_(std::move(played)) {}
    void playVideo(const QString& play, const QString& original) override { played_->append({play, original}); }
    void showPictures(const ImageBrowseItems&, int) override {}
    void previewDocument(const QString&, const QString&) override {}
    void openBigFile(const chat::BigFileRequest&) override {}
    void openRedPacket(const ChatMessagePtr&) override {}
    void sendRedPacket(const RedEnvelopeRequest&) override {}
    void showFriendInfo(const RosterElementEntityPtr&, bool) override {}
    void showOwnProfile() override {}

private:
    std::shared_ptr<QList<QPair<QString, QString>>> played_;
};

class VideoCacheLiveTest : public talklive::TalkLiveBase {
protected:
    VideoCacheLiveTest() {
        chat::ChatMediaOpener::installMaker([played = played](BaseViewController*) {
            return std::make_unique<PlayerAddresses>(played);
        });
        VideoCacheProxy::setShared(&proxy);
    }
    ~VideoCacheLiveTest() override {
        if (peer.state() != QProcess::NotRunning) {
            command(QStringLiteral("QUIT"));
            if (!peer.waitForFinished(20000)) peer.kill();
        }
        chat::ChatMediaOpener::installMaker(nullptr);
        chat::TalkBaseViewController::resetTapGates();
    }

    bool startPeer(const QString& demo1) {
        peerUid = launchPeer(peer, peerLines, demo1);
        return peer.waitForStarted(20000) && waitFor([&] { return peerLines.contains(QStringLiteral("READY")); });
    }
    void command(const QString& line) {
        peer.write(line.toUtf8() + '\n');
        peer.waitForBytesWritten(5000);
    }
    // What a player reading the address to its end gets.
    QByteArray readWhole(const QString& address) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(address)));
        waitFor([reply] { return reply->isFinished(); }, 60000);
        const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return bytes;
    }
    // The bytes of the file the server has sent so far.
    qint64 served(const QString& md5) {
        const QByteArray answer = readWhole(server->httpBase() + QStringLiteral("/dev/servedBytes?md5=") + md5);
        return QJsonDocument::fromJson(answer).object().value(QStringLiteral("bytes")).toInteger(-1);
    }

    VideoCacheProxy proxy{{dataDir.file(QStringLiteral("Caches/VideoCache")), VideoCacheProxy::kDefaultMaxCacheLength}};
    std::shared_ptr<QList<QPair<QString, QString>>> played = std::make_shared<QList<QPair<QString, QString>>>();
    QNetworkAccessManager network;
    QProcess peer;
    QStringList peerLines;
    QString peerUid;
};

TEST_F(VideoCacheLiveTest, AReceivedVideoPlayedTwiceIsDownloadedOnce) {
    const QString me = launchArchivedDemo1();
    ASSERT_FALSE(me.isEmpty());
    ASSERT_TRUE(startPeer(me)) << QString::fromUtf8(peer.readAllStandardError()).toStdString();
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    shell::RootAppearance onScreen(*app);
    tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
    NavigationController* nav = tabs->tab(MainTabsViewController::kMessagesTab);
    auto* messages = qobject_cast<MessageViewController*>(nav->rootViewController());
    ASSERT_TRUE(messages);
    testsupport::QmlHarness harness;
    ASSERT_TRUE(testsupport::loadNavigationView(harness, nav)) << harness.warnings().join('\n').toStdString();

    command(QStringLiteral("SENDALL"));
    ASSERT_TRUE(waitFor([&] { return peerLines.contains(QStringLiteral("SENT")); }, 90000)) << peerLines.join('\n').toStdString();

    // demo1 opens the conversation from the messages tab.
    int row = -1;
    ASSERT_TRUE(waitFor([&] {
        messages->refreshTable();
        const auto shown = messages->shownSessions();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i] && (shown[i]->gId.contains(peerUid) || shown[i]->fid == peerUid || shown[i]->tid == peerUid)) row = i;
        return row >= 0;
    }));
    EXPECT_FALSE(proxy.isRunning()) << "no chat screen has loaded yet";
    messages->selectRow(row);
    auto* chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
    ASSERT_TRUE(chat);
    harness.settle();
    EXPECT_TRUE(proxy.isRunning()) << "the chat screen started the proxy";

    Row video;
    ASSERT_TRUE(waitFor([&] {
        video = talklive::firstRow(talklive::rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 16 && r.remote; });
        return !video.fp.isEmpty();
    }, 60000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    const ChatMessagePtr message = chat->listModel()->messageAt(chat->listModel()->rowOf(video.fp));
    ASSERT_TRUE(message);
    const QString md5 = QUrlQuery(QUrl(message->media)).queryItemValue(QStringLiteral("file_md5"));
    ASSERT_FALSE(md5.isEmpty()) << message->media.toStdString();
    const qint64 before = served(md5);

    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE(play);
        ASSERT_TRUE(talklive::tapBubble(harness, chat, video.fp));
        ASSERT_EQ(played->size(), play);
        const auto [address, original] = played->last();
        EXPECT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(proxy.port()))) << address.toStdString();
        EXPECT_EQ(proxy.originalURL(address), original);
        const QByteArray clip = readWhole(address);
        ASSERT_FALSE(clip.isEmpty());
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(clip, QCryptographicHash::Md5).toHex()), md5)
            << "the player gets the clip as sent";
        EXPECT_EQ(served(md5) - before, clip.size()) << "the server sent the clip once";
        clock->advance(1000);  // the next tap on a video is taken a second later
    }
}

}  // namespace test_video_cache_live
