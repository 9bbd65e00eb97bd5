// The local server's sticker store, each request acting as its signed-in user: the new and hot
// sections and lists, a set's stickers, adding and removing a set (which "emojiAll" follows),
// the favourites paged newest first, removed only by their owner, added by address or by the
// name of the caller's own upload, replies that always carry data, and the demo users' stickers.
#include "RestUsersFixture.h"

#include "server/FileUploadHelper.h"
#include "storage/FileManager.h"
#include "support/DevUser.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace test_sticker_endpoints {
namespace {

using namespace devservertest;

// Runs the sticker and favourites requests against the local server and checks both the replies
// and what later requests show. Replies mostly pass through list(), which demands a real list, and
// values(), which reduces it to one field so that content and order are compared together.
// toggle() and addFavourite() change the state that ownedSets() and the favourites list then read.
// upload() uses the client's own uploader, while download() fetches a picture with a plain
// request. The fixture's tests share ann and bob, so each takes back the sets and favourites it
// added.
class StickerEndpoints : public RestUsersTest {
protected:
    void SetUp() override {
        RestUsersTest::SetUp();
        ensureUsers({"ann", "bob"}, QStringLiteral("_stickers"));
        // Comes after the base set-up, which has to provide ip_ and server_. upload() hands this
        // same ip_ to the transfer, so the picture goes to the test's server.
        ip_->BASE_URL_UPLOAD = server_->httpBase();
    }

    // The caller's own uid replaces any userUid in the body, so a request that claims to be
    // somebody else has to call as() directly. A failure is only noted and the test goes on with
    // what could be read, possibly an empty list.
    QVariantList list(const QString& who, const QString& path, QVariantMap body = {}) {
        body.insert(QStringLiteral("userUid"), id(who));
        const Reply r = as(who, path, body);
        EXPECT_TRUE(r.ok) << path.toStdString();
        // toList() turns null data into an empty list as well, so only the type tells the two
        // apart.
        EXPECT_EQ(r.object.typeId(), QMetaType::QVariantList) << path.toStdString();
        return r.object.toList();
    }
    // Ids become text, so it makes no difference whether the server sends them as numbers or
    // strings. A missing field gives an empty string and keeps its place in the result.
    static QStringList values(const QVariantList& items, const char* key) {
        QStringList out;
        for (const QVariant& item : items) out << item.toMap().value(QLatin1String(key)).toString();
        return out;
    }
    // The ids of the caller's own sets in "emojiAll" (the favourites set is id 0).
    QStringList ownedSets(const QString& who) { return values(list(who, "api/emoji/emojiAll"), "id"); }
    // claimed changes only the uid in the body; the request is still signed in as who. The set is
    // a QVariant so that tests can send 4 as well as "2".
    Reply toggle(const QString& who, const QVariant& set, const QString& claimed = QString()) {
        return as(who, "api/emoji/addOrDeleteEmojiSet",
                  {{"userUid", claimed.isEmpty() ? id(who) : claimed}, {"emojiSetId", set}});
    }
    // url may be a full address or just the name of a picture the caller uploaded before.
    Reply addFavourite(const QString& who, const QString& url) {
        return as(who, "api/favorite/addFavorite", {{"userUid", id(who)}, {"favoriteType", "0"}, {"favoriteUrl", url}});
    }
    // A picture uploaded as the user's chat file, as the client uploads it; the reply's data.
    QVariantMap upload(const QString& who, const QString& name) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QDir().mkpath(FileManager::getSendPicSavedDir());
        // The uploader is given only the file name below, so the picture has to lie in the send
        // directory first.
        EXPECT_TRUE(picture.save(FileManager::getSendPicSavedDirHasSlash() + name, "JPEG"));
        TransferContext context{ip_, &toasts_, [this, who] { return id(who); }};
        FileManager files(id(who), std::make_shared<FileManagerUploadHost>(context));
        // Empty means that no answer has come yet, while an empty map is an answer without data.
        // The wait below needs this difference.
        std::optional<QVariantMap> data;
        // The upload does not go through as(), so the acting user has to be set by hand.
        user_ = users_.at(who);
        // The callback without data fills the result too, so the wait ends at once instead of
        // running for its full 20 seconds. The caller then sees an empty map.
        files.processImageUpload(name, false, nullptr, nullptr, [&] { data = QVariantMap(); },
                                 [&](const QVariant& d) { data = d.toMap(); });
        EXPECT_TRUE(testsupport::waitUntil([&] { return data.has_value(); }, 20000));
        return data.value_or(QVariantMap());
    }
    // Gives a null image when the answer is not a picture, which is what the callers check for.
    QImage download(const QString& url) {
        std::unique_ptr<QNetworkReply> reply(network_.get(QNetworkRequest(QUrl(url))));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000)) << url.toStdString();
        return QImage::fromData(reply->readAll());
    }

    QNetworkAccessManager network_;
};

TEST_F(StickerEndpoints, TheNewAndHotSectionsAndListsOfTheOfferedSets) {
    const QVariantList sections = list("ann", "api/emoji/newProductEmojiQuery", {{"pageIndex", 1}, {"pageSize", 10}});
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(values(sections, "name"), (QStringList{"新品推荐", "热门排行"}));
    const QVariantList fresh = sections[0].toMap().value("data").toList();
    EXPECT_EQ(values(fresh, "id"), (QStringList{"6", "5", "4", "3", "2", "1"}));  // the newest first
    for (const QVariant& set : fresh) {
        EXPECT_FALSE(set.toMap().value("emojiSetName").toString().isEmpty());
        EXPECT_FALSE(download(set.toMap().value("emojiSetImage").toString()).isNull());
    }
    // A page of each section.
    const QVariantList paged = list("ann", "api/emoji/newProductEmojiQuery", {{"pageIndex", 2}, {"pageSize", 4}});
    // Paging applies inside each section, not to the list of sections: page 2 of size 4 skips (2 -
    // 1) * 4 = 4 of the six sets and leaves the last two.
    EXPECT_EQ(values(paged[0].toMap().value("data").toList(), "id"), (QStringList{"2", "1"}));
    // Pages count from 1, and 0 is refused rather than taken as the first.
    EXPECT_FALSE(as("ann", "api/emoji/newProductEmojiQuery", {{"pageIndex", 0}, {"pageSize", 4}}).ok);

    // The hot sets: the most owned first.
    ASSERT_TRUE(toggle("ann", 4).ok);
    ASSERT_TRUE(toggle("bob", 4).ok);
    ASSERT_TRUE(toggle("bob", "2").ok);
    // Set 4 now has two owners, set 2 has one and the others none. That fixes the first two
    // places; for the sets without owners only their presence in the list of six is checked.
    const QStringList hot = values(list("ann", "api/emoji/newProductEmojiDetailsQuery", {{"type", "1"}}), "id");
    EXPECT_EQ(hot.mid(0, 2), (QStringList{"4", "2"}));
    EXPECT_EQ(hot.size(), 6);
    EXPECT_EQ(values(list("ann", "api/emoji/newProductEmojiDetailsQuery", {{"type", 0}}), "id").first(), QStringLiteral("6"));
    EXPECT_FALSE(as("ann", "api/emoji/newProductEmojiDetailsQuery", {{"type", "2"}}).ok);
    // A second toggle removes what the first added. The next test expects ann to own nothing at
    // its start.
    for (const auto& [who, set] : {std::pair{"ann", 4}, {"bob", 4}, {"bob", 2}}) ASSERT_TRUE(toggle(who, set).ok);
}

TEST_F(StickerEndpoints, ASetsStickersAndTheToggleThatEmojiAllFollows) {
    const QVariantList stickers = list("ann", "api/emoji/emojiSetMemberList", {{"emojiSetId", "3"}});
    ASSERT_EQ(stickers.size(), 5);
    EXPECT_EQ(stickers[0].toMap().value("id").toInt(), 301);
    EXPECT_FALSE(download(stickers[0].toMap().value("image").toString()).isNull());
    // An unknown set is a refusal, not an empty list.
    EXPECT_FALSE(as("ann", "api/emoji/emojiSetMemberList", {{"emojiSetId", "99"}}).ok);

    EXPECT_EQ(ownedSets("ann"), QStringList());
    // "whether" tells which way the toggle went, 1 for added and 0 for removed. The set goes out
    // as text here and as a number the second time, and both mean the same set.
    Reply r = toggle("ann", "3");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.object.toMap().value("whether").toInt(), 1);
    EXPECT_EQ(ownedSets("ann"), QStringList{"3"});
    EXPECT_EQ(ownedSets("bob"), QStringList());
    r = toggle("ann", 3);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.object.toMap().value("whether").toInt(), 0);
    EXPECT_EQ(ownedSets("ann"), QStringList());

    // Refused: another user's sets, a set the server does not offer; nothing changes.
    EXPECT_FALSE(toggle("ann", "3", id("bob")).ok);
    EXPECT_FALSE(toggle("ann", "99").ok);
    EXPECT_FALSE(toggle("ann", "x").ok);
    // Both users are read again because one of the refused requests named bob's uid.
    EXPECT_EQ(ownedSets("ann"), QStringList());
    EXPECT_EQ(ownedSets("bob"), QStringList());
}

TEST_F(StickerEndpoints, FavouritesArePagedNewestFirstAndRemovedOnlyByTheirOwner) {
    const QVariantList none = list("ann", "api/favorite/favoriteList", {{"pageIndex", 1}, {"pageSize", 10}});
    EXPECT_TRUE(none.isEmpty());  // an empty list, not null data
    const QString base = server_->httpBase() + QStringLiteral("/stickers/1/");
    // Added in the order 1, 2, 3, so newest first must give 3, 2, 1.
    for (const char* file : {"1.png", "2.png", "3.png"}) ASSERT_TRUE(addFavourite("ann", base + file).ok);

    const QVariantList all = list("ann", "api/favorite/favoriteList", {{"pageIndex", 1}, {"pageSize", 10}});
    EXPECT_EQ(values(all, "favoriteUrl"), (QStringList{base + "3.png", base + "2.png", base + "1.png"}));
    // Index and size are QVariants because the server has to take numbers, numeric text and empty
    // text alike.
    struct Page {
        QVariant index;
        QVariant size;
        int count;
    };
    // Three favourites exist. Size 2 gives 2 on page 1, 1 on page 2 and an empty list, not an
    // error, on page 3. Empty fields give all three, and "2" with "1" gives only the second
    // favourite.
    const Page pages[] = {{1, 2, 2}, {2, 2, 1}, {3, 2, 0}, {"", "", 3}, {"2", "1", 1}};
    for (const Page& p : pages)
        EXPECT_EQ(list("ann", "api/favorite/favoriteList", {{"pageIndex", p.index}, {"pageSize", p.size}}).size(), p.count)
            << p.index.toString().toStdString() << "/" << p.size.toString().toStdString();
    // A negative index is refused, although an empty or absent one is accepted.
    EXPECT_FALSE(as("ann", "api/favorite/favoriteList", {{"userUid", id("ann")}, {"pageIndex", -1}}).ok);
    EXPECT_TRUE(list("bob", "api/favorite/favoriteList").isEmpty());
    EXPECT_FALSE(as("bob", "api/favorite/favoriteList", {{"userUid", id("ann")}}).ok);

    // Bob cannot remove Ann's; Ann removes hers one by one, the last taking the favourites set.
    const QString newest = all[0].toMap().value("id").toString();
    // Two ways to try it: under his own uid the favourite is not his, and under Ann's the uid does
    // not match the signed-in user. The count of 3 afterwards shows that neither removed anything.
    EXPECT_FALSE(as("bob", "api/favorite/delFavorite", {{"userUid", id("bob")}, {"id", newest}}).ok);
    EXPECT_FALSE(as("bob", "api/favorite/delFavorite", {{"userUid", id("ann")}, {"id", newest}}).ok);
    EXPECT_EQ(list("ann", "api/favorite/favoriteList").size(), 3);
    for (const QVariant& f : all)
        ASSERT_TRUE(as("ann", "api/favorite/delFavorite", {{"userUid", id("ann")}, {"id", f.toMap().value("id").toString()}}).ok);
    EXPECT_FALSE(as("ann", "api/favorite/delFavorite", {{"userUid", id("ann")}, {"id", newest}}).ok);  // gone already
    EXPECT_TRUE(list("ann", "api/favorite/favoriteList").isEmpty());
    EXPECT_EQ(ownedSets("ann"), QStringList());
}

TEST_F(StickerEndpoints, AnUploadedPictureBecomesAFavouriteByItsNameForItsUploaderOnly) {
    const QVariantMap uploaded = upload("ann", QStringLiteral("sticker-upload.jpg"));
    // Also stops the test when the upload failed, since the empty map has no such address.
    ASSERT_TRUE(uploaded.value("fileName").toString().startsWith(server_->httpBase()));
    // The name is looked up among the caller's own uploads, so the name that works for ann finds
    // nothing for bob.
    EXPECT_FALSE(addFavourite("bob", QStringLiteral("sticker-upload.jpg")).ok);
    EXPECT_FALSE(addFavourite("ann", QStringLiteral("never-uploaded.jpg")).ok);
    ASSERT_TRUE(addFavourite("ann", QStringLiteral("sticker-upload.jpg")).ok);
    const QVariantList favourites = list("ann", "api/favorite/favoriteList");
    ASSERT_EQ(favourites.size(), 1);
    const QString address = favourites[0].toMap().value("favoriteUrl").toString();
    // The favourite keeps the full address although only the name was sent, so it can be fetched
    // without knowing who uploaded it.
    EXPECT_EQ(address, uploaded.value("fileName").toString());
    EXPECT_EQ(download(address).size(), QSize(40, 40));
    // Its address as the upload answered it is the same favourite.
    ASSERT_TRUE(addFavourite("ann", address).ok);
    // Adding the same picture again is answered with success but makes no second entry.
    EXPECT_EQ(list("ann", "api/favorite/favoriteList").size(), 1);
    ASSERT_TRUE(as("ann", "api/favorite/delFavorite",
                   {{"userUid", id("ann")}, {"id", favourites[0].toMap().value("id").toString()}}).ok);
}

// Runs without the fixture because it needs seeded demo accounts instead of ann and bob, so it
// prepares the secret store and the client configuration itself.
TEST(DemoStickers, EachDemoUserOwnsOneSetAndHasAFewFavourites) {
    testsupport::DevServer::Options o;
    o.seedDemo = true;
    testsupport::DevServer& server = testsupport::suiteDevServer(o);
    ASSERT_TRUE(server.isRunning()) << server.errorText().toStdString();
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    // The configuration comes from a path the server supplies, so the check that it is running has
    // to come first.
    const auto loaded = ClientConfig::load(server.clientConfigPath());
    ASSERT_TRUE(loaded.config.has_value());
    ClientConfig::install(*loaded.config);
    for (const auto& [account, set] : {std::pair{"demo1", "1"}, {"demo2", "2"}}) {
        SCOPED_TRACE(account);
        auto user = testsupport::DevUser::signIn(server, QString::fromLatin1(account));
        const auto all = user->post(QStringLiteral("api/emoji/emojiAll"), {{"userUid", user->uid()}});
        ASSERT_TRUE(all.ok);
        const QVariantList sets = all.data.toList();
        // Two entries also mean that the favourites set is listed only once and that no other set
        // is owned.
        ASSERT_EQ(sets.size(), 2);  // the favourites, then the owned set
        EXPECT_EQ(sets[0].toMap().value("id").toString(), QStringLiteral("0"));
        EXPECT_EQ(sets[1].toMap().value("id").toString(), QString::fromLatin1(set));
        const auto favourites = user->post(QStringLiteral("api/favorite/favoriteList"), {{"userUid", user->uid()}});
        ASSERT_TRUE(favourites.ok);
        EXPECT_GE(favourites.data.toList().size(), 2);
        for (const QVariant& f : favourites.data.toList())
            EXPECT_TRUE(f.toMap().value("favoriteUrl").toString().startsWith(server.httpBase() + QStringLiteral("/stickers/")));
    }
    // Takes back the shared store set above, so that it does not outlast this test.
    SecretStore::setShared(nullptr);
}

}  // namespace
}  // namespace test_sticker_endpoints
