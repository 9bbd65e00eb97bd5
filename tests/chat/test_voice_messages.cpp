// The voice bubble without a server: its sizes and texts, safe names and cache paths, one voice
// in the whole application (the fake player), the cache before the voice folder before a
// download, one download at a time, a decode that gives no WAV, and the bubble's view.
#include "chat/ChatScreens.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/FaSoundHelper.h"
#include "MessageListDemo.h"
#include "chat/list/MessageListModel.h"
#include "chat/stickers/StickerSets.h"
#include "chat/voice/AmrConversion.h"
#include "chat/voice/AudioDevices.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/app/AppWindow.h"
#include "support/QmlHarness.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <gtest/gtest.h>

using namespace chat;

namespace {

// The chat's voice files, not the storage helper of the same name that they run for uploads.
using chat::FaSoundHelper;

// Downloads wait until the test finishes them; toasts are kept.
class FakeVoiceAccount : public VoiceAccount {
public:
    // Holds one request as the item made it. The callbacks are kept, not called, so a test can
    // look at the item while the download is still pending.
    struct Download {
        QString url, dir;
        Progress pg;
        Complete complete;
    };
    // Compared with an item's sender id to tell own from incoming: 1001 is own, the 2002 most
    // tests use is incoming. Tests clear it to act as if nobody were signed in.
    QString uid = QStringLiteral("1001");
    QStringList toasts;
    QList<Download> downloads;

    QString currentLoginUserId() const override { return uid; }
    // Opens no connection. A request ends only when a test calls finish() or one of the stored
    // callbacks, so the order of progress and completion is the test's choice.
    void downloadCommonFile(const QString& url, const QString& dir, Progress pg, Complete complete) override {
        downloads.append({url, dir, std::move(pg), std::move(complete)});
    }
    void showToastWarn(const QString& text) override { toasts << text; }
    // These tests upload nothing, so the account has no file manager to offer.
    std::shared_ptr<FileManager> fileManager() const override { return nullptr; }

    // Writes the content into the download's folder and completes it.
    void finish(int index, const QByteArray& content, const QString& name) {
        // A copy, not a reference: a callback may lead to another download, and appending to the
        // list could move its elements while this one is in use.
        const Download d = downloads.at(index);
        QDir().mkpath(d.dir);
        const QString path = d.dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Reports half of the content, then completion follows without a report of the full size.
        // For empty content this is 0 of 0, so the item also has to stand a total of zero.
        if (d.pg) d.pg(content.size() / 2, content.size());
        // The transfer counts as a success whatever the bytes are. That lets the decode tests
        // separate a failed download from a file that arrived but cannot be played.
        if (d.complete) d.complete(true, path);
    }
};

// The same arguments have to give the same bytes, since tests encode a voice again to compare it
// with what was played. Different lengths and amplitudes keep two voices apart.
QByteArray amrVoice(int ms, int amplitude = 8000) {
    return amr::encodePcm(audio::FakeAudio::tone(amplitude, ms), 1, 16).amr;
}

// A failed ASSERT leaves only this helper, not the test that called it; the failure is recorded
// and the test goes on without a complete file.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(content), content.size());
}

// Delivers what was posted to the main thread, which no running event loop does here. Needed
// before looking at effects that come a turn later, such as the prompt after a voice ends.
void drainMainQueue() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Shared set-up: the fake player is installed for the whole process and the account records
// downloads. Members are built before the constructor body runs, so fakeAudio already exists when
// it is installed, and test bodies make their items after that.
class VoiceMessages : public ::testing::Test {
protected:
    VoiceMessages() {
        audio::AudioBackend::install(fakeAudio);
        // The expected toasts are compared as Chinese text, so the language must not depend on the
        // machine or on an earlier test.
        MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    }
    ~VoiceMessages() override {
        // The test body's items are gone by now, but work they posted may still wait. It is
        // delivered while the fake back end is still installed, before the null one replaces it.
        AudioMediaItem::stopPlayRequestNotificatin_POST(QString());
        drainMainQueue();
        // The decoded voices this test made (their names carry the process id).
        const QString mark = QStringLiteral("_%1_").arg(QCoreApplication::applicationPid());
        QDir cacheDir(AudioMediaItem::audioCacheDir());
        // entryList() returns a finished list, so removing files during the loop does not disturb
        // it.
        for (const QString& name : cacheDir.entryList(QDir::Files))
            if (name.contains(mark)) cacheDir.remove(name);
        audio::AudioBackend::install(nullptr);
    }

    // An item whose voice (a unique name, so that other tests' caches do not answer) is at the address.
    std::unique_ptr<AudioMediaItem> item(const QString& name, double seconds = 3, const QString& fid = "2002") {
        // The address is http, so the item regards it as fetchable, yet the fake account never
        // connects to it. The default sender differs from the account's user, which makes the
        // voice incoming.
        return std::make_unique<AudioMediaItem>(QStringLiteral("http://127.0.0.1:1/download/0/") + name, seconds,
                                                account, fid);
    }
    // The process id separates parallel runs and the time separates successive tests. Two names
    // made within the same millisecond differ only by their stem, so a test that needs two voices
    // at once gives them different stems.
    static QString unique(const char* stem) {
        return QStringLiteral("%1_%2_%3.amr")
            .arg(QString::fromLatin1(stem))
            .arg(QCoreApplication::applicationPid())
            .arg(QDateTime::currentMSecsSinceEpoch());
    }
    // Decodes a voice into the item's cache, as an earlier tap would have.
    static void cache(const AudioMediaItem& it, const QByteArray& amrData) {
        // Runs the real decoder, so a test that plays from here hears the same WAV bytes as after
        // a download. With the cache filled, a tap can start playing before it returns.
        const QByteArray wav = amr::decodeAmrToWav(amrData);
        ASSERT_TRUE(AudioMediaItem::cacheVideo(wav, it.cachePath()));
    }

    // Declared first, so it is in place before the other members are built and goes away after
    // them.
    testsupport::ScopedDataDir dataDir;
    std::shared_ptr<audio::FakeAudio> fakeAudio = std::make_shared<audio::FakeAudio>();
    std::shared_ptr<FakeVoiceAccount> account = std::make_shared<FakeVoiceAccount>();
};

// ---- sizes and texts ----

TEST_F(VoiceMessages, SizesAndDurationTexts) {
    // Each second adds 2 to the width, from 0 up to 60 s. Own: 120 + 2 x 59.9 = 239.8, and 240
    // from 60 s on. Incoming: 100 + 2 x 14 = 128, and 220 from 60 s on. A negative length counts
    // as 0. The text drops the fraction (59.9 gives 59'') but is not capped (200'').
    const struct {
        double seconds;
        bool own;
        qreal width;
        const char* text;
        qreal barWidth;  // incoming only
    } cases[] = {
        {0, true, 120, "0''", -28},     {0, false, 100, "0''", -28},     {-1, false, 100, "0''", -28},
        {0.4, false, 100.8, "0''", -27.2}, {14, false, 128, "14''", 0}, {15, false, 130, "15''", 2},
        {59.9, true, 239.8, "59''", 91.8}, {60, true, 240, "60''", 92},  {60, false, 220, "60''", 92},
        {61, false, 220, "61''", 92},    {200, true, 240, "200''", 92},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << (c.own ? " own" : " other"));
        // The sender id alone decides the side: equal to the account's user is own, other ids are
        // incoming.
        AudioMediaItem it(QStringLiteral("http://h/v.amr"), c.seconds, account, c.own ? account->uid : "2002");
        EXPECT_EQ(it.appliesMediaViewMaskAsOutgoing(), c.own);
        // Compared with a tolerance because widths such as 239.8 have no exact binary value.
        EXPECT_NEAR(it.mediaViewDisplaySize().width(), c.width, 1e-4);
        EXPECT_EQ(it.mediaViewDisplaySize().height(), 40);
        // The size offered by the caller is ignored; the bubble depends only on length and side.
        EXPECT_EQ(it.handleSize(QSizeF(999, 999)), it.mediaViewDisplaySize());
        EXPECT_EQ(it.durationText(), QString::fromUtf8(c.text));
        // The voice width is 60 + 2 x seconds, capped at 180, and the bar is 88 narrower: 14 s
        // gives 88 - 88 = 0, 15 s gives 2, 60 s gives 92. Below 14 s it is negative, so there is
        // no room for a bar.
        EXPECT_NEAR(it.voiceWidth() - 88, c.barWidth, 1e-4);
    }
}

TEST_F(VoiceMessages, TheListsMeDecidesOwnAndSizeAlsoWithoutAUser) {
    account->uid.clear();  // not known (yet)
    // The sender is 1001, but with no known user nothing can match it, so the item starts as
    // incoming: 100 + 2 x 60 = 220.
    AudioMediaItem it(QStringLiteral("http://h/v.amr"), 60, account, QStringLiteral("1001"));
    EXPECT_FALSE(it.appliesMediaViewMaskAsOutgoing());
    EXPECT_EQ(it.mediaViewDisplaySize(), QSizeF(220, 40));
    // The list's decision replaces the one made from the ids, and size and images follow at once:
    // 220 becomes 240, and the _l images become _r. Setting it back has to restore the incoming
    // set.
    it.setAppliesMediaViewMaskAsOutgoing(true);
    EXPECT_EQ(it.mediaViewDisplaySize(), QSizeF(240, 40));
    EXPECT_EQ(it.stillImage(), QStringLiteral("chatting_voice_normal_r"));
    EXPECT_EQ(it.animationImages(), (QStringList{"chatting_voice_normal_r_1", "chatting_voice_normal_r_2",
                                                 "chatting_voice_normal_r_3"}));
    it.setAppliesMediaViewMaskAsOutgoing(false);
    EXPECT_EQ(it.stillImage(), QStringLiteral("chatting_voice_normal_l"));
    EXPECT_EQ(it.animationImages().last(), QStringLiteral("chatting_voice_normal_l_3"));
}

TEST_F(VoiceMessages, NoViewWithoutAFileName) {
    // Without a name there is no voice to show or store. Both results are empty, so callers have
    // to check before loading the component or using the path.
    AudioMediaItem none(QString(), 3, account, QStringLiteral("2002"));
    EXPECT_TRUE(none.mediaViewComponent().isEmpty());
    EXPECT_TRUE(none.cachePath().isEmpty());
    AudioMediaItem some(QStringLiteral("http://h/v.amr"), 3, account, QStringLiteral("2002"));
    EXPECT_EQ(some.mediaViewComponent().toString(), QStringLiteral("qrc:/qt/qml/IMClient/Chat/AudioBubble.qml"));
}

// ---- names ----

TEST_F(VoiceMessages, NamesFromPeersBecomeSafeBaseNamesAndOnlyHttpIsFetched) {
    const QString cacheDir = AudioMediaItem::audioCacheDir();
    ASSERT_FALSE(cacheDir.isEmpty());
    // In Qt's permission flags the last two hex digits are the rights of the group and of others.
    // The mask 0x0077 covers read, write and execute for both, and no bit of it may be set.
    EXPECT_EQ(QFile::permissions(cacheDir) & 0x0077, 0) << "the user's only";
    const QString voiceDir = FaSoundHelper::getSendVoiceSavedDir();
    // Media names come from the other side of a chat, so they must not choose a folder. Percent
    // escapes are decoded before the last part is taken (..%2F..%2Fetc%2Fpasswd ends as passwd), a
    // backslash separates like a slash, and a bare .. leaves no usable name, so a hash stands in.
    const struct {
        const char* media;
        bool fetchable;
        const char* base;  // the safe base name; "" for the MD5 fallback
    } cases[] = {
        {"http://h/download/abc/12000_ab12.amr", true, "12000_ab12.amr"},
        {"HTTPS://h/v/x%20y.amr", true, "x y.amr"},
        {"http://h/v/..%2F..%2Fetc%2Fpasswd", true, "passwd"},
        {"http://h/v/..", true, ""},
        {"12000_ab12.amr", false, "12000_ab12.amr"},
        {"../../outside.amr", false, "outside.amr"},
        {"dir\\win.amr", false, "win.amr"},
        {"..", false, ""},
        {"/home/u/http/in-path.amr", false, "in-path.amr"},
        {"file:///etc/passwd", false, "passwd"},
        {"ftp://h/a.amr", false, "a.amr"},
        {"httpx://h/a.amr", false, "a.amr"},
        {"http:/no-host.amr", false, "no-host.amr"},
    };
    for (const auto& c : cases) {
        const QString media = QString::fromUtf8(c.media);
        SCOPED_TRACE(c.media);
        // Only a real http or https scheme with a host counts, in either letter case. The word
        // http inside a path, a longer scheme such as httpx, or a single slash after the colon do
        // not.
        EXPECT_EQ(FaSoundHelper::isFetchable(media), c.fetchable);
        const QString base = FaSoundHelper::safeBaseName(media);
        if (*c.base) EXPECT_EQ(base, QString::fromUtf8(c.base));
        else EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(base).hasMatch()) << base.toStdString();
        EXPECT_EQ(FaSoundHelper::getSendVoiceSavedPath(media), voiceDir + QLatin1Char('/') + base);
        // Sorts media into two kinds: a fetchable address stays as it is, anything else becomes a
        // path inside the voice folder. An item made from the result therefore looks locally for
        // everything that is not http.
        EXPECT_EQ(FaSoundHelper::audioFileNameForMedia(media), c.fetchable ? media : voiceDir + QLatin1Char('/') + base);
        const QString cachePath = AudioMediaItem::generateAudioCachePath(media);
        // Checked for every input above: the cached file lies directly in the cache folder,
        // whatever the name tried to reach.
        EXPECT_EQ(QFileInfo(cachePath).path(), cacheDir);
        // The cache holds decoded WAV data, so the .amr ending of the source must not survive in
        // its name.
        EXPECT_FALSE(QFileInfo(cachePath).fileName().endsWith(QStringLiteral(".amr")));
    }
    EXPECT_EQ(AudioMediaItem::generateAudioCachePath(QStringLiteral("http://h/v/12000_ab12.amr")),
              cacheDir + QStringLiteral("/12000_ab12"));
    EXPECT_EQ(FaSoundHelper::getSendVoiceSavedDirHasSlash(), voiceDir + QLatin1Char('/'));
}

TEST_F(VoiceMessages, AnAddressThatIsNotHttpIsNeverFetchedAndWarns) {
    // The first entry goes through audioFileNameForMedia and becomes a local path with no file
    // behind it. The other two are given to the item raw, so the item itself has to refuse them,
    // not only the helper that prepares names.
    for (const QString& media : {FaSoundHelper::audioFileNameForMedia(unique("missing")),
                                 QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://h/a.amr")}) {
        SCOPED_TRACE(media.toStdString());
        account->toasts.clear();
        AudioMediaItem it(media, 3, account, QStringLiteral("2002"));
        it.tappedMediaItem();
        // The refusal happens within the tap: no request reaches the account, and the warning is
        // there without waiting for the event loop.
        EXPECT_TRUE(account->downloads.isEmpty());
        EXPECT_EQ(account->toasts, QStringList{QStringLiteral("语音留言文件下载失败！")});
        EXPECT_FALSE(it.isPlaying());
        EXPECT_FALSE(it.downloading());
    }
}

TEST_F(VoiceMessages, TheLegacyDownloadAddressNeedsAUser) {
    FaSoundHelper helper(account);
    // The file name is percent-encoded (a space becomes %20) so that it cannot break the query,
    // and the flag is written as 1 or 0.
    EXPECT_EQ(helper.getVoiceDownloadURL(QStringLiteral("a b.amr"), true),
              QStringLiteral("BinaryDownloader?action=voice_d&user_uid=1001&file_name=a%20b.amr&need_dump=1"));
    EXPECT_EQ(helper.getVoiceDownloadURL(QStringLiteral("a.amr"), false),
              QStringLiteral("BinaryDownloader?action=voice_d&user_uid=1001&file_name=a.amr&need_dump=0"));
    account->uid.clear();
    // Without a user no address can be formed. The result is nullopt rather than an address with
    // an empty user_uid.
    EXPECT_EQ(helper.getVoiceDownloadURL(QStringLiteral("a.amr"), false), std::nullopt);
}

// ---- one voice ----

TEST_F(VoiceMessages, TappingAStopsBAndTappingAgainStops) {
    // The voices differ in length and amplitude, so the bytes the player received show which of
    // the two was played.
    auto a = item(unique("a"), 2);
    auto b = item(unique("b"), 3);
    cache(*a, amrVoice(400, 6000));
    cache(*b, amrVoice(600, 9000));

    // The voice is cached, so the tap plays it at once: player, speaker animation and listening
    // state all change before the call returns.
    a->tappedMediaItem();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(a->animating());
    EXPECT_TRUE(a->listening());
    ASSERT_EQ(fakeAudio->played().size(), 1);
    EXPECT_EQ(fakeAudio->played().at(0), amr::decodeAmrToWav(amrVoice(400, 6000)));

    // Starting a voice first asks the others to stop. That request reaches every item, the
    // starting one included, so it has to leave its sender out.
    b->tappedMediaItem();  // its own stop request does not stop it
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->animating());
    EXPECT_FALSE(a->listening());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_TRUE(b->animating());
    ASSERT_EQ(fakeAudio->played().size(), 2);
    EXPECT_EQ(fakeAudio->played().at(1), amr::decodeAmrToWav(amrVoice(600, 9000)));

    // A tap on the playing item stops it instead of starting it again, so the player's list stays
    // at two entries.
    b->tappedMediaItem();
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(b->animating());
    EXPECT_FALSE(b->listening());
    EXPECT_EQ(fakeAudio->played().size(), 2);
    EXPECT_TRUE(account->downloads.isEmpty());
}

TEST_F(VoiceMessages, LeavingTheChatStopsTheVoiceAndTheEndPlaysThePrompt) {
    auto a = item(unique("leave"));
    cache(*a, amrVoice(200));
    a->tappedMediaItem();
    ASSERT_TRUE(a->isPlaying());
    // The same request that a starting voice sends, but here with no item excepted, so whichever
    // voice is playing stops.
    AudioMediaItem::stopPlayRequestNotificatin_POST(QString());  // the chat screen disappears
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->animating());

    // Stopping must leave the item reusable: the next tap plays again from the cache.
    a->tappedMediaItem();
    ASSERT_TRUE(a->isPlaying());
    // Lets the fake player reach the end of the voice, as opposed to a stop by the user.
    fakeAudio->finishPlayback();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->animating());
    EXPECT_FALSE(a->listening());
    // The prompt is played on a later turn of the main thread, so the queue has to run before the
    // last played sound is read.
    drainMainQueue();
    QFile prompt(QStringLiteral(":/sounds/audio_voice_stoped.wav"));
    ASSERT_TRUE(prompt.open(QIODevice::ReadOnly));
    EXPECT_EQ(fakeAudio->played().last(), prompt.readAll());
}

TEST_F(VoiceMessages, DroppingTheViewsStopsAndReleasesTheParts) {
    auto a = item(unique("drop"));
    cache(*a, amrVoice(200));
    a->tappedMediaItem();
    // Taken before the views are dropped; only the increase matters, not the number itself.
    const int generation = a->viewGeneration();
    // Dropping the views also has to stop the sound, or a voice would go on with no bubble to stop
    // it. The higher generation marks parts built earlier as outdated.
    a->clearCachedMediaViews();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(a->viewReleased());
    EXPECT_GT(a->viewGeneration(), generation);
    a->viewBuilt();
    EXPECT_FALSE(a->viewReleased());
    // Sent to no item in particular: items that are alive release their views, just as
    // clearCachedMediaViews() does.
    ChatMediaItem::postMemoryWarning();
    EXPECT_TRUE(a->viewReleased());
}

// ---- files ----

TEST_F(VoiceMessages, AVoiceInTheVoiceFolderIsDecodedIntoTheCacheWithoutADownload) {
    const QString name = unique("local");
    const QByteArray voice = amrVoice(300);
    // Puts the voice where a sent or already downloaded one lies, so the tap has a local source
    // that comes before the network.
    writeFile(FaSoundHelper::getSendVoiceSavedPath(name), voice);
    auto a = item(name);
    // Shows that the sound cannot come from the cache: the tap has to decode the file, and the
    // entry found afterwards is its own work.
    EXPECT_FALSE(a->hasCacheData(a->audioFileName()));
    a->tappedMediaItem();
    EXPECT_TRUE(account->downloads.isEmpty());
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(a->hasCacheData(a->audioFileName()));
    QFile cached(a->cachePath());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The cache holds the whole decoded WAV, not the AMR source, so a later tap needs no decoding.
    EXPECT_EQ(cached.readAll(), amr::decodeAmrToWav(voice));
}

TEST_F(VoiceMessages, OneDownloadPerItemAtATimeAndItPlaysOnce) {
    auto a = item(unique("once"));
    a->tappedMediaItem();
    EXPECT_TRUE(a->downloading());
    EXPECT_TRUE(a->progressVisible()) << "incoming voices show the bar";
    // Taps during a pending download are swallowed: no second request, and no extra play once the
    // file arrives.
    a->tappedMediaItem();
    a->tappedMediaItem();
    ASSERT_EQ(account->downloads.size(), 1);
    EXPECT_EQ(a->downloadsStarted(), 1);
    EXPECT_EQ(account->downloads.at(0).url, a->audioFileName());
    EXPECT_EQ(account->downloads.at(0).dir, FaSoundHelper::getSendVoiceSavedDir());

    const QByteArray voice = amrVoice(300);
    // Writes the file into the voice folder under the address's last part, the name under which
    // the item would look for it later.
    account->finish(0, voice, QFileInfo(a->audioFileName()).fileName());
    EXPECT_FALSE(a->downloading());
    EXPECT_FALSE(a->progressVisible());
    // The fake reported only half (0.5), so the 1.0 comes from the completion, not from the last
    // progress report.
    EXPECT_EQ(a->progress(), 1.0);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(fakeAudio->played().size(), 1);
    EXPECT_TRUE(account->toasts.isEmpty());
}

TEST_F(VoiceMessages, AFailedDownloadWarnsAndTheBarStays) {
    auto a = item(unique("fails"));
    a->tappedMediaItem();
    ASSERT_EQ(account->downloads.size(), 1);
    // Progress is the share received: 30 of 100 gives 0.3.
    account->downloads.at(0).pg(30, 100);
    EXPECT_DOUBLE_EQ(a->progress(), 0.3);
    account->downloads.at(0).complete(false, QString());
    EXPECT_EQ(account->toasts, QStringList{QStringLiteral("语音留言文件下载失败！")});
    EXPECT_FALSE(a->downloading());
    EXPECT_FALSE(a->isPlaying());
    // After a failure the bar keeps its last value and stays visible, although downloading() is
    // already false. Neither is therefore a sign that a download is running.
    EXPECT_DOUBLE_EQ(a->progress(), 0.3);
    EXPECT_TRUE(a->progressVisible());
    // The failure must clear the mark of a pending download, or this tap would be swallowed like a
    // repeated one.
    a->tappedMediaItem();  // a later tap tries again
    EXPECT_EQ(account->downloads.size(), 2);
}

TEST_F(VoiceMessages, ADecodeWithoutAWavIsNotCachedStopsTheSpeakerAndWarns) {
    // A second voice plays throughout, to show that stopping the others belongs to an actual start
    // and not to the tap.
    auto other = item(unique("other"));
    cache(*other, amrVoice(200));
    other->tappedMediaItem();
    ASSERT_TRUE(other->isPlaying());

    // Three ways to yield no WAV: bytes without an AMR header, a proper header with a frame cut
    // off after its first byte, and no bytes at all.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"garbage", QByteArray("this is no voice at all")},
        {"torn", QByteArray("#!AMR\n\x3c")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        account->toasts.clear();
        // Emptied each round, so that index 0 and the count of 1 refer to this round's item.
        account->downloads.clear();
        auto a = item(unique(c.name));
        a->tappedMediaItem();
        ASSERT_EQ(account->downloads.size(), 1);
        // The download succeeds and leaves the file in the voice folder; only the decode fails.
        // Hence the text about a voice that cannot be played, not the one about a failed download.
        account->finish(0, c.content, QFileInfo(a->audioFileName()).fileName());
        EXPECT_FALSE(QFileInfo::exists(a->cachePath())) << "nothing cached";
        EXPECT_FALSE(a->isPlaying());
        EXPECT_FALSE(a->animating());
        EXPECT_EQ(account->toasts, QStringList{QStringLiteral("语音文件无法播放")});
        // A voice folder file that does not decode is treated alike.
        account->toasts.clear();
        // The undecodable file is now found in the voice folder, so this tap asks for no download
        // (the count stays 1) and ends in the same warning.
        a->tappedMediaItem();
        EXPECT_EQ(account->downloads.size(), 1);
        EXPECT_EQ(account->toasts, QStringList{QStringLiteral("语音文件无法播放")});
    }
    EXPECT_TRUE(other->isPlaying()) << "a voice that never starts stops no other";
}

TEST_F(VoiceMessages, APlayerThatCannotPlayTheCacheStopsTheSpeaker) {
    auto a = item(unique("spoilt"));
    // The cache takes any bytes without looking at them, and a tap hands cached bytes to the
    // player without decoding. A spoilt entry is therefore first noticed by the player.
    ASSERT_TRUE(AudioMediaItem::cacheVideo(QByteArray("spoilt, no WAV"), a->cachePath()));
    a->tappedMediaItem();
    EXPECT_EQ(fakeAudio->played().size(), 1) << "handed to the player";
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->animating()) << "the speaker does not go on turning";
    EXPECT_FALSE(a->listening());
    EXPECT_TRUE(account->toasts.isEmpty()) << "a diagnostic line only";
}

TEST_F(VoiceMessages, WithoutAnAudioOutputThePlayEndsAndSaysSo) {
    // Set before the tap, as the player finds out about the missing output when it is asked to
    // play.
    fakeAudio->setOutputPresent(false);
    auto a = item(unique("mute"));
    cache(*a, amrVoice(200));
    a->tappedMediaItem();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->animating());
    EXPECT_EQ(account->toasts, QStringList{QStringLiteral("未检测到音频输出设备")});
    // The null back end (a machine without audio devices) is the same state.
    auto none = audio::AudioBackend::make(audio::AudioBackend::Kind::Null)->makePlayer();
    bool ended = false;
    QObject::connect(none.get(), &audio::VoicePlayer::finished, [&](bool ok, const QString&) { ended = !ok; });
    // The null player reports failure twice, by its return value and by the finished signal with
    // ok false. The signal comes during the call, so the flag is checked without running the event
    // loop.
    EXPECT_FALSE(none->play(QByteArray()));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(none->noOutputDevice());
}

// ---- view ----

class VoiceBubbleView : public VoiceMessages {
protected:
    // The types must be registered before a harness loads the bubble's component.
    VoiceBubbleView() { chat::registerQmlTypes(); }
    // Loads the component the item itself names, with the item as an initial property, so bindings
    // see it from the start. The item stays owned by the test.
    QQuickItem* show(testsupport::QmlHarness& h, AudioMediaItem& it) {
        shell::setupEngine(h.engine());
        return h.load(it.mediaViewComponent(), {{QStringLiteral("mediaItem"), QVariant::fromValue<QObject*>(&it)}});
    }
};

TEST_F(VoiceBubbleView, PartsSitOnTheVoiceWidth) {
    // A 10 s voice is 60 + 2 x 10 = 80 wide, a 30 s one 120. The incoming label keeps 40 from that
    // edge: 80 - 40 = 40 and 120 - 40 = 80. The bar's width would be 80 - 88 = -8 at 10 s, so it
    // stays hidden, and is 120 - 88 = 32 at 30 s.
    const struct {
        bool own;
        double seconds;
        qreal iconX, labelX;
        bool bar;
    } cases[] = {{true, 10, 44, 10, false}, {false, 10, 8, 40, false}, {false, 30, 8, 80, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.seconds);
        testsupport::QmlHarness h;
        auto it = item(unique("view"), c.seconds, c.own ? account->uid : QStringLiteral("2002"));
        QQuickItem* root = show(h, *it);
        ASSERT_TRUE(root);
        // Lets bindings and layout finish first; positions read earlier could still be the initial
        // ones.
        h.settle();
        EXPECT_EQ(root->implicitWidth(), it->mediaViewDisplaySize().width());
        ASSERT_TRUE(h.find("playImage"));
        EXPECT_EQ(h.find("playImage")->x(), c.iconX);
        EXPECT_EQ(h.find("progressLabel")->x(), c.labelX);
        EXPECT_EQ(h.find("progressLabel")->property("text").toString(), it->durationText());
        // The fake account leaves the request pending, so the bar can be looked at in the middle
        // of a download.
        it->tappedMediaItem();  // starts the download
        h.settle();
        EXPECT_EQ(h.find("progressView")->isVisible(), c.bar);
        EXPECT_EQ(h.warnings(), QStringList());
    }
}

TEST_F(VoiceBubbleView, TheSpeakerAnimatesWhilePlaying) {
    testsupport::QmlHarness h;
    auto it = item(unique("anim"), 5);
    cache(*it, amrVoice(200));
    ASSERT_TRUE(show(h, *it));
    // Looked up as a plain QObject, because the animation is driven by an object with running and
    // interval properties and not by a visual item.
    QObject* animation = h.root()->findChild<QObject*>(QStringLiteral("voiceAnimation"));
    ASSERT_TRUE(animation);
    EXPECT_FALSE(animation->property("running").toBool());
    it->tappedMediaItem();
    h.settle();
    EXPECT_TRUE(animation->property("running").toBool());
    // The speaker has three pictures, so three intervals make one full turn; the QML value has to
    // follow the constant in C++.
    EXPECT_EQ(animation->property("interval").toInt() * 3, AudioMediaItem::kAnimationCycleMs);
    it->tappedMediaItem();
    h.settle();
    EXPECT_FALSE(animation->property("running").toBool());
    // After the stop the still picture has to return, whichever of the three was showing.
    EXPECT_EQ(h.find("playImage")->property("imageName").toString(), QStringLiteral("chatting_voice_normal_l"));
}

TEST_F(VoiceBubbleView, Screenshots) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    for (const char* language : {"zh-Hans", "en"}) {
        MLXLanguageManager::setUserLanguage(QString::fromLatin1(language));
        for (const bool own : {true, false}) {
            testsupport::QmlHarness h(QSize(260, 60));
            // Two clearly different widths for the pictures: own 120 + 2 x 42 = 204, incoming 100
            // + 2 x 7 = 114.
            auto it = item(unique("shot"), own ? 42 : 7, own ? account->uid : QStringLiteral("2002"));
            shell::setupEngine(h.engine());
            // Places the bubble as a chat would, 10 from its own side: the own one starts at 250 -
            // 204 = 46. The bindings allow for a voice that is not set yet, and the loaded bubble
            // gets its item in onLoaded.
            QQuickItem* root = h.loadInline(
                "import QtQuick\nRectangle { id: page; color: \"#F5F7FA\"; width: 260; height: 60;"
                " property QtObject voice; Loader { id: cell; x: page.voice && page.voice.appliesMediaViewMaskAsOutgoing"
                " ? 250 - width : 10; y: 10; source: page.voice ? page.voice.mediaViewComponent : \"\";"
                " onLoaded: cell.item.mediaItem = page.voice } }",
                {{QStringLiteral("voice"), QVariant::fromValue<QObject*>(it.get())}});
            ASSERT_TRUE(root);
            h.settle();
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/voice-bubble-%1-%2.png")
                                         .arg(own ? QStringLiteral("own") : QStringLiteral("other"),
                                              QString::fromLatin1(language))));
            EXPECT_EQ(h.warnings(), QStringList());
        }
    }
    // The language is a setting of the whole process, so it is put back for later tests.
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

// ---- the sample conversation ----

class VoiceInTheSample : public VoiceBubbleView {
protected:
    // Prepares state the demo list shares with the whole process: an empty sticker set, and a
    // factory that makes voice items on the fake account.
    VoiceInTheSample() {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        StickerSetFile::writeDataArr({});
        // The manager is a shared instance, so it has to read the files again to notice that the
        // set was emptied.
        StickerDataManager::sharedInstance().reload();
        auto voices = account;
        // The factory holds its own share of the account, not the fixture, so items it makes have
        // a valid account. It has to be set before a demo is built, or the voice row would not get
        // these items.
        MessageListDemo::setVoiceItemFactory([voices](const ChatMessage& m, QObject* parent) -> ChatMediaItem* {
            return AudioMediaItem::fromMessage(m, voices, parent);
        });
    }
    ~VoiceInTheSample() override {
        // The factory is static and would otherwise go on making items on this test's account.
        MessageListDemo::setVoiceItemFactory(nullptr);
        StickerDataManager::sharedInstance().reload();
    }
    static QQuickItem* voiceCell(testsupport::QmlHarness& h, MessageListDemo& demo) {
        const int row = demo.rowOfSample(QStringLiteral("voice"));
        auto* list = h.find(QStringLiteral("messageList"));
        if (!list || row < 0) return nullptr;
        // A list view creates cells only around the visible part, so the row has to be scrolled
        // into view before its cell can be found.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
        h.settle();
        // Cells are named after the message's fp, so the lookup does not depend on which rows
        // happen to exist.
        return h.find(QStringLiteral("messageCell_") + demo.model()->messageAt(row)->fp);
    }
};

TEST_F(VoiceInTheSample, TheSampleConversationHasAVoiceRowWithItsBubble) {
    // A fixed time keeps the sample's dates, and so the screenshots, independent of the day the
    // test runs.
    const QDateTime today(QDate(2026, 12, 17), QTime(18, 0));
    for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        MLXLanguageManager::setUserLanguage(language);
        MessageListDemo demo(today);
        const int row = demo.rowOfSample(QStringLiteral("voice"));
        ASSERT_GE(row, 0);
        auto* voice = qobject_cast<AudioMediaItem*>(demo.model()->mediaItemAt(row));
        ASSERT_TRUE(voice);
        EXPECT_TRUE(voice->appliesMediaViewMaskAsOutgoing()) << "the list's me sent it";
        EXPECT_EQ(demo.model()->bubbleSizeAt(row), QSizeF(144, 40)) << "12 s, own: 2 x 12 + 60 + 60";

        testsupport::QmlHarness h(QSize(375, 812));
        shell::setupEngine(h.engine());
        ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("MessageListDemoView"),
                                                              QStringLiteral("IMClient.ChatDemos")),
                           {{QStringLiteral("controller"), QVariant::fromValue(&demo)}}));
        h.settle();
        QQuickItem* cell = voiceCell(h, demo);
        ASSERT_TRUE(cell);
        QQuickItem* label = nullptr;
        // Other visible rows could hold a part of the same name, so the one inside the voice cell
        // is picked. The bubble is found in the same way below.
        for (QQuickItem* l : h.findAll(QStringLiteral("progressLabel")))
            if (cell->isAncestorOf(l)) label = l;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->property("text").toString(), QStringLiteral("12''"));
        EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/message-list-voice-%1.png").arg(language)));

        // A tap on the bubble is the list's event; the page hands it to the item, which fetches.
        account->downloads.clear();
        QQuickItem* bubble = nullptr;
        for (QQuickItem* b : h.findAll(QStringLiteral("voiceBubble")))
            if (cell->isAncestorOf(b)) bubble = b;
        ASSERT_TRUE(bubble);
        const QPointF scene = bubble->mapToScene(QPointF(bubble->width() / 2, bubble->height() / 2));
        // A tap needs both events. A release no longer lists the left button among the held ones,
        // hence the second button argument.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, scene, scene, h.window().mapToGlobal(scene), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                              QPointingDevice::primaryPointingDevice());
            QGuiApplication::sendEvent(&h.window(), &event);
        }
        h.settle();
        EXPECT_EQ(demo.lastEvent(), QStringLiteral("bubble:%1:15").arg(row));
        // One request in all: the list reports the tap and the page passes it on once, so the
        // bubble must not start the item by itself as well.
        ASSERT_EQ(account->downloads.size(), 1);
        EXPECT_TRUE(voice->downloading());
        EXPECT_EQ(account->downloads.at(0).url, QStringLiteral("https://demo.invalid/voice_12.amr"));
        EXPECT_EQ(h.warnings(), QStringList());
    }
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
}

}  // namespace
