// The avatar image provider: initials on the id's colour until the picture is there, then the
// picture under the avatar's next revision; one fetch per picture; addresses that survive any id
// or name; and an avatar view that shows first the one, then the other.
#include "UiTestSupport.h"
#include "support/QmlHarness.h"
#include "support/Wait.h"
#include "ui/AvatarImageProvider.h"

#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <thread>

namespace {

using ui::AvatarImageProvider;
using ui::AvatarImages;

// A picture source over a map, whose downloads finish when the test says so.
struct FakeSource {
    // Pictures by address, which is what cached() answers from. An address that is not here gives
    // a null QImage, meaning "not stored".
    QHash<QString, QImage> stored;
    // The completion of each running download, by address. A test ends a download by taking the
    // entry and calling it with a picture, or with a null image for a failure.
    QHash<QString, std::function<void(const QImage&)>> pending;
    // Every fetch in call order with repeats kept, so its size is the number of downloads started.
    QStringList fetched;
    QStringList dropped;

    // The lambdas that capture this point back into the FakeSource, so it has to outlive the
    // registry's use of them; the fixture's destructor takes the source away first.
    AvatarImages::Source source() {
        AvatarImages::Source s;
        s.address = [](const QString& kind, const QString& id, qint64 version) {
            return QStringLiteral("http://oss/%1/%2/%3.png?v=%4").arg(kind, id, id).arg(version);
        };
        s.cached = [this](const QString& url) { return stored.value(url); };
        s.fetch = [this](const QString& url, std::function<void(const QImage&)> done) {
            fetched << url;
            // The picture is stored before done runs, so whoever reacts to done already finds it
            // through cached(). A null image stores nothing, but done is still called.
            pending.insert(url, [this, url, done](const QImage& image) {
                if (!image.isNull()) stored.insert(url, image);
                done(image);
            });
        };
        // Recorded even when nothing is stored under the address, so dropped shows the calls made
        // and not the pictures lost.
        s.drop = [this](const QString& url) {
            dropped << url;
            stored.remove(url);
        };
        return s;
    }
};

// One flat colour, so scaling the 20 pixel square to the requested size leaves an inner pixel with
// exactly the colour given, and tests can compare with ==.
QImage solid(QColor colour, int side = 20) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class AvatarProviderTest : public UiTest {
protected:
    // The registry is one instance shared by all tests, so what an earlier test left is cleared
    // before the new source goes in. Members are built before this body runs, so fake is ready
    // although it is declared last.
    AvatarProviderTest() {
        AvatarImages::instance().clearForTesting();
        AvatarImages::instance().setSource(fake.source());
    }
    // fake is destroyed only after this body, so the registry lets go of the lambdas pointing into
    // it here, while they are still valid.
    ~AvatarProviderTest() override {
        AvatarImages::instance().setIdentities({});
        AvatarImages::instance().setSource({});
        AvatarImages::instance().clearForTesting();
    }

    // What the provider answers for an address, as a view would ask for it.
    static QImage request(const QString& url, QSize size = QSize(40, 40)) {
        // The provider is handed only what follows the prefix, just as the QML engine calls it.
        const QString prefix = QStringLiteral("image://avatar/");
        EXPECT_TRUE(url.startsWith(prefix)) << url.toStdString();
        // A new provider for each request: whatever carries over from one request to the next has
        // to live in the AvatarImages registry.
        AvatarImageProvider provider;
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(url.mid(prefix.size()), size));
        bool finished = false;
        QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return finished; }));
        // The caller owns the factory that textureFactory() returns, hence the unique_ptr. No
        // factory becomes a null image, which fails the size and colour checks of the tests.
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        return texture ? texture->image() : QImage();
    }

    // Every changed(kind, id) of the registry while the test runs.
    struct ChangedLog {
        QList<QStringList> calls;
        // Kept for disconnecting by hand: the lambda captures this log, the registry outlives it,
        // and the connect has no context object that would end the connection.
        QMetaObject::Connection c;
        ChangedLog() {
            c = QObject::connect(&AvatarImages::instance(), &AvatarImages::changed,
                                 [this](const QString& kind, const QString& id) { calls.append({kind, id}); });
        }
        ~ChangedLog() { QObject::disconnect(c); }
        qsizetype count() const { return calls.size(); }
    };

    FakeSource fake;
};

TEST_F(AvatarProviderTest, InitialsOnTheIdsColourThenThePictureAfterItArrives) {
    ChangedLog changed;
    const QString url = AvatarImages::url(AvatarImages::kUser, QStringLiteral("42"), 3, QStringLiteral("li lei"));
    EXPECT_EQ(url, QStringLiteral("image://avatar/user/42?v=3&name=li%20lei"));

    const QImage first = request(url);
    ASSERT_EQ(first.size(), QSize(40, 40));
    EXPECT_EQ(first.pixelColor(1, 1), AvatarImages::colourOf(QStringLiteral("42")));
    // Counts the pixels that differ from the background, each comparison adding 0 or 1.
    int ink = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) ink += first.pixelColor(x, y) != AvatarImages::colourOf(QStringLiteral("42"));
    EXPECT_GT(ink, 20) << "a letter is drawn";
    EXPECT_EQ(AvatarImages::initialOf(QStringLiteral("42"), QStringLiteral("li lei")), QStringLiteral("L"));
    // Asked for again before it arrives: still one download.
    request(url);
    // Work still queued for the main thread has to run before the count means anything; a second
    // download waiting there would go unnoticed.
    testsupport::drainMainQueue();
    EXPECT_EQ(fake.fetched, QStringList{"http://oss/user/42/42.png?v=3"});
    EXPECT_EQ(changed.count(), 0);

    // take() removes the entry before the call, and the completion runs synchronously, so the
    // changed signal can be checked right after without waiting.
    fake.pending.take(fake.fetched.first())(solid(Qt::red));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.calls.at(0), (QStringList{AvatarImages::kUser, QStringLiteral("42")}));
    const QString next = AvatarImages::url(AvatarImages::kUser, QStringLiteral("42"), 3, QStringLiteral("li lei"));
    EXPECT_EQ(next, url + QStringLiteral("&r=1")) << "a new address, so that a view loads it";
    const QImage picture = request(next);
    EXPECT_EQ(picture.size(), QSize(40, 40));
    EXPECT_EQ(picture.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(fake.fetched.size(), 1);
}

TEST_F(AvatarProviderTest, OneUserHasOneAvatarWhateverNameAndVersionTheCallerCarries) {
    // The device knows 42 as "Li Lei" with picture version 7, and nothing of 77.
    AvatarImages::instance().setIdentities([](const QString& uid) {
        AvatarImages::Identity who;
        // Only 42 is known. For any other id the default Identity goes back, and the caller's name
        // is used.
        if (uid == u"42") {
            who.known = true;
            who.name = QStringLiteral("Li Lei");
            who.version = 7;
        }
        return who;
    });
    const QString li = QStringLiteral("image://avatar/user/42?v=7&name=Li%20Lei");
    struct Case {
        const char* what;
        QString id;
        qint64 version;
        QString name;
        QString expected;
    };
    // The first five rows must all collapse to one address. The last shows the other branch: for
    // the unknown 77 the name Ann stays, but the caller's version 5 becomes 0.
    const Case cases[] = {
        {"a message's sender name", "42", 0, "x", li},
        {"a message without a name", "42", 0, "", li},
        {"a member list's refresh epoch and group nickname", "42", 1765000000123, "小李", li},
        {"a friend's remark", "42", 7, "老同学", li},
        {"an older version", "42", 3, "Li Lei", li},
        {"a user the device does not know: the caller's name", "77", 5, "Ann", "image://avatar/user/77?v=0&name=Ann"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarImages::url(AvatarImages::kUser, c.id, c.version, c.name), c.expected) << c.what;
    // A group's avatar is the caller's business.
    EXPECT_EQ(AvatarImages::url(AvatarImages::kGroup, "42", 5, "群"),
              QStringLiteral("image://avatar/group/42?v=5&name=%E7%BE%A4"));
    // Its one address is the one downloaded and the one forgotten.
    request(li);
    testsupport::drainMainQueue();
    EXPECT_EQ(fake.fetched, QStringList{"http://oss/user/42/42.png?v=7"});
    // Version 0 is passed, yet the address dropped is that of version 7: the identity overrides
    // the caller here as well.
    AvatarImages::instance().forget(AvatarImages::kUser, "42", 0);
    EXPECT_EQ(fake.dropped, QStringList{"http://oss/user/42/42.png?v=7"});

    // Without identities every caller's own name and version stand.
    AvatarImages::instance().setIdentities({});
    // The r=1 comes from the forget above. The revision holds although name and version now differ
    // from those it was raised under.
    EXPECT_EQ(AvatarImages::url(AvatarImages::kUser, "42", 3, "x"), QStringLiteral("image://avatar/user/42?v=3&name=x&r=1"));
}

TEST_F(AvatarProviderTest, AStoredPictureShowsAtOnceWhenTheReadersThreadAsksFirst) {
    // No url of it was built on the main thread (a row built before the source, a view that
    // outlived its model): the reader's thread still finds the picture, and nothing is fetched.
    fake.stored.insert(QStringLiteral("http://oss/user/42/42.png?v=7"), solid(Qt::green));
    QImage shown;
    // The thread only stores its result; the checks wait until after join(), so shown and
    // fake.stored are never used by two threads at once.
    std::thread reader([&] {
        shown = AvatarImages::instance().image(AvatarImages::kUser, QStringLiteral("42"), 7, QStringLiteral("x"), QSize(30, 30));
    });
    reader.join();
    ASSERT_EQ(shown.size(), QSize(30, 30));
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(Qt::green));
    // A download could also be queued rather than started, so the queue is emptied before claiming
    // that nothing was fetched.
    testsupport::drainMainQueue();
    EXPECT_TRUE(fake.fetched.isEmpty());
    EXPECT_EQ(AvatarImages::instance().fetchCount(), 0);
}

TEST_F(AvatarProviderTest, ARefreshDownloadsAgainAndKeepsTheStoredPictureMeanwhile) {
    ChangedLog changed;
    const QString address = QStringLiteral("http://oss/user/42/42.png?v=0");
    fake.stored.insert(address, solid(Qt::green));
    // Downloads although a picture is stored, and starts at once: the next check runs without
    // draining the queue.
    AvatarImages::instance().refresh(AvatarImages::kUser, QStringLiteral("42"));
    ASSERT_EQ(fake.fetched, QStringList{address});
    const QString url = AvatarImages::url(AvatarImages::kUser, QStringLiteral("42"), 0);
    EXPECT_EQ(request(url).pixelColor(20, 20), QColor(Qt::green)) << "the stored one meanwhile";
    fake.pending.take(address)(solid(Qt::red));
    EXPECT_EQ(changed.count(), 1);
    // The address is built anew, since the completed download raised the revision and the earlier
    // url belongs to the old picture.
    EXPECT_EQ(request(AvatarImages::url(AvatarImages::kUser, QStringLiteral("42"), 0)).pixelColor(20, 20), QColor(Qt::red));
    testsupport::drainMainQueue();
    EXPECT_EQ(fake.fetched.size(), 1) << "shown from the store, not fetched once more";
}

TEST_F(AvatarProviderTest, AFailedDownloadStaysOnTheInitialsUntilTheAvatarIsForgotten) {
    ChangedLog changed;
    const QString url = AvatarImages::url(AvatarImages::kGroup, QStringLiteral("g1"), 0, QStringLiteral("群"));
    request(url);
    testsupport::drainMainQueue();
    ASSERT_EQ(fake.fetched.size(), 1);
    // A null image is how the source reports failure. Nothing new can be shown, so no changed
    // signal is expected.
    fake.pending.take(fake.fetched.first())(QImage());
    EXPECT_EQ(changed.count(), 0);
    request(url);
    testsupport::drainMainQueue();
    EXPECT_EQ(fake.fetched.size(), 1) << "not asked again";

    // Forgotten (a group's new picture): dropped, a new revision, fetched again.
    fake.stored.insert(fake.fetched.first(), solid(Qt::blue));
    AvatarImages::instance().forget(AvatarImages::kGroup, QStringLiteral("g1"), 0);
    EXPECT_EQ(fake.dropped, QStringList{"http://oss/group/g1/g1.png?v=0"});
    EXPECT_EQ(changed.count(), 1);
    const QString again = AvatarImages::url(AvatarImages::kGroup, QStringLiteral("g1"), 0, QStringLiteral("群"));
    EXPECT_NE(again, url);
    EXPECT_EQ(request(again).pixelColor(1, 1), AvatarImages::colourOf(QStringLiteral("g1")));
    testsupport::drainMainQueue();
    EXPECT_EQ(fake.fetched.size(), 2);
}

TEST_F(AvatarProviderTest, AddressesCarryAnyIdAndNameAndNothingElseIsAnAvatar) {
    struct Case {
        QString kind, id, name;
        qint64 version;
    };
    // Separators of the address itself, non-ASCII text and literal percent signs. "%41" has to
    // return as "%41"; decoding it twice would give "A". The version -4 is expected back as 0.
    const Case cases[] = {
        {AvatarImages::kUser, "a/b?c&d=e#f", "N&M=1 #2", 5},
        {AvatarImages::kGroup, "群 1", "朋友们", 0},
        {AvatarImages::kUser, "%41", "100%", -4},
    };
    for (const Case& c : cases) {
        const QString url = AvatarImages::url(c.kind, c.id, c.version, c.name);
        SCOPED_TRACE(url.toStdString());
        AvatarImageProvider::Request r;
        ASSERT_TRUE(AvatarImageProvider::parse(url.mid(QStringLiteral("image://avatar/").size()), &r));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.version, std::max<qint64>(0, c.version));
    }
    EXPECT_TRUE(AvatarImages::url(AvatarImages::kUser, QString(), 1).isEmpty());
    // In turn: nothing, a kind without an id, an empty id, an unknown kind, and an empty kind.
    for (const char* id : {"", "user", "user/", "photo/1?v=2", "/1"})
        EXPECT_FALSE(AvatarImageProvider::parse(QString::fromLatin1(id), nullptr)) << id;
    // The same colour for the same id; other ids mostly others.
    EXPECT_EQ(AvatarImages::colourOf("1001"), AvatarImages::colourOf("1001"));
    EXPECT_NE(AvatarImages::colourOf("1001"), AvatarImages::colourOf("1002"));
    EXPECT_EQ(AvatarImages::initialOf("77", QString()), QStringLiteral("7"));
    EXPECT_EQ(AvatarImages::initialOf("77", QStringLiteral("张三")), QStringLiteral("张"));
}

TEST_F(AvatarProviderTest, TheAvatarViewShowsTheInitialsThenThePicture) {
    testsupport::QmlHarness harness;
    const QString id = QStringLiteral("1001");
    QQuickItem* view = harness.load(QStringLiteral("AvatarImage"),
                                    {{"width", 48}, {"height", 48},
                                     {"source", AvatarImages::url(AvatarImages::kUser, id, 0, QStringLiteral("Wu"))}});
    ASSERT_TRUE(view);
    QQuickItem* picture = harness.find(QStringLiteral("avatarPicture"));
    ASSERT_TRUE(picture);
    auto ready = [&] { return picture->property("status").toInt() == 1; };  // Image.Ready
    ASSERT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        return ready();
    }));
    // The middle of the top edge, above the letter, so the background colour is what shows there.
    EXPECT_EQ(harness.grab().pixelColor(24, 3), AvatarImages::colourOf(id));

    // The view can be ready with its initials before the download has started, so the entry is
    // waited for. Only one avatar is shown, so the first key is the right one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fake.pending.isEmpty(); }));
    fake.pending.take(fake.pending.keys().first())(solid(QColor(0, 128, 0)));
    // The test does the model's part here: the address now carries a new revision, and that
    // difference makes the view load again.
    view->setProperty("source", AvatarImages::url(AvatarImages::kUser, id, 0, QStringLiteral("Wu")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        // Ready alone could still refer to the initials, so the colour has to have changed too.
        return ready() && harness.grab().pixelColor(24, 3) == QColor(0, 128, 0);
    }));
    EXPECT_EQ(harness.warnings(), QStringList());
}


// Default avatars: a group without a picture shows the group mark, white on its id's colour; a
// user keeps the initials.
TEST_F(AvatarProviderTest, AGroupWithoutAPictureShowsTheGroupMarkAndAUserTheInitials) {
    const QSize size(96, 96);
    const QImage group = AvatarImages::instance().image(AvatarImages::kGroup, QStringLiteral("g7"), 0, QStringLiteral("Team"), size);
    // Same id and name as the group, so a difference between the two images can only come from the
    // kind.
    const QImage user = AvatarImages::instance().image(AvatarImages::kUser, QStringLiteral("g7"), 0, QStringLiteral("Team"), size);
    EXPECT_EQ(user, AvatarImages::initials(QStringLiteral("g7"), QStringLiteral("Team"), size));
    EXPECT_EQ(group, AvatarImages::groupMark(QStringLiteral("g7"), QStringLiteral("Team"), size));
    EXPECT_NE(group, AvatarImages::initials(QStringLiteral("g7"), QStringLiteral("Team"), size));
    // The mark: one glyph of the icon font (not the six letters of its name), white, wider than tall.
    int white = 0;
    // Grows into the bounding box of the white pixels; it starts as a null rectangle, which adds
    // nothing to the union.
    QRect marked;
    for (int y = 0; y < group.height(); ++y)
        for (int x = 0; x < group.width(); ++x)
            if (group.pixelColor(x, y) == QColor(Qt::white)) {
                ++white;
                marked |= QRect(x, y, 1, 1);
            }
    EXPECT_GT(white, 300);
    EXPECT_GT(marked.width(), marked.height());
    EXPECT_LT(marked.height(), 50);
    EXPECT_EQ(group.pixelColor(2, 2), AvatarImages::colourOf(QStringLiteral("g7")));
    // The same mark for the same group, each group on its own colour.
    EXPECT_EQ(AvatarImages::placeholder(AvatarImages::kGroup, QStringLiteral("g7"), QString(), size), group);
    EXPECT_EQ(AvatarImages::placeholder(AvatarImages::kGroup, QStringLiteral("g8"), QString(), size).pixelColor(2, 2),
              AvatarImages::colourOf(QStringLiteral("g8")));
}

// Round or rounded is the view's choice: the "corner" option clears the corners of whatever the
// provider gives, initials, mark or picture.
TEST_F(AvatarProviderTest, TheCornerOptionRoundsThePicture) {
    const QImage square = solid(QColor(0, 0, 255), 48);
    EXPECT_EQ(AvatarImages::shaped(square, 0), square);
    struct Case {
        int corner;
        QPoint clear;
        QPoint kept;
    };
    // The points fit a radius in thousandths of the side. For 48 pixels, 500 is a radius of 24:
    // pixel (6,6) lies just outside the circle, about 24.7 from the centre. 167 is a radius of
    // about 8, clearing (1,1) but not (8,1). 900 must still leave a usable shape.
    for (const Case& c : {Case{500, {6, 6}, {24, 1}}, Case{167, {1, 1}, {8, 1}}, Case{900, {6, 6}, {24, 24}}}) {
        SCOPED_TRACE(c.corner);
        const QImage shaped = AvatarImages::shaped(square, c.corner);
        EXPECT_EQ(shaped.size(), square.size());
        EXPECT_EQ(shaped.pixelColor(c.clear).alpha(), 0);
        EXPECT_EQ(shaped.pixelColor(c.kept), QColor(0, 0, 255));
    }
    AvatarImageProvider::Request r;
    ASSERT_TRUE(AvatarImageProvider::parse(QStringLiteral("group/g1?v=1&corner=500"), &r));
    EXPECT_EQ(r.corner, 500);
    ASSERT_TRUE(AvatarImageProvider::parse(QStringLiteral("group/g1?v=1&corner=9999"), &r));
    // Parsing caps the option at 500, the value of a full circle.
    EXPECT_EQ(r.corner, 500);
}

TEST_F(AvatarProviderTest, ARoundAvatarViewShowsWhatIsBehindItsCorners) {
    testsupport::QmlHarness harness;
    QQuickItem* root = harness.loadInline(R"(
        import QtQuick
        import IMClient.UI
        Rectangle {
            width: 60; height: 60; color: "#00FF00"
            property alias source: avatar.source
            Avatar { id: avatar; objectName: "avatar"; x: 6; y: 6; size: 48; round: true; source: "" }
        })");
    ASSERT_TRUE(root);
    // Set after loading, through the root's alias, so the Avatar has to follow a source that was
    // empty at first.
    root->setProperty("source", AvatarImages::url(AvatarImages::kGroup, QStringLiteral("g2"), 0, QStringLiteral("Team")));
    QQuickItem* picture = harness.find(QStringLiteral("avatarPicture"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->property("source").toString().endsWith(QLatin1String("&corner=500")));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        harness.settle();
        return picture->property("status").toInt() == 1;
    }));
    const QImage grab = harness.grab();
    // The avatar starts at (6,6). Its point (2,2) is about 31 from the centre of a circle of
    // radius 24, so the green root shows through; (24,2) is at the top of the circle and has the
    // group's colour.
    EXPECT_EQ(grab.pixelColor(6 + 2, 6 + 2), QColor(0, 255, 0));  // outside the circle
    EXPECT_EQ(grab.pixelColor(6 + 24, 6 + 2), AvatarImages::colourOf(QStringLiteral("g2")));
    EXPECT_EQ(harness.warnings(), QStringList());
}

}  // namespace
