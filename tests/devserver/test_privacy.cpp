// What the server lets one user learn of another, tried as that other user would: a group's
// messages from before one joined, a stranger's ways of being reached, sessions taken from a copy
// of the database, and the server's files as another local user would find them.
#include "RestUsersFixture.h"
#include "transport/RawImClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using namespace devservertest;

// The permission bits of a file or folder; -1 when it is missing.
int modeOf(const QString& path) {
    struct stat st {};
    // The mask keeps the setuid, setgid and sticky bits along with the rwx bits, so 04600 does not
    // pass for 0600. No mode equals -1, so a missing file fails the comparison as well.
    return ::stat(path.toUtf8().constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class PrivacyTest : public RestUsersTest {
protected:
    void SetUp() override {
        RestUsersTest::SetUp();
        // Tests name users by these short keys; the suffix goes into the account name, as in
        // "alice_privacy".
        ensureUsers({"host", "early", "late", "alice", "bob", "carol", "dave"}, QStringLiteral("_privacy"));
    }
    // a asks and b agrees. If the request is not accepted there is nothing to agree to, and the
    // pair is left as it stands.
    void befriend(const QString& a, const QString& b) {
        if (as(a, "api/friend/addFriend", {{"friendUid", id(b)}, {"desc", ""}}).ok) {
            ASSERT_TRUE(as(b, "api/friend/agreeAddFriend", {{"friendUid", id(a)}}).ok);
        }
    }
    // The members travel as JSON text, such as [{"userUid":"12"},{"userUid":"34"}]. The owner is
    // not listed among them.
    QString makeGroup(const QString& owner, const QStringList& members) {
        QStringList json;
        for (const QString& m : members) json << QStringLiteral(R"({"userUid":"%1"})").arg(id(m));
        const Reply made = as(owner, "api/group/createGroupChat",
                              {{"gName", "私密群"}, {"members", "[" + json.join(',') + "]"}});
        EXPECT_TRUE(made.ok);
        return made.object.toMap().value("gId").toString();
    }
    // The texts ("txt") of a reply's chat packets; the group's own notices (joined, left) aside.
    static QStringList texts(const QVariant& packets) {
        QStringList out;
        for (const QVariant& p : packets.toList())
            if (p.toMap().value("msgType").toInt() == 5) out << p.toMap().value("txt").toString();
        return out;
    }
};

TEST_F(PrivacyTest, ANewMemberReadsOnlyTheGroupMessagesSentSinceJoining) {
    befriend("host", "early");
    befriend("host", "late");
    const QString gid = makeGroup("host", {"early"});
    RawImClient link;
    ASSERT_TRUE(link.open(server_->imAddress()));
    ASSERT_EQ(link.signIn(id("host"), users_.at("host")->accessToken), 200);
    // Waits for the server's ack before returning, so numbers follow the order of the calls and a
    // join made between two calls falls between their messages. The fp is made from the text, so
    // texts must differ within the test.
    const auto say = [&](const QString& text) {
        link.send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"gId", gid}, {"txt", text}, {"fp", "fp-" + text}});
        ASSERT_TRUE(link.waitFor([&](const QJsonObject& p) { return p.value("ack").toString() == "fp-" + text; }));
    };
    say("before-1");
    say("before-2");
    ASSERT_TRUE(as("host", "api/group/groupMembersList", {{"groupId", gid}, {"membersList", id("late")}}).ok);
    say("after-1");

    const auto bySeq = [&](const QString& who, const QString& seqs) {
        const Reply r = as(who, "api/msg/queryMsgBySeq", {{"chatType", 2}, {"gId", gid}, {"seqs", seqs}});
        EXPECT_TRUE(r.ok);
        return texts(r.object);
    };
    // The invitation notice took a number of its own (3).
    EXPECT_EQ(bySeq("late", "1,2,3,4"), QStringList{"after-1"});
    // The numbers run before-1 = 1, before-2 = 2, the notice = 3, after-1 = 4. Both members ask
    // for all four: late's request still succeeds, with the earlier ones left out, while early
    // gets every text.
    EXPECT_EQ(bySeq("early", "1,2,3,4"), (QStringList{"before-1", "before-2", "after-1"}));

    // Offline, the brief and its page hold the same.
    const QVariantMap window{{"readTime", "0"}, {"currTime", "privacy"}};
    const Reply brief = as("late", "api/msg/brief", window);
    ASSERT_TRUE(brief.ok);
    // Stays empty when the brief has no entry for the group, and its size then reads 0 and fails
    // the check.
    QVariantMap entry;
    for (const QVariant& e : brief.object.toMap().value("brief").toList())
        if (e.toMap().value("gId").toString() == gid) entry = e.toMap();
    EXPECT_EQ(entry.value("size").toInt(), 2);  // the invitation notice and "after-1"
    // Copies the window so that the page is asked for with the same values as the brief. The page
    // yields one text where the brief counts two, because texts() drops the notice.
    QVariantMap page = window;
    page.insert("chatType", 2);
    page.insert("gId", gid);
    page.insert("pageIndex", 1);
    page.insert("pageSize", 20);
    EXPECT_EQ(texts(as("late", "api/msg/query", page).object.toMap().value("content")), QStringList{"after-1"});

    // Out of the group and back: what was said meanwhile stays unread.
    ASSERT_TRUE(as("late", "api/group/memberExitGroup", {{"groupId", gid}}).ok);
    say("while-out");
    ASSERT_TRUE(as("host", "api/group/groupMembersList", {{"groupId", gid}, {"membersList", id("late")}}).ok);
    say("back");
    // Asks for more numbers than the texts alone would take, since notices use numbers too. Hence
    // the checks look for single texts and not for an exact list.
    const QStringList seen = bySeq("late", "1,2,3,4,5,6,7,8,9");
    EXPECT_FALSE(seen.contains("while-out"));
    EXPECT_FALSE(seen.contains("before-1"));
    EXPECT_TRUE(seen.contains("back"));
}

TEST_F(PrivacyTest, AStrangerSeesNoWayToReachTheUserOutsideTheApp) {
    ASSERT_TRUE(as("alice", "api/auth/updateUser",
                   {{"qqNumber", "qq-alice"}, {"wxNumber", "wx-alice"}, {"mailboxUrl", "alice@example.org"}})
                    .ok);
    // carol becomes a friend while bob stays a stranger, which gives the cases below both kinds of
    // viewer.
    befriend("alice", "carol");
    // A field that is left out reads as an empty string, so the server may either omit or blank
    // it.
    const auto contacts = [](const Reply& r) {
        const QVariantMap m = r.object.toMap();
        return QStringList{m.value("qqNumber").toString(), m.value("wxNumber").toString(),
                           m.value("mailboxUrl").toString()};
    };
    const QStringList all{"qq-alice", "wx-alice", "alice@example.org"};
    const QStringList none{"", "", ""};
    struct Case {
        const char* viewer;
        const char* path;
        QVariantMap body;
        QStringList expected;
    };
    // bob tries both lookups, by uid and by account name, and then the profile. The last case
    // changes only whatSUp and expects all three contacts back, so a partial update must neither
    // clear them nor hide them from their owner.
    const std::vector<Case> cases{
        {"bob", "api/friend/find", {{"account", id("alice")}, {"type", "uid"}}, none},
        {"bob", "api/friend/find", {{"account", "alice_privacy"}, {"type", "mobile"}}, none},
        {"bob", "api/friend/personalInformation", {{"userUid", id("alice")}}, none},
        {"carol", "api/friend/personalInformation", {{"userUid", id("alice")}}, all},
        {"alice", "api/friend/personalInformation", {{"userUid", id("alice")}}, all},
        {"alice", "api/auth/updateUser", {{"whatSUp", "hi"}}, all},
    };
    for (const Case& c : cases) {
        const Reply r = as(c.viewer, c.path, c.body);
        ASSERT_TRUE(r.ok) << c.viewer << " " << c.path;
        EXPECT_EQ(contacts(r), c.expected) << c.viewer << " " << c.path;
    }
    // A friend request shows the requester as a stranger too.
    ASSERT_TRUE(as("alice", "api/friend/addFriend", {{"friendUid", id("bob")}, {"desc", "hi"}}).ok);
    const QVariantList pending = as("bob", "api/message/getOfflineFriend", {}).object.toList();
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first().toMap().value("qqNumber").toString(), "");
}

TEST_F(PrivacyTest, APhoneNumberIsShownOnlyWhereTheUserMayBeFoundByIt) {
    // A user registered by phone: the account name is the number.
    const QString phone = QStringLiteral("13987654321");
    // post() sends as user_, and nobody is signed in while the account is still being registered.
    user_ = nullptr;
    ASSERT_TRUE(post("api/general/getSmsCode", {{"mobile", phone}}).ok);
    // The code is sent to no phone: the server prints it, and the test reads it from that output.
    ASSERT_TRUE(server_->waitForOutput("devserver code sms:" + phone + " "));
    const auto m = QRegularExpression("devserver code sms:" + phone + " (\\d+)").match(server_->output());
    ASSERT_TRUE(m.hasMatch());
    ASSERT_TRUE(post("api/auth/addUser", {{"mobile", phone}, {"password", "pw"}, {"mobileCode", m.captured(1)}}).ok);
    const Reply login = post("api/auth/login", {{"loginType", "1"}, {"userName", phone}, {"password", "pw"}});
    ASSERT_TRUE(login.ok);
    // Stored under a key like the other users, so that as("phone", ...) and id("phone") work from
    // here on.
    users_["phone"] = std::make_shared<IMLoginUser>(IMLoginUser::fromMap(login.object.toMap().value("authed_info").toMap()));

    // dave's group holds the phone user and bob, who are not friends.
    befriend("dave", "phone");
    befriend("dave", "bob");
    const QString gid = makeGroup("dave", {"phone", "bob"});
    // The fallback differs from an empty string, so a member absent from the list is not taken for
    // one whose number is hidden.
    const auto memberChatId = [&](const QString& viewer) {
        for (const QVariant& v : as(viewer, "api/group/groupMember", {{"groupId", gid}, {"pageIndex", 1}, {"pageSize", 50}})
                                     .object.toList())
            if (v.toMap().value("userUid").toString() == id("phone")) return v.toMap().value("chatid").toString();
        return QStringLiteral("<missing>");
    };
    const auto profileChatId = [&](const QString& viewer) {
        return as(viewer, "api/friend/personalInformation", {{"userUid", id("phone")}}).object.toMap().value("chatid").toString();
    };

    // "0" turns off being found by the number. The number is then blank for bob in both the
    // profile and the member list, yet stays visible to dave and to the user.
    ASSERT_TRUE(as("phone", "api/auth/saveUserAddMethod", {{"mobileType", "0"}}).ok);
    EXPECT_EQ(profileChatId("bob"), "");
    EXPECT_EQ(memberChatId("bob"), "");
    EXPECT_EQ(profileChatId("dave"), phone) << "a friend";
    EXPECT_EQ(memberChatId("dave"), phone);
    EXPECT_EQ(profileChatId("phone"), phone) << "the user";
    // Signing in again with uid and token must still return the user's own number, whatever the
    // setting hides from others.
    EXPECT_EQ(as("phone", "api/auth/login", {{"loginType", "2"}, {"userUid", id("phone")}, {"accessToken", users_.at("phone")->accessToken}})
                  .object.toMap().value("authed_info").toMap().value("mobile").toString(),
              phone);

    // Only the setting changes: bob is still no friend, yet both views show him the number on his
    // next request.
    ASSERT_TRUE(as("phone", "api/auth/saveUserAddMethod", {{"mobileType", "1"}}).ok);
    EXPECT_EQ(profileChatId("bob"), phone) << "anyone may find the user by the number";
    EXPECT_EQ(memberChatId("bob"), phone);
}

TEST_F(PrivacyTest, TokensInACopyOfTheDatabaseDoNotSignIn) {
    const QString path = QDir(server_->dataDir()).filePath("devserver.db");
    sqlite3* db = nullptr;
    // A second, read-only connection reads the table while the server keeps running.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT token, uid FROM sessions", -1, &st, nullptr), SQLITE_OK);
    QList<QPair<QString, qint64>> stolen;
    // SQLite's text pointer is valid only until the next step, so each token is copied into a
    // QString at once.
    while (sqlite3_step(st) == SQLITE_ROW)
        stolen.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), sqlite3_column_int64(st, 1)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    // SetUp signs in seven users. Without this check an empty table would let the loop below pass
    // having tried nothing.
    ASSERT_GE(stolen.size(), 7);

    for (const auto& [token, uid] : stolen) {
        // The stored value must differ from every live token, and below it must also fail when
        // presented as one.
        for (const auto& [name, user] : users_) EXPECT_NE(token, user->accessToken) << name.toStdString();
        // A copy of alice's login with the row's uid and token put in, so that her shared entry in
        // users_ stays intact for the last check.
        auto thief = std::make_shared<IMLoginUser>(*users_.at("alice"));
        thief->userUid = uid;
        thief->accessToken = token;
        user_ = thief;
        EXPECT_FALSE(post("api/dev/whoami", {}).ok);
    }
    // Shows that whoami does answer a valid token, so the refusals above come from the stored
    // values.
    EXPECT_TRUE(as("alice", "api/dev/whoami", {}).ok) << "the token itself still signs in";
}

TEST_F(PrivacyTest, TheServersFilesAreItsUsersOnly) {
    // An upload, so that the files folder holds a file.
    const auto config = ClientConfig::load(server_->clientConfigPath()).config;
    ASSERT_TRUE(config.has_value());
    const QByteArray boundary = "b0undary";
    // The multipart body is built by hand: each part opens with "--" and the boundary, and the
    // last line adds a closing "--". The token field is the config's upload token followed by
    // "_token".
    const QByteArray form = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"user_uid\"\r\n\r\n" +
                            id("alice").toUtf8() + "\r\n--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + config->uploadToken.toUtf8() +
                            "_token\r\n--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\nprivate words\r\n--" +
                            boundary + "--\r\n";
    QTcpSocket socket;
    const QUrl base(server_->httpBase());
    socket.connectToHost(base.host(), quint16(base.port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Both path keys come from the client config. Content-Length counts the form's bytes only,
    // without the headers.
    socket.write("POST /api/files/fileUpload/" + config->uploadPathKey1.toUtf8() + "/" + config->uploadPathKey2.toUtf8() +
                 " HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                 "\r\nContent-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" + form);
    QByteArray answer;
    // The answer may come in pieces, so they are gathered until "fileMd5" appears, which marks the
    // upload as accepted.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        answer += socket.readAll();
        return answer.contains("fileMd5");
    }));

    const QDir data(server_->dataDir());
    // The -wal and -shm files belong to SQLite's write-ahead log, and the first holds recently
    // written rows, so they need the database's own mode. The uploaded file is looked up under the
    // hex MD5 of its content.
    const QStringList files{data.filePath("devserver.db"), data.filePath("devserver.db-wal"),
                            data.filePath("devserver.db-shm"), data.filePath("shared_settings.json"),
                            data.filePath("files/" + QString::fromLatin1(QCryptographicHash::hash("private words", QCryptographicHash::Md5).toHex())),
                            server_->clientConfigPath(),
                            QDir(server_->clientDir()).filePath("devserver_server_list.json")};
    // 0600 lets only the owner read and write.
    for (const QString& f : files) EXPECT_EQ(modeOf(f), 0600) << f.toStdString();
    // Folders also need the execute bit to be entered, hence 0700.
    for (const QString& d : {data.path(), data.filePath("files"), server_->clientDir()})
        EXPECT_EQ(modeOf(d), 0700) << d.toStdString();
}

}  // namespace
