// The local server's membership rules, acting as the signed-in user (the owner manages anyone but
// themself; administrators remove and mute ordinary members only; members invite only while the
// group allows it; only the owner transfers, dissolves and appoints; the owner cannot leave), and
// the IM notices that reach the members' devices: 93 for an invitation and a leave, 95 per removed
// member (the removed included, kept for them while offline), 91 to a muted or freed member, 96
// for a transfer or an administrator change, 97 to every member on dissolution.
#include "server/ClientConfig.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "transport/RawImClient.h"

#include <QJsonArray>
#include <map>

namespace {

using Reply = testsupport::DevUser::Reply;

// One server for the suite; its users register and sign in once.
class GroupManageServer : public ::testing::Test {
protected:
    // The outcome of start is kept in started_ instead of being asserted here, so that SetUp can
    // stop a test with the server's own error text before it sends a request.
    static void SetUpTestSuite() {
        server_ = new testsupport::DevServer();
        started_ = server_->start();
    }
    // The users go first, while the server they signed in to still exists. users_ is static, so
    // without the clear its entries would live until the program ends.
    static void TearDownTestSuite() {
        users_.clear();
        delete server_;
        server_ = nullptr;
    }

    // Runs before each test, yet the accounts are made once: a name already in users_ is skipped.
    // The friend requests are sent again each time, and one that is turned down is passed over
    // without its agreement step.
    void SetUp() override {
        ASSERT_TRUE(started_) << server_->errorText().toStdString();
        const auto loaded = ClientConfig::load(server_->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        ClientConfig::install(*loaded.config);
        for (const char* name : {"lord", "deputy", "plain", "other", "guest"}) {
            if (users_.count(QLatin1String(name))) continue;
            // Registration has no session yet, so a bare DevUser posts it and its base address is
            // set by hand. The account gets a suffix, as in lord_manage, while the nickname stays
            // the bare name, which the notice texts below contain.
            testsupport::DevUser anonymous;
            anonymous.ip->BASE_URL = server_->httpBase();
            const QString account = QLatin1String(name) + QStringLiteral("_manage");
            anonymous.post(QStringLiteral("api/auth/addUser"), {{"mobile", account}, {"password", "pw-123456"}, {"nickname", name}});
            users_[QLatin1String(name)] = testsupport::DevUser::signIn(*server_, account);
        }
        // lord befriends the four others, whom lord puts in groups or invites; plain and guest are
        // befriended as well, since plain invites guest in the permission test.
        for (const char* f : {"deputy", "plain", "other", "guest"})
            if (as("lord", "api/friend/addFriend", {{"friendUid", id(QLatin1String(f))}, {"desc", ""}}).ok) {
                ASSERT_TRUE(as(QLatin1String(f), "api/friend/agreeAddFriend", {{"friendUid", id("lord")}}).ok);
            }
        if (as("plain", "api/friend/addFriend", {{"friendUid", id("guest")}, {"desc", ""}}).ok) {
            ASSERT_TRUE(as("guest", "api/friend/agreeAddFriend", {{"friendUid", id("plain")}}).ok);
        }
    }

    Reply as(const QString& who, const QString& path, const QVariantMap& body) { return users_.at(who)->post(path, body); }
    QString id(const QString& who) const { return users_.at(who)->uid(); }

    // lord owns it, deputy administers it, plain and other are ordinary members.
    QString group() {
        const Reply made = as("lord", "api/group/createGroupChat",
                              {{"gName", "管理群"},
                               {"members", QStringLiteral(R"([{"userUid":"%1"},{"userUid":"%2"},{"userUid":"%3"}])")
                                               .arg(id("deputy"), id("plain"), id("other"))}});
        // EXPECT, since a fatal ASSERT cannot be used in a function that returns a value; after a
        // failure the id may be empty.
        EXPECT_TRUE(made.ok);
        const QString gid = made.data.toMap().value("gId").toString();
        EXPECT_TRUE(as("lord", "api/group/groupAdministrator", {{"groupId", gid}, {"role", "1"}, {"userUid", id("deputy")}}).ok);
        return gid;
    }
    // Keys the full rows by userUid, so comparing two results compares the returned fields too,
    // the role included, and not just who is present. One page of 50 is enough for these groups of
    // four or five. The list is read as lord, so call it while lord still belongs to the group.
    QMap<QString, QVariantMap> members(const QString& gid) {
        QMap<QString, QVariantMap> out;
        for (const QVariant& m : as("lord", "api/group/groupMember", {{"groupId", gid}, {"pageIndex", 1}, {"pageSize", 50}}).data.toList())
            out.insert(m.toMap().value("userUid").toString(), m.toMap());
        return out;
    }
    std::unique_ptr<RawImClient> device(const QString& who) {
        auto c = std::make_unique<RawImClient>();
        EXPECT_TRUE(c->open(server_->imAddress()));
        EXPECT_EQ(c->signIn(id(who), users_.at(who)->user->accessToken), 200) << who.toStdString();
        return c;
    }
    // The notice of that type about the group, waiting for it.
    static std::optional<QJsonObject> notice(RawImClient& c, int msgType, const QString& gid, const QString& uid = {}) {
        // An empty uid leaves that field out of the match. The group id matters because the same
        // users take part in several groups on one server, and notices about another test's group
        // may reach the device as well.
        return c.waitFor([&](const QJsonObject& p) {
            return p.value("msgType").toInteger() == msgType && p.value("gId").toString() == gid &&
                   (uid.isEmpty() || p.value("uid").toString() == uid);
        });
    }
    // The notices of that type about the group so far.
    static int count(const RawImClient& c, int msgType, const QString& gid) {
        // Each match adds 1. Nothing is waited for here, so a caller that expects a rise has to
        // poll, as the transfer check does.
        int n = 0;
        for (const QJsonObject& p : c.received) n += p.value("msgType").toInteger() == msgType && p.value("gId").toString() == gid;
        return n;
    }

    static inline testsupport::DevServer* server_ = nullptr;
    static inline bool started_ = false;
    static inline std::map<QString, std::unique_ptr<testsupport::DevUser>> users_;
};

TEST_F(GroupManageServer, RolesDecideWhoMayActOnWhom) {
    struct Case {
        const char* actor;
        const char* action;
        const char* target;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"lord", "remove", "deputy", true},    {"lord", "remove", "plain", true},   {"lord", "remove", "lord", false},
        {"lord", "mute", "deputy", true},      {"lord", "mute", "lord", false},     {"deputy", "remove", "plain", true},
        {"deputy", "mute", "plain", true},     {"deputy", "remove", "lord", false}, {"deputy", "mute", "lord", false},
        {"deputy", "remove", "deputy", false}, {"plain", "remove", "other", false}, {"plain", "mute", "other", false},
        {"plain", "unmute", "other", false},   {"deputy", "appoint", "plain", false}, {"deputy", "transfer", "plain", false},
        {"deputy", "dissolve", "", false},     {"plain", "dissolve", "", false},    {"lord", "appoint", "plain", true},
        {"lord", "leave", "", false},          {"deputy", "leave", "", true},       {"lord", "transfer", "lord", false},
        {"lord", "transfer", "plain", true},   {"lord", "dissolve", "", true},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.actor) + " " + c.action + " " + c.target;
        // A new group per row, since an allowed removal, transfer or dissolution would spoil it
        // for the rows that follow.
        const QString gid = group();
        // dissolve and leave have no target, and the empty name must not reach id(), whose at()
        // throws for a name that is not in users_.
        const QString target = c.target[0] ? id(QLatin1String(c.target)) : QString();
        const QString action = QLatin1String(c.action);
        QString path;
        // The branches add their keys to the group id, but mute and unmute replace the body,
        // because that call names its keys differently; type 1 mutes and 3 frees. The commas join
        // assignments into the single statement an unbraced if takes.
        QVariantMap body{{"groupId", gid}};
        if (action == u"remove") path = "api/group/deleteMember", body["userUids"] = target;
        else if (action == u"mute" || action == u"unmute")
            path = "api/group/groupBanned",
            body = {{"bannedGroupId", gid}, {"bannedType", action == u"mute" ? 1 : 3}, {"bannedTime", "30"},
                    {"bannedUserId", target}};
        else if (action == u"appoint") path = "api/group/groupAdministrator", body["role"] = "1", body["userUid"] = target;
        else if (action == u"transfer") path = "api/group/transferGroup", body["newLordId"] = target;
        else if (action == u"dissolve") path = "api/group/deleteGroup";
        else if (action == u"leave") path = "api/group/memberExitGroup";
        // Taken after group() has appointed deputy, so the comparison starts from the final roles.
        // An allowed action is judged by its reply alone.
        const auto before = members(gid);
        EXPECT_EQ(as(QLatin1String(c.actor), path, body).ok, c.allowed) << label;
        if (!c.allowed) {
            EXPECT_EQ(members(gid), before) << label << ": a refusal changes nothing";
        }
    }
}

// The same request from plain is refused at permission 0 and accepted at 1, with nothing else
// altered between, so the setting explains the difference. Membership is read back both times, as
// the reply by itself does not show whether guest got in.
TEST_F(GroupManageServer, MembersInviteOnlyWhileTheGroupAllowsIt) {
    const QString gid = group();
    ASSERT_TRUE(as("lord", "api/group/setInviteUserPermission", {{"groupId", gid}, {"permissionType", 0}}).ok);
    EXPECT_FALSE(as("plain", "api/group/groupMembersList", {{"groupId", gid}, {"membersList", id("guest")}}).ok);
    EXPECT_FALSE(members(gid).contains(id("guest")));
    ASSERT_TRUE(as("lord", "api/group/setInviteUserPermission", {{"groupId", gid}, {"permissionType", 1}}).ok);
    EXPECT_TRUE(as("plain", "api/group/groupMembersList", {{"groupId", gid}, {"membersList", id("guest")}}).ok);
    EXPECT_TRUE(members(gid).contains(id("guest")));
}

TEST_F(GroupManageServer, MembersDevicesHearOfEveryChange) {
    const QString gid = group();
    // The devices sign in before the first change, so they hear it live; guest does so too, though
    // not yet a member.
    auto lord = device("lord");
    auto plain = device("plain");
    auto other = device("other");
    auto guest = device("guest");

    // The invited gain the group: the notice reaches them as members.
    ASSERT_TRUE(as("lord", "api/group/groupMembersList", {{"groupId", gid}, {"membersList", id("guest")}}).ok);
    const auto invited = notice(*guest, 93, gid);
    ASSERT_TRUE(invited);
    EXPECT_EQ(invited->value("txt").toString(), QStringLiteral("lord邀请guest加入了群聊"));
    EXPECT_TRUE(notice(*plain, 93, gid));

    // 91 to the member alone, for a mute and for its end.
    ASSERT_TRUE(as("lord", "api/group/groupBanned",
                   {{"bannedGroupId", gid}, {"bannedType", 1}, {"bannedTime", "30"}, {"bannedUserId", id("plain")}}).ok);
    ASSERT_TRUE(notice(*plain, 91, gid));
    ASSERT_TRUE(as("lord", "api/group/groupBanned",
                   {{"bannedGroupId", gid}, {"bannedType", 3}, {"bannedTime", "-1"}, {"bannedUserId", id("plain")}}).ok);
    // The end of the mute is told by its text: plain already has a 91 from the mute, so the type
    // alone could not tell the two apart.
    ASSERT_TRUE(plain->waitFor([&](const QJsonObject& p) { return p.value("txt").toString() == QStringLiteral("您已被解除禁言"); }));
    // Counted after plain has received both, not straight after the calls, when a stray 91 to
    // other might still be on its way.
    EXPECT_EQ(count(*other, 91, gid), 0);

    // 96 for an administrator change.
    ASSERT_TRUE(as("lord", "api/group/groupAdministrator", {{"groupId", gid}, {"role", "1"}, {"userUid", id("other")}}).ok);
    EXPECT_TRUE(notice(*plain, 96, gid));

    // 95 names the removed member, to those who stay and to the removed.
    ASSERT_TRUE(as("lord", "api/group/deleteMember", {{"groupId", gid}, {"userUids", id("guest")}}).ok);
    // The uid matched is that of the removed member, not of the device that receives the notice.
    EXPECT_TRUE(notice(*guest, 95, gid, id("guest")));
    EXPECT_TRUE(notice(*plain, 95, gid, id("guest")));

    // A leave is a 93 text to those who stay.
    ASSERT_TRUE(as("other", "api/group/memberExitGroup", {{"groupId", gid}}).ok);
    // Matched by text, because the invitation already brought plain a 93 about this group.
    EXPECT_TRUE(plain->waitFor([&](const QJsonObject& p) {
        return p.value("msgType").toInteger() == 93 && p.value("txt").toString() == QStringLiteral("other退出了群聊");
    }));

    // A transfer is 96; dissolution 97 to every member, the owner's devices included.
    const int transfersBefore = count(*plain, 96, gid);
    ASSERT_TRUE(as("lord", "api/group/transferGroup", {{"groupId", gid}, {"newLordId", id("plain")}}).ok);
    ASSERT_TRUE(RawImClient::spinUntil([&] { return count(*plain, 96, gid) == transfersBefore + 1; }));
    // plain can dissolve the group because the transfer made plain its owner; lord is still a
    // member and so gets the 97 as well.
    ASSERT_TRUE(as("plain", "api/group/deleteGroup", {{"groupId", gid}}).ok);
    for (RawImClient* c : {lord.get(), plain.get()}) EXPECT_TRUE(notice(*c, 97, gid));
    EXPECT_EQ(count(*other, 97, gid), 0);  // no longer a member
}

TEST_F(GroupManageServer, TheRemovedAndTheDissolvedHearOfItAtTheirNextSignIn) {
    const QString removedFrom = group();
    const QString dissolved = group();
    // Two groups are used so that the removal and the dissolution each leave a notice that its
    // group id tells apart.
    ASSERT_TRUE(as("lord", "api/group/deleteMember", {{"groupId", removedFrom}, {"userUids", id("other")}}).ok);
    ASSERT_TRUE(as("lord", "api/group/deleteGroup", {{"groupId", dissolved}}).ok);
    // Opened after both calls: what arrives now was kept by the server while other was offline.
    auto other = device("other");
    EXPECT_TRUE(notice(*other, 95, removedFrom, id("other")));
    EXPECT_TRUE(notice(*other, 97, dissolved));
}

}  // namespace
