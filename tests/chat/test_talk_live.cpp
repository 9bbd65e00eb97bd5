// Two clients of the local server on the one-to-one chat screen: demo1 in this process, demo2 in a
// second run of this test program (the TalkLivePeer test, started with the server's addresses in
// its environment) running the same screen offscreen. demo2 opens the chat and sends every kind;
// demo1 opens it from the messages tab and sends every kind back. Each side shows the other's
// bubbles (pictures and covers fetched) and the sender's copies turn delivered, then read. Then,
// through the screens' items: the received voice plays on both sides through the fake player; a
// red packet each way (paid on the server, handed back as the wallet's send screen does) is opened
// by the receiver, dimmed there also after reopening, both balances moved by the exact cents; a
// reply from the menu survives leaving the chat and shows its quote on both sides; a recall
// replaces the text on both sides; a text arriving while the list shows its top turns read for
// its sender; a draft with a sticker shows in the messages tab and comes back with its picture.
// An upload the server refuses leaves a picture failed with its resend button; resending delivers
// it. The conversation is written to <build>/screenshots in Chinese and English
// (talk-conversation-*.png).
#include "TalkLiveSupport.h"

#include "chat/ChatScreens.h"
#include "chat/group/MessageMenu.h"
#include "chat/redpacket/RedPacketOpener.h"
#include "foundation/Money.h"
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
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <ctime>
#include "ui/AvatarImageProvider.h"

namespace {

using chat::RedPacketOpener;
using talklive::Row;

class TalkLiveTest : public talklive::TalkLiveBase {
protected:
    // Starts the peer with demo2's session; false when it does not say it is ready.
    bool startPeer(const QString& demo1) {
        peerUid = launchPeer(peer, peerLines, demo1,
                             qEnvironmentVariableIsEmpty("IMCLIENT_TALK_PEER_LOG") ? nullptr : &peerLog);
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
    // Back to the messages tab through the bar's back button, and into the chat again from its row.
    chat::TalkViewController* reopenChat(testsupport::QmlHarness& harness, NavigationController* nav,
                                         MessageViewController* messages) {
        harness.click(QStringLiteral("navigationBack"));
        harness.settle();
        if (nav->depth() != 1) return nullptr;
        int row = -1;
        waitFor([&] {
            messages->refreshTable();
            const auto shown = messages->shownSessions();
            for (int i = 0; i < shown.size(); ++i)
                if (shown[i] && (shown[i]->gId.contains(peerUid) || shown[i]->fid == peerUid || shown[i]->tid == peerUid))
                    row = i;
            return row >= 0;
        }, 20000);
        if (row < 0) return nullptr;
        messages->selectRow(row);
        harness.settle();
        return qobject_cast<chat::TalkViewController*>(nav->topViewController());
    }
    // The stack's view loaded again in English, its list at the end, for `look`; Chinese again after.
    void inEnglish(NavigationController* nav, const std::function<void(testsupport::QmlHarness&)>& look) {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("en")});
        {
            testsupport::QmlHarness english;
            EXPECT_TRUE(testsupport::loadNavigationView(english, nav));
            english.settle();
            if (QQuickItem* englishList = english.find(QStringLiteral("messageList")))
                QMetaObject::invokeMethod(englishList, "positionViewAtEnd");
            english.settle();
            look(english);
        }
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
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

    // The received voice plays through the fake player on both sides: each the other's recording.
    EXPECT_LT(std::abs(playReceivedVoice(harness, chat, me) - talklive::voicePitch(QStringLiteral("demo2"))), 40);
    peerLines.clear();
    command(QStringLiteral("PLAYVOICE"));
    ASSERT_TRUE(waitFor([&] { return !peerLines.filter(QStringLiteral("PLAYED")).isEmpty(); }, 60000));
    EXPECT_LT(std::abs(peerLines.filter(QStringLiteral("PLAYED")).first().mid(7).toInt() -
                       talklive::voicePitch(QStringLiteral("demo1"))), 40)
        << peerLines.join('\n').toStdString();

    // A red packet each way, paid on the server as its sender and handed to the chat as the
    // wallet's send screen does; each side opens the other's.
    auto demo1Rest = testsupport::DevUser::signIn(*server, QStringLiteral("demo1"));
    auto demo2Rest = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    const auto balance = [](testsupport::DevUser& user) {
        const auto reply = user.post(QStringLiteral("api/account/apiAccountBalance"), {});
        const QString text = reply.data.toMap().value(QStringLiteral("balance")).toString();
        return reply.ok ? Money::parse(text).value_or(-1) : qint64(-1);
    };
    const qint64 demo1Before = balance(*demo1Rest), demo2Before = balance(*demo2Rest);
    ASSERT_GT(demo1Before, 100);
    ASSERT_GT(demo2Before, 100);
    // Each pays through the send screen of the chat's more panel.
    const QString handed = handRedPacket(harness, chat, me, QStringLiteral("0.37"), QStringLiteral("恭喜发财"));
    EXPECT_TRUE(handed.isEmpty()) << handed.toStdString();
    peerLines.clear();
    command(QStringLiteral("HANDRED 0.52 大吉大利"));
    ASSERT_TRUE(waitFor([&] { return !peerLines.filter(QRegularExpression(QStringLiteral("^(NOT)?HANDED"))).isEmpty(); }, 60000));
    EXPECT_TRUE(peerLines.contains(QStringLiteral("HANDED"))) << peerLines.join('\n').toStdString();

    // demo1 opens demo2's packet: dimmed, also once the chat is left and opened again from the
    // messages tab; its own packet stays as it was.
    ASSERT_TRUE(waitFor([&] {
        return !talklive::firstRow(talklive::rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 7; }).fp.isEmpty();
    })) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    const QString opened = openReceivedRedPacket(harness, chat, me);
    EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
    peerLines.clear();
    command(QStringLiteral("OPENRED"));
    ASSERT_TRUE(waitFor([&] { return !peerLines.filter(QRegularExpression(QStringLiteral("^(NOT)?OPENED"))).isEmpty(); }, 90000));
    EXPECT_TRUE(peerLines.contains(QStringLiteral("OPENED"))) << peerLines.join('\n').toStdString();
    chat = reopenChat(harness, nav, messages);
    ASSERT_TRUE(chat);
    EXPECT_TRUE(waitFor([&] {
        const auto rows = talklive::rowsOf(chat, me);
        return talklive::firstRow(rows, [](const Row& r) { return !r.own && r.type == 7; }).dimmed &&
               !talklive::firstRow(rows, [](const Row& r) { return r.own && r.type == 7; }).dimmed;
    }, 30000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    EXPECT_EQ(balance(*demo1Rest), demo1Before - 37 + 52);
    EXPECT_EQ(balance(*demo2Rest), demo2Before - 52 + 37);

    // A reply to demo2's text from the menu: the reply bar stays across leaving the chat and
    // coming back; sent, the quote shows on both sides.
    const QString quotedFp =
        talklive::firstRow(talklive::rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 5; }).fp;
    ASSERT_FALSE(quotedFp.isEmpty());
    ASSERT_TRUE(chooseFromMenu(harness, chat, quotedFp, chat::MenuItemType::Reply));
    ASSERT_TRUE(waitFor([&] { return chat->replyShown(); }, 5000));
    chat = reopenChat(harness, nav, messages);
    ASSERT_TRUE(chat);
    ASSERT_TRUE(chat->replyShown()) << "the reply bar comes back with the chat";
    EXPECT_EQ(chat->replyMessage()->fp, quotedFp);
    const QString replyFp = sendTyped(harness, chat, me, QStringLiteral("好的，收到"));
    ASSERT_FALSE(replyFp.isEmpty()) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();
    EXPECT_FALSE(chat->replyShown());
    EXPECT_TRUE(waitFor([&] {
        return talklive::firstRow(talklive::rowsOf(chat, me), [&](const Row& r) { return r.fp == replyFp; }).quoted;
    }, 10000));
    EXPECT_TRUE(peerSatisfies([&](const QList<Row>& rows) {
        return talklive::firstRow(rows, [&](const Row& r) { return r.fp == replyFp; }).quoted;
    })) << talklive::describe(peerRows()).toStdString();

    // A recall from the menu: the text becomes the recall notice on both sides.
    const QString recalledFp = sendTyped(harness, chat, me, QStringLiteral("这条会撤回"));
    ASSERT_FALSE(recalledFp.isEmpty());
    const auto notices = [](const QList<Row>& rows) {
        return std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.type == 98; });
    };
    const auto shown = [&](const QList<Row>& rows) {
        return !talklive::firstRow(rows, [&](const Row& r) { return r.fp == recalledFp && r.type == 5; }).fp.isEmpty();
    };
    qsizetype peerNotices = -1;
    ASSERT_TRUE(peerSatisfies([&](const QList<Row>& rows) {
        peerNotices = notices(rows);
        return shown(rows);
    }));
    const qsizetype ownNotices = notices(talklive::rowsOf(chat, me));
    ASSERT_TRUE(chooseFromMenu(harness, chat, recalledFp, chat::MenuItemType::Recall));
    EXPECT_TRUE(peerSatisfies([&](const QList<Row>& rows) { return !shown(rows) && notices(rows) == peerNotices + 1; }))
        << talklive::describe(peerRows()).toStdString();
    EXPECT_TRUE(waitFor([&] {
        const auto rows = talklive::rowsOf(chat, me);
        return !shown(rows) && notices(rows) == ownNotices + 1;
    }, 30000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();

    // demo2 writes while demo1's list shows its top: the open chat tells it read (as it arrives, and
    // as it scrolls into view, once), and demo2's copy turns read.
    QQuickItem* list = harness.find(QStringLiteral("messageList"));
    ASSERT_TRUE(list);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    harness.settle();
    peerLines.clear();
    command(QStringLiteral("SENDTEXT 看这里"));
    ASSERT_TRUE(waitFor([&] { return !peerLines.filter(QStringLiteral("SENTTEXT")).isEmpty(); }, 60000));
    const QString lateFp = peerLines.filter(QStringLiteral("SENTTEXT")).first().mid(9);
    ASSERT_FALSE(lateFp.isEmpty());
    ASSERT_TRUE(waitFor([&] { return chat->listModel()->rowOf(lateFp) >= 0; }));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    harness.settle();
    EXPECT_TRUE(peerSatisfies([&](const QList<Row>& rows) {
        return talklive::firstRow(rows, [&](const Row& r) { return r.fp == lateFp; }).read;
    })) << talklive::describe(peerRows()).toStdString();

    // A draft with a sticker left in the composer: the messages tab shows it, and the chat opened
    // again has it back with the sticker's picture.
    ASSERT_TRUE(typeIntoComposer(harness, chat, QStringLiteral("晚点聊 ")));
    ASSERT_TRUE(harness.click(QStringLiteral("emojiToggle")));
    ASSERT_TRUE(harness.click(QStringLiteral("emojiCell0")));
    const auto pictures = [&] { return chat->composer()->text().count(QChar::ObjectReplacementCharacter); };
    ASSERT_EQ(pictures(), 1);
    const QString draft = chat->currentlyComposedMessageText();
    ASSERT_TRUE(draft.startsWith(QStringLiteral("晚点聊 [")) && draft.endsWith(QLatin1Char(']'))) << draft.toStdString();
    harness.click(QStringLiteral("navigationBack"));
    harness.settle();
    EXPECT_TRUE(waitFor([&] {
        messages->refreshTable();
        for (const auto& d : messages->shownSessions())
            if (d && (d->gId.contains(peerUid) || d->tid == peerUid) && d->edit == draft) return true;
        return false;
    }, 20000)) << "the messages tab shows the draft";
    talklive::screenshot(harness, QStringLiteral("talk-messages-draft-zh-Hans.png"));
    chat = reopenChat(harness, nav, messages);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->currentlyComposedMessageText(), draft);
    EXPECT_EQ(pictures(), 1) << "the sticker comes back as its picture";
    ASSERT_TRUE(typeIntoComposer(harness, chat, QString()));

    // The conversation at its end (demo1's red packet, not opened here, the reply, the recall),
    // from demo2's red packet (opened), and from the top.
    const QString receivedPacket =
        talklive::firstRow(talklive::rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 7; }).fp;
    harness.settle();
    talklive::screenshot(harness, QStringLiteral("talk-conversation-zh-Hans.png"));
    talklive::showAtTop(harness, chat, receivedPacket);
    talklive::screenshot(harness, QStringLiteral("talk-conversation-red-zh-Hans.png"));
    emit chat->scrollToRowRequested(0, true, false);
    harness.settle();
    talklive::screenshot(harness, QStringLiteral("talk-conversation-top-zh-Hans.png"));

    // The server refuses the next upload: the picture fails and shows its resend button.
    ASSERT_TRUE(demo1Rest->post(QStringLiteral("api/dev/refuseUploads"), {{"count", 1}}).ok);
    // The new row is found by its fingerprint, not its place: the peer runs on the real clock and
    // this process on a frozen one, so the picture may sort above messages shown before it.
    QSet<QString> shownBefore;
    for (int r = 0; r < chat->listModel()->rowCount(); ++r)
        shownBefore.insert(chat->listModel()->index(r).data(chat::MessageListModel::FpRole).toString());
    QImage picture = talklive::picture(QColor(0x2D, 0xB8, 0x4D));
    chat->processImagePickerComplete(picture, MLImagePickerWrapper::kTagAlbum);
    QString failedFp;
    ASSERT_TRUE(waitFor([&] {
        for (int r = 0; r < chat->listModel()->rowCount(); ++r) {
            const QModelIndex i = chat->listModel()->index(r);
            const QString fp = i.data(chat::MessageListModel::FpRole).toString();
            if (!shownBefore.contains(fp) && i.data(chat::MessageListModel::ResendVisibleRole).toBool()) failedFp = fp;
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
    inEnglish(nav, [&](testsupport::QmlHarness& english) {
        talklive::screenshot(english, QStringLiteral("talk-conversation-en.png"));
        talklive::showAtTop(english, chat, receivedPacket);
        talklive::screenshot(english, QStringLiteral("talk-conversation-red-en.png"));
    });
}

// The main thread's own processor time, in milliseconds.
double mainThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A 16 ms frame timer on the main thread: the longest stretch of the main thread's own work
// between two of its ticks (processor time, so a busy machine does not lengthen it).
struct FrameTimer {
    QTimer timer;
    double last = mainThreadCpuMs();
    double longest = 0;
    FrameTimer() {
        timer.setInterval(16);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = mainThreadCpuMs();
            longest = std::max(longest, now - last);
            last = now;
        });
        timer.start();
    }
};

TEST_F(TalkLiveTest, ScrolledUpDemoOneKeepsItsPlaceWhileMessagesReceiptsAndANewAvatarArrive) {
    const QString me = launchArchivedDemo1();
    ASSERT_FALSE(me.isEmpty());
    ASSERT_TRUE(startPeer(me)) << peerLines.join('\n').toStdString();
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    shell::RootAppearance onScreen(*app);
    tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
    NavigationController* nav = tabs->tab(MainTabsViewController::kMessagesTab);
    testsupport::QmlHarness harness;
    ASSERT_TRUE(testsupport::loadNavigationView(harness, nav)) << harness.warnings().join('\n').toStdString();

    // A history longer than the screen, from demo2.
    command(QStringLiteral("SENDMANY 40"));
    ASSERT_TRUE(waitLine(QStringLiteral("SENTMANY"), 90000)) << peerLines.join('\n').toStdString();
    RosterElementEntityPtr friendRecord;
    ASSERT_TRUE(waitFor([&] {
        friendRecord = app->account()->contactMgr() ? app->account()->contactMgr()->rosterById(peerUid) : nullptr;
        return friendRecord != nullptr;
    }));
    ViewControllerFactory::goChatViewController(friendRecord, nav);
    auto* chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
    ASSERT_TRUE(chat);
    harness.settle();
    ASSERT_TRUE(waitFor([&] { return chat->listModel()->rowCount() >= 20; })) << talklive::describe(talklive::rowsOf(chat, me)).toStdString();

    // demo2 leaves the chat; demo1 sends two texts, delivered but not yet read.
    command(QStringLiteral("LEAVE"));
    ASSERT_TRUE(waitLine(QStringLiteral("LEFT")));
    const QString first = sendTyped(harness, chat, me, QStringLiteral("are you there?"));
    const QString second = sendTyped(harness, chat, me, QStringLiteral("I am reading the old ones"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const auto ownRead = [&] {
        return talklive::allOwn(talklive::rowsOf(chat, me), [](const Row& r) { return r.read; });
    };
    EXPECT_FALSE(ownRead());

    // demo1 pages back and scrolls to the top of what it shows.
    chat->loadMessages();
    harness.settle();
    QQuickItem* list = harness.find(QStringLiteral("messageList"));
    ASSERT_TRUE(list);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    harness.settle();
    ASSERT_FALSE(chat->automaticallyScrollsToMostRecentMessage());
    const double place = list->property("contentY").toDouble();
    const QString top = chat->listModel()->messageAt(0)->fp;
    const int rowsBefore = chat->listModel()->rowCount();
    const int builds = chat->listModel()->window().rebuilds();
    // The avatar's version in a row's avatar address.
    const auto versionOf = [](const QString& address) {
        return QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("v"));
    };
    const QString avatarBefore = versionOf(chat->listModel()->index(0).data(chat::MessageListModel::AvatarRole).toString());

    // demo2 comes back (its screen reads demo1's texts: receipts), sends three texts and changes
    // its picture.
    command(QStringLiteral("ENTER"));
    ASSERT_TRUE(waitLine(QStringLiteral("ENTERED")));
    command(QStringLiteral("SENDMANY 3"));
    peerLines.removeAll(QStringLiteral("SENTMANY"));
    ASSERT_TRUE(waitLine(QStringLiteral("SENTMANY"), 60000));
    command(QStringLiteral("AVATAR"));
    ASSERT_TRUE(waitLine(QStringLiteral("AVATARSET"), 60000)) << peerLines.join('\n').toStdString();
    const auto demo2Avatar = [&] {
        for (int i = 0; i < chat->listModel()->rowCount(); ++i)
            if (chat->listModel()->messageAt(i)->fid == peerUid)
                return chat->listModel()->index(i).data(chat::MessageListModel::AvatarRole).toString();
        return QString();
    };
    EXPECT_TRUE(waitFor([&] {
        harness.settle();
        return chat->listModel()->rowCount() == rowsBefore + 3 && ownRead() && versionOf(demo2Avatar()) != avatarBefore;
    }, 60000)) << talklive::describe(talklive::rowsOf(chat, me)).toStdString() << " " << demo2Avatar().toStdString();
    harness.settle();
    EXPECT_EQ(list->property("contentY").toDouble(), place);
    EXPECT_EQ(chat->listModel()->messageAt(0)->fp, top);
    EXPECT_EQ(chat->listModel()->window().rebuilds(), builds);

    // A text of one word of 1 MiB (less the room its packet's other fields take in the link's 1 MiB
    // frame): the window does not freeze (no frame of demo1's main thread near a second; under 50 ms
    // on an idle machine, a loaded one stretches that), and the bubble shows its beginning while the
    // message keeps the whole.
    {
        const int length = (1 << 20) - 4096;
        FrameTimer frames;
        command(QStringLiteral("SENDLONG %1").arg(length));
        peerLines.removeAll(QStringLiteral("SENTMANY"));
        ASSERT_TRUE(waitLine(QStringLiteral("SENTMANY"), 120000)) << peerLines.join('\n').toStdString();
        // Its row (the two clocks differ: not necessarily the last), measured, then shown.
        int row = -1;
        ASSERT_TRUE(waitFor([&] {
            harness.settle();
            row = -1;
            for (int r = 0; r < chat->listModel()->rowCount(); ++r)
                if (chat->listModel()->messageAt(r)->txt.size() == length) row = r;
            return row >= 0 && chat->listModel()->pendingMeasures() == 0;
        }, 60000)) << "rows " << chat->listModel()->rowCount() << " loaded " << chat->messages().size();
        const ChatMessagePtr longText = chat->listModel()->messageAt(row);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));  // centred
        harness.settle();
        harness.root()->window()->grabWindow();
        harness.settle();
        EXPECT_LT(frames.longest, 1000.0);
        const QString shown = chat->listModel()->index(row).data(chat::MessageListModel::TextRole).toString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("wwwwwwwwww")));
        EXPECT_LE(shown.size(), chat::MessageListModel::kBubbleTextLimit + 1);
        EXPECT_EQ(longText->txt, QString(length, QLatin1Char('w')));
    }

    // At the bottom, the next message is followed.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    harness.settle();
    ASSERT_TRUE(chat->automaticallyScrollsToMostRecentMessage());
    command(QStringLiteral("SENDMANY 1 followed"));
    peerLines.removeAll(QStringLiteral("SENTMANY"));
    ASSERT_TRUE(waitLine(QStringLiteral("SENTMANY"), 60000));
    EXPECT_TRUE(waitFor([&] {
        harness.settle();
        bool arrived = false;
        for (int r = 0; r < chat->listModel()->rowCount(); ++r)
            arrived = arrived || chat->listModel()->messageAt(r)->txt == QStringLiteral("followed 1");
        return arrived && list->property("atYEnd").toBool();
    }, 60000));

    // The chat with demo2's new picture, in Chinese and English.
    EXPECT_TRUE(waitFor([&] { return ui::AvatarImages::instance().revision(ui::AvatarImages::kUser, peerUid) > 0; }, 30000));
    harness.settle();
    talklive::screenshot(harness, QStringLiteral("chat-new-avatar-zh-Hans.png"));
    inEnglish(nav, [](testsupport::QmlHarness& english) { talklive::screenshot(english, QStringLiteral("chat-new-avatar-en.png")); });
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
