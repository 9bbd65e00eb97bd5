#pragma once
// Shared parts of the two-client chat test: the fixture (the shell's, with the chat installed),
// the rows of a chat screen as the test reads them, the sends of every kind from our own fixtures,
// and demo2's side, which the peer process runs on commands read from its standard input
// ("SENDALL", "STATE", "PLAYVOICE", "HANDRED <id> <type> <greeting>", "OPENRED", "SENDTEXT <text>", "QUIT") and answers on
// its standard output with lines starting "PEER ".

#include "chat/ChatScreens.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "MessageListDemo.h"
#include "chat/list/MessageMediaItems.h"
#include "chat/stickers/StickerSets.h"
#include "chat/talk/ChatMediaOpener.h"
#include "chat/talk/TalkViewController.h"
#include "chat/voice/AmrConversion.h"
#include "chat/voice/AudioDevices.h"
#include "engine/ContactManager.h"
#include "server/FileUploadHelper.h"
#include "server/HeadHelper.h"
#include "server/QX_HttpRestHelper.h"
#include "shell/ShellFixture.h"
#include "shell/app/AppWindow.h"
#include "shell/app/ShellScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatRoutes.h"
#include "shell/routes/ShellRoutes.h"
#include "shell/tabs/MainTabsViewController.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/TestVideo.h"
#include "shell/routes/WalletRoutes.h"
#include "wallet/WalletScreens.h"
#include "wallet/redpacket/HongCardController.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <deque>
#include <unistd.h>

namespace talklive {

// One row of a chat screen's list.
struct Row {
    QString fp;
    int type = 0;
    bool own = false;
    int status = 0;
    bool read = false;
    bool loaded = true;  // a picture or sticker shows, a video its real cover, a voice its bubble
    bool remote = false;
    bool dimmed = false;  // a red packet shown as opened
    bool quoted = false;  // the reply preview shows

    QString text() const {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(fp)
            .arg(type)
            .arg(own ? 1 : 0)
            .arg(status)
            .arg(read ? 1 : 0)
            .arg(loaded ? 1 : 0)
            .arg(remote ? 1 : 0)
            .arg(dimmed ? 1 : 0)
            .arg(quoted ? 1 : 0);
    }
    static Row parse(const QString& line) {
        const QStringList p = line.split(QLatin1Char('|'));
        Row r;
        if (p.size() < 7) return r;
        r.fp = p[0];
        r.type = p[1].toInt();
        r.own = p[2] == u"1";
        r.status = p[3].toInt();
        r.read = p[4] == u"1";
        r.loaded = p[5] == u"1";
        r.remote = p[6] == u"1";
        r.dimmed = p.size() > 7 && p[7] == u"1";
        r.quoted = p.size() > 8 && p[8] == u"1";
        return r;
    }
};

// text, sticker, picture, GIF (three pictures), file, voice, video.
inline const QList<int> kAllKinds{5, 6, 6, 6, 14, 15, 16};

inline QList<Row> rowsOf(chat::TalkViewController* chat, const QString& me) {
    QList<Row> rows;
    chat::MessageListModel* model = chat->listModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const ChatMessagePtr m = model->messageAt(i);
        if (!m) continue;
        Row r;
        r.fp = m->fp;
        r.type = int(m->msgType);
        r.own = m->fid == me;
        r.status = int(m->sendStatus);
        r.read = model->index(i).data(chat::MessageListModel::ReadMarkVisibleRole).toBool() &&
                 model->index(i).data(chat::MessageListModel::ReadMarkSourceRole).toString().contains(QLatin1String("didread"));
        r.remote = m->media.startsWith(QLatin1String("http"));
        r.quoted = model->index(i).data(chat::MessageListModel::HasReplyRole).toBool();
        if (r.type == 7)
            if (auto* red = qobject_cast<chat::RedPacketMediaItem*>(model->mediaItemAt(i))) r.dimmed = red->dimmed();
        if (r.type == 6 || r.type == 16) {
            chat::ChatMediaItem* item = model->mediaItemAt(i);
            r.loaded = item && item->loadComplete();
        } else if (r.type == 15) {
            const QUrl view = model->index(i).data(chat::MessageListModel::MediaComponentRole).toUrl();
            r.loaded = qobject_cast<chat::AudioMediaItem*>(model->mediaItemAt(i)) &&
                       view != chat::ChatMediaItem::placeholderComponent();
        }
        rows << r;
    }
    return rows;
}
inline QList<int> kindsFrom(const QList<Row>& rows, bool own) {
    QList<int> kinds;
    for (const Row& r : rows)
        if (r.own == own && r.type != 17 && r.type < 20) kinds << r.type;
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}
inline bool mediaLoaded(const QList<Row>& rows, bool own) {
    return std::all_of(rows.begin(), rows.end(), [own](const Row& r) { return r.own != own || r.loaded; });
}
inline bool allOwn(const QList<Row>& rows, const std::function<bool(const Row&)>& ok) {
    bool any = false;
    for (const Row& r : rows)
        if (r.own) {
            any = true;
            if (!ok(r)) return false;
        }
    return any;
}
inline QString describe(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows) out << r.text();
    return out.join(QLatin1Char('\n'));
}

// The first row matching, or an empty row (no fp).
inline Row firstRow(const QList<Row>& rows, const std::function<bool(const Row&)>& ok) {
    for (const Row& r : rows)
        if (ok(r)) return r;
    return {};
}

// Taps the middle of a row's bubble on the screen, as a finger would: the list is scrolled to the
// row first. False when the row's cell is not on the screen.
inline bool tapBubble(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& fp) {
    const int row = chat->listModel()->rowOf(fp);
    QQuickItem* list = nullptr;
    for (QQuickItem* l : harness.findAll(QStringLiteral("messageList")))
        if (l->isVisible()) list = l;
    if (row < 0 || !list) return false;
    QQuickItem* cell = nullptr;
    QPointF scene(-1, -1);
    // The list lays its rows out over the next frames (and may follow its bottom meanwhile): the
    // bubble's place once it is inside the list and has stopped moving.
    const bool placed = testsupport::waitUntil([&] {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
        harness.settle();
        cell = harness.find(QStringLiteral("messageCell_") + fp);
        if (!cell || !cell->isVisible()) return false;
        const QRectF bubble = cell->property("g").toMap().value(QStringLiteral("bubble")).toRectF();
        const QPointF now = cell->mapToScene(bubble.center());
        const bool still = now == scene;
        scene = now;
        return still && list->contains(list->mapFromScene(now));
    }, 10000);
    if (!placed) return false;
    // Only a tap that reaches the row counts.
    int taps = 0;
    const auto counted = QObject::connect(chat->listModel(), &chat::MessageListModel::didTapMessageBubble,
                                          [&taps, row](int tapped) { taps += tapped == row ? 1 : 0; });
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, scene, scene, harness.window().mapToGlobal(scene), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        QGuiApplication::sendEvent(&harness.window(), &event);
    }
    harness.settle();
    QObject::disconnect(counted);
    return taps > 0;
}

// Scrolls the list so that the row's cell is at the top.
inline void showAtTop(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& fp) {
    QQuickItem* list = harness.find(QStringLiteral("messageList"));
    const int row = chat->listModel()->rowOf(fp);
    if (!list || row < 0) return;
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* Beginning */));
    harness.settle();
}

// The pitch of a played voice in hertz, from the zero crossings of its PCM (0 without PCM).
inline int pitchOf(const QByteArray& wav) {
    const chat::audio::WavInfo info = chat::audio::readWav(wav);
    if (info.rate <= 0 || info.bits != 16 || info.pcm.size() < 4) return 0;
    const qsizetype samples = info.pcm.size() / 2;
    int crossings = 0;
    qint16 previous = qFromLittleEndian<qint16>(info.pcm.constData());
    for (qsizetype i = 1; i < samples; ++i) {
        const qint16 v = qFromLittleEndian<qint16>(info.pcm.constData() + 2 * i);
        if ((previous < 0) != (v < 0)) ++crossings;
        previous = v;
    }
    return int(std::lround(crossings * double(info.rate) / (2.0 * double(samples))));
}

// The pitches the two sides record their voices at (see sendEveryKind).
inline int voicePitch(const QString& who) { return who == u"demo1" ? 440 : 660; }

inline QImage picture(const QColor& colour) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 12));
    p.drawEllipse(QRect(100, 60, 120, 120));
    return image;
}

// 1.5 s of a tone as 16-bit mono PCM at 8000 Hz.
inline QByteArray tonePcm(double hz) {
    QByteArray pcm(12000 * 2, Qt::Uninitialized);
    for (int i = 0; i < 12000; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * hz * i / 8000.0));
        qToLittleEndian(v, pcm.data() + 2 * i);
    }
    return pcm;
}

inline void screenshot(testsupport::QmlHarness& harness, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    const QString file = QStringLiteral(SCREENSHOT_DIR "/") + name;
    EXPECT_TRUE(harness.grabToFile(file)) << file.toStdString();
}

// Text with a sticker token (put into the composer and sent as the input bar's send does), a
// sticker of the set, a picture, a GIF, a video, a voice and a file.
inline void sendEveryKind(chat::TalkViewController* chat, const QString& dir, testsupport::QmlHarness* harness,
                          const QString& who) {
    chat->composer()->setText(QStringLiteral("你好 [微笑] from %1").arg(who));
    if (harness) harness->settle();
    chat->sendMessage();  // the input bar's send
    chat->sendEmoji(chat::Emoji{QStringLiteral("大笑"), QStringLiteral("sticker_laugh")});
    chat->processImagePickerComplete(picture(who == u"demo1" ? QColor(0x07, 0x6F, 0xFF) : QColor(0xF7, 0x4C, 0x31)),
                                     MLImagePickerWrapper::kTagAlbum);
    chat->processGifImagePickerComplete(chat::MessageListDemo::animatedGif(), 120, 80);
    const QString video = QDir(dir).filePath(QStringLiteral("clip-%1.mp4").arg(who));
    // A real MPEG-4 clip, so the server makes the cover the receiver fetches.
    QString why;
    if (!testsupport::writeTestVideo(video, 64, 48, 3, 0, why, who == u"demo1" ? testsupport::kBlue : testsupport::kRed)) {
        QFile f(video);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'v'));
    }
    chat->processVideoPickerComplete(video, picture(QColor(0x33, 0x33, 0x33)));
    const QString amr = chat::amr::encodePcmToAmrFile(tonePcm(voicePitch(who)), 1, 16,
                                                      chat::FaSoundHelper::getSendVoiceSavedDir());
    chat->processVoiceMessageSend(amr);
    const QString file = QDir(dir).filePath(QStringLiteral("notes-%1.txt").arg(who));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("meeting notes\n");
    }
    chat->documentPicked(QUrl::fromLocalFile(file));
}

class TalkLiveBase : public shelltest::ShellTest {
protected:
    TalkLiveBase() {
        chat::registerQmlTypes();
        chat::audio::AudioBackend::install(fakeAudio);
    }
    ~TalkLiveBase() override {
        chat::audio::AudioBackend::install(nullptr);
    }
    testsupport::InstalledRoutes<Routes::Messages, Routes::Chat, Routes::SendRed, Routes::OpenRed, Routes::PayPassword>
        routes{[] {
            shell::install();
            chat::install();
            wallet::install();
        }};
    std::shared_ptr<chat::audio::FakeAudio> fakeAudio = std::make_shared<chat::audio::FakeAudio>();

public:
    // Taps the first received voice and waits for the fake player; the pitch it plays, or 0.
    int playReceivedVoice(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& me) {
        const Row voice = firstRow(rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 15; });
        const qsizetype before = fakeAudio->played().size();
        if (voice.fp.isEmpty() || !tapBubble(harness, chat, voice.fp)) return 0;
        if (!waitFor([&] { return fakeAudio->played().size() > before; }, 30000)) return 0;
        auto* item = qobject_cast<chat::AudioMediaItem*>(chat->listModel()->mediaItemAt(chat->listModel()->rowOf(voice.fp)));
        const int pitch = item && item->isPlaying() ? pitchOf(fakeAudio->played().last()) : 0;
        fakeAudio->finishPlayback();
        return pitch;
    }
    // The more panel's red-packet item opens the wallet's send screen; the packet is paid there
    // (PIN 123456) and handed back to the chat. Empty when it reached the chat as a delivered
    // bubble, else what went wrong.
    QString handRedPacket(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& me,
                          const QString& money, const QString& greeting) {
        if (!harness.click(QStringLiteral("moreButton"))) return QStringLiteral("no more button");
        // Album, camera, video, then the red packet.
        if (!harness.click(QStringLiteral("moreItem3"))) return QStringLiteral("no red-packet item");
        NavigationController* nav = chat->navigationController();
        auto* send = nav ? qobject_cast<wallet::HongCardController*>(nav->topViewController()) : nullptr;
        if (!send) return QStringLiteral("the item opened no send screen");
        if (send->group()) return QStringLiteral("a group send screen in a one-to-one chat");
        if (!send->editAmount(money) || !send->editGreeting(greeting)) return QStringLiteral("the form refused the packet");
        send->clickSendRedEnvelopes();
        for (const QChar d : QStringLiteral("123456")) send->typePinDigit(QString(d));
        const bool delivered = waitFor([&] {
            return !firstRow(rowsOf(chat, me), [](const Row& r) { return r.own && r.type == 7 && r.status == 1; }).fp.isEmpty();
        });
        if (!delivered) return QStringLiteral("not delivered: ") + describe(rowsOf(chat, me));
        // The send screen shows its success for a second, then closes.
        const bool closed = testsupport::waitUntil([&] {
            clock->advance(100);
            return nav->topViewController() == chat;
        }, 30000);
        if (closed) harness.settle();
        return closed ? QString() : QStringLiteral("the send screen stayed");
    }
    // The text typed into the emptied composer's text area, as a keyboard's input method commits it.
    static bool typeIntoComposer(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& text) {
        QQuickItem* area = harness.find(QStringLiteral("composer"));
        if (!area) return false;
        area->forceActiveFocus();
        QMetaObject::invokeMethod(area, "remove", Q_ARG(int, 0), Q_ARG(int, area->property("length").toInt()));
        if (!text.isEmpty()) QMetaObject::invokeMethod(area, "insert", Q_ARG(int, 0), Q_ARG(QString, text));
        harness.settle();
        return chat->composer()->text() == text;
    }
    // Types the text into the composer and taps the send button; the new message's fingerprint
    // once it is delivered, else empty.
    QString sendTyped(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& me,
                      const QString& text) {
        QSet<QString> before;
        for (const Row& r : rowsOf(chat, me)) before.insert(r.fp);
        if (!typeIntoComposer(harness, chat, text) || !harness.click(QStringLiteral("sendButton"))) return {};
        QString fp;
        waitFor([&] {
            fp = firstRow(rowsOf(chat, me), [&](const Row& r) {
                     return r.own && r.type == 5 && r.status == 1 && !before.contains(r.fp);
                 }).fp;
            return !fp.isEmpty();
        });
        return fp;
    }
    // Long-presses the row's cell and taps the menu's entry of that kind (MessageMenuItemType);
    // false when the menu does not offer it. The action runs 0.4 s later on the screen's timers.
    bool chooseFromMenu(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& fp,
                        quint64 type) {
        // The list moving (a picture arriving above) closes the menu: pressed again until it stays.
        int entry = -1;
        const bool shown = waitFor([&] {
            const int row = chat->listModel()->rowOf(fp);
            if (row < 0) return false;
            if (!chat->isMenuVisible()) chat->listModel()->longPressCell(row);  // the cell's press-and-hold
            harness.settle();
            const QVariantList entries = chat->menuEntries();
            entry = -1;
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].toMap().value(QStringLiteral("type")).toULongLong() == type) entry = i;
            return chat->isMenuVisible() && !entries.isEmpty();
        }, 10000);
        return shown && entry >= 0 && harness.click(QStringLiteral("messageMenuItem%1").arg(entry));
    }
    // Taps the received red packet, waits for the card and takes it with the open button. Empty
    // when the bubble turned dimmed, else what went wrong.
    QString openReceivedRedPacket(testsupport::QmlHarness& harness, chat::TalkViewController* chat, const QString& me) {
        const Row red = firstRow(rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 7; });
        if (red.fp.isEmpty()) return QStringLiteral("no red packet: ") + describe(rowsOf(chat, me));
        if (red.dimmed) return QStringLiteral("dimmed before it was opened");
        if (!tapBubble(harness, chat, red.fp)) return QStringLiteral("the tap does not reach the bubble");
        if (!waitFor([&] {
                harness.settle();
                QQuickItem* open = harness.find(QStringLiteral("hongCardOpen"));
                return open && open->isVisible();
            }, 30000))
            return QStringLiteral("no card");
        harness.settle();
        if (!harness.click(QStringLiteral("hongCardOpen"))) return QStringLiteral("the open button takes no tap");
        // The opened packet's details come up over the chat; back to the chat.
        NavigationController* nav = chat->navigationController();
        if (!nav || !waitFor([&] { return nav->topViewController() != chat; }, 30000))
            return QStringLiteral("no details of the opened packet");
        harness.settle();
        // The detail draws its own bar with its back button.
        if (!harness.click(QStringLiteral("redBackButton"))) return QStringLiteral("the detail has no back button");
        if (!waitFor([&] { return nav->topViewController() == chat; }, 10000)) return QStringLiteral("not back in the chat");
        harness.settle();
        const bool dimmed = waitFor([&] {
            return firstRow(rowsOf(chat, me), [&](const Row& r) { return r.fp == red.fp; }).dimmed;
        }, 30000);
        return dimmed ? QString() : QStringLiteral("not dimmed: ") + describe(rowsOf(chat, me));
    }
    // Starts demo2's side: this test program again, running TalkLivePeer.Demo2OnTheSameScreen with
    // a new session of demo2 and demo1 as its friend. Its "PEER " lines go to `lines` (without the
    // prefix), its other output to `log` when one is given. demo2's user id.
    QString launchPeer(QProcess& peer, QStringList& lines, const QString& demo1, QStringList* log = nullptr) {
        const auto [uid2, token2] = session(QStringLiteral("demo2"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_CONFIG"), server->clientConfigPath());
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_UID"), uid2);
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_TOKEN"), token2);
        env.insert(QStringLiteral("IMCLIENT_TALK_PEER_FRIEND"), demo1);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("IMCLIENT_NTP_SERVER"), QStringLiteral("off"));
        peer.setProcessEnvironment(env);
        peer.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&peer, &lines, log] {
            while (peer.canReadLine()) {
                const QString line = QString::fromUtf8(peer.readLine()).trimmed();
                if (line.startsWith(QLatin1String("PEER "))) lines << line.mid(5);
                else if (log) *log << line;
            }
        });
        peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TalkLivePeer.Demo2OnTheSameScreen")});
        return uid2;
    }
    // demo2's side until "QUIT" or its input ends.
    void runPeer(const QString& configPath, const QString& uid, const QString& token, const QString& friendUid);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
        return testsupport::waitUntil([&] {
            clock->advance(10);
            return condition();
        }, timeoutMs);
    }
};

inline void say(const QString& line) {
    std::fputs(("PEER " + line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

inline void TalkLiveBase::runPeer(const QString& configPath, const QString& uid, const QString& token,
                                  const QString& friendUid) {
    const auto loaded = ClientConfig::load(configPath);
    ASSERT_TRUE(loaded.config.has_value()) << loaded.error.toStdString();
    ClientConfig::install(*loaded.config);
    archiveUser(uid, token, QStringLiteral("Demo Two"));
    launch();
    ASSERT_TRUE(waitFor([&] { return app->signedIn(); }));
    MainTabsViewController* tabs = app->mainViewController();
    ASSERT_TRUE(tabs);
    shell::RootAppearance onScreen(*app);
    tabs->setSelectedIndex(MainTabsViewController::kMessagesTab);
    NavigationController* nav = tabs->tab(MainTabsViewController::kMessagesTab);
    RosterElementEntityPtr friendRecord;
    waitFor([&] {
        friendRecord = app->account()->contactMgr() ? app->account()->contactMgr()->rosterById(friendUid) : nullptr;
        return friendRecord != nullptr;
    }, 20000);
    ASSERT_TRUE(friendRecord) << "demo1 is demo2's friend";
    testsupport::QmlHarness harness;
    ASSERT_TRUE(testsupport::loadNavigationView(harness, nav));
    ViewControllerFactory::goChatViewController(friendRecord, nav);
    auto* chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
    ASSERT_TRUE(chat);
    harness.settle();
    // Back to the messages tab through the bar's back button, and into the chat again.
    const auto reopen = [&] {
        harness.click(QStringLiteral("navigationBack"));
        harness.settle();
        ViewControllerFactory::goChatViewController(friendRecord, nav);
        chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
        harness.settle();
        return chat != nullptr;
    };

    std::deque<QString> commands;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool ended = false;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            ended = true;
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1))
            commands.push_back(QString::fromUtf8(pending.left(nl)).trimmed());
    });
    say(QStringLiteral("READY"));
    const QString me = uid;
    while (true) {
        if (!waitFor([&] { return !commands.empty() || ended; }, 240000) || commands.empty()) break;
        const QString command = commands.front();
        commands.pop_front();
        if (command == u"QUIT") break;
        if (command == u"SENDALL") {
            QTemporaryDir dir;
            sendEveryKind(chat, dir.path(), &harness, QStringLiteral("demo2"));
            const bool sent = waitFor([&] {
                const auto rows = rowsOf(chat, me);
                return kindsFrom(rows, true) == kAllKinds && allOwn(rows, [](const Row& r) { return r.status == 1; });
            });
            say(sent ? QStringLiteral("SENT")
                     : QStringLiteral("NOTSENT model %4 account %5 signed %6 loaded %1 shown %2 rows %3: ")
                               .arg(chat->messages().size())
                               .arg(chat->showInUImessages().size())
                               .arg(chat->listModel()->rowCount())
                               .arg(chat->dialogViewModel() ? 1 : 0)
                               .arg(chat->senderId().isEmpty() ? QStringLiteral("none") : chat->senderId())
                               .arg(app->signedIn() ? 1 : 0) +
                           describe(rowsOf(chat, me)).replace('\n', ';'));
        } else if (command == u"PLAYVOICE") {
            say(QStringLiteral("PLAYED %1").arg(playReceivedVoice(harness, chat, me)));
        } else if (command.startsWith(QLatin1String("HANDRED "))) {
            const QStringList p = command.split(QLatin1Char(' '));
            const QString why = p.size() < 3 ? QStringLiteral("bad command")
                                             : handRedPacket(harness, chat, me, p[1], p.mid(2).join(QLatin1Char(' ')));
            say(why.isEmpty() ? QStringLiteral("HANDED") : QStringLiteral("NOTHANDED ") + QString(why).replace('\n', ';'));
        } else if (command == u"OPENRED") {
            // Opened, then still dimmed once the chat is left and opened again.
            QString why = openReceivedRedPacket(harness, chat, me);
            if (why.isEmpty() && !reopen()) why = QStringLiteral("the chat did not open again");
            if (why.isEmpty() && !waitFor([&] {
                    return !firstRow(rowsOf(chat, me), [](const Row& r) { return !r.own && r.type == 7 && r.dimmed; }).fp.isEmpty();
                }, 30000))
                why = QStringLiteral("not dimmed after reopening: ") + describe(rowsOf(chat, me));
            say(why.isEmpty() ? QStringLiteral("OPENED") : QStringLiteral("NOTOPENED ") + QString(why).replace('\n', ';'));
        } else if (command.startsWith(QLatin1String("SENDTEXT "))) {
            const QString fp = sendTyped(harness, chat, me, command.mid(9));
            say(QStringLiteral("SENTTEXT ") + fp);
        } else if (command.startsWith(QLatin1String("SENDMANY ")) || command.startsWith(QLatin1String("SENDLONG "))) {
            // Texts sent through the screen's services, as its send button does: numbered lines,
            // or "SENDLONG <n>" one word of n letters. Answered once all are delivered.
            // "SENDMANY <n> [prefix]": lines "<prefix> <i>" ("demo2 line <i>" without a prefix).
            const bool many = command.startsWith(QLatin1String("SENDMANY "));
            const QStringList words = command.mid(9).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int n = words.value(0).toInt();
            const QString prefix = words.size() > 1 ? words.mid(1).join(QLatin1Char(' ')) : QStringLiteral("demo2 line");
            QStringList texts;
            if (many)
                for (int i = 1; i <= n; ++i) texts << QStringLiteral("%1 %2").arg(prefix).arg(i);
            else
                texts << QString(n, QLatin1Char('w'));
            int delivered = 0;
            for (const QString& text : texts)
                chat->talkServices()->sendPlainText(text, QString(), [&delivered](int code) {
                    if (code == 0) ++delivered;
                });
            // Counted among the loaded messages: the window may have cut its oldest rows.
            QSet<QString> wanted(texts.begin(), texts.end());
            const bool sent = waitFor([&] {
                int own = 0;
                for (const ChatMessagePtr& m : chat->messages())
                    own += m && m->fid == me && m->sendStatus == 1 && wanted.contains(m->txt);
                return delivered == texts.size() && own >= texts.size();
            });
            say(sent ? QStringLiteral("SENTMANY") : QStringLiteral("NOTSENTMANY"));
        } else if (command == u"LEAVE") {
            harness.click(QStringLiteral("navigationBack"));
            harness.settle();
            say(nav->depth() == 1 ? QStringLiteral("LEFT") : QStringLiteral("NOTLEFT"));
        } else if (command == u"ENTER") {
            ViewControllerFactory::goChatViewController(friendRecord, nav);
            chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
            harness.settle();
            say(chat ? QStringLiteral("ENTERED") : QStringLiteral("NOTENTERED"));
        } else if (command == u"AVATAR") {
            // A new picture for demo2, as the profile screen sends it: prepared, uploaded, named.
            QImage picture(240, 240, QImage::Format_RGB32);
            picture.fill(QColor(0x2e, 0x8b, 0x57));
            QPainter painter(&picture);
            painter.setBrush(QColor(0xff, 0xd7, 0x00));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(60, 60, 120, 120));
            painter.end();
            auto head = std::make_shared<HeadHelper>(TransferContext::fromSharedContext(*app->account()->sharedContext()));
            const std::optional<QString> file = head->preparedAvatarForUpload(picture, me);
            bool uploaded = false, failed = false;
            head->processAvatarUpload(file, [] {}, [&failed] { failed = true; }, [&uploaded](const QVariant&) { uploaded = true; });
            waitFor([&] { return uploaded || failed; }, 30000);
            bool named = false, answered = false;
            if (uploaded && file)
                app->account()->restClient()->updateUserCheckToServer(
                    {{QStringLiteral("userUid"), me}, {QStringLiteral("userAvatarFileName"), *file}},
                    [&](bool ok, const QVariant&) {
                        named = ok;
                        answered = true;
                    });
            waitFor([&] { return answered || !uploaded; }, 30000);
            say(named ? QStringLiteral("AVATARSET") : QStringLiteral("NOAVATAR"));
        } else if (command == u"STATE") {
            harness.settle();
            for (const Row& r : rowsOf(chat, me)) say(QStringLiteral("ROW ") + r.text());
            say(QStringLiteral("END"));
        }
    }
}

}  // namespace talklive
