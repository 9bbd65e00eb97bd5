// The local server's side of the group information screen, acting as the signed-in user: only the
// owner renames; owner and administrators set the picture, which is served only once a manager's
// updateGroup names an uploaded file (an upload alone changes nothing served), at the upload's
// time stamp as the group's avatar version; the members hear 94 for a new name or picture and 91
// when mute-everyone changes; group records report the stored do-not-disturb in "mute".
#include "devserver/RestUsersFixture.h"
#include "server/ClientConfig.h"
#include "server/HttpService.h"
#include "support/Wait.h"
#include "transport/RawImClient.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

using namespace devservertest;

// Each test creates a group of its own, so names, pictures and mutes of one test do not affect
// another. Changes go through the REST interface as a chosen user. Their effect is then read from
// that user's record, from the served picture or from the messages on a live connection.
class GroupInfoServer : public RestUsersTest {
protected:
    void SetUp() override {
        RestUsersTest::SetUp();
        ensureUsers({"boss", "aide", "fan"}, QStringLiteral("_info"));
        // The owner needs both as friends before the group is made. A request that is refused is
        // passed over, so users who are already friends do not stop the set-up.
        for (const char* f : {"aide", "fan"})
            if (as("boss", "api/friend/addFriend", {{"friendUid", id(QLatin1String(f))}, {"desc", ""}}).ok) {
                ASSERT_TRUE(as(QLatin1String(f), "api/friend/agreeAddFriend", {{"friendUid", id("boss")}}).ok);
            }
    }
    // boss owns it, aide administers it, fan is an ordinary member.
    QString group() {
        // The server takes the member list as JSON inside a string, not as a nested array. The
        // creator is not listed.
        const Reply made = as("boss", "api/group/createGroupChat",
                              {{"gName", "资料群"},
                               {"members", QStringLiteral(R"([{"userUid":"%1"},{"userUid":"%2"}])").arg(id("aide"), id("fan"))}});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(made.ok);
        const QString gid = made.object.toMap().value("gId").toString();
        EXPECT_TRUE(as("boss", "api/group/groupAdministrator", {{"groupId", gid}, {"role", "1"}, {"userUid", id("aide")}}).ok);
        return gid;
    }
    // Read as the given user, since part of the record belongs to the reader: in the last test
    // "mute" is true for fan and false for boss in the same group.
    QVariantMap record(const QString& who, const QString& gid) {
        return as(who, "api/group/groupInformation", {{"groupId", gid}, {"userUid", id(who)}}).object.toMap();
    }
    // The tests sign the device in before making the change, so that it is connected when the
    // notice goes out.
    std::unique_ptr<RawImClient> device(const QString& who) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(server_->imAddress()));
        EXPECT_EQ(c->signIn(id(who), users_.at(who)->accessToken), 200) << who.toStdString();
        return c;
    }
    // Passes over messages of another type or group and ends with nothing if no match arrives. The
    // extra condition ties the notice to one particular change.
    static std::optional<QJsonObject> notice(RawImClient& c, int msgType, const QString& gid,
                                             const std::function<bool(const QJsonObject&)>& also) {
        return c.waitFor([&](const QJsonObject& p) {
            return p.value("msgType").toInteger() == msgType && p.value("gId").toString() == gid && also(p);
        });
    }
    // A picture uploaded by the owner as the group's avatar file (kind "2"), with the owner's
    // signed headers as the client sends them; the reply's data.
    QVariantMap upload(const QString& gid) {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [form](const QString& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            form->append(part);
        };
        // The field is called user_uid, but for a group's picture it carries the group id, like
        // the path below.
        field("user_uid", gid.toUtf8());
        field("file_name", (gid + "_pic.jpg").toUtf8());
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1_pic.jpg\"").arg(gid));
        file.setBody(jpeg);
        form->append(file);
        const ClientConfig config = ClientConfig::current();
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(QStringLiteral("%1/api/files/saveUpload/%2/%3/%4/2")
                                         .arg(server_->httpBase(), config.uploadPathKey1, config.uploadPathKey2, gid)));
        for (const auto& [name, value] : HttpService::buildHeaders(users_.at("boss").get(), IMLoginUser::currentTimeStr()))
            request.setRawHeader(name, value);
        QNetworkReply* reply = net.post(request, form);
        // The form must live until the request has been sent. As a child of the reply it is
        // deleted together with it.
        form->setParent(reply);
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        // A reply that is not the expected JSON yields an empty map here, and the caller notices
        // through the missing fileUrl.
        const QVariantMap data = QJsonDocument::fromJson(reply->readAll()).object().toVariantMap().value("data").toMap();
        reply->deleteLater();
        return data;
    }
    // Asks without any signed headers, so the status depends only on whether the group has a
    // picture: 404 before one is named and 200 afterwards.
    int servedStatus(const QString& gid) {
        QNetworkAccessManager net;
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(server_->httpBase() + "/avatar/group/" + gid + "/" + gid + ".png")));
        EXPECT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }, 20000));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }
};

TEST_F(GroupInfoServer, OnlyTheOwnerRenamesAndTheMembersHear94) {
    const QString gid = group();
    auto fan = device("fan");
    // An administrator is refused as well, although the same call with groupAvatar is open to him
    // in the next test: the right depends on the field being changed.
    EXPECT_FALSE(as("aide", "api/group/updateGroup", {{"groupId", gid}, {"groupName", "副手改名"}}).ok);
    EXPECT_FALSE(as("fan", "api/group/updateGroup", {{"groupId", gid}, {"groupName", "成员改名"}}).ok);
    EXPECT_EQ(record("boss", gid).value("gName").toString(), "资料群");
    ASSERT_TRUE(as("boss", "api/group/updateGroup", {{"groupId", gid}, {"groupName", "新名字"}}).ok);
    EXPECT_EQ(record("fan", gid).value("gName").toString(), "新名字");
    // Checking the name makes sure that this is the owner's change and not one of the two refused
    // attempts.
    EXPECT_TRUE(notice(*fan, 94, gid, [](const QJsonObject& p) { return p.value("gName").toString() == "新名字"; }));
}

TEST_F(GroupInfoServer, APictureIsServedOnlyOnceAManagerNamesIt) {
    const QString gid = group();
    auto fan = device("fan");
    const QVariantMap up = upload(gid);
    const QString fileUrl = up.value("fileUrl").toString();
    const QString stamp = up.value("headTimeStamp").toString();
    ASSERT_FALSE(fileUrl.isEmpty());
    ASSERT_GT(stamp.toLongLong(), 0);
    // Uploaded, not named: nothing served, the version unchanged.
    EXPECT_EQ(servedStatus(gid), 404);
    EXPECT_EQ(record("boss", gid).value("groupAvatarVersion").toString(), "0");

    // The time stamp travels as part of the address. The server keeps the address whole and takes
    // the group's avatar version from it.
    const QString address = fileUrl + "?timestamp=" + stamp;
    // The two refusals have different causes: fan names a good address without the right to, and
    // aide has the right but names a file that was never uploaded. Neither may make the picture
    // appear.
    EXPECT_FALSE(as("fan", "api/group/updateGroup", {{"groupId", gid}, {"groupAvatar", address}}).ok);
    EXPECT_FALSE(as("aide", "api/group/updateGroup",
                    {{"groupId", gid}, {"groupAvatar", server_->httpBase() + "/download/0123456789abcdef0123456789abcdef/x.jpg"}})
                     .ok);  // names no stored file
    EXPECT_EQ(servedStatus(gid), 404);

    ASSERT_TRUE(as("aide", "api/group/updateGroup", {{"groupId", gid}, {"groupAvatar", address}}).ok);
    EXPECT_EQ(servedStatus(gid), 200);
    const QVariantMap after = record("fan", gid);
    EXPECT_EQ(after.value("groupAvatarVersion").toString(), stamp);
    EXPECT_EQ(after.value("groupAvatarImage").toString(), address);
    // The notice carries the new version in "avatar", not the address of the picture.
    EXPECT_TRUE(notice(*fan, 94, gid, [&](const QJsonObject& p) { return p.value("avatar").toString() == stamp; }));
}

TEST_F(GroupInfoServer, MuteEveryoneIsHeardAs91AndDoNotDisturbIsReported) {
    const QString gid = group();
    auto fan = device("fan");
    const QVariantMap body{{"bannedGroupId", gid}, {"bannedTime", "-1"}, {"bannedType", 0}, {"bannedUserId", ""}};
    EXPECT_FALSE(as("fan", "api/group/groupBanned", body).ok);
    ASSERT_TRUE(as("aide", "api/group/groupBanned", body).ok);
    // State 0 is the one the information screen shows as mute-everyone switched on.
    EXPECT_EQ(record("fan", gid).value("groupBannedState").toInt(), 0);
    EXPECT_TRUE(notice(*fan, 91, gid, [](const QJsonObject&) { return true; }));

    EXPECT_FALSE(record("fan", gid).value("mute").toBool());
    // Do-not-disturb is kept per user and group. After fan sets it, the owner's record of the same
    // group must still report false.
    ASSERT_TRUE(as("fan", "api/msg/setMuteInfo", {{"userUid", id("fan")}, {"gId", gid}, {"type", 2}, {"mute", "true"}}).ok);
    EXPECT_TRUE(record("fan", gid).value("mute").toBool());
    EXPECT_FALSE(record("boss", gid).value("mute").toBool());
}

}  // namespace
