// The friend circle's records: built from reply dictionaries by their rules, the praise rule and
// comment removal, and the publishing picture's file.
#include "storage/PostPresentationEntity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty map instead of an error, so a typo in a literal would
// look like a reply without keys.
QVariantMap json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap(); }

PostPrensentionPraise praiseBy(qint64 uid, const char* nickname) {
    return PostPrensentionPraise::initWithPraiseDictionary({{"userUid", uid}, {"nickname", nickname}});
}

}  // namespace

TEST(PostRecords, PostFieldsFollowTheReplyRules) {
    // The rows cover loosely typed replies. Ids become text whether sent as 77 or "77"; "1001abc"
    // yields its leading digits and "x" yields 0. For flags, "yes", "true" and 1 count as true,
    // "0" and "False" as false. A null reads like a missing key.
    struct Case {
        const char* reply;
        QString identifier;
        qint64 userUid;
        QString position;
        bool praised;
    } cases[] = {
        {R"({"id":"77","userUid":"1001","isHadPraise":true})", "77", 1001, "", true},
        {R"({"id":77,"userUid":1001,"isHadPraise":1})", "77", 1001, "", true},
        {R"({"id":77,"userUid":"1001abc","isHadPraise":"yes","releasePosition":null})", "77", 1001, "", true},
        {R"({"id":null,"userUid":"x","isHadPraise":"0","releasePosition":"北京"})", "", 0, "北京", false},
        {R"({"id":"5","userUid":1001,"isHadPraise":"true","unknownKey":[1,2]})", "5", 1001, "", true},
        {R"({"id":"6","isHadPraise":"False"})", "6", 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto post = PostPresentationEntity::initWithPostDictionary(json(c.reply));
        EXPECT_EQ(post.identifier, c.identifier);
        EXPECT_EQ(post.userUid, c.userUid);
        EXPECT_EQ(post.releasePosition, c.position);
        EXPECT_EQ(post.isHadPraise, c.praised);
        // None of the replies carries a page or height, so these are the starting values of a new
        // post.
        EXPECT_EQ(post.page, 1);
        EXPECT_EQ(post.height, 0);
        // The id is left out of the dictionary form even when the reply had one.
        EXPECT_FALSE(post.orignalDictionary().contains("id"));
    }
}

TEST(PostRecords, ListsCoordinatesAndNestedRecords) {
    auto post = PostPresentationEntity::initWithPostDictionary(json(R"({
        "id": 9, "commentCount": "12", "praiseCount": 2,
        "commentList": [{"id": 1, "nickname": "a", "commentContent": "x[微笑]"}, 7, {"id": "2"}, {"id": 3, "toUserUId": "1002"}],
        "praiseList": "not a list",
        "resourceList": [{"id": 4, "resourceUrl": "http://h/p.jpg", "createTime": "1700000000000"}]
    })"));
    // Four entries give three comments: the bare 7 is not a dictionary and is skipped, and the
    // others keep their order.
    ASSERT_EQ(post.commentList.size(), 3);
    EXPECT_EQ(post.commentList[0].identifier, "1");
    EXPECT_EQ(post.commentList[0].commentContent, "x[微笑]");
    EXPECT_EQ(post.commentList[1].identifier, "2");
    EXPECT_EQ(post.commentList[2].toUserUId, 1002);
    // A string where a list is expected counts as an empty list.
    EXPECT_TRUE(post.praiseList.isEmpty());
    ASSERT_EQ(post.resourceList.size(), 1);
    EXPECT_EQ(post.resourceList[0].resourceUrl, "http://h/p.jpg");
    // A millisecond time of this size does not fit in 32 bits, so the text has to be read as a
    // 64-bit number.
    EXPECT_EQ(post.resourceList[0].createTime, 1700000000000LL);
    EXPECT_EQ(post.commentCount, 12);
    EXPECT_FALSE(post.coordinate2D().valid);

    const auto nulls = PostPresentationEntity::initWithPostDictionary(json(R"({"commentList": null, "longitude": 0, "latitude": 0})"));
    EXPECT_TRUE(nulls.commentList.isEmpty());
    // Validity depends on the keys being present, not on their values: 0, 0 is a real position,
    // while a longitude alone, as below, is not enough.
    EXPECT_EQ(nulls.coordinate2D(), (PostCoordinate{0, 0, true}));
    const auto half = PostPresentationEntity::initWithPostDictionary(json(R"({"longitude": 10})"));
    EXPECT_FALSE(half.coordinate2D().valid);
}

TEST(PostRecords, PraiseReplyTogglesByTheRule) {
    // The direction comes from isHadPraise before the call, not from the reply. The count moves by
    // exactly one whatever happens to the list: in the last case two entries go, yet 3 becomes 2.
    struct Case {
        const char* name;
        bool praised;
        QList<PostPrensentionPraise> before;
        int countBefore;
        QList<qint64> after;
        int countAfter;
    } cases[] = {
        {"first praise appended", false, {praiseBy(2, "b")}, 1, {2, 1}, 2},
        {"already listed: list unchanged, count still rises", false, {praiseBy(1, "a")}, 1, {1}, 2},
        {"take back removes every praise of the user", true, {praiseBy(1, "a"), praiseBy(2, "b"), praiseBy(1, "a")}, 3, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostPresentationEntity post;
        post.isHadPraise = c.praised;
        post.praiseList = c.before;
        post.praiseCount = c.countBefore;
        // This copy shares its data with the post's list until one of them changes. Editing the
        // post's list must detach it and leave the copy as it was.
        const auto listHandedOut = post.praiseList;
        // The uid arrives as text and must still match the numeric 1 of the stored praises.
        post.applyPraiseReply({{"id", "p1"}, {"userUid", "1"}, {"nickname", "a"}});
        QList<qint64> uids;
        for (const auto& p : post.praiseList) uids.append(p.userUid);
        EXPECT_EQ(uids, c.after);
        EXPECT_EQ(post.praiseCount, c.countAfter);
        EXPECT_EQ(post.isHadPraise, !c.praised);
        EXPECT_EQ(listHandedOut.size(), c.before.size());  // a list handed out earlier stays
    }
}

TEST(PostRecords, RemoveCommentTakesTheFirstOfThatIdOnly) {
    auto post = PostPresentationEntity::initWithPostDictionary(
        json(R"({"commentCount": 3, "commentList": [{"id": 1}, {"id": 2}, {"id": 2}]})"));
    // An unknown id is reported with false and leaves the list alone.
    EXPECT_FALSE(post.removeComment("9"));
    EXPECT_EQ(post.commentList.size(), 3);
    // From ids 1, 2, 2 only the first 2 goes, leaving 1, 2.
    EXPECT_TRUE(post.removeComment("2"));
    ASSERT_EQ(post.commentList.size(), 2);
    EXPECT_EQ(post.commentList[1].identifier, "2");
    EXPECT_EQ(post.commentCount, 3);  // the caller adjusts it
}

TEST(PostRecords, PublishingPictureGoesToAFreshTemporaryFile) {
    // The sides differ on purpose: a thumb that kept the proportions could not be 100 by 100.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto a = PostPresentaionAsset::initWithImage(image);
    const auto b = PostPresentaionAsset::initWithImage(image);
    ASSERT_TRUE(a.url().isLocalFile());
    // The same picture twice must give two files, or a second publication would overwrite the
    // first.
    EXPECT_NE(a.url(), b.url());
    EXPECT_EQ(QFileInfo(a.url().toLocalFile()).dir(), QDir(QDir::tempPath()));
    EXPECT_TRUE(QFileInfo(a.url().toLocalFile()).suffix().isEmpty());
    EXPECT_EQ(a.thumb().size(), QSize(100, 100));
    EXPECT_EQ(a.presentationImage().size(), QSize(300, 200));
    // The file name has no suffix, so the format has to be recognised from the content when it is
    // loaded.
    EXPECT_FALSE(QImage(a.url().toLocalFile()).isNull());
    // Both assets are still in scope with their files on disk, so the test removes the files
    // itself.
    QFile::remove(a.url().toLocalFile());
    QFile::remove(b.url().toLocalFile());

    // A null image has nothing to write, which shows as an empty url.
    const auto none = PostPresentaionAsset::initWithImage(QImage());
    EXPECT_TRUE(none.url().isEmpty());
}
