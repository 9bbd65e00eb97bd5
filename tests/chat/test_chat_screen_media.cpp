// What the chat screen's bubbles show for pictures, stickers, videos and voices that are not (or not
// yet) at an http address: a sticker of the built-in set by name, the sender's own picture and
// cover from the sent-picture folder, a cover fetched by address, the voice bubble; and the
// composer's placeholder following the language.

#include "ChatScreenFixture.h"
#include "chat/list/AudioMediaItem.h"
#include "chat/list/ChatPhotoMediaItem.h"
#include "MessageListDemo.h"
#include "chat/list/MessageListModel.h"
#include "chat/list/MessageMediaItems.h"
#include "storage/FileManager.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace testsupport;
using chat::ChatMediaItem;
using chat::MessageListModel;

namespace {

ChatMessagePtr mediaMessage(const QString& fp, quint64 type, bool own) {
    // The second argument says whether the message comes from the friend, so it is the opposite of
    // `own`.
    auto m = chatMessage(1, !own, type);
    m->fp = fp;
    m->txt.clear();
    m->width = 320;
    m->height = 240;
    return m;
}

// Writes a picture into the sent-picture folder as the engine keeps a sent one.
QString keepSentPicture(const QString& name, const QColor& colour) {
    // The picture is written to the folder where the chat looks up the user's own pictures, and
    // only the bare name is returned, which is the form the message's media field takes.
    const QString dir = FileManager::getSendPicSavedDir();
    QDir().mkpath(dir);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QDir(dir).filePath(name)));
    return name;
}

class ChatMediaRows : public ::testing::Test {
protected:
    ChatMediaRows() {
        chat::registerQmlTypes();
        // The model needs the user's own id and a view width before it gets any messages.
        model.setMeId(kMe);
        model.setViewWidth(375);
    }
    // Loader answers kept until answer().
    void deferLoads() {
        model.setImageLoader([this](const QString& address, std::function<void(const QImage&, const QUrl&)> done) {
            // Nothing is answered here. The address is noted and the callback kept, so a test can
            // look at a row while its picture is still on the way.
            requested << address;
            pending.push_back(std::move(done));
        });
    }
    void answer(const QImage& image) {
        // The callbacks are moved out before they run, because one of them may ask for another
        // picture and so add to `pending` during the loop. clear() then puts the moved-from vector
        // back into a known state.
        auto waiting = std::move(pending);
        pending.clear();
        for (auto& done : waiting) done(image, QUrl());
    }
    QUrl component(int row) { return model.data(model.index(row), MessageListModel::MediaComponentRole).toUrl(); }

    // Declared before the model so that the data folder is in place first and is removed only
    // after the model is gone.
    ScopedDataDir dataDir;
    MessageListModel model;
    QStringList requested;
    std::vector<std::function<void(const QImage&, const QUrl&)>> pending;
};

struct LocalPictureCase {
    const char* name;
    const char* media;
    bool own;
    // Whether the picture itself is expected; if not, the row keeps the placeholder.
    bool shows;
};

TEST_F(ChatMediaRows, PicturesByNameShowFromTheSetOrTheSentFolderOnly) {
    keepSentPicture(QStringLiteral("0a1b2c.jpg"), Qt::blue);
    // Only a bare name that is found in the built-in set or in the sent folder gives a picture.
    // Paths and file addresses stay on the placeholder, and so does a name with no file behind it.
    const LocalPictureCase cases[] = {
        {"a received sticker of the set", "sticker_laugh", false, true},
        {"an own sticker of the set", "sticker_laugh", true, true},
        {"an own picture kept after sending", "0a1b2c.jpg", true, true},
        {"a name that is not there", "missing.jpg", true, false},
        {"a path out of the folder", "../mirelux_pro/image/0a1b2c.jpg", true, false},
        {"an absolute path", "/etc/passwd", true, false},
        {"a file address", "file:///tmp/0a1b2c.jpg", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.setMessages({mediaMessage(QStringLiteral("p"), 6, c.own)});
        auto* item = qobject_cast<chat::ChatPhotoMediaItem*>(model.mediaItemAt(0));
        ASSERT_TRUE(item);
        auto m = model.messageAt(0);
        // The row is first built with no media and then set again with the name, so a picture that
        // appears only in the second round still has to be picked up.
        m->media = QString::fromUtf8(c.media);
        model.setMessages({m});
        // The item is fetched again because the second setMessages may have replaced the first
        // one.
        item = qobject_cast<chat::ChatPhotoMediaItem*>(model.mediaItemAt(0));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->loadComplete(), c.shows);
        // The item's own state and the view the row shows have to agree: the placeholder is used
        // exactly when the picture is not loaded.
        EXPECT_EQ(component(0) == ChatMediaItem::placeholderComponent(), !c.shows);
    }
}

TEST_F(ChatMediaRows, AnOwnGifKeptAfterSendingAnimates) {
    const QString dir = FileManager::getSendPicSavedDir();
    QDir().mkpath(dir);
    QFile gif(QDir(dir).filePath(QStringLiteral("wave.gif")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(chat::MessageListDemo::animatedGif());
    // Closing the file writes out the bytes before the model reads them.
    gif.close();
    auto m = mediaMessage(QStringLiteral("g"), 6, true);
    m->media = QStringLiteral("wave.gif");
    model.setMessages({m});
    auto* item = qobject_cast<chat::ChatPhotoMediaItem*>(model.mediaItemAt(0));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->loadComplete());
    // Being loaded is not enough for a GIF: the item also has to be marked as animated and to name
    // the local file that the view plays.
    EXPECT_TRUE(item->animated());
    EXPECT_EQ(item->animationSource(), QUrl::fromLocalFile(gif.fileName()));
}

TEST_F(ChatMediaRows, APictureStillLoadingIsFetchedOnceTheUploadNamesItsAddress) {
    deferLoads();
    auto m = mediaMessage(QStringLiteral("p"), 6, true);
    m->media = QStringLiteral("gone.jpg");  // the kept file is no longer there
    model.setMessages({m});
    // A bare name is looked up on disk only. When the file is missing the loader is not asked,
    // because there is no address to fetch.
    EXPECT_TRUE(requested.isEmpty());
    m->media = QStringLiteral("http://127.0.0.1:9/download/a.jpg");
    m->sendStatus = 1;
    model.updateMessage(m);
    // The update alone starts the fetch, exactly once, and the answer then turns the placeholder
    // into the picture.
    EXPECT_EQ(requested, QStringList{m->media});
    answer(QImage(30, 20, QImage::Format_RGB32));
    EXPECT_TRUE(model.mediaItemAt(0)->loadComplete());
    EXPECT_NE(component(0), ChatMediaItem::placeholderComponent());
}

TEST_F(ChatMediaRows, AVideoCountsAsLoadedOnlyOnceItsRealCoverIsThere) {
    deferLoads();
    auto received = mediaMessage(QStringLiteral("in"), 16, false);
    received->media = QStringLiteral("http://127.0.0.1:9/video.mp4");
    received->mediaAlbum = QStringLiteral("http://127.0.0.1:9/cover.jpg");
    auto own = mediaMessage(QStringLiteral("out"), 16, true);
    own->media = QStringLiteral("clip.mp4");
    // The user's own video has its cover in the sent folder, so it is read from there without the
    // loader.
    own->mediaAlbum = keepSentPicture(QStringLiteral("cover.jpg"), Qt::darkGray);
    auto bare = mediaMessage(QStringLiteral("bare"), 16, false);
    bare->media = QStringLiteral("http://127.0.0.1:9/other.mp4");
    model.setMessages({received, own, bare});

    auto* in = qobject_cast<chat::VideoMediaItem*>(model.mediaItemAt(0));
    auto* out = qobject_cast<chat::VideoMediaItem*>(model.mediaItemAt(1));
    auto* none = qobject_cast<chat::VideoMediaItem*>(model.mediaItemAt(2));
    ASSERT_TRUE(in && out && none);
    // Only the received cover is requested. The own cover is on disk, the third video names no
    // cover, and the video files themselves are not asked for.
    EXPECT_EQ(requested, QStringList{received->mediaAlbum});
    EXPECT_FALSE(in->loadComplete()) << "the placeholder picture is not the cover";
    EXPECT_TRUE(out->loadComplete());
    // The covers are filled with one colour each, so a single pixel tells which picture the item
    // holds.
    EXPECT_EQ(out->image().pixelColor(10, 10), QColor(Qt::darkGray));
    EXPECT_FALSE(none->loadComplete());

    QImage cover(40, 30, QImage::Format_RGB32);
    cover.fill(Qt::green);
    answer(cover);
    EXPECT_TRUE(in->loadComplete());
    EXPECT_EQ(in->image().pixelColor(10, 10), QColor(Qt::green));
}

TEST_F(ChatMediaRows, AFileSentInTheSameMillisecondAsAVoiceKeepsItsOwnSize) {
    auto voice = mediaMessage(QStringLiteral("v"), 15, true);
    voice->media = QStringLiteral("a.amr");
    auto file = mediaMessage(QStringLiteral("f"), 14, true);
    file->media = QStringLiteral("http://127.0.0.1:9/notes.txt");
    file->mediaName = QStringLiteral("notes.txt");
    file->mediaFileLength = 14;
    // Both rows now have the same time and differ in their fingerprints, so a size remembered by
    // time alone would give the file row the voice row's size.
    file->time = voice->time;
    model.setMessages({voice, file});
    EXPECT_EQ(model.bubbleSizeAt(1), QSizeF(240, 74));
}

// ---- on the chat screen ----

class ChatScreenMedia : public ChatScreenFixture {};

TEST_F(ChatScreenMedia, AVoiceRowShowsTheVoiceBubbleNotThePlaceholder) {
    auto voice = chatMessage(1, true, 15);
    voice->media = QStringLiteral("http://127.0.0.1:9/voice.amr");
    voice->mediaRuntime = 4;
    voice->txt.clear();
    // The user's own voice has a bare file name and the received one an address. Both have to get
    // the voice item, so the choice cannot depend on where the sound is kept.
    auto own = chatMessage(2, false, 15);
    own->media = QStringLiteral("20240501.amr");
    own->mediaRuntime = 2;
    own->txt.clear();
    // The source is filled before the screen appears, so that both rows are there when it first
    // loads the list.
    source->store = {voice, own};
    appear();
    MessageListModel* model = screen()->listModel();
    ASSERT_EQ(model->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto* item = qobject_cast<chat::AudioMediaItem*>(model->mediaItemAt(row));
        ASSERT_TRUE(item) << "the screen builds the voice item";
        const QUrl view = model->data(model->index(row), MessageListModel::MediaComponentRole).toUrl();
        // Only the end of the address is compared, so the folder the component is loaded from does
        // not matter.
        EXPECT_TRUE(view.toString().endsWith(QStringLiteral("AudioBubble.qml"))) << view.toString().toStdString();
    }
    EXPECT_EQ(qobject_cast<chat::AudioMediaItem*>(model->mediaItemAt(0))->mediaRuntime(), 4);
}

TEST_F(ChatScreenMedia, TheComposerPlaceholderFollowsTheLanguage) {
    auto* s = screen();
    EXPECT_EQ(s->composer()->placeHolder(), QStringLiteral("输入消息"));
    // The composer already exists when the language changes, so its placeholder has to be worked
    // out again and not only when the screen is built.
    MLXLanguageManager::setUserLanguage(QStringLiteral("en"));
    EXPECT_EQ(s->composer()->placeHolder(), QStringLiteral("Type a message"));
    // Changing back has to update the text as well, and it leaves the shared language setting on
    // Chinese, as this test found it.
    MLXLanguageManager::setUserLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(s->composer()->placeHolder(), QStringLiteral("输入消息"));
}

}  // namespace
