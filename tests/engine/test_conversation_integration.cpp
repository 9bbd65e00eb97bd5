// The message engine between a headless account (demo1) and a bare peer link (demo2) on the local
// server: sends with their receipts, losses and resends, recalls, read receipts, the published
// conversation list and the dialog model's history pages. Timers and the network clock are fake.
#include "EngineFixture.h"

#include "engine/ConversationManager.h"
#include "engine/DialogViewModel.h"
#include "engine/SessionsManager.h"
#include "storage/Dialog.h"
#include "storage/FaSoundHelper.h"
#include "storage/FileManager.h"
#include "transport/QoS4SendDaemon.h"
#include "support/DevUser.h"
#include "support/TestVideo.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

using namespace enginetest;

namespace {

// True only when the file opened and took every byte, so a short write counts as a failure. Empty
// contents succeed, since 0 bytes written equals a size of 0; the empty recording case relies on
// that. The file is closed on return, before its path goes to the engine.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Both values sit behind shared pointers because the send callback keeps its own reference to the
// code and may run after this struct is gone.
struct Sent {
    // The outer pointer is set from the start, but the message inside stays null until sendText
    // finds one in the shown list. Check *message before using it.
    std::shared_ptr<ChatMessagePtr> message = std::make_shared<ChatMessagePtr>();
    // -100 stands for "no result yet". Tests that wait for a result poll until the value changes
    // from it.
    std::shared_ptr<int> code = std::make_shared<int>(-100);
};

}  // namespace

// Tests start with demo1 signed in through the engine, demo2 signed in on a bare link, and chatId
// naming their conversation. The usual pattern is to note the size of shownMessages, send, then
// read the entry at that old size as the new message.
class ConversationTest : public EngineTest {
protected:
    // A fatal assertion inside a called function returns only from that function, so
    // HasFatalFailure is checked after the base set-up and after signIn. Without those checks the
    // rest would run on a half-built account.
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        context->ip->BASE_URL_UPLOAD = server->httpBase();
        signIn();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(peer.open(server->imAddress()));
        ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
        cm = account->conversationManager();
        sm = account->sessionsMgr();
        auto roster = account->contactMgr()->rosterById(demo2.uid);
        // The roster's gId wins and chatid is used only when gId is empty. Packets from both sides
        // must carry this same id to land in one conversation.
        chatId = roster->gId.isEmpty() ? roster->chatid : roster->gId;
        ASSERT_FALSE(chatId.isEmpty());
        // Shown messages, as the open chat would receive them.
        auto shown = shownMessages;
        // The second argument is the fingerprint of the message being replaced, as the recall test
        // shows. The list is captured by shared pointer, so a late callback still has somewhere to
        // write.
        cm->updateMessages([shown](const ChatMessagePtr& m, const QString& fp) { shown->append({m, fp}); });
    }

    // Sends a text to demo2 and returns the message the engine built.
    Sent sendText(const QString& text) {
        Sent s;
        // The size before the send is also the index at which the new message will appear, which
        // works because sendPlainText shows the message before it returns.
        const qsizetype before = shownMessages->size();
        auto code = s.code;
        cm->sendPlainText(demo2.uid, QStringLiteral("Demo One"), text, chatId, {}, 0, [code](int c) { *code = c; });
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded here and the next line guards the read. The caller then gets a null message.
        EXPECT_GT(shownMessages->size(), before);
        if (shownMessages->size() > before) *s.message = shownMessages->at(before).first;
        return s;
    }

    // Gives -1 when there is no row, which no real status uses here: 0 is waiting for a receipt, 1
    // is delivered and 2 is failed. Polling can therefore start before the row exists.
    qint64 storedStatus(const QString& fp) {
        auto m = storedMessage(fp);
        return m ? m->sendStatus : -1;
    }

    // A chat packet from the peer link to demo1.
    QString peerSends(const QJsonObject& extra) {
        // The fake clock stands still between calls, so the time alone would give two packets the
        // same fingerprint. The counter keeps them apart.
        const QString fp = QStringLiteral("peer-%1-%2").arg(clock->nowMs()).arg(++peerCount);
        QJsonObject p{{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", demo1.uid},
                      {"gId", chatId}, {"txt", "hi"}, {"fp", fp}, {"time", clock->nowMs()}, {"name", "Demo Two"}};
        // Inserting an existing key replaces its value, so extra can both add fields and override
        // the defaults. For example, {"msgType", 98} with a sourceFp turns the plain text into a
        // recall.
        for (auto it = extra.begin(); it != extra.end(); ++it) p.insert(it.key(), it.value());
        peer.send(p);
        // Read back from the packet, because extra may have replaced the generated fingerprint.
        return p.value("fp").toString();
    }

    RawImClient peer;
    std::shared_ptr<ConversationManager> cm;
    std::shared_ptr<SessionsManager> sm;
    QString chatId;
    std::shared_ptr<QList<QPair<ChatMessagePtr, QString>>> shownMessages =
        std::make_shared<QList<QPair<ChatMessagePtr, QString>>>();
    int peerCount = 0;
};

TEST_F(ConversationTest, TextReachesPeerAndIsDeliveredWithTheRowWrittenFirst) {
    Sent s = sendText(QStringLiteral("hello peer"));
    ASSERT_TRUE(*s.message);
    // No wait is needed: the result callback runs inside sendPlainText. The code says that the
    // transport took the packet, while delivery shows later as status 1.
    EXPECT_EQ(*s.code, ConversationManager::kSendOk);
    const QString fp = (*s.message)->fp;
    // The row existed before the packet left, so the receipt always finds it.
    const auto got = peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == fp; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value("txt").toString(), QStringLiteral("hello peer"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 1; }));
    // The receipt also ends the daemon's tracking. If the fingerprint stayed there, the delivered
    // message would be sent again.
    EXPECT_FALSE(QoS4SendDaemon::sharedInstance().exist(fp));
}

TEST_F(ConversationTest, WithheldReceiptsFailTheMessageAfter300SecondsAndALostReceiptLeadsToAResend) {
    // With every receipt dropped the packet still reaches the peer, but the sender never learns of
    // it.
    control.control({{"receiptLossPercent", 100}});
    Sent lost = sendText(QStringLiteral("into the void"));
    ASSERT_TRUE(*lost.message);
    const QString fp = (*lost.message)->fp;
    ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == fp; }));
    EXPECT_EQ(storedStatus(fp), 0);
    // Resent every 5 s without receipts, then given up.
    for (int i = 0; i < 62; ++i) {
        // 62 steps of 5 s make 310 s, just past the 300 s limit. Small steps with event processing
        // in between let each resend run at its own time; one big jump would not exercise them one
        // by one.
        clock->advanceSeconds(5);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 2; }));
    EXPECT_EQ(peer.countFp(fp), 1) << "the server relays a resent packet once";

    // One lost receipt: the daemon's resend gets the next one.
    control.control({{"receiptLossPercent", 100}});
    Sent second = sendText(QStringLiteral("second try"));
    const QString fp2 = (*second.message)->fp;
    ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == fp2; }));
    // Receipts come back only once the peer has the first copy. Turned on earlier, the first send
    // could get its receipt and the resend would go untested. The status check below confirms that
    // the message is still waiting.
    control.control({{"receiptLossPercent", 0}});
    EXPECT_EQ(storedStatus(fp2), 0);
    // A single step equals the resend interval, so one resend is enough to bring the status from 0
    // to 1.
    clock->advanceSeconds(5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp2) == 1; }));
}

// The age limit binds automatic resends only and includes its edge: an age of exactly
// kResendWindowMs is sent, 1 ms more is refused with status 2, and a manual resend goes out even
// at ten times the window.
TEST_F(ConversationTest, ResendRulesFollowTheMessageAge) {
    struct Case {
        const char* name;
        qint64 ageMs;
        bool isAuto;
        qint64 status;  // status right after the resend call
        bool sent;
    } cases[] = {
        {"automatic within the window", ConversationManager::kResendWindowMs, true, 0, true},
        {"automatic past the window", ConversationManager::kResendWindowMs + 1, true, 2, false},
        {"manual whatever the age", 10 * ConversationManager::kResendWindowMs, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = std::make_shared<ChatMessage>();
        // Age and mode together differ in each case, so the cases never share a row or a
        // fingerprint at the peer.
        m->fp = QStringLiteral("resend-%1-%2").arg(c.ageMs).arg(c.isAuto);
        m->type = 0;
        m->msgType = 5;
        m->route = QStringLiteral("2");
        m->fid = demo1.uid;
        m->tid = demo2.uid;
        m->gId = chatId;
        m->txt = QStringLiteral("again");
        // The age is measured against the fake clock, which does not advance by itself. With a
        // real clock the case at the exact edge would slip past the window before the call.
        m->time = clock->nowMs() - c.ageMs;
        // A resend works on a message that already has a history row. The row must be there first,
        // or the later status checks would find nothing.
        onDb([&](MyDataBase& db) { return db.chatMsgHistoryTable()->insertMessage(*m); });
        auto statuses = std::make_shared<QList<QPair<qint64, bool>>>();
        // Collects the status changes of this case as pairs of status and replace flag. It is
        // disposed at the end of the loop body so that it does not go on collecting during the
        // next case.
        const DisposablePtr watching = cm->updateSendStautsMesssage(
            [statuses](const ChatMessagePtr& x, bool replace) { statuses->append({x->sendStatus, replace}); });
        cm->reSendMessage(m, c.isAuto);
        // No wait here: the first status is reported before reSendMessage returns. Only the first
        // entry is compared, since a receipt may add a later one with status 1.
        ASSERT_FALSE(statuses->isEmpty());
        EXPECT_EQ(statuses->first().first, c.status);
        EXPECT_EQ(statuses->first().second, c.sent) << "a resend replaces the shown copy";
        const auto isResend = [&](const QJsonObject& p) { return p.value("fp").toString() == m->fp; };
        if (!c.sent) {
            // Nothing went out: a text sent after it reaches the peer with no copy of it ahead.
            Sent after = sendText(QStringLiteral("after the refused resend"));
            ASSERT_TRUE(*after.message);
            const QString afterFp = (*after.message)->fp;
            ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == afterFp; }));
            // This relies on packets of one link arriving in order. Once the later text is there,
            // a resend sent before it would already be in the received list.
            EXPECT_FALSE(std::any_of(peer.received.cbegin(), peer.received.cend(), isResend));
        } else {
            EXPECT_TRUE(peer.waitFor(isResend).has_value());
        }
        if (c.sent) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return storedStatus(m->fp) == 1; }));
        } else {
            EXPECT_EQ(storedStatus(m->fp), 2);
        }
        watching->dispose();
    }
}

TEST_F(ConversationTest, FileAndPictureMessagesUploadThenReachThePeer) {
    const QString dir = dataDir.path();
    const QString filePath = dir + QStringLiteral("/notes.txt");
    // The text is 17 bytes long, the size handed to sendFile in the case table. Change both
    // together.
    ASSERT_TRUE(writeFile(filePath, "some file content"));
    const QString voicePath = dir + QStringLiteral("/voice.amr");
    ASSERT_TRUE(writeFile(voicePath, "#!AMR\n0123456789012345678901234567890"));
    const QString videoPath = dir + QStringLiteral("/clip.mp4");
    // These bytes are no playable clip. The send takes its picture and size from the image passed
    // along with the path.
    ASSERT_TRUE(writeFile(videoPath, QByteArray(4096, 'v')));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    struct Case {
        const char* name;
        quint64 msgType;
        // The four send methods take different arguments. Wrapping each in a function that needs
        // only the result callback lets one loop check them all.
        std::function<void(ConversationManager::SendResult)> send;
    } cases[] = {
        {"file", 14, [&](auto done) { cm->sendFile(filePath, 17, demo2.uid, chatId, "Demo One", 0, done); }},
        {"voice", 15, [&](auto done) { cm->sendVoice(voicePath, demo2.uid, chatId, "Demo One", 0, done); }},
        {"picture", 6, [&](auto done) { cm->sendImage(image, demo2.uid, chatId, "Demo One", 0, done); }},
        {"video", 16, [&](auto done) { cm->sendVideo(videoPath, image, demo2.uid, chatId, "Demo One", 0, done); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = shownMessages->size();
        auto code = std::make_shared<int>(-100);
        c.send([code](int x) { *code = x; });
        // Unlike a text, a media message may be shown after the call has returned, so the test
        // polls before it reads the entry.
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessages->size() > before; }));
        const ChatMessagePtr m = shownMessages->at(before).first;
        EXPECT_EQ(m->msgType, c.msgType);
        // The result comes after the upload, hence the longer limit than for the steps that
        // involve no transfer.
        ASSERT_TRUE(testsupport::waitUntil([&] { return *code != -100; }, 20000));
        EXPECT_EQ(*code, ConversationManager::kSendOk);
        const auto got = peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == m->fp; });
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->value("media").toString().isEmpty());
        // The packet must carry the uploaded address. An empty value or the message's own
        // fingerprint in its place would give the receiver nothing to fetch.
        EXPECT_NE(got->value("media").toString(), m->fp);
        ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(m->fp) == 1; }));
        // The row is written before the upload with a local name and must be updated afterwards.
        // Otherwise the sender's history and the packet would point at different things.
        EXPECT_EQ(storedMessage(m->fp)->media, got->value("media").toString()) << "the uploaded address is stored";
    }
}

TEST_F(ConversationTest, VideoAndVoiceKeepTheirLocalFilesAndSizes) {
    const QString dir = dataDir.path();
    const QString videoPath = dir + QStringLiteral("/holiday.mov");
    ASSERT_TRUE(writeFile(videoPath, QByteArray(2048, 'x')));
    QImage cover(40, 30, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    const qsizetype before = shownMessages->size();
    cm->sendVideo(videoPath, cover, demo2.uid, chatId, "Demo One", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessages->size() > before; }));
    const ChatMessagePtr video = shownMessages->at(before).first;
    // Shown at once from the prepared copy: its name, the cover's name and size.
    EXPECT_TRUE(video->media.endsWith(QStringLiteral(".mov")));
    // The message holds a bare file name, and the folder is added when the file is looked up, as
    // the next line does.
    EXPECT_FALSE(video->media.contains(QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(FileManager::getSendVideoSavedDir() + QLatin1Char('/') + video->media));
    EXPECT_TRUE(QFile::exists(videoPath)) << "the picked video stays where it was";
    // Width and height come from the 40 by 30 cover, since the 2048 filler bytes hold no picture
    // to measure.
    EXPECT_EQ(video->width, 40);
    EXPECT_EQ(video->height, 30);
    ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == video->fp; }));

    // A recording outside the voice folder is copied in and sent under its own name.
    const QString voicePath = dir + QStringLiteral("/rec-1.amr");
    ASSERT_TRUE(writeFile(voicePath, "#!AMR\n" + QByteArray(300, '\x3c')));
    const qsizetype beforeVoice = shownMessages->size();
    cm->sendVoice(voicePath, demo2.uid, chatId, "Demo One", 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessages->size() > beforeVoice; }));
    const ChatMessagePtr voice = shownMessages->at(beforeVoice).first;
    // The voice copy keeps the name of the picked file, while for the video only the suffix is
    // checked.
    EXPECT_EQ(voice->media, QStringLiteral("rec-1.amr"));
    EXPECT_TRUE(FaSoundHelper::isExistsSendVoiceSavedPath(voice->media));
    ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == voice->fp; }));
}

TEST_F(ConversationTest, VoiceRecordingsThatAreEmptyOrOverOneMebibyteAreRefusedWithAWarning) {
    // The recordings are written straight into the voice folder, so it has to exist before the
    // first one. mkpath also succeeds when the folder is already there.
    QDir().mkpath(FaSoundHelper::getSendVoiceSavedDir());
    // The limit is inclusive: kVoiceLimit bytes are sent, kVoiceLimit + 1 are refused, and 0 bytes
    // are refused with a warning of their own.
    struct Case {
        const char* name;
        qint64 size;
        int code;
        QString warning;
    } cases[] = {
        {"empty", 0, ConversationManager::kUploadFailed, QStringLiteral("发送的语音文件大小为0，发送失败！")},
        {"one byte over", FaSoundHelper::kVoiceLimit + 1, ConversationManager::kUploadFailed,
         QStringLiteral("发送的语音文件过大，发送失败！")},
        {"exactly the limit", FaSoundHelper::kVoiceLimit, ConversationManager::kSendOk, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Naming the file after its size, such as 0.amr for the empty one, keeps the cases from
        // overwriting each other.
        const QString path = FaSoundHelper::getSendVoiceSavedPath(QStringLiteral("%1.amr").arg(c.size));
        ASSERT_TRUE(writeFile(path, QByteArray(c.size, 'a')));
        // Warnings pile up in the shared context. Without clearing, the warning of one case would
        // break the exact comparison in the next.
        context->toasts.warnings.clear();
        const qsizetype before = shownMessages->size();
        auto code = std::make_shared<int>(-100);
        cm->sendVoice(path, demo2.uid, chatId, "Demo One", 0, [code](int x) { *code = x; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return *code != -100; }, 20000));
        EXPECT_EQ(*code, c.code);
        // A refused recording is shown as well. The user sees it as a failed message instead of
        // having it vanish.
        ASSERT_GT(shownMessages->size(), before);
        const QString fp = shownMessages->at(before).first->fp;
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == fp; }));
            EXPECT_TRUE(context->toasts.warnings.isEmpty());
        } else {
            EXPECT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 2; })) << "a refused recording is stored as failed";
            // Compared as a whole list, so a second warning for the same recording fails the test
            // too.
            EXPECT_TRUE(testsupport::waitUntil([&] { return context->toasts.warnings == QStringList{c.warning}; }))
                << context->toasts.warnings.join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(ConversationTest, AlreadyUploadedVideoAndVoiceAreSentDirectlyWithTheirAddresses) {
    // No file is placed at these addresses. They serve as text that must arrive at the peer
    // unchanged, with no new upload in between.
    const QString video = server->httpBase() + QStringLiteral("/files/clip.mp4");
    const QString cover = server->httpBase() + QStringLiteral("/files/clip.jpg");
    const qsizetype before = shownMessages->size();
    auto videoCode = std::make_shared<int>(-100);
    cm->sendVideo1(video, cover, demo2.uid, chatId, "Demo One", 0, [videoCode](int c) { *videoCode = c; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessages->size() > before; }));
    const ChatMessagePtr v = shownMessages->at(before).first;
    const auto gotVideo = peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == v->fp; });
    ASSERT_TRUE(gotVideo);
    EXPECT_EQ(*videoCode, ConversationManager::kSendOk);
    EXPECT_EQ(gotVideo->value("msgType").toInteger(), 16);
    EXPECT_EQ(gotVideo->value("media").toString(), video);
    EXPECT_EQ(gotVideo->value("mediaAlbum").toString(), cover);
    EXPECT_FALSE(gotVideo->contains("width")) << "no size for a forwarded video";

    // The voice send waits for the hand-over: the result is there when the call returns.
    const QString voice = server->httpBase() + QStringLiteral("/files/rec.amr");
    int voiceCode = -100;
    // Capturing a local variable by reference works only because the callback runs before
    // sendVoice1 returns. Were the send to become asynchronous, this would need a shared pointer
    // like videoCode.
    cm->sendVoice1(voice, 7, demo2.uid, chatId, "Demo One", 0, [&voiceCode](int c) { voiceCode = c; });
    EXPECT_EQ(voiceCode, ConversationManager::kSendOk);
    const ChatMessagePtr a = shownMessages->last().first;
    EXPECT_EQ(a->msgType, 15u);
    const auto gotVoice = peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == a->fp; });
    ASSERT_TRUE(gotVoice);
    EXPECT_EQ(gotVoice->value("media").toString(), voice);
    // The duration given by the caller travels as mediaRuntime; nothing here measures the
    // recording.
    EXPECT_EQ(gotVoice->value("mediaRuntime").toInteger(), 7);
    for (const QString& fp : {v->fp, a->fp}) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 1; }));
        EXPECT_TRUE(storedMessage(fp)->media.startsWith(server->httpBase()));
    }
}

TEST_F(ConversationTest, RecallReplacesTheMessageOnlyForItsSenderAndItsConversation) {
    const QString original = peerSends({{"txt", "oops"}});
    // The recall needs the original row to act on, so the test waits for it before going on.
    ASSERT_TRUE(waitStored(original));
    // demo2 may not recall demo1's message.
    Sent mine = sendText(QStringLiteral("mine"));
    const QString mineFp = (*mine.message)->fp;
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(mineFp) == 1; }));
    // Sent before the valid recall on purpose. Once the later one is stored, this one has had its
    // turn, so its missing row means that it was ignored and not merely late.
    const QString forged = peerSends({{"msgType", 98}, {"sourceFp", mineFp}, {"txt", "Demo Two 撤回一条消息"}});
    // A recall from the peer for its own message.
    const QString recall = peerSends({{"msgType", 98}, {"sourceFp", original}, {"txt", "Demo Two 撤回一条消息"}});
    ASSERT_TRUE(waitStored(recall));
    EXPECT_TRUE(storedMessage(original)->revoked);
    EXPECT_FALSE(storedMessage(mineFp)->revoked) << "a recall of someone else's message is ignored";
    EXPECT_FALSE(storedMessage(forged));
    // The open chat saw the notice take the recalled message's place.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The pair's second value must be the recalled fingerprint. With an empty one the chat
        // would add the notice at the end and leave the old text standing.
        for (const auto& s : *shownMessages)
            if (s.first->fp == recall) return s.second == original;
        return false;
    }));

    // demo1 recalls its own message: the peer receives the recall packet; nothing shown here.
    const qsizetype shownBefore = shownMessages->size();
    auto code = std::make_shared<int>(-100);
    cm->withDraw(demo2.uid, chatId, mineFp, QStringLiteral("Demo One"), 0, [code](int c) { *code = c; });
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(shownMessages->size(), shownBefore);
    // withDraw does not hand back the fingerprint of its packet, so the packet is recognised by
    // its type 98 and the message it names.
    ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) {
        return p.value("msgType").toInteger() == 98 && p.value("sourceFp").toString() == mineFp;
    }));
}

TEST_F(ConversationTest, ReadReceiptsRaiseTheReadMarkAndMarkTheMessage) {
    Sent s = sendText(QStringLiteral("read me"));
    const QString fp = (*s.message)->fp;
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 1; }));
    auto receipts = std::make_shared<int>(0);
    cm->updateDidReadStautsMesssage([receipts](const ChatMessagePtr&) { ++*receipts; });
    const qint64 before = cm->didReadMaxSeq(chatId);
    // The higher number goes first. With a mark of 10 before, 17 arrives and then 15, and the mark
    // must stay at 17; in the other order a plain overwrite would pass as well.
    for (qint64 seq : {before + 7, before + 5}) {
        peer.send({{"route", "8"}, {"type", 0}, {"msgType", 18}, {"fid", demo2.uid}, {"tid", demo1.uid},
                   {"gId", chatId}, {"readFp", fp}, {"seq", seq},
                   {"fp", QStringLiteral("rd-%1").arg(seq)}, {"time", clock->nowMs()}});
    }
    // Both receipts have to be handled before the mark is read, or the test could pass before the
    // lower number had any effect.
    ASSERT_TRUE(testsupport::waitUntil([&] { return *receipts == 2; }));
    EXPECT_EQ(cm->didReadMaxSeq(chatId), before + 7) << "the read mark only rises";
    // An empty conversation id has no mark and gives 0.
    EXPECT_EQ(cm->didReadMaxSeq(QString()), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return storedMessage(fp)->didRead; }));
}

TEST_F(ConversationTest, PublishedListCarriesUnreadTotalsDraftsPinsAndMutes) {
    auto lists = std::make_shared<QList<MessageDtoList>>();
    auto totals = std::make_shared<QList<QList<qint64>>>();
    keep.push_back(sm->subscribeSessionsListUpdate().start([lists](const MessageDtoList& l) { lists->append(l); }));
    keep.push_back(sm->allUnReadMessagesCountSignal().start([totals](const QList<qint64>& t) { totals->append(t); }));
    // Looks in the newest published list only and gives null when nothing has been published or
    // the conversation is missing. The waits therefore test the pointer before reading a field.
    auto row = [&](const QString& gid) -> MessageDtoPtr {
        if (lists->isEmpty()) return nullptr;
        for (const auto& e : lists->last())
            if (e->gId == gid) return e;
        return nullptr;
    };
    const QString a = peerSends({{"txt", "one"}});
    peerSends({{"txt", "two"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(chatId) && row(chatId)->num == 2; }));
    EXPECT_EQ(row(chatId)->msg, QStringLiteral("two"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !totals->isEmpty() && totals->last().value(0) == 2; }));

    // A draft in another conversation moves it to the top; a pin beats the newer draft.
    const QString other = QStringLiteral("draft-conv");
    // The draft must be newer than the two texts. On a clock that stands still all three would
    // share a time, and the order would prove nothing.
    clock->advance(1000);
    sm->updateChatDraft(QStringLiteral("unsent"), QStringLiteral("Somebody"), QStringLiteral("42"), other, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(other) && lists->last().first()->gId == other; }));
    // A conversation known only by its draft appears as a text row with an empty message. The
    // draft itself is fetched through findChatDraft.
    EXPECT_EQ(row(other)->msgType, 5u);
    EXPECT_TRUE(row(other)->msg.isEmpty());
    EXPECT_EQ(sm->findChatDraft(other, 0), QStringLiteral("unsent"));
    sm->setAlwaysTop(true, *row(chatId));
    ASSERT_TRUE(testsupport::waitUntil([&] { return lists->last().first()->gId == chatId; }));

    // A muted conversation leaves the total.
    account->muteGid(chatId, true);
    // The recount publishes its totals before it returns, so the next line reads them without
    // waiting.
    sm->loadUnReadCount();
    EXPECT_EQ(totals->last().value(0), 0);
    account->muteGid(chatId, false);
    sm->loadUnReadCount();
    EXPECT_EQ(totals->last().value(0), 2);

    // The friend-request entry counts and forms the second value.
    sm->addAddFriendReqMergeAlarm(QStringLiteral("Alice"), clock->nowMs(), 3, true, false);
    // The first value is the grand total, 2 unread texts plus 3 requests giving 5. The second
    // repeats the 3 requests alone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return totals->last() == QList<qint64>({5, 3}); }));

    // Marking read clears the count.
    sm->markReadOrUnread(row(chatId), true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(chatId)->num == 0; }));
    Q_UNUSED(a);
}

TEST_F(ConversationTest, ABurstOfChangesGivesOnlyAFewLoads) {
    auto lists = std::make_shared<int>(0);
    keep.push_back(sm->subscribeSessionsListUpdate().start([lists](const MessageDtoList&) { ++*lists; }));
    // Work left over from sign-in may still cause loads. Draining first keeps those out of the
    // difference measured below.
    account->queues()->drain();
    const int before = sm->loadCount();
    // 100 changes queued on the database queue while it is held busy.
    account->queues()->dbQueue()->async([this] {
        for (int i = 0; i < 100; ++i) {
            auto m = std::make_shared<ChatMessage>();
            m->type = 0;
            m->msgType = 5;
            m->fid = demo2.uid;
            m->tid = demo1.uid;
            // The remainder spreads the 100 messages over ten conversations, burst-0 to burst-9,
            // with ten messages each.
            m->gId = QStringLiteral("burst-%1").arg(i % 10);
            m->fp = QStringLiteral("burst-fp-%1").arg(i);
            m->txt = QStringLiteral("x");
            m->time = clock->nowMs() + i;
            // The final 1 adds one unread message, so every call leaves a trace in the sum at the
            // end.
            sm->addChatMessageAlarm(m, QStringLiteral("Burst"), 1);
        }
    });
    account->queues()->drain();
    // The first drain runs the burst. The second catches work that the burst itself put on the
    // queues.
    account->queues()->drain();
    const int loads = sm->loadCount() - before;
    EXPECT_GE(loads, 1);
    // One load for each change would give 100. The lower bound above makes sure that the merging
    // does not swallow the last update.
    EXPECT_LE(loads, 3);
    qint64 total = 0;
    for (const auto& e : sm->allSession())
        if (e->gId.startsWith("burst-")) total += e->num;
    // Merged loads must not lose counts: ten conversations with ten unread each make 100.
    EXPECT_EQ(total, 100);
}

TEST_F(ConversationTest, DialogPagesBackThroughALongHistoryWithoutGapsOrRepeats) {
    // 230 messages, many sharing a time, stored straight into the history.
    const qint64 base = clock->nowMs() - 1000000;
    ChatMessageList rows;
    for (int i = 0; i < 230; ++i) {
        auto m = std::make_shared<ChatMessage>();
        m->type = 0;
        m->msgType = 5;
        m->fid = (i % 2) ? demo1.uid : demo2.uid;
        m->tid = (i % 2) ? demo2.uid : demo1.uid;
        m->gId = chatId;
        m->fp = QStringLiteral("hist-%1").arg(i, 4, 10, QLatin1Char('0'));
        m->txt = QString::number(i);
        // Integer division gives seven messages in a row the same time: 0 to 6 get base, 7 to 13
        // get base + 10, and 229 gets base + 320. Paging by time alone would skip or repeat
        // messages where a page ends inside such a group.
        m->time = base + (i / 7) * 10;
        m->sendStatus = 1;
        rows.append(m);
    }
    ASSERT_EQ(onDb([&](MyDataBase& db) { return db.chatMsgHistoryTable()->insertMessages(rows); }), 230);

    auto roster = account->contactMgr()->rosterById(demo2.uid);
    auto model = DialogViewModel::create(Dialog::c2cDialog(roster), account);
    int pages = 0;
    int lastLoaded = -1;
    // The round limit stops the test from looping for ever should the model keep answering.
    for (int guard = 0; guard < 20; ++guard) {
        lastLoaded = -1;
        model->loadChatMessageHistory([&](const ChatMessageList&, int n) { lastLoaded = n; });
        // Running into the time limit is the normal way out: when no answer comes for a further
        // page, the loop takes the history as finished.
        const bool got = testsupport::waitUntil([&] { return lastLoaded >= 0; }, 1500);
        if (!got) break;
        ++pages;
    }
    const ChatMessageList shown = model->messages();
    QSet<QString> fps;
    for (const auto& m : shown) fps.insert(m->fp);
    EXPECT_EQ(shown.size(), 230);
    // The two counts catch different faults. A gap lowers the number of shown messages, while a
    // repeat leaves fewer distinct fingerprints than messages.
    EXPECT_EQ(fps.size(), 230);
    EXPECT_GE(pages, 230 / ChatMsgHistoryTable::kHistoryPageSize);
    // Equal neighbours are allowed, because groups of seven share a time.
    for (qsizetype i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1]->time, shown[i]->time);

    // Live events: a new message is added once; the same fingerprint again only takes its seq.
    auto refreshes = std::make_shared<int>(0);
    model->onMessagesChanged([refreshes](const DialogViewModel::MessageChanges&) { ++*refreshes; });
    const QString live = peerSends({{"txt", "live"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->messages().size() == 231; }));
    EXPECT_EQ(model->messages().last()->fp, live);
    EXPECT_EQ(*refreshes, 1);
    model->refreshMessage(model->messages().last(), QString());
    // A refresh could be queued and arrive late. Running the events first makes the unchanged
    // count below meaningful.
    QCoreApplication::processEvents();
    EXPECT_EQ(*refreshes, 1);
    // Unseen count: remembered message never moves back.
    EXPECT_EQ(model->updateLastReadMessage(model->messages().last()), 0);
    // Index 200 has 30 newer messages behind it. A mark that moved back would report those 30; it
    // stays at the newest message, so the answer is 0.
    EXPECT_EQ(model->updateLastReadMessage(model->messages().at(200)), 0);

    // A model of another conversation leaves this one's live events to it.
    auto group = DialogViewModel::create(Dialog::groupDialog(demoGroup(), "g"), account);
    const QString after = peerSends({{"txt", "after"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->messages().size() == 232; }));
    EXPECT_EQ(model->messages().last()->fp, after);
    // The group model was alive when the last message came in, so its empty list shows that it
    // filtered by conversation.
    EXPECT_TRUE(group->messages().isEmpty());
}

TEST_F(ConversationTest, TheServerRelaysOnlyRecallsOfTheRecallersOwnMessages) {
    // A second link of demo1 sees what the server relays to demo1.
    RawImClient mirror;
    ASSERT_TRUE(mirror.open(server->imAddress()));
    ASSERT_EQ(mirror.signIn(demo1.uid, demo1.token), 200);
    Sent mine = sendText(QStringLiteral("keep me"));
    const QString mineFp = (*mine.message)->fp;
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(mineFp) == 1; }));
    const QString own = peerSends({{"txt", "own"}});
    const QString forged = peerSends({{"msgType", 98}, {"sourceFp", mineFp}});
    const QString allowed = peerSends({{"msgType", 98}, {"sourceFp", own}});
    // The forged recall went out before the allowed one on the same link. Once the allowed one
    // arrives, a count of 0 for the forged one means it was withheld, not delayed.
    ASSERT_TRUE(mirror.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == allowed; }));
    EXPECT_EQ(mirror.countFp(forged), 0);
    EXPECT_EQ(mirror.countFp(own), 1);
}

TEST_F(ConversationTest, RejectionNoticesFailTheMessageAndOnlyNinetyOneIsShown) {
    struct Case {
        qint64 msgType;
        bool shown;
    } cases[] = {{90, false}, {91, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msgType);
        // Receipts are held back so that the message is still pending when the notice arrives. A
        // delivered message would already have left the daemon.
        control.control({{"receiptLossPercent", 100}});
        Sent s = sendText(QStringLiteral("refused %1").arg(c.msgType));
        const QString fp = (*s.message)->fp;
        ASSERT_TRUE(QoS4SendDaemon::sharedInstance().exist(fp));
        // The fake clock is not moved in this loop, so no resend comes due to fetch a receipt
        // before the notice does its work.
        control.control({{"receiptLossPercent", 0}});
        auto failed = std::make_shared<QStringList>();
        const DisposablePtr watching = cm->updateSendStautsMesssage([failed](const ChatMessagePtr& m, bool) {
            if (m->sendStatus == 2) failed->append(m->fp);
        });
        const QString notice = QStringLiteral("notice-%1").arg(c.msgType);
        // sourceFp names the refused message, while fp belongs to the notice. The checks below
        // follow them separately: the first must fail, and the second is stored only for 91.
        push(demo1.uid, {{"msgType", c.msgType}, {"type", 0}, {"tid", demo1.uid},
                         {"gId", chatId}, {"sourceFp", fp}, {"fp", notice}, {"txt", "refused"}});
        ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 2; }));
        EXPECT_TRUE(failed->contains(fp));
        EXPECT_FALSE(QoS4SendDaemon::sharedInstance().exist(fp)) << "a rejected message is not sent again";
        if (c.shown) EXPECT_TRUE(waitStored(notice));
        else EXPECT_FALSE(storedMessage(notice));
        watching->dispose();
    }
}

// The server relays one-to-one chats between friends only, never from a user the receiver
// blacklisted: it answers such a text with msgType 90 instead of a receipt, and the message
// stays failed on the sender's device, not sent again.
TEST_F(ConversationTest, ATextToAStrangerOrToWhoBlacklistedTheUserStaysFailed) {
    const Session stranger = session(QStringLiteral("zhouxun"));
    RawImClient strangerLink;
    ASSERT_TRUE(strangerLink.open(server->imAddress()));
    ASSERT_EQ(strangerLink.signIn(stranger.uid, stranger.token), 200);
    // demo2 ends the friendship and blacklists demo1.
    const auto two = testsupport::DevUser::signIn(*server, QStringLiteral("demo2"));
    ASSERT_TRUE(two->post(QStringLiteral("api/friend/deleteFriend"), {{"friendUid", demo1.uid}, {"type", "2"}}).ok);

    const struct {
        const char* name;
        QString to;
        RawImClient* receiver;
    } cases[] = {{"a stranger", stranger.uid, &strangerLink}, {"who blacklisted the user", demo2.uid, &peer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ids are compared as numbers. As text, "10" sorts before "9", so the pair 9 and 10
        // would give 10_9 instead of 9_10.
        const qint64 a = demo1.uid.toLongLong(), b = c.to.toLongLong();
        const QString conversation = QStringLiteral("%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
        const qsizetype before = shownMessages->size();
        auto code = std::make_shared<int>(-100);
        cm->sendPlainText(c.to, QStringLiteral("Demo One"), QStringLiteral("to %1").arg(c.name), conversation, {}, 0,
                          [code](int x) { *code = x; });
        ASSERT_GT(shownMessages->size(), before);
        const QString fp = shownMessages->at(before).first->fp;
        // The transport result and the server's verdict are separate: the callback reports success
        // here, and the refusal turns the stored status to 2 afterwards.
        EXPECT_EQ(*code, ConversationManager::kSendOk) << "the transport took it";
        ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(fp) == 2; }));
        EXPECT_FALSE(QoS4SendDaemon::sharedInstance().exist(fp)) << "not sent again";
        // Three steps of 5 s give the daemon three chances to resend. Neither the status nor the
        // receiver's count may change.
        for (int i = 0; i < 3; ++i) {
            clock->advanceSeconds(5);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(storedStatus(fp), 2);
        EXPECT_EQ(c.receiver->countFp(fp), 0);
    }
}

TEST_F(ConversationTest, DialogShowsARecallInPlaceAndIgnoresOtherConversations) {
    auto roster = account->contactMgr()->rosterById(demo2.uid);
    auto model = DialogViewModel::create(Dialog::c2cDialog(roster), account);
    auto refreshes = std::make_shared<int>(0);
    model->onMessagesChanged([refreshes](const DialogViewModel::MessageChanges&) { ++*refreshes; });
    const QString original = peerSends({{"txt", "soon gone"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->messages().size() == 1; }));
    const QString recall = peerSends({{"msgType", 98}, {"sourceFp", original}, {"txt", "Demo Two 撤回一条消息"}});
    // value(0) gives null for an empty list, which guards the index access behind it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->messages().value(0) && model->messages()[0]->fp == recall; }));
    EXPECT_EQ(model->messages().size(), 1);
    // One refresh for the arrival and one for the recall. The recall replaces the entry, so the
    // size stays at 1.
    EXPECT_EQ(*refreshes, 2);

    // A failure of a message elsewhere, and our own sent message here.
    cm->asyncProcessFailMessage(QStringLiteral("elsewhere-fp"), 0, QStringLiteral("other-conversation"));
    model->sendPlainText(QStringLiteral("from the dialog"), QString(), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->messages().size() == 2; }));
    const QString sent = model->messages().last()->fp;
    ASSERT_TRUE(testsupport::waitUntil([&] { return model->messages().last()->sendStatus == 1; }));
    // The receipt updates the entry already shown. A different fingerprint would mean that the
    // message had been replaced or added a second time.
    EXPECT_EQ(model->messages().last()->fp, sent);
    EXPECT_EQ(model->senderName(), QStringLiteral("Demo One"));
}

namespace {

// The picture at an address of the local server; a null image when none arrives.
QImage fetchPicture(const QString& address) {
    // Declared before the reply so that it is destroyed after it; the reply must not outlive its
    // manager.
    QNetworkAccessManager net;
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(address))));
    if (!testsupport::waitUntil([&] { return reply->isFinished(); }, 20000)) return {};
    // Data that is no readable picture also gives a null image, so callers check for null once for
    // both failures.
    return QImage::fromData(reply->readAll());
}

// Samples the centre pixel only, with wide margins, because picture and video encoding shift
// colours a little. Pure blue passes and pure red fails on both the blue and the red test.
bool mostlyBlue(const QImage& image) {
    if (image.isNull()) return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.blue() > 150 && c.red() < 100 && c.green() < 100;
}

}  // namespace

TEST_F(ConversationTest, AVideoReachesThePeerWithACoverWhetherOrNotTheServerMakesOne) {
    QImage cover(64, 48, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    struct Case {
        const char* name;
        bool realClip;  // the server makes its own cover (red) only from a real clip
    } cases[] = {{"bytes the server cannot read: the shown cover is uploaded", false},
                 {"a real clip: the server's first frame is the cover", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString videoPath = dataDir.path() + QStringLiteral("/cover-%1.mp4").arg(c.realClip ? 1 : 0);
        QString why;
        if (c.realClip) {
            if (!testsupport::writeTestVideo(videoPath, 64, 48, 3, 0, why, testsupport::kRed)) {
                // Records the failure and moves on, so that a clip that cannot be written does not
                // hide the result of another case.
                ADD_FAILURE() << why.toStdString();
                continue;
            }
        } else {
            ASSERT_TRUE(writeFile(videoPath, QByteArray(3000, 'v')));
        }
        const qsizetype before = shownMessages->size();
        auto code = std::make_shared<int>(-100);
        cm->sendVideo(videoPath, cover, demo2.uid, chatId, "Demo One", 0, [code](int x) { *code = x; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownMessages->size() > before; }));
        const ChatMessagePtr m = shownMessages->at(before).first;
        const auto got = peer.waitFor([&](const QJsonObject& p) { return p.value("fp").toString() == m->fp; });
        ASSERT_TRUE(got);
        EXPECT_EQ(*code, ConversationManager::kSendOk);
        const QString album = got->value("mediaAlbum").toString();
        // The cover must be an address on the server in both cases; a local file name would be
        // useless to the peer.
        ASSERT_TRUE(album.startsWith(server->httpBase())) << album.toStdString();
        const QImage picture = fetchPicture(album);
        ASSERT_FALSE(picture.isNull()) << album.toStdString();
        // The sender's cover is blue and the clip's frames are red, so the colour tells where the
        // picture came from. With realClip false the picture must be blue, with true it must not.
        EXPECT_EQ(mostlyBlue(picture), !c.realClip) << "the cover comes from " << (c.realClip ? "the clip" : "the sender");
        ASSERT_TRUE(testsupport::waitUntil([&] { return storedStatus(m->fp) == 1; }));
        EXPECT_EQ(storedMessage(m->fp)->mediaAlbum, album) << "the sender keeps the address it sent";
    }
}
