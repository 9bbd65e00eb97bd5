// Voice messages against the local server with the fake player: a recording is checked and
// uploaded with its three form fields (0 and 1,048,577 bytes refused with the warning), an
// incoming voice downloads from the address the server answered, decodes and plays, one voice
// stops the other, and a bare name missing on the device warns.
#include "support/CountingUploadHost.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "chat/voice/AmrConversion.h"
#include "chat/voice/AudioDevices.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ClientConfig.h"
#include "server/FileDownloadHelper.h"
#include "server/FileUploadHelper.h"
#include "storage/FileManager.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_voice_messages_server {

using namespace chat;

namespace {

// The chat's voice files, not the storage helper of the same name that they run for uploads.
using chat::FaSoundHelper;

// The tests sign in as demo1 and demo2, so the server has to be seeded with the demo accounts.
testsupport::DevServer& server() {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    return testsupport::suiteDevServer(o);
}

// Keeps what each upload sent and passes it on.
using RecordingHost = testsupport::CountingUploadHost;

// A demo user of the server as the voice files see an account.
class DevVoiceAccount final : public VoiceAccount {
public:
    // Keeps a reference to the user, who has to outlive the account. Uploads go through the
    // recording host to the real one, so the server receives them while the test reads what was
    // sent.
    explicit DevVoiceAccount(testsupport::DevUser& user)
        : user_(user),
          host(std::make_shared<RecordingHost>(
              std::make_shared<FileManagerUploadHost>(TransferContext::fromSharedContext(user)))),
          fm_(std::make_shared<FileManager>(user.uid(), host)) {}

    QString currentLoginUserId() const override { return user_.uid(); }
    // Counts the request, then runs a real transfer. The helper is a temporary that is gone when
    // the call returns, while the download goes on and reports through the callbacks.
    void downloadCommonFile(const QString& url, const QString& dir, Progress pg, Complete complete) override {
        ++downloads;
        FileDownloadHelper(user_.uid(), TransferContext::fromSharedContext(user_)).downloadCommonFile(url, dir, pg, complete);
    }
    void showToastWarn(const QString& text) override { user_.toasts.showToastWarn(text); }
    std::shared_ptr<FileManager> fileManager() const override { return fm_; }

    QStringList toasts() const { return user_.toasts.shown; }
    void clearToasts() { user_.toasts.shown.clear(); }

    // Counts requests, whether or not they succeed, so 0 shows that an item never tried.
    int downloads = 0;

private:
    testsupport::DevUser& user_;

public:
    // Declared before fm_ on purpose: members are built in this order, and fm_ takes the host in
    // its initializer. Moving it below would hand over a pointer that is not built yet.
    std::shared_ptr<RecordingHost> host;

private:
    std::shared_ptr<FileManager> fm_;
};

// Both users run in one process and share one voice folder and one cache. A test that wants the
// receiver to download therefore has to remove the sender's files first.
class VoiceOnServer : public ::testing::Test {
protected:
    VoiceOnServer() {
        // The order matters: the in-memory secret store and the server's configuration have to be
        // in place before the users sign in, and the accounts are built on the signed-in users.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(server().clientConfigPath());
        // An EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        // The missing value is therefore guarded by the condition below.
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) {
            config = *loaded.config;
            ClientConfig::install(config);
        }
        audio::AudioBackend::install(fakeAudio);
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
        sender = signIn(QStringLiteral("demo1"));
        receiver = signIn(QStringLiteral("demo2"));
        senderVoice = std::make_shared<DevVoiceAccount>(*sender);
        receiverVoice = std::make_shared<DevVoiceAccount>(*receiver);
    }
    ~VoiceOnServer() override {
        AudioMediaItem::stopPlayRequestNotificatin_POST(QString());
        // These names come from addresses the server answered, so each test lists the cached files
        // it made.
        for (const QString& path : cached) QFile::remove(path);
        audio::AudioBackend::install(nullptr);
        SecretStore::setShared(nullptr);
    }

    std::unique_ptr<testsupport::DevUser> signIn(const QString& name) {
        auto user = testsupport::DevUser::signIn(server(), name);
        // Points uploads at the test server, before the account is built and takes its transfer
        // context from this user.
        user->ip->BASE_URL_UPLOAD = server().httpBase();
        return user;
    }

    // Records a voice of that many milliseconds into the voice folder; its file name.
    static QString record(int ms, int amplitude) {
        const QString path = amr::encodePcmToAmrFile(audio::FakeAudio::tone(amplitude, ms), 1, 16,
                                                      FaSoundHelper::getSendVoiceSavedDir());
        EXPECT_FALSE(path.isEmpty());
        return QFileInfo(path).fileName();
    }
    // A missing file and an empty one both give empty bytes; comparisons with a recorded voice
    // fail in either case.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Exactly one side is expected to change: failures for a refused or failed upload, data for
    // the server's answer.
    struct Upload {
        int failures = 0;
        std::optional<QVariant> data;
    };
    // Sends the recording through the voice-upload step and waits for its end.
    Upload upload(const QString& name) {
        // Shared with the callbacks, because the upload may end after the wait has timed out and
        // this function has returned.
        auto out = std::make_shared<Upload>();
        FaSoundHelper helper(senderVoice);
        int processing = 0;
        // The leading :: picks the storage helper's constant; the plain name means the chat's
        // class here.
        helper.processVoiceUpload(name, ::FaSoundHelper::kChatVoice, [&processing] { ++processing; },
                                  [out] { ++out->failures; }, [out](const QVariant& d) { out->data = d; });
        // The processing callback has to come exactly once and before the call returns, also for a
        // recording that is refused afterwards.
        EXPECT_EQ(processing, 1);
        EXPECT_TRUE(testsupport::waitUntil([out] { return out->failures > 0 || out->data.has_value(); }, 30000));
        return *out;
    }
    // Uploads a recording and removes it from the device, as on the receiver's phone; the address.
    QString sent(int ms, int amplitude, QByteArray* amrOut) {
        const QString name = record(ms, amplitude);
        const QString path = FaSoundHelper::getSendVoiceSavedPath(name);
        *amrOut = read(path);
        const Upload u = upload(name);
        EXPECT_TRUE(u.data.has_value());
        // Sender and receiver share the folder, so with the file left in place the receiver's tap
        // would play it without any download.
        QFile::remove(path);
        // The address the server put into its answer, or an empty string when the upload failed.
        return u.data ? u.data->toMap().value(QStringLiteral("sourceFile")).toString() : QString();
    }

    testsupport::ScopedDataDir dataDir;
    QStringList cached;  // decoded voices to remove afterwards
    ClientConfig config;
    std::shared_ptr<audio::FakeAudio> fakeAudio = std::make_shared<audio::FakeAudio>();
    std::unique_ptr<testsupport::DevUser> sender;
    std::unique_ptr<testsupport::DevUser> receiver;
    std::shared_ptr<DevVoiceAccount> senderVoice;
    std::shared_ptr<DevVoiceAccount> receiverVoice;
};

TEST_F(VoiceOnServer, RecordingsAreCheckedThenUploadedWithTheThreeFormFields) {
    ASSERT_TRUE(server().isRunning()) << server().errorText().toStdString();
    // The limit is 1 MiB inclusive: 1024 x 1024 = 1048576 bytes are sent, one more is refused. A
    // missing file is treated like an empty one, with the same warning.
    const struct {
        const char* name;
        qint64 size;  // -1: no file
        bool uploads;
        const char* toast;
    } cases[] = {
        {"empty.amr", 0, false, "发送的语音文件大小为0，发送失败！"},
        {"missing.amr", -1, false, "发送的语音文件大小为0，发送失败！"},
        {"one-byte-over.amr", 1048577, false, "发送的语音文件过大，发送失败！"},
        {"exactly-one-mebibyte.amr", 1048576, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        senderVoice->clearToasts();
        senderVoice->host->uploads = 0;
        const QString name = QString::fromLatin1(c.name);
        const QString path = FaSoundHelper::getSendVoiceSavedPath(name);
        // A leftover of that name would turn the missing case into a different one.
        QFile::remove(path);
        if (c.size >= 0) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The content has no AMR header, yet the largest allowed file is uploaded: the check
            // before sending looks at the size, not at the format.
            ASSERT_EQ(f.write(QByteArray(c.size, '\x3c')), c.size);
        }
        const Upload u = upload(name);
        EXPECT_EQ(senderVoice->host->uploads, c.uploads ? 1 : 0);
        EXPECT_EQ(u.data.has_value(), c.uploads);
        // The warning reaches the window on the main thread's next turn.
        if (*c.toast) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return !senderVoice->toasts().isEmpty(); }, 5000));
        }
        // One more turn, so that a second warning, or one after a successful upload, would also be
        // seen.
        QCoreApplication::processEvents();
        EXPECT_EQ(senderVoice->toasts(), *c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList());
        if (!c.uploads) continue;
        EXPECT_EQ(senderVoice->host->lastName, name);
        EXPECT_EQ(senderVoice->host->lastFields.value("user_uid").toString(), sender->uid());
        EXPECT_EQ(senderVoice->host->lastFields.value("file_name").toString(), name);
        // The token field is derived from the configured upload token by adding _token.
        EXPECT_EQ(senderVoice->host->lastFields.value("token").toString(), config.uploadToken + "_token");
        // The answer has to be an address that an item will fetch and that ends in the uploaded
        // name, since the receiver derives its file names from it.
        const QString address = u.data->toMap().value(QStringLiteral("sourceFile")).toString();
        EXPECT_TRUE(FaSoundHelper::isFetchable(address)) << address.toStdString();
        EXPECT_EQ(QUrl(address).fileName(), name);
    }
    // No name at all: nothing is sent and no warning shows.
    senderVoice->clearToasts();
    senderVoice->host->uploads = 0;
    auto failed = std::make_shared<int>(0);
    // Without a name the failure callback comes during the call, so the count is read without
    // waiting. The processing and success callbacks are null here.
    FaSoundHelper(senderVoice).processVoiceUpload(std::nullopt, ::FaSoundHelper::kChatVoice, nullptr,
                                                  [failed] { ++*failed; }, nullptr);
    EXPECT_EQ(*failed, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(senderVoice->host->uploads, 0);
    EXPECT_TRUE(senderVoice->toasts().isEmpty());
}

TEST_F(VoiceOnServer, AnIncomingVoiceDownloadsDecodesAndPlaysAndOneStopsTheOther) {
    ASSERT_TRUE(server().isRunning()) << server().errorText().toStdString();
    QByteArray amrA, amrB;
    // Different lengths and amplitudes, so the played bytes tell the two voices apart.
    const QString a = sent(400, 7000, &amrA);
    const QString b = sent(600, 12000, &amrB);
    ASSERT_TRUE(a.startsWith(server().httpBase())) << a.toStdString();
    ASSERT_FALSE(FaSoundHelper::isExistsSendVoiceSavedPath(a)) << "the receiver has no copy";
    for (const QString& address : {a, b}) {
        cached << AudioMediaItem::generateAudioCachePath(address);
        // A decoded copy left in the cache would let the tap play without a download.
        QFile::remove(cached.last());
    }

    // A fetchable address passes through unchanged, so the item downloads from the server. The
    // sender's id is not the receiver's, which makes the voice incoming.
    AudioMediaItem itemA(FaSoundHelper::audioFileNameForMedia(a), 0.4, receiverVoice, sender->uid());
    AudioMediaItem itemB(FaSoundHelper::audioFileNameForMedia(b), 0.6, receiverVoice, sender->uid());
    EXPECT_FALSE(itemA.appliesMediaViewMaskAsOutgoing());

    itemA.tappedMediaItem();
    EXPECT_TRUE(itemA.downloading());
    EXPECT_TRUE(itemA.progressVisible());
    // The wait covers the transfer, the decode and the start of the player; the toasts in the
    // message tell which of them failed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return itemA.isPlaying(); }, 20000)) << receiverVoice->toasts().join("|").toStdString();
    EXPECT_FALSE(itemA.progressVisible());
    EXPECT_TRUE(itemA.animating());
    ASSERT_EQ(fakeAudio->played().size(), 1);
    EXPECT_EQ(fakeAudio->played().at(0), amr::decodeAmrToWav(amrA));
    EXPECT_EQ(read(FaSoundHelper::getSendVoiceSavedPath(a)), amrA) << "kept in the voice folder";
    EXPECT_EQ(read(itemA.cachePath()), amr::decodeAmrToWav(amrA)) << "the decoded voice is cached";

    itemB.tappedMediaItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return itemB.isPlaying(); }, 20000));
    EXPECT_FALSE(itemA.isPlaying()) << "B's start stopped A";
    EXPECT_FALSE(itemA.animating());
    EXPECT_EQ(fakeAudio->played().last(), amr::decodeAmrToWav(amrB));

    // A again: from the cache, stopping B; no further download.
    itemA.tappedMediaItem();
    EXPECT_TRUE(itemA.isPlaying());
    EXPECT_FALSE(itemB.isPlaying());
    // One download for each voice: the third tap found the cached WAV.
    EXPECT_EQ(receiverVoice->downloads, 2);
    EXPECT_TRUE(receiverVoice->toasts().isEmpty());
}

TEST_F(VoiceOnServer, ABareNameMissingOnTheDeviceWarnsThatTheDownloadFailed) {
    ASSERT_TRUE(server().isRunning()) << server().errorText().toStdString();
    // A bare name becomes a path in the voice folder, where no such file exists, and a path is no
    // address to download from.
    AudioMediaItem item(FaSoundHelper::audioFileNameForMedia(QStringLiteral("12000_nowhere.amr")), 12, receiverVoice,
                        sender->uid());
    // The cache is asked before the voice folder, so an old entry under this name would play and
    // hide the failure.
    QFile::remove(item.cachePath());
    item.tappedMediaItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !receiverVoice->toasts().isEmpty(); }, 20000));
    EXPECT_EQ(receiverVoice->toasts(), QStringList{QStringLiteral("语音留言文件下载失败！")});
    EXPECT_FALSE(item.isPlaying());
    EXPECT_EQ(receiverVoice->downloads, 0) << "a local path is never fetched";

    // An address of the server that holds nothing fails the same way, after asking.
    AudioMediaItem gone(server().httpBase() + QStringLiteral("/download/0123456789abcdef0123456789abcdef/x.amr"), 3,
                        receiverVoice, sender->uid());
    receiverVoice->clearToasts();
    QFile::remove(gone.cachePath());
    gone.tappedMediaItem();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !receiverVoice->toasts().isEmpty(); }, 20000));
    EXPECT_EQ(receiverVoice->toasts(), QStringList{QStringLiteral("语音留言文件下载失败！")});
    // The first item added nothing to the counter, so the 1 is this item's single request: the
    // address is http, and only the server can tell that it holds nothing.
    EXPECT_EQ(receiverVoice->downloads, 1);
}

}  // namespace

}  // namespace test_voice_messages_server
