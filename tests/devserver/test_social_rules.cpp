// The local server's own rules for friends and groups, driven through the REST client: who may
// remove, mute, appoint, transfer, dissolve, rename, see and leave; what a refused request leaves
// behind.
#include "RestUsersFixture.h"

#include <map>

namespace {

using namespace devservertest;

// Signs in several named users against the local server and checks which of their requests it
// accepts. as() sends a request in one user's name, id() gives the uid that goes into a body, and
// befriend() builds the friendships a group needs. A check reads the reply's ok flag and often
// asks again, through memberCount() or another query, to see what state the request left. Within a
// test the requests depend on their order, since each works on what the earlier ones did to the
// server.
class SocialRulesTest : public RestUsersTest {
protected:
    // The suffix keeps the short names as keys for as() and id() while the accounts get names such
    // as "pwchange_rules", which the login checks spell out. This method hides the base one of the
    // same name, so the call has to be qualified.
    void ensureUsers(const QStringList& names) { RestUsersTest::ensureUsers(names, QStringLiteral("_rules")); }
    // a asks and b accepts. A refused addFriend is passed over without a failure, so a return from
    // here does not prove a friendship. The assertion inside ends this helper only, not the test
    // that called it.
    void befriend(const QString& a, const QString& b) {
        if (as(a, "api/friend/addFriend", {{"friendUid", id(b)}, {"desc", ""}}).ok) {
            ASSERT_TRUE(as(b, "api/friend/agreeAddFriend", {{"friendUid", id(a)}}).ok);
        }
    }
    // Counts the entries on one page of 50, so a larger group would still give 50. A refused
    // request gives -1, which no real count can equal.
    int memberCount(const QString& who, const QString& gid) {
        const Reply r = as(who, "api/group/groupMember", {{"groupId", gid}, {"pageIndex", 1}, {"pageSize", 50}});
        return r.ok ? static_cast<int>(r.object.toList().size()) : -1;
    }
};

TEST_F(SocialRulesTest, GroupRolesDecideWhoMayDoWhat) {
    // owner, admin, two ordinary members (member, target) and an outsider.
    ensureUsers({"owner", "admin", "member", "target", "outsider"});
    // The outsider is left out on purpose: it is neither the owner's friend nor a member of the
    // groups made below.
    for (const char* f : {"admin", "member", "target"}) befriend("owner", f);

    // One request tried on a group of its own. An empty target means that the action concerns the
    // group itself and names no second user.
    struct Case {
        const char* actor;
        const char* action;
        const char* target;
        bool allowed;
        int membersAfter;  // as the owner sees them; -1: not checked
    };
    // A group starts with four members, the owner and the three invited. A removal or a member
    // leaving gives 3, a join gives 5, and a refused request must leave 4. In the "join by code"
    // row the target is the member whose id goes along as the inviter. An outsider may read the
    // group's information but not its member list.
    const std::vector<Case> cases{
        {"owner", "remove", "member", true, 3},     {"owner", "remove", "admin", true, 3},
        {"admin", "remove", "member", true, 3},     {"admin", "remove", "owner", false, 4},
        {"member", "remove", "target", false, 4},   {"owner", "remove", "owner", false, 4},
        {"outsider", "remove", "member", false, 4}, {"owner", "mute", "member", true, 4},
        {"admin", "mute", "member", true, 4},       {"admin", "mute", "owner", false, 4},
        {"member", "mute", "target", false, 4},     {"owner", "appoint", "member", true, 4},
        {"admin", "appoint", "member", false, 4},   {"owner", "appoint", "owner", false, 4},
        {"owner", "transfer", "member", true, -1},  {"admin", "transfer", "member", false, 4},
        {"owner", "dissolve", "", true, -1},        {"admin", "dissolve", "", false, 4},
        {"member", "dissolve", "", false, 4},       {"outsider", "info", "", true, 4},
        {"outsider", "members", "", false, 4},      {"member", "info", "", true, 4},
        {"owner", "leave", "", false, 4},           {"member", "leave", "", true, 3},
        {"member", "rename", "", false, 4},         {"admin", "rename", "", false, 4},
        {"outsider", "join by code", "member", true, 5},
    };
    // A new group for each row keeps the rows independent: after "owner dissolve" or a removal,
    // the next row would otherwise not start from four members.
    for (const Case& c : cases) {
        const std::string label = std::string(c.actor) + " " + c.action + " " + c.target;
        // The members travel as JSON text inside a string. The creator is not listed but counts as
        // a member, which makes 1 + 3 = 4.
        const Reply made = as("owner", "api/group/createGroupChat",
                              {{"gName", "规则群"},
                               {"members", QStringLiteral(R"([{"userUid":"%1"},{"userUid":"%2"},{"userUid":"%3"}])")
                                               .arg(id("admin"), id("member"), id("target"))}});
        // Failed preparation ends the whole test, while the checks after the tried request only
        // note the row by its label and let the loop go on.
        ASSERT_TRUE(made.ok) << label;
        const QString gid = made.object.toMap().value("gId").toString();
        // The role belongs to the group, so it has to be given again in each new one. Without it
        // the admin rows would test an ordinary member.
        ASSERT_TRUE(as("owner", "api/group/groupAdministrator",
                       {{"groupId", gid}, {"role", "1"}, {"userUid", id("admin")}})
                        .ok);

        const QString action = QLatin1String(c.action);
        const QString target = c.target[0] ? id(QLatin1String(c.target)) : QString();
        QString path;
        QVariantMap params{{"groupId", gid}};
        // The comma operator keeps path and parameters in one statement, which lets the chain do
        // without braces; a semicolon in its place would break the else. Most actions add to the
        // map that already holds groupId, but "mute" replaces the map because its request names
        // the group bannedGroupId.
        if (action == u"remove") path = "api/group/deleteMember", params["userUids"] = target;
        else if (action == u"mute")
            path = "api/group/groupBanned",
            params = {{"bannedGroupId", gid}, {"bannedType", 1}, {"bannedTime", "60"}, {"bannedUserId", target}};
        else if (action == u"appoint") path = "api/group/groupAdministrator", params["role"] = "1", params["userUid"] = target;
        else if (action == u"transfer") path = "api/group/transferGroup", params["newLordId"] = target;
        else if (action == u"dissolve") path = "api/group/deleteGroup";
        else if (action == u"info") path = "api/group/groupInformation";
        else if (action == u"members") path = "api/group/groupMember";
        else if (action == u"leave") path = "api/group/memberExitGroup";
        else if (action == u"rename") path = "api/group/updateGroup", params["groupName"] = "新名字";
        else if (action == u"join by code") path = "api/group/sweepQRcodeGroup", params["inviteId"] = target;

        const Reply r = as(QLatin1String(c.actor), path, params);
        EXPECT_EQ(r.ok, c.allowed) << label;
        // The reply alone does not show that a refused request changed nothing, so the owner
        // counts the members afterwards. Rows with -1 skip this.
        if (c.membersAfter >= 0) {
            EXPECT_EQ(memberCount("owner", gid), c.membersAfter) << label;
        }
    }
}

// The owner changes something and groupInformation is read back, mostly by the user it affects.
// Both mutes come before the transfer because they are sent as the owner, who has become an
// ordinary member by the end.
TEST_F(SocialRulesTest, MuteAndTransferAreVisibleInTheGroup) {
    ensureUsers({"owner", "admin", "member", "target"});
    for (const char* f : {"admin", "member", "target"}) befriend("owner", f);
    const Reply made = as("owner", "api/group/createGroupChat",
                          {{"gName", "状态群"}, {"members", QStringLiteral(R"([{"userUid":"%1"}])").arg(id("member"))}});
    ASSERT_TRUE(made.ok);
    const QString gid = made.object.toMap().value("gId").toString();

    ASSERT_TRUE(as("owner", "api/group/groupBanned",
                   {{"bannedGroupId", gid}, {"bannedType", 1}, {"bannedTime", "-1"}, {"bannedUserId", id("member")}})
                    .ok);
    // The value is compared without toInt(), so a missing field fails here instead of passing as
    // 0.
    EXPECT_EQ(as("member", "api/group/groupInformation", {{"groupId", gid}}).object.toMap().value("memberBannedState"), 0);
    // With bannedType 0 and an empty user id the request is about the whole group, and the result
    // shows in groupBannedState rather than in the member's own field.
    ASSERT_TRUE(as("owner", "api/group/groupBanned", {{"bannedGroupId", gid}, {"bannedType", 0}, {"bannedUserId", ""}}).ok);
    EXPECT_EQ(as("member", "api/group/groupInformation", {{"groupId", gid}}).object.toMap().value("groupBannedState"), 0);

    ASSERT_TRUE(as("owner", "api/group/transferGroup", {{"groupId", gid}, {"newLordId", id("member")}}).ok);
    // The former owner asks, so "role" is that user's own role after the transfer, while
    // gOwnerUserUid already names the new owner.
    const QVariantMap info = as("owner", "api/group/groupInformation", {{"groupId", gid}}).object.toMap();
    EXPECT_EQ(info.value("gOwnerUserUid"), id("member"));
    EXPECT_EQ(info.value("role"), "2");
    // The former owner is an ordinary member now and may be removed by the new owner.
    EXPECT_TRUE(as("member", "api/group/deleteMember", {{"groupId", gid}, {"userUids", id("owner")}}).ok);
}

// Takes one pair of users through a fixed sequence: no request, a refused one, a blacklist entry,
// its removal, and a new request that stays open. Moving a step changes what the later ones find.
TEST_F(SocialRulesTest, FriendRulesRequestsRemarksAndBlacklist) {
    ensureUsers({"left", "right"});
    // A request needs the other side; a second acceptance finds nothing.
    EXPECT_FALSE(as("right", "api/friend/agreeAddFriend", {{"friendUid", id("left")}}).ok);
    ASSERT_TRUE(as("left", "api/friend/addFriend", {{"friendUid", id("right")}, {"desc", "hi"}}).ok);
    ASSERT_TRUE(as("right", "api/friend/refuseAddFriend", {{"friendUid", id("left")}}).ok);
    // Refusing takes the request off right's pending list. It leaves no friendship either, so the
    // remark on the next line has nobody to apply to.
    EXPECT_TRUE(as("right", "api/message/getOfflineFriend", {}).object.toList().isEmpty());
    EXPECT_FALSE(as("left", "api/friend/friendRemark", {{"friendUid", id("right")}, {"buddyRemark", "x"}}).ok);
    EXPECT_FALSE(as("left", "api/friend/addFriend", {{"friendUid", id("left")}}).ok);  // oneself

    // Blacklisted, the other side's requests are refused until the entry is removed.
    ASSERT_TRUE(as("right", "api/friend/deleteFriend", {{"friendUid", id("left")}, {"type", "2"}}).ok);
    // deleteFriend with type "2" made this entry although no request between the two was ever
    // accepted.
    EXPECT_EQ(as("right", "api/friend/userPullBlack", {}).object.toList().size(), 1);
    EXPECT_FALSE(as("left", "api/friend/addFriend", {{"friendUid", id("right")}, {"desc", ""}}).ok);
    // The entries to remove are named in JSON text, and the reply is a list: one user named, one
    // item back.
    const Reply removed = as("right", "api/friend/removeBlacklist",
                             {{"blackMembers", QStringLiteral(R"([{"userUid":"%1"}])").arg(id("left"))}});
    ASSERT_TRUE(removed.ok);
    EXPECT_EQ(removed.object.toList().size(), 1);
    // This request stays unanswered and is the one item counted at the end of the test.
    EXPECT_TRUE(as("left", "api/friend/addFriend", {{"friendUid", id("right")}, {"desc", ""}}).ok);

    // Nobody acts for another user: the body's user id is not the actor, so left cannot refuse
    // its own request in right's name.
    EXPECT_FALSE(as("left", "api/friend/refuseAddFriend", {{"friendUid", id("left")}, {"userUid", id("right")}}).ok);
    // Still one, so the refused call did not use up right's pending request.
    EXPECT_EQ(as("right", "api/message/getOfflineFriend", {}).object.toList().size(), 1);
}

// pwchange is a separate user because it ends with another password, while alice and bob serve the
// profile checks. Bob's sign-out has to come last, since the look-ups before it are made in his
// name.
TEST_F(SocialRulesTest, AccountRulesPasswordsProfileAndAddMeWays) {
    ensureUsers({"alice", "bob", "pwchange"});
    // The password changes only with the old one, to one of at least 6 characters, and only for
    // the token's own user; the new one signs in. (The user keeps the new password: "pw" is too
    // short to go back to.)
    EXPECT_FALSE(as("pwchange", "api/auth/updatePwd", {{"oldPwd", "nope"}, {"newPwd", "second-pw"}}).ok);
    // The old password is right and the new one has 5 characters, so only its length can be the
    // reason for the refusal.
    EXPECT_FALSE(as("pwchange", "api/auth/updatePwd", {{"oldPwd", "pw"}, {"newPwd", "pw2ab"}}).ok);
    // Both passwords are acceptable here, as the next request shows, which leaves bob's id in the
    // body as the only reason to refuse.
    EXPECT_FALSE(as("pwchange", "api/auth/updatePwd", {{"oldPwd", "pw"}, {"newPwd", "second-pw"}, {"userUid", id("bob")}}).ok);
    ASSERT_TRUE(as("pwchange", "api/auth/updatePwd", {{"oldPwd", "pw"}, {"newPwd", "second-pw"}}).ok);
    // The logins are posted with no current user, so that they rest on account name and password
    // alone.
    user_ = nullptr;
    EXPECT_FALSE(post("api/auth/login", {{"loginType", "1"}, {"userName", "pwchange_rules"}, {"password", "pw"}}).ok);
    EXPECT_TRUE(post("api/auth/login", {{"loginType", "1"}, {"userName", "pwchange_rules"}, {"password", "second-pw"}}).ok);

    // Profile fields: an empty nickname is refused; others are kept and seen by a look-up.
    EXPECT_FALSE(as("alice", "api/auth/updateUser", {{"nickname", " "}}).ok);
    // The request spells the field whatSUp and the look-up answers with whatsUp. They are
    // different keys, and each has to stay as it is on its side.
    ASSERT_TRUE(as("alice", "api/auth/updateUser", {{"nickname", "爱丽丝"}, {"whatSUp", "hi"}, {"userPsw", "x"}}).ok);
    const Reply found = as("bob", "api/friend/find", {{"account", id("alice")}, {"type", "uid"}});
    ASSERT_TRUE(found.ok);
    EXPECT_EQ(found.object.toMap().value("nickname"), "爱丽丝");
    EXPECT_EQ(found.object.toMap().value("whatsUp"), "hi");
    EXPECT_EQ(found.object.toMap().value("isFriend"), "0");

    // A closed add-me way hides the user from that look-up only.
    ASSERT_TRUE(as("alice", "api/auth/saveUserAddMethod", {{"uidType", "0"}}).ok);
    EXPECT_FALSE(as("bob", "api/friend/find", {{"account", id("alice")}, {"type", "uid"}}).ok);
    EXPECT_TRUE(as("bob", "api/friend/find", {{"account", "alice_rules"}, {"type", "mobile"}}).ok);
    EXPECT_EQ(as("alice", "api/auth/getUserAddMethod", {}).object.toMap().value("uidType"), "0");
    // Opens the way again, so that alice is not left hidden from uid look-ups.
    ASSERT_TRUE(as("alice", "api/auth/saveUserAddMethod", {{"uidType", "1"}}).ok);

    // Signed out, nothing more is done with the old token.
    ASSERT_TRUE(as("bob", "api/auth/logout", {}).ok);
    EXPECT_FALSE(as("bob", "api/auth/getFriendsList", {}).ok);
    // The entry would otherwise keep a session whose token the server refuses, and a later
    // as("bob") would run into it.
    users_.erase("bob");
}

}  // namespace
