// The one-to-one chat screen against recording fakes: what a tap on each kind of bubble opens,
// the sends of every kind through the conversation's services, the resend of a failed message,
// the more panel, the red-packet hand-back after the screen went away, and the title that waits
// for the friend's profile before it shows an online line.
#include "TalkFakes.h"

#include "chat/ChatScreens.h"
#include "chat/talk/TalkFiles.h"
#include "chat/talk/TalkViewController.h"
#include "engine/NotificationCenterFactory.h"
#include "foundation/MLXLanguageManager.h"
#include "server/videocache/VideoCacheProxy.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "storage/Dialog.h"
#include "storage/FileManager.h"
#include "support/FakeClock.h"
#include "shell/routes/ChatRoutes.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"
#include "ui/Alerts.h"
#include "ui/Toast.h"
#include "ui/UIWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_talk_screen {

using namespace chat;
using talktest::Calls;

namespace {

// The user running the app and the friend. Many expected strings below spell these ids out, so a
// change here has to be made there too.
const QString kMe = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10002");

// Builds a stored message between the two users; the receiver is whichever of them did not send
// it. As the tap cases name them, sendStatus is 0 while sending, 1 when delivered, 2 when failed
// and 3 when received.
ChatMessagePtr message(const QString& fp, quint64 type, const QString& from, const QString& media = {},
                       qint64 sendStatus = 1) {
    auto m = std::make_shared<ChatMessage>();
    m->fp = fp;
    m->msgType = type;
    m->fid = from;
    m->tid = from == kMe ? kPeer : kMe;
    m->gId = QStringLiteral("c2c-1");
    m->media = media;
    m->txt = type == 7 ? QStringLiteral("恭喜发财") : QStringLiteral("hello");
    m->sendStatus = sendStatus;
    // The time depends on the length of fp alone: "p1" and "p2" share one time and "t" is 1 ms
    // earlier. A test that depends on the order should set the time itself, as the one about
    // leaving does.
    m->time = 1765000000000 + fp.size();
    return m;
}

// A recording of `seconds` as the recorder writes it: "caff", a "desc" chunk and the "data" chunk
// (edit count, then 16-bit mono PCM at 8000 Hz, a quiet tone).
bool writeCaf(const QString& path, double seconds) {
    // Chunk sizes in this container are big-endian 64-bit numbers, while the samples below are
    // written little-endian.
    const auto be64 = [](quint64 v) {
        QByteArray b(8, '\0');
        qToBigEndian<quint64>(v, b.data());
        return b;
    };
    // The cast comes before the doubling, so the byte count stays even: 1.5 s gives 12000 samples
    // in 24000 bytes, and 0.9 s gives 7200 samples in 14400 bytes.
    QByteArray pcm(int(seconds * 8000) * 2, '\0');
    for (int i = 0; i < pcm.size() / 2; ++i) {
        const qint16 sample = qint16(2000 * std::sin(i * 0.1));
        qToLittleEndian<qint16>(sample, pcm.data() + 2 * i);
    }
    const QByteArray data = QByteArray(4, '\0') + pcm;
    // The explicit length 8 keeps the zero bytes of the header; without it the text would end at
    // the first zero, after "caff". The description chunk has its proper size of 32 but holds
    // filler letters. The data size includes the 4 bytes of the edit count, so 1.5 s gives 24004.
    const QByteArray file = QByteArray("caff\x00\x01\x00\x00", 8) + QByteArray("desc", 4) + be64(32) + QByteArray(32, 'd') +
                            QByteArray("data", 4) + be64(quint64(data.size())) + data;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

// Runs the real chat screen with its surroundings replaced. The opener, picker, services and
// dialog source all write into one Calls list, so a test can compare what happened and in which
// order. Tests usually open a screen, clear the list, act, and compare; timed behaviour moves only
// when a test advances the clock.
class TalkScreenTest : public ::testing::Test {
protected:
    TalkScreenTest() {
        MLXLanguage::setSystemPreferredLanguagesForTesting({QStringLiteral("zh-Hans-CN")});
        chat::registerQmlTypes();
        stack.timers = clock;
        stack.window = &window;
        // The makers go in before a screen exists, so the screen gets fakes from the start. This
        // one holds the shared call list by value and does not depend on the fixture's lifetime.
        ChatMediaOpener::installMaker([calls = calls](BaseViewController*) {
            return std::make_unique<talktest::FakeOpener>(calls);
        });
        // This maker captures the fixture itself, which is why the destructor has to take it out
        // again. The fixture keeps a plain pointer to the last picker made; the picker belongs to
        // whoever asked for it, so the pointer is good only as long as that owner keeps it.
        MLImagePickerWrapper::installMaker([this](BaseViewController*, MLImagePickerCompleteDelegate* d, bool) {
            auto p = std::make_unique<talktest::FakePicker>(calls, d);
            picker = p.get();
            return p;
        });
        // The one-second tap gates are static and outlast a screen. Without the reset a tap from
        // an earlier test could swallow the first tap of this one.
        TalkBaseViewController::resetTapGates();
        friendRecord->user_uid = kPeer;
        friendRecord->nickname = QStringLiteral("Demo Two");
        friendRecord->gId = QStringLiteral("c2c-1");
    }
    // The screen goes first and the main queue is drained while the fakes are still in place,
    // because leaving still records calls such as "action:out". Only then are the makers, the
    // gates and the language put back.
    ~TalkScreenTest() override {
        stack.nav.reset();
        testsupport::drainMainQueue();
        ChatMediaOpener::installMaker(nullptr);
        MLImagePickerWrapper::installMaker(nullptr);
        TalkBaseViewController::resetTapGates();
        MLXLanguage::setSystemPreferredLanguagesForTesting({});
    }

    // Makes a new source and a new screen on each call, so one test can open several chats in
    // turn. The source has to be filled before the screen is shown, and draining the queue
    // finishes the work that opening posted. The returned pointer is not owned here and must not
    // be used after stack.nav.reset().
    TalkViewController* open(const ChatMessageList& stored = {}) {
        source = std::make_shared<talktest::FakeDialogSource>(calls, kMe);
        source->stored = stored;
        screen = new TalkViewController(friendRecord, dependencies(), services);
        stack.show(screen);
        testsupport::drainMainQueue();
        return screen;
    }
    // The chat pushed over a root screen (so that it can be popped).
    PlaceholderViewController* pushedOverARoot() {
        auto* root = new PlaceholderViewController(QStringLiteral("Root"), true);
        stack.show(root);
        source = std::make_shared<talktest::FakeDialogSource>(calls, kMe);
        screen = new TalkViewController(friendRecord, dependencies(), services);
        stack.nav->pushViewController(screen, false);
        testsupport::drainMainQueue();
        return root;
    }
    // Reads the current source, so open() and pushedOverARoot() set that member before they call
    // this. The screen then shares the source, the clock and the keyboard with the test.
    ChatScreenDependencies dependencies() {
        ChatScreenDependencies deps;
        deps.dialog = Dialog::c2cDialog(friendRecord);
        deps.source = source;
        deps.timers = clock;
        deps.keyboard = &keyboard;
        return deps;
    }
    int rowOf(const QString& fp) const { return screen->listModel()->rowOf(fp); }
    void tap(const QString& fp) { screen->listModel()->tapBubble(rowOf(fp)); }
    // Leaves out the housekeeping that opening and running a chat records, such as unread counts,
    // profile fetches and receipts, so that tests can compare the rest exactly. A new kind of
    // background call in the fakes needs its prefix added here, or these comparisons fail.
    QStringList opened() const {
        QStringList out;
        for (const QString& l : calls->lines)
            if (!l.startsWith(QLatin1String("action:")) && !l.startsWith(QLatin1String("resetFlagNum")) &&
                !l.startsWith(QLatin1String("front:")) && !l.startsWith(QLatin1String("loadUnReadCount")) &&
                !l.startsWith(QLatin1String("fetchUserInfo")) && !l.startsWith(QLatin1String("update")) &&
                !l.startsWith(QLatin1String("receipt")))
                out << l;
        return out;
    }

    // Members are destroyed in reverse order, so the data folder, declared first, outlasts all the
    // others. The clock likewise has to come before the window, and the call list before the
    // services built on it.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>(1765000000000);
    UIWindow window{clock};
    testsupport::ScreenStack stack;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<talktest::FakeTalkServices> services = std::make_shared<talktest::FakeTalkServices>(calls);
    std::shared_ptr<talktest::FakeDialogSource> source;
    ManualKeyboardSource keyboard;
    RosterElementEntityPtr friendRecord = std::make_shared<RosterElementEntity>();
    talktest::FakePicker* picker = nullptr;
    TalkViewController* screen = nullptr;
};

// ---- taps ----

struct TapCase {
    // One bubble and the single line its tap should record; an empty expected text means that
    // nothing opens.
    const char* name;
    quint64 type;
    const char* media;
    qint64 sendStatus;
    const char* expected;  // %P: the sent-pictures folder, %F: the received-files folder
};

TEST_F(TalkScreenTest, EachKindOfBubbleOpensItsTool) {
    // The picture and video cases pin down how addresses are treated. "../../secret/p2.png" keeps
    // only its last part and is looked up in the sent-pictures folder, while the file address
    // plays as the bare name clip.mp4. A red packet opens in states 1 and 3 but not in 0 or 2.
    const TapCase cases[] = {
        {"http picture", 6, "http://127.0.0.1:9/download/ab/p%201.png", 1,
         "pictures:http://127.0.0.1:9/download/ab/p%201.png@0"},
        {"local picture by its base name", 6, "../../secret/p2.png", 3, "pictures:%P/p2.png@0"},
        {"https video streams", 16, "https://127.0.0.1:9/v/clip.mp4", 3,
         "video:https://127.0.0.1:9/v/clip.mp4|https://127.0.0.1:9/v/clip.mp4"},
        {"a file address never streams", 16, "file:///etc/clip.mp4", 3, "video:clip.mp4|file:///etc/clip.mp4"},
        {"delivered red packet", 7, "", 1, "openRed:m"},
        {"received red packet", 7, "", 3, "openRed:m"},
        {"red packet still sending", 7, "", 0, ""},
        {"failed red packet", 7, "", 2, ""},
        {"file not on the device", 14, "http://127.0.0.1:9/download/md5/a.pdf", 3,
         "bigFile:a.pdf|%F|md5a|2048|http://127.0.0.1:9/download/md5/a.pdf|1"},
        {"text", 5, "", 3, ""},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls->clear();
        // The clock stands still during the loop, so without this reset the second video case and
        // the second red packet case would be stopped by the gate of the one before.
        TalkBaseViewController::resetTapGates();
        auto m = message(QStringLiteral("m"), c.type, kPeer, QString::fromUtf8(c.media), c.sendStatus);
        m->mediaName = QStringLiteral("a.pdf");
        m->mediaMd5 = QStringLiteral("md5a");
        m->mediaFileLength = 2048;
        open({m});
        ASSERT_EQ(rowOf(QStringLiteral("m")), 0);
        // Cleared again because opening the screen records calls of its own; what remains comes
        // from the tap.
        calls->clear();
        tap(QStringLiteral("m"));
        QString expected = QString::fromUtf8(c.expected);
        // The folders depend on the data folder of this run, so the placeholders are filled in
        // here and not in the table.
        expected.replace(QStringLiteral("%P"), FileManager::getSendPicSavedDir());
        expected.replace(QStringLiteral("%F"), FileManager::getReceivedFileSavedDir());
        EXPECT_EQ(opened(), expected.isEmpty() ? QStringList() : QStringList{expected});
    }
}

// The message claims a length and an MD5, and the file on disk has to agree before it is
// previewed. "%PDF-1.4 mine" and "%PDF-1.4 your" both have 13 bytes, so only the MD5 tells them
// apart; "%PDF-1.4" has 8 and already fails on length. The upper-case MD5 shows that letter case
// does not matter, and "md5a", which is no MD5, leaves the decision to the length.
TEST_F(TalkScreenTest, OnlyTheMessagesOwnFileOnTheDeviceIsPreviewedUnderItsSafeName) {
    QDir().mkpath(FileManager::getReceivedFileSavedDir());
    const QString local = FileManager::getReceivedFileSavedDir() + QStringLiteral("/report.pdf");
    const QByteArray mine = "%PDF-1.4 mine";
    const QString mineMd5 = QString::fromLatin1(QCryptographicHash::hash(mine, QCryptographicHash::Md5).toHex());
    struct Case {
        const char* name;
        QByteArray onDisk;
        QString md5;
        bool preview;
    } cases[] = {
        {"its own file", mine, mineMd5.toUpper(), true},
        {"another file of the same name and length", "%PDF-1.4 your", mineMd5, false},
        {"another length", "%PDF-1.4", mineMd5, false},
        {"no MD5: the length decides", mine, QStringLiteral("md5a"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.onDisk);
        f.close();
        auto m = message(QStringLiteral("f"), 14, kPeer, QStringLiteral("http://127.0.0.1:9/d/report.pdf"), 3);
        // The name tries to climb out of the folder; the file must still be found as report.pdf
        // inside the received-files folder.
        m->mediaName = QStringLiteral("../../report.pdf");
        m->mediaMd5 = c.md5;
        m->mediaFileLength = mine.size();
        open({m});
        calls->clear();
        TalkBaseViewController::resetTapGates();
        tap(QStringLiteral("f"));
        // A tap opens exactly one tool either way; the case decides only whether that tool is the
        // preview.
        ASSERT_EQ(opened().size(), 1);
        EXPECT_EQ(opened().first().startsWith(QStringLiteral("preview:%1|report.pdf").arg(local)), c.preview)
            << opened().first().toStdString();
    }
}

TEST_F(TalkScreenTest, TheBrowserListsEveryLoadedPictureAndOpensAtTheTappedOne) {
    open({message(QStringLiteral("p1"), 6, kPeer, QStringLiteral("http://h.test/1.png"), 3),
          message(QStringLiteral("t"), 5, kMe),
          message(QStringLiteral("p2"), 6, kMe, QStringLiteral("2.png"))});
    calls->clear();
    tap(QStringLiteral("p2"));
    // The number after @ counts pictures, not rows: the text is skipped, so p2 is at 1. The peer's
    // web address stays as it is, while my bare file name is completed with the sent-pictures
    // folder.
    EXPECT_EQ(opened(), QStringList{QStringLiteral("pictures:http://h.test/1.png,%1/2.png@1")
                                        .arg(FileManager::getSendPicSavedDir())});
}

// Video and red packet have separate gates, so the first four taps give one of each. The refused
// tap at 999 ms does not start the second anew: the tap at 1000 ms passes, which it would not if
// refusals counted.
TEST_F(TalkScreenTest, VideoAndRedPacketTapsPassOncePerSecond) {
    open({message(QStringLiteral("v"), 16, kPeer, QStringLiteral("http://h.test/v.mp4"), 3),
          message(QStringLiteral("r"), 7, kPeer, QString(), 3)});
    calls->clear();
    tap(QStringLiteral("v"));
    tap(QStringLiteral("v"));
    tap(QStringLiteral("r"));
    tap(QStringLiteral("r"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("video:")).size(), 1);
    EXPECT_EQ(calls->startingWith(QStringLiteral("openRed:")).size(), 1);
    clock->advance(999);
    tap(QStringLiteral("v"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("video:")).size(), 1);
    clock->advance(1);
    tap(QStringLiteral("v"));
    tap(QStringLiteral("r"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("video:")).size(), 2);
    EXPECT_EQ(calls->startingWith(QStringLiteral("openRed:")).size(), 2);
}

TEST_F(TalkScreenTest, VideosStreamThroughTheCachingProxyTheFirstChatScreenStarts) {
    struct Case {
        const char* name;
        QString cacheDir;  // the proxy's folder; under a plain file it cannot start
        bool runs;
        const char* logLine;
    };
    // A plain file stands where the second case needs a folder, so the cache folder below it
    // cannot be made and the start fails on any machine.
    QFile plain(dataDir.file(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const Case cases[] = {
        {"started", dataDir.file(QStringLiteral("VideoCache")), true, "Proxy Start Success"},
        {"failed start", plain.fileName() + QStringLiteral("/VideoCache"), false, "Proxy Start Failure, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built with a limit of 1000 so that the check further down can see the chat screen
        // replace it with the default limit.
        VideoCacheProxy proxy({c.cacheDir, 1000});
        // The proxy is shared and the log capture set up before open(), because opening the chat
        // is what starts the proxy and writes the log line.
        VideoCacheProxy::setShared(&proxy);
        testsupport::LogCapture log;
        TalkBaseViewController::resetTapGates();
        open({message(QStringLiteral("v"), 16, kPeer, QStringLiteral("http://h.test/v 1.mp4"), 3),
              message(QStringLiteral("f"), 16, kPeer, QStringLiteral("clip.mp4"), 3)});
        EXPECT_EQ(proxy.isRunning(), c.runs);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine))) << log.all().toStdString();
        EXPECT_EQ(proxy.maxCacheLength(), VideoCacheProxy::kDefaultMaxCacheLength);
        calls->clear();
        tap(QStringLiteral("v"));
        // Lets the one-second video gate pass; otherwise the second tap would be dropped.
        clock->advance(1000);
        tap(QStringLiteral("f"));
        // The space in the address is encoded before the proxy sees it. The player gets the
        // proxy's address when the proxy runs and the encoded one when it does not, so a failed
        // start still leaves the video playable. The bare clip.mp4 goes around the proxy in both
        // cases.
        const QString encoded = QStringLiteral("http://h.test/v%201.mp4");
        const QString played = c.runs ? proxy.proxyURL(encoded) : encoded;
        if (c.runs) {
            EXPECT_EQ(proxy.originalURL(played), encoded);
        }
        EXPECT_EQ(opened(), (QStringList{QStringLiteral("video:%1|%2").arg(played, encoded),
                                         QStringLiteral("video:clip.mp4|clip.mp4")}));
        // A second chat screen does not start a running proxy again.
        stack.nav.reset();
        testsupport::drainMainQueue();
        testsupport::LogCapture again;
        open();
        // Only the text common to both log lines is searched. A running proxy is left alone, so
        // nothing is logged; after a failed start the next chat screen tries again and logs once
        // more.
        EXPECT_EQ(again.contains(QStringLiteral("Proxy Start")), !c.runs);
        // The screen has to go before the proxy does, since the proxy is a local of this loop
        // pass.
        stack.nav.reset();
        testsupport::drainMainQueue();
    }
    EXPECT_EQ(VideoCacheProxy::shared(), nullptr) << "a proxy leaves the process when it goes";
}

// ---- sends ----

TEST_F(TalkScreenTest, PickerResultsAreSentThroughTheServicesAndEndTheSend) {
    // Calls the screen's picker callbacks directly, as the picker would on completion. The
    // expected values come from the inputs: the image is 40x30, and "GIF89a...." is 10 bytes long,
    // sent with the given 64x48.
    open();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowPickingGif());
    calls->clear();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    screen->processImagePickerComplete(image, MLImagePickerWrapper::kTagAlbum);
    screen->processGifImagePickerComplete(QByteArray("GIF89a...."), 64, 48);
    screen->processVideoPickerComplete(QStringLiteral("/tmp/clip.mp4"), image);
    screen->processVoiceMessageSend(QStringLiteral("/tmp/1000_x.amr"));
    EXPECT_EQ(opened(), (QStringList{QStringLiteral("sendImage:40x30"), QStringLiteral("sendGif:10:64x48"),
                                     QStringLiteral("sendVideo:/tmp/clip.mp4:40"),
                                     QStringLiteral("sendVoice:/tmp/1000_x.amr")}));
}

TEST_F(TalkScreenTest, TextIsTrimmedOfSpacesAndTabsOnlyAndBlankTextIsNotSent) {
    open();
    calls->clear();
    // The last blank holds a newline, which trimming leaves in place, and it still must not be
    // sent.
    for (const char* blank : {"", "   ", "\t \t", " \n "}) screen->didPressSendButtonInKeybord(QString::fromUtf8(blank), {});
    EXPECT_EQ(opened(), QStringList());
    // Only the ends lose spaces and tabs. At the right the tab goes and the newline stops the
    // trimming, so the text sent is "hi [微笑]" with its newline. The second argument travels along
    // unchanged as q1.
    screen->didPressSendButtonInKeybord(QStringLiteral("  hi [微笑]\n\t"), QStringLiteral("q1"));
    EXPECT_EQ(opened(), QStringList{QStringLiteral("sendText:hi [微笑]\n|q1")});
}

TEST_F(TalkScreenTest, APickedDocumentIsCopiedIntoAFolderOfItsOwnNeverOverAReceivedFile) {
    QDir().mkpath(FileManager::getReceivedFileSavedDir());
    const QString received = FileManager::getReceivedFileSavedDir() + QStringLiteral("/notes.txt");
    {
        QFile f(received);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("received from the peer");
    }
    const QString picked = dataDir.file(QStringLiteral("notes.txt"));
    {
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // With a picker in the stack's services the file choice is answered by the fake, with the path
    // given here; without one the screen opens its own dialog, as the next test shows.
    stack.services.set<ChatFilePicker>(std::make_shared<talktest::FakeFilePicker>(calls, picked));
    open();
    calls->clear();
    // The same document is picked twice, so the two copies must not collide with each other any
    // more than with the received file.
    screen->chooseFileUpload();
    screen->chooseFileUpload();
    const QStringList sends = calls->startingWith(QStringLiteral("sendFile:"));
    ASSERT_EQ(sends.size(), 2);
    EXPECT_EQ(calls->startingWith(QStringLiteral("chooseFile:15")).size(), 2);
    QStringList paths;
    for (const QString& s : sends) {
        // Cuts the path out between the "sendFile:" prefix and the size at the end; a colon inside
        // the path survives. The size is 4, the length of "mine".
        const QString path = s.section(QLatin1Char(':'), 1, -2);
        EXPECT_TRUE(s.endsWith(QStringLiteral(":4"))) << s.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("notes.txt"));
        EXPECT_TRUE(path.startsWith(TalkFiles::pickedDocumentsDir() + QLatin1Char('/'))) << path.toStdString();
        paths << path;
    }
    EXPECT_NE(paths[0], paths[1]);
    QFile r(received);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("received from the peer"));
}

// The name filters pair up with the document types one to one, so both lists have to stay at
// fifteen entries.
TEST_F(TalkScreenTest, TheFileDialogOffersTheFifteenTypes) {
    open();
    EXPECT_EQ(TalkFiles::documentTypes().size(), 15);
    EXPECT_EQ(TalkFiles::documentTypes().first(), QStringLiteral("public.content"));
    EXPECT_EQ(TalkFiles::documentTypes().last(), QStringLiteral("public.audio"));
    const QStringList filters = screen->fileNameFilters();
    ASSERT_EQ(filters.size(), 15);
    EXPECT_EQ(filters[0], QStringLiteral("所有文件 (*)"));
    EXPECT_EQ(filters[5], QStringLiteral("PDF (*.pdf)"));
    EXPECT_FALSE(screen->fileDialogOpen());
    screen->chooseFileUpload();  // no picker installed: the view's dialog
    EXPECT_TRUE(screen->fileDialogOpen());
    screen->documentPickerCancelled();
    EXPECT_FALSE(screen->fileDialogOpen());
}

TEST_F(TalkScreenTest, OnlyHttpAddressesStream) {
    EXPECT_TRUE(TalkFiles::isStreamable(QStringLiteral("http://h.test/a.mp4")));
    EXPECT_TRUE(TalkFiles::isStreamable(QStringLiteral("HTTPS://h.test/a.mp4")));
    for (const char* no : {"file:///etc/passwd", "ftp://h.test/a.mp4", "a.mp4", "javascript:alert(1)", "http:///x.mp4",
                           "httpx://h/a.mp4", "/tmp/http://x.mp4"})
        EXPECT_FALSE(TalkFiles::isStreamable(QString::fromUtf8(no))) << no;
    EXPECT_EQ(TalkFiles::videoPlaybackAddress(QStringLiteral("../../x/evil.mp4")), QStringLiteral("evil.mp4"));
}

// ---- more panel ----

TEST_F(TalkScreenTest, TheMorePanelOffersRedPacketsOnlyWhenConfigured) {
    // The setting is changed before a screen opens, and the first chat is taken down before the
    // second one is built with the other value.
    services->redPackets = false;
    open();
    EXPECT_EQ(screen->bottomBoxMoreView()->shareMenuItems().size(), 3);
    stack.nav.reset();
    services->redPackets = true;
    open();
    const auto items = screen->bottomBoxMoreView()->shareMenuItems();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].actionId, 1);
    EXPECT_EQ(items[1].actionId, 2);
    EXPECT_EQ(items[2].actionId, 15);
    EXPECT_EQ(items[3].actionId, 20);
    EXPECT_EQ(items[3].title, QStringLiteral("发红包"));
}

TEST_F(TalkScreenTest, MorePanelItemsReachThePickersTheSheetAndTheRedPacketScreen) {
    open();
    calls->clear();
    // The action id alone picks what happens: the titles are empty and the second argument is just
    // a position.
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), 1), 0);
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), 2), 1);
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), 15), 2);
    ASSERT_TRUE(window.alerts()->top());
    auto* sheet = qobject_cast<UIAlertController*>(window.alerts()->top());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->actionTitles(), (QStringList{QStringLiteral("拍摄"), QStringLiteral("从手机相册选择"), QStringLiteral("取消")}));
    // The two numberings differ. Index 1 of the sheet is the phone's album and gives
    // "takeAlbumVideo", whereas chooseVideoSource(1) is the camera and gives "takeVideo".
    sheet->tapAction(1);
    screen->chooseVideoSource(1);
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), 20), 3);
    EXPECT_EQ(opened(), (QStringList{QStringLiteral("takeAlbum:1"), QStringLiteral("takePhoto"),
                                     QStringLiteral("takeAlbumVideo"), QStringLiteral("takeVideo"),
                                     QStringLiteral("sendRedScreen:10002|0|1")}));
    // An id that the panel does not know ends in a toast and opens nothing.
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), 99), 4);
    EXPECT_EQ(window.toast()->texts().last(), QStringLiteral("此功能暂未开放，敬请关注！"));
    EXPECT_EQ(screen->bottomBoxContentViewState(), 0);
}

TEST_F(TalkScreenTest, APaidRedPacketIsSentEvenAfterTheScreenClosed) {
    open();
    screen->didSelecteMoreMenuItem(MoreMenuItem(QString(), QString(), 20), 3);
    // The request left for the red-packet screen is held in a static of the fake, so it can be
    // used after the chat has gone, and it is emptied at the end to keep it out of later tests.
    // The send has to go through the engine, since no chat screen is left to carry it.
    auto delegate = talktest::FakeOpener::lastRedRequest.delegate;
    ASSERT_TRUE(delegate);
    stack.nav.reset();  // the chat goes while the user pays
    testsupport::drainMainQueue();
    delegate->sendRedEnvelope(77, 2, QStringLiteral("大吉大利"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("engineRed:")), QStringList{QStringLiteral("engineRed:77:2:大吉大利")});
    talktest::FakeOpener::lastRedRequest = {};
}

// ---- resend ----

TEST_F(TalkScreenTest, AFailedMessageIsResentAfterConfirmation) {
    open({message(QStringLiteral("x"), 6, kMe, QStringLiteral("a.png"), 2)});
    calls->clear();
    screen->listModel()->resend(rowOf(QStringLiteral("x")));
    auto* alert = qobject_cast<ConfirmAlertView*>(window.alerts()->top());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("消息重发确认"));
    EXPECT_EQ(alert->message(), QStringLiteral("该条消息没有发送成功,重发确认吗"));
    // Nothing may be sent while the question is open; the resend follows the sure button alone.
    EXPECT_EQ(opened(), QStringList());
    alert->buttonEvent(ConfirmAlertView::kSureTag);
    EXPECT_EQ(opened(), QStringList{QStringLiteral("resend:x")});
}

// Unlike other failed messages, a red packet gets a toast and no question, so no button exists
// that could send it a second time.
TEST_F(TalkScreenTest, AFailedRedPacketIsNeverResent) {
    open({message(QStringLiteral("r"), 7, kMe, QString(), 2)});
    calls->clear();
    screen->listModel()->resend(rowOf(QStringLiteral("r")));
    EXPECT_FALSE(window.alerts()->top());
    EXPECT_EQ(window.toast()->texts(), QStringList{QStringLiteral("红包消息暂不支持重发")});
    EXPECT_EQ(opened(), QStringList());
}

// ---- title, online line and the friend ----

TEST_F(TalkScreenTest, OpeningDoesNotMarkTheFriendOfflineTheOnlineLineWaitsForTheProfile) {
    // Holds back the answer to the profile request until releaseProfiles(), which makes the time
    // before the profile arrives visible to the test.
    services->holdProfiles = true;
    // A copy, so that the remark and status set here do not leak into the record the screen was
    // opened with.
    auto profile = std::make_shared<RosterElementEntity>(*friendRecord);
    profile->buddyRemark = QStringLiteral("二号");
    profile->liveStatus = 1;
    profile->isCert = QStringLiteral("1");
    services->profile = profile;
    open();
    EXPECT_EQ(screen->navTitle(), QStringLiteral("Demo Two"));
    // 2 stands for a status not known yet, beside 0 for offline and 1 for online. While it lasts
    // there is no online line, and the contact's stored status must not be touched.
    EXPECT_EQ(screen->navLiveState(), 2);
    EXPECT_EQ(screen->onlineText(), QString());
    EXPECT_EQ(calls->startingWith(QStringLiteral("updateContactOnline")), QStringList());
    EXPECT_EQ(calls->startingWith(QStringLiteral("front:")), QStringList{QStringLiteral("front:10002")});
    services->releaseProfiles();
    EXPECT_EQ(screen->navTitle(), QStringLiteral("二号"));
    EXPECT_TRUE(screen->navCertified());
    EXPECT_EQ(screen->onlineText(), QStringLiteral("ꔷ 在线"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("updateContactOnline")), QStringList{QStringLiteral("updateContactOnline:1|10002")});
    EXPECT_EQ(calls->startingWith(QStringLiteral("updateChatName")), QStringList{QStringLiteral("updateChatName:二号|c2c-1|0")});
    EXPECT_EQ(screen->buddyRemark(), QStringLiteral("二号"));
}

// Without a remark the nickname takes its place, also in what is stored.
TEST_F(TalkScreenTest, AFriendWithoutRemarkGivesTheNicknameAndTheSameStatusFetchesOnce) {
    auto profile = std::make_shared<RosterElementEntity>(*friendRecord);
    profile->liveStatus = 0;
    services->profile = profile;
    open();
    EXPECT_EQ(screen->onlineText(), QStringLiteral("ꔷ 离线"));
    EXPECT_EQ(calls->startingWith(QStringLiteral("updateBuddyRemark")), QStringList{QStringLiteral("updateBuddyRemark:Demo Two|10002")});
    ASSERT_TRUE(services->onlineObserver);
    calls->clear();
    // The entries are nickname, status and user id. The first call changes the status from 0 to 1
    // and fetches the profile, the repeat changes nothing, and the third is about someone else, so
    // one fetch remains.
    const QStringList status{QStringLiteral("Demo Two"), QStringLiteral("1"), kPeer};
    services->onlineObserver(status);
    services->onlineObserver(status);
    services->onlineObserver({QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("10003")});
    EXPECT_EQ(calls->startingWith(QStringLiteral("fetchUserInfo")).size(), 1);
}

TEST_F(TalkScreenTest, DeletingThisFriendReturnsToTheRootAnotherFriendDoesNot) {
    // The chat needs a screen beneath it here, because otherwise there would be nothing to return
    // to.
    auto* root = pushedOverARoot();
    NotificationCenter::defaultCenter().post(NotificationCenter::deleteFriend, QStringLiteral("10003"));
    EXPECT_EQ(stack.nav->topViewController(), screen);
    NotificationCenter::defaultCenter().post(NotificationCenter::deleteFriend, kPeer);
    EXPECT_EQ(stack.nav->topViewController(), root);
}

TEST_F(TalkScreenTest, TheChatActionsGoInOnLoadAndEverySignInAndOutWhenTheScreenGoes) {
    open();
    EXPECT_EQ(calls->startingWith(QStringLiteral("action:")), QStringList{QStringLiteral("action:in")});
    // A new sign-in while the chat is open announces it again, which makes two calls in all.
    NotificationCenter::defaultCenter().post(NotificationCenter::CONNECT_IM_SUCCEED);
    EXPECT_EQ(calls->startingWith(QStringLiteral("action:")).size(), 2);
    stack.nav.reset();
    // The queue is drained before looking, so that anything the closing screen posted has run by
    // then.
    testsupport::drainMainQueue();
    EXPECT_EQ(calls->startingWith(QStringLiteral("action:")).last(), QStringLiteral("action:out"));
}

TEST_F(TalkScreenTest, TappingMyAvatarOpensMyProfileTheFriendsOpensTheirsWhileTheChatIsOnTop) {
    auto profile = std::make_shared<RosterElementEntity>(*friendRecord);
    // Set before the chat opens, so that the friend's record is there when the avatar is tapped.
    services->profile = profile;
    open({message(QStringLiteral("mine"), 5, kMe), message(QStringLiteral("theirs"), 5, kPeer, {}, 3)});
    calls->clear();
    screen->didTapAvatar(0, screen->listModel()->messageAt(rowOf(QStringLiteral("mine"))));
    screen->didTapAvatar(1, screen->listModel()->messageAt(rowOf(QStringLiteral("theirs"))));
    EXPECT_EQ(opened(), (QStringList{QStringLiteral("ownProfile"), QStringLiteral("friendInfo:10002|0")}));
}

// On leaving, the last message is reported if its sequence number is above my read position. With
// my message at 9 and the earlier one from the peer at 3, 9 is told; after the position is raised
// to 9 it no longer is. A number of 0 means none has been given yet and is not told. The peer's
// message at 7 was acknowledged while the chat was opening, so leaving adds nothing.
TEST_F(TalkScreenTest, LeavingTellsThePeerOfTheLastShownMessageAboveMyReadPosition) {
    struct Case {
        const char* what;
        QString lastFrom;
        qint64 lastSeq;
        qint64 readUpTo;  // my read position after the screen's own receipts
        QStringList told;
    };
    const Case cases[] = {
        {"the peer's message, read already on arrival", kPeer, 7, 0, {}},
        {"my own message above my read position", kMe, 9, 0, {QStringLiteral("c2c-1:10001:10002:9:0")}},
        {"my own message at my read position", kMe, 9, 9, {}},
        {"no sequence number yet", kMe, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls->clear();
        auto earlier = message(QStringLiteral("a"), 5, kPeer, {}, 3);
        earlier->seq = 3;
        auto last = message(QStringLiteral("last"), 5, c.lastFrom, {}, c.lastFrom == kMe ? 1 : 3);
        last->seq = c.lastSeq;
        // Puts a clear second between the two messages, so the one meant to be last really is the
        // last one shown.
        last->time = earlier->time + 1000;
        open({earlier, last});
        // Raised after open(), because opening sends receipts and moves the position by itself.
        if (c.readUpTo > 0) source->raiseOwnReadSeq(QStringLiteral("c2c-1"), c.readUpTo);
        calls->clear();
        source->receipts.clear();
        stack.nav.reset();  // the screen goes
        testsupport::drainMainQueue();
        EXPECT_EQ(source->receipts, c.told);
        EXPECT_EQ(calls->lines.last(), QStringLiteral("action:out"));  // after the receipt
    }
}

// Recording has to block the bar, the touches and the back button together, since leaving would
// take the screen away under the finger. Cancelling gives them back, and the same back press then
// returns to the root.
TEST_F(TalkScreenTest, WhileRecordingTheNavigationBarTakesNoTouches) {
    auto* root = pushedOverARoot();
    ASSERT_EQ(stack.nav->topViewController(), screen);
    screen->didStartRecordingVoiceAction();
    EXPECT_FALSE(screen->navigationItem()->barInteractive());
    EXPECT_FALSE(screen->touchesEnabled());
    screen->backBtnPressed();  // the back button while the finger holds the talk button
    EXPECT_EQ(stack.nav->topViewController(), screen);
    screen->didCancelRecordingVoiceAction();
    EXPECT_TRUE(screen->navigationItem()->barInteractive());
    screen->backBtnPressed();
    EXPECT_EQ(stack.nav->topViewController(), root);
}

TEST_F(TalkScreenTest, TheFullScreenRecordersSendIsConvertedAndTheRecorderCloses) {
    // In place before the recorder is opened, so that it catches the route and with it the
    // callback that the test calls below in the recorder's stead.
    testsupport::RouteRecorder<Routes::VoiceRecord> recorders;
    open();
    struct Case {
        const char* what;
        double seconds;
        bool sent;
    };
    for (const Case& c : {Case{"a recording of 1.5 s", 1.5, true}, Case{"under a second", 0.9, false}}) {
        SCOPED_TRACE(c.what);
        calls->clear();
        screen->gotoVoiceRecord();
        ASSERT_NE(stack.nav->presentedNavigationController(), nullptr);
        const QString caf = QDir(dataDir.path()).filePath(QStringLiteral("rec.caf"));
        // The file is written anew in each pass, because the screen removes it both after sending
        // and after dropping it.
        ASSERT_TRUE(writeCaf(caf, c.seconds));
        recorders.last<Routes::VoiceRecord>().didFinishWithAudioAtPath(caf);
        testsupport::drainMainQueue();
        const QStringList voices = calls->startingWith(QStringLiteral("sendVoice:"));
        if (c.sent) {
            ASSERT_EQ(voices.size(), 1);
            EXPECT_TRUE(voices.first().endsWith(QLatin1String(".amr")));
            // "sendVoice:" has 10 characters, so the rest is the path. The file has to begin with
            // the six bytes that mark an AMR recording; the extension alone would not prove a
            // conversion.
            QFile amr(voices.first().mid(10));
            ASSERT_TRUE(amr.open(QIODevice::ReadOnly));
            EXPECT_EQ(amr.read(6), QByteArray("#!AMR\n"));
        } else {
            EXPECT_TRUE(voices.isEmpty());
        }
        EXPECT_FALSE(QFile::exists(caf));  // converted or dropped, never left behind
        EXPECT_EQ(stack.nav->presentedNavigationController(), nullptr);  // the recorder closed
    }
}

}  // namespace

}  // namespace test_talk_screen
