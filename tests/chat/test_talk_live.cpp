// Two clients of the local server on the one-to-one chat screen: demo1 in this process, demo2 in a
// second run of this test program (the TalkLivePeer test, started with the server's addresses in
// its environment) running the same screen offscreen. demo2 opens the chat and sends every kind;
// demo1 opens it from the messages tab and sends every kind back. Each side shows the other's
// bubbles (pictures and covers fetched) and the sender's copies turn delivered, then read. An
// upload the server refuses leaves a picture failed with its resend button; resending delivers it. The conversation is written to <build>/screenshots in Chinese
// and English (talk-conversation-<zh-Hans|en>.png).
#include "TalkLiveSupport.h"

#include "chat/ChatScreens.h"
#include "chat/talk/TalkViewController.h"
#include "storage/Dialog.h"
#include "shell/app/ShellScreens.h"
#include "shell/tabs/MainTabsViewController.h"
#include "shell/tabs/MessageViewController.h"
#include "support/DevUser.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "ui/Alerts.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using talklive::Row;

class TalkLiveTest : public talklive::TalkLiveBase {
protected:
    // Starts the peer with demo2's session; false when it does not say it is ready.
    bool startPeer(const QString& demo1) {
        const auto [uid2, token2] = session(QStringLiteral("demo2"));
        peerUid = uid2;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_CONFIG"), server->clientConfigPath());
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_UID"), uid2);
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_TOKEN"), token2);
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_FRIEND"), demo1);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("IMCLIENT_NTP_SERVER"), QStringLiteral("off"));
        peer.setProcessEnvironment(env);
        peer.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&peer, &QProcess::readyReadStandardOutput, [this] {
            while (peer.canReadLine()) {
                const QString line = QString::fromUtf8(peer.readLine()).trimmed();
                if (line.startsWith(QLatin1String("PEER "))) peerLines << line.mid(5);
                else if (!qEnvironmentVariableIsEmpty("IMCLIENT_TALK_PEER_LOG")) peerLog << line;
            }
        });
        peer.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=TalkLivePeer.Demo2OnTheSameScreen")});
        return peer.waitForStarted(20000) && waitLine(QStringLiteral("READY"));
    }
    bool waitLine(const QString& line, int timeoutMs = 60000) {
        return waitFor([&] { return peerLines.contains(line); }, timeoutMs);
    }
    void command(const QString& line) {
        peer.write(line.toUtf8() + '\n');
        peer.waitForBytesWritten(5000);
    }
    // The peer's rows now.
    QList<Row> peerRows() {
        peerLines.clear();
        command(QStringLiteral("STATE"));
        if (!waitLine(QStringLiteral("END"), 20000)) return {};
        QList<Row> rows;
        for (const QString& l : peerLines)
            if (l.startsWith(QLatin1String("ROW "))) rows << Row::parse(l.mid(4));
        return rows;
    }
    bool peerSatisfies(const std::function<bool(const QList<Row>&)>& ok, int timeoutMs = 60000) {
        return waitFor([&] { return ok(peerRows()); }, timeoutMs);
    }

    ~TalkLiveTest() override {
        if (peer.state() != QProcess::NotRunning) {
            command(QStringLiteral("QUIT"));
            if (!peer.waitForFinished(20000)) peer.kill();
        }
        // IMCLIENT_TALK_PEER_LOG=<file>: the peer's own output, for looking into a failure.
        if (const QString log = qEnvironmentVariable("IMCLIENT_TALK_PEER_LOG"); !log.isEmpty()) {
            QFile f(log);
            if (f.open(QIODevice::WriteOnly)) f.write((peerLog.join('\n') + '\n' + peer.readAllStandardError()).toUtf8());
        }
    }

    QProcess peer;
    QStringList peerLines;
    QStringList peerLog;
    QString peerUid;
};

TEST_F(TalkLiveTest, TwoClientsExchangeEveryKindDeliveredAndAFailedUploadIsResent) {
    const QString me = launchArchivedDemo1();
    ASSERT_FALSE(me.isEmpty());
    ASSERT_TRUE(app->signedIn());
    ASSERT_TRUE(startPeer(me)) << peerLines.join('\n').toStdString()
                               << QString::fromUtf8(peer.readAllStandardError()).toStdString();
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    shell::RootAppearance onScreen(*app);
    tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
    NavigationController* nav = tabs->tab(MainTabsViewController::kMessagesTab);
    auto* messages = qobject_cast<MessageViewController*>(nav->rootViewController());
    ASSERT_TRUE(messages);
    testsupport::QmlHarness harness;
    ASSERT_TRUE(testsupport::loadNavigationView(harness, nav)) << harness.warnings().join('\n').toStdString();

    // demo2 opens the chat and sends every kind.
    command(QStringLiteral("SENDALL"));
    ASSERT_TRUE(waitLine(QStringLiteral("SENT"), 90000)) << peerLines.join('\n').toStdString();

    // demo1 finds the conversation in the messages tab and opens it there.
    int row = -1;
    ASSERT_TRUE(waitFor([&] {
        messages->refreshTable();
        const auto shown = messages->shownSessions();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i] && (shown[i]->gId.contains(peerUid) || shown[i]->fid == peerUid || shown[i]->tid == peerUid)) row = i;
        return row >= 0;
    }));
    messages->selectRow(row);
    auto* chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
    ASSERT_TRUE(chat) << "the messages tab opens the one-to-one chat";
    EXPECT_EQ(chat->peerUid(), peerUid);
    harness.settle();

    // demo2's seven kinds show on demo1's screen, pictures and the video cover fetched.
    ASSERT_TRUE(waitFor([&] {
        const auto rows = talklive::rowsOf(chat, me);
        return talklive::kindsFrom(rows, false) == talklive::kAllKinds && talklive::mediaLoaded(rows, false);
    }, 60000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();

    // demo1 sends every kind back, the text through the composer and the send button.
    talklive::sendEveryKind(chat, dataDir.path(), &harness, QStringLiteral("demo1"));
    ASSERT_TRUE(waitFor([&] {
        const auto rows = talklive::rowsOf(chat, me);
        return talklive::kindsFrom(rows, true) == talklive::kAllKinds && talklive::allOwn(rows, [](const Row& r) {
                   return r.status == 1;
               });
    }, 60000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();

    // demo2's screen shows them, pictures and the video cover fetched, and its own copies delivered.
    EXPECT_TRUE(peerSatisfies([](const QList<Row>& rows) {
        return talklive::kindsFrom(rows, false) == talklive::kAllKinds && talklive::mediaLoaded(rows, false) &&
               talklive::allOwn(rows, [](const Row& r) { return r.status == 1; });
    })) << talklive::describe(peerRows()).toStdString();

    // Each screen has shown the other's messages and told the sender: every delivered copy on
    // both sides turns read.
    const auto allRead = [](const QList<Row>& rows) { return talklive::allOwn(rows, [](const Row& r) { return r.read; }); };
    EXPECT_TRUE(waitFor([&] { return allRead(talklive::rowsOf(chat, me)); }, 60000))
        << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    EXPECT_TRUE(peerSatisfies(allRead)) << talklive::describe(peerRows()).toStdString();

    harness.settle();
    talklive::screenshot(harness, QStringLiteral("talk-conversation-zh-Hans.png"));
    emit chat->scrollToRowRequested(0, true, false);
    harness.settle();
    talklive::screenshot(harness, QStringLiteral("talk-conversation-top-zh-Hans.png"));

    // The server refuses the next upload: the picture fails and shows its resend button.
    auto demo1Rest = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    ASSERT_TRUE(demo1Rest->post(QStringLiteral("api/dev/refuseUploads"), {{"count", 1}}).ok);
    const int before = chat->listModel()->rowCount();
    QImage picture = talklive::picture(QColor(0x2D, 0xB8, 0x4D));
    chat->processImagePickerComplete(picture, MLImagePickerWrapper::kTagAlbum);
    QString failedFp;
    ASSERT_TRUE(waitFor([&] {
        for (int r = before; r < chat->listModel()->rowCount(); ++r) {
            const QModelIndex i = chat->listModel()->index(r);
            if (i.data(chat::MessageListModel::ResendVisibleRole).toBool()) failedFp = i.data(chat::MessageListModel::FpRole).toString();
        }
        return !failedFp.isEmpty();
    }, 60000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    EXPECT_EQ(chat->listModel()->messageAt(chat->listModel()->rowOf(failedFp))->sendStatus, 2);

    // Resend, confirmed in the alert, delivers it.
    chat->listModel()->resend(chat->listModel()->rowOf(failedFp));
    auto* alert = qobject_cast<ConfirmAlertView*>(app->window()->alerts()->top());
    ASSERT_TRUE(alert);
    alert->buttonEvent(ConfirmAlertView::kSureTag);
    EXPECT_TRUE(waitFor([&] {
        const int r = chat->listModel()->rowOf(failedFp);
        const auto m = r >= 0 ? chat->listModel()->messageAt(r) : nullptr;
        return m && m->sendStatus == 1 && !chat->listModel()->index(r).data(chat::MessageListModel::ResendVisibleRole).toBool();
    }, 60000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    EXPECT_TRUE(peerSatisfies([&](const QList<Row>& rows) {
        int pictures = 0;
        for (const Row& r : rows) pictures += (!r.own && r.type == 6) ? 1 : 0;
        return pictures == 4;  // sticker, picture, GIF, and the resent one
    })) << talklive::describe(peerRows()).toStdString();

    // The same conversation in English.
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("en")});
    {
        testsupport::QmlHarness english;
        ASSERT_TRUE(testsupport::loadNavigationView(english, nav));
        english.settle();
        talklive::screenshot(english, QStringLiteral("talk-conversation-en.png"));
    }
    MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
}

// demo2's side: only when started by the test above.
class TalkLivePeer : public talklive::TalkLiveBase {};

TEST_F(TalkLivePeer, Demo2OnTheSameScreen) {
    const QString configPath = qEnvironmentVariable("IMCLIENT_TALK_PEER_CONFIG");
    if (configPath.isEmpty()) GTEST_SKIP() << "started by TalkLiveTest only";
    runPeer(configPath, qEnvironmentVariable("IMCLIENT_TALK_PEER_UID"),
                      qEnvironmentVariable("IMCLIENT_TALK_PEER_TOKEN"), qEnvironmentVariable("IMCLIENT_TALK_PEER_FRIEND"));
}

}  // namespace
