#pragma once
// Shared parts of the two-client chat test: the fixture (the shell's, with the chat installed),
// the rows of a chat screen as the test reads them, the sends of every kind from our own fixtures,
// and demo2's side, which the peer process runs on commands read from its standard input
// ("SENDALL", "STATE", "QUIT") and answers on its standard output with lines starting "PEER ".

#include "shell/ShellFixture.h"

#include "chat/ChatScreens.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/ChatMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "chat/list/MessageListDemo.h"
#include "chat/stickers/StickerSets.h"
#include "chat/talk/TalkViewController.h"
#include "chat/voice/AmrConversion.h"
#include "engine/ContactManager.h"
#include "shell/app/AppWindow.h"
#include "shell/app/ShellScreens.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/tabs/MainTabsViewController.h"
#include "support/QmlHarness.h"
#include "support/QmlNavigation.h"
#include "support/RouteRecorder.h"
#include "support/TestVideo.h"

#include <QDir>
#include <QFile>
#include <QPainter>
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

    QString text() const {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
            .arg(fp)
            .arg(type)
            .arg(own ? 1 : 0)
            .arg(status)
            .arg(read ? 1 : 0)
            .arg(loaded ? 1 : 0)
            .arg(remote ? 1 : 0);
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
    const QString amr = chat::amr::encodePcmToAmrFile(tonePcm(who == u"demo1" ? 440 : 660), 1, 16,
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
    TalkLiveBase() { chat::registerQmlTypes(); }
    testsupport::InstalledRoutes<Routes::Messages, Routes::Chat> routes{[] {
        shell::install();
        chat::install();
    }};

public:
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
    ViewControllerFactory::goChatViewController(friendRecord, nav, app->account());
    auto* chat = qobject_cast<chat::TalkViewController*>(nav->topViewController());
    ASSERT_TRUE(chat);
    harness.settle();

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
                               .arg(chat->account() ? chat->account()->currentLoginUserId() : QStringLiteral("none"))
                               .arg(app->signedIn() ? 1 : 0) +
                           describe(rowsOf(chat, me)).replace('\n', ';'));
        } else if (command == u"STATE") {
            harness.settle();
            for (const Row& r : rowsOf(chat, me)) say(QStringLiteral("ROW ") + r.text());
            say(QStringLiteral("END"));
        }
    }
}

}  // namespace talklive
