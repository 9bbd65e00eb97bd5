// The client's account, friend and group operations against the local server: registration,
// sign-in by password, SMS code and token, a friend request accepted, roster and groups fetched
// into the tables, a group managed, and the server's refusals reaching the client's failure path.
#include "EndpointTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

namespace {

using endpointtest::Captured;
using endpointtest::Client;
using endpointtest::TestAccount;
using Status = RestOutcome::Status;

// The server is started with this code, so the tests can send it back without reading any message.
const QString kSmsCode = QStringLiteral("246810");

// One server serves the whole suite, while each test gets its own data directory, clock and
// client. Accounts registered by one test may still be there for the next, so the tests use
// separate phone numbers and names. Requests are made through the one client helper, and actAs()
// decides which user they are signed for.
class SocialIntegrationTest : public ::testing::Test {
protected:
    // The result of the start is only stored here. SetUp() asserts it, so that a failed start is
    // reported by each test together with the server's own error text.
    static void SetUpTestSuite() {
        testsupport::DevServer::Options o;
        o.smsCode = kSmsCode;
        server_ = new testsupport::DevServer(o);
        started_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // The configuration comes from the file the running server names, so this depends on a
    // successful start. The helper shares clock_ with the test: advancing it in a test moves the
    // time the helper's request gate sees.
    void SetUp() override {
        ASSERT_TRUE(started_) << server_->errorText().toStdString();
        const auto loaded = ClientConfig::load(server_->clientConfigPath());
        ASSERT_TRUE(loaded.config.has_value());
        ClientConfig::install(*loaded.config);
        client_ = std::make_unique<Client>(server_->httpBase());
        client_->helper->setGateClock(clock_);
    }

    // Registers a user: a phone number with its SMS code, an account name without one.
    QString registerUser(const QString& mobile, const QString& nickname, const QString& code = kSmsCode) {
        // Registration is sent with no user signed in. The previous user is not restored, so a
        // test must call actAs() before its next request on behalf of a user.
        client_->signIn(nullptr);
        // The first character decides: "13900000011" asks for an SMS code first, "ownerx" does
        // not. The name must not be empty, since front() needs a character.
        if (mobile.front().isDigit()) {
            Captured<const std::optional<QVariant>&> sms;
            client_->helper->QX_GetSmsCodeCheckToServer(
                {{"areaCode", "86"}, {"mobile", mobile}, {"imgCode", ""}, {"language", "zh"}}, sms.callback());
            // EXPECT is used because the ASSERT macros return without a value, which does not
            // compile in a function returning a QString. The result is read only once the wait has
            // succeeded.
            EXPECT_TRUE(sms.wait() && sms.get<0>().has_value());
        }
        Captured<IMLoginUserPtr> reg;
        // The password is derived from the name, so "13900000011" gets "pw-13900000011"; the tests
        // rebuild it in the same way to sign in.
        client_->helper->QX_RegisterCheckToServer({{"areaCode", "86"},
                                                   {"mobile", mobile},
                                                   {"mobileCode", code},
                                                   {"password", "pw-" + mobile},
                                                   {"imgCode", ""},
                                                   {"nickname", nickname}},
                                                  reg.callback());
        EXPECT_TRUE(reg.wait());
        // A refused registration delivers a null user, which becomes an empty string; the tests
        // take isEmpty() as the refusal.
        return reg.get<0>() ? reg.get<0>()->userUidText() : QString();
    }

    // Returns null when the server refuses. It does not call actAs(), so the caller has to pass
    // the returned user there before sending requests in that user's name.
    IMLoginUserPtr signInWithPassword(const QString& name, const QString& password) {
        Captured<IMLoginUserPtr> login;
        client_->helper->QX_LoginCheckToServer(
            {{"loginType", "1"}, {"password", password}, {"userName", name}, {"umDeviceToken", ""}}, login.callback());
        EXPECT_TRUE(login.wait());
        return login.get<0>();
    }

    // Makes the user the one the client's requests are signed for.
    void actAs(const IMLoginUserPtr& user) { client_->signIn(user); }

    // Takes both sides of the friendship in turn: the first user asks, then the second agrees. On
    // success the second user is left as the acting one, so callers have to choose the user again
    // afterwards.
    bool befriend(const IMLoginUserPtr& from, const IMLoginUserPtr& to) {
        actAs(from);
        Captured<const std::optional<QVariant>&> asked;
        client_->helper->addFriendCheckToServer(
            {{"desc", "你好"}, {"friendUid", to->userUidText()}, {"userUid", from->userUidText()}}, asked.callback());
        if (!asked.wait() || !asked.get<0>()) return false;
        actAs(to);
        Captured<const std::optional<QVariant>&> agreed;
        client_->helper->agreeAddFriendCheckToServer({{"friendUid", from->userUidText()}, {"userUid", to->userUidText()}},
                                                     agreed.callback());
        return agreed.wait() && agreed.get<0>().has_value();
    }

    static inline testsupport::DevServer* server_ = nullptr;
    static inline bool started_ = false;
    // Declared before client_, and members are destroyed in reverse order, so the directory
    // outlives the client.
    testsupport::ScopedDataDir dataDir_;
    std::shared_ptr<testsupport::FakeClock> clock_ = std::make_shared<testsupport::FakeClock>();
    std::unique_ptr<Client> client_;
};

TEST_F(SocialIntegrationTest, RegistrationAndTheThreeWaysOfSigningIn) {
    // Sends "000000" where the server expects "246810". The same number registers successfully
    // right after, which shows that the refused attempt created no account.
    EXPECT_TRUE(registerUser("13900000011", "错码", "000000").isEmpty());  // wrong SMS code
    const QString uid = registerUser("13900000011", "阿甲");
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_TRUE(registerUser("13900000011", "再来").isEmpty());  // taken

    EXPECT_FALSE(signInWithPassword("13900000011", "wrong"));
    // The toasts have not been cleared since the refused registrations, so the message is looked
    // for among those shown instead of being compared with the whole list.
    EXPECT_TRUE(client_->toasts.shown().contains("warn:账号或密码错误"));
    const IMLoginUserPtr byPassword = signInWithPassword("13900000011", "pw-13900000011");
    ASSERT_TRUE(byPassword);
    EXPECT_EQ(byPassword->userUidText(), uid);
    EXPECT_FALSE(byPassword->accessToken.isEmpty());
    EXPECT_EQ(byPassword->nickname, "阿甲");

    // SMS code: asked for, then used once.
    Captured<const RestOutcome&> sent;
    client_->helper->apiSendSmsToServer({{"mobile", "13900000011"}, {"smsType", "1"}}, sent.callback());
    ASSERT_TRUE(sent.wait());
    EXPECT_TRUE(sent.get<0>().ok());
    // The same request is sent twice with the same code: the first signs in, the second gets a
    // null user because the code is spent.
    for (const bool expected : {true, false}) {
        Captured<IMLoginUserPtr> bySms;
        client_->helper->QX_LoginCheckToServer(
            {{"loginType", "3"}, {"password", ""}, {"mobileCode", kSmsCode}, {"userName", "13900000011"}},
            bySms.callback());
        ASSERT_TRUE(bySms.wait());
        EXPECT_EQ(bySms.get<0>() != nullptr, expected);
    }

    // The image code of the registration screens: a picture (the code itself is the fixed one).
    QByteArray picture;
    bool fetched = false;
    // Both handlers set the flag, so a failed download ends the wait at once; the picture then
    // stays empty and the signature check below fails.
    HttpService(server_->httpBase() + "/api/general/getImgCode/13900000011")
        .requestWithMethod(
            HttpService::GET, {}, {},
            [&](const HttpTask&, const QByteArray& data) { picture = data, fetched = true; },
            [&](const HttpTask&, const HttpError&) { fetched = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return fetched; }));
    // A PNG file begins with the byte 0x89 and the letters PNG. The hex escape ends before the P,
    // which is not a hex digit.
    EXPECT_TRUE(picture.startsWith("\x89PNG"));

    // The token check of a client that already holds a token.
    Captured<IMLoginUserPtr> byToken;
    client_->helper->QX_LoginCheckToServer(
        {{"userUid", uid}, {"accessToken", byPassword->accessToken}, {"umDeviceToken", ""}, {"loginType", "2"}},
        byToken.callback());
    ASSERT_TRUE(byToken.wait());
    ASSERT_TRUE(byToken.get<0>());
    // The same token comes back, so this sign-in issues no new one, and the SMS sign-in in between
    // did not invalidate it.
    EXPECT_EQ(byToken.get<0>()->accessToken, byPassword->accessToken);

    // Signed out, the token no longer works.
    actAs(byPassword);
    Captured<const std::optional<QVariant>&> loggedOut;
    client_->helper->logoutCheckToServer({{"userUid", uid}, {"umDeviceToken", ""}}, loggedOut.callback());
    ASSERT_TRUE(loggedOut.wait());
    EXPECT_TRUE(loggedOut.get<0>().has_value());
    Captured<const std::optional<QVariant>&> afterLogout;
    // The client still acts as the user who has just logged out, so this lookup is signed with the
    // ended session and has to fail.
    client_->helper->QX_FindFriendCheckToServer({{"account", uid}, {"type", "uid"}}, afterLogout.callback());
    ASSERT_TRUE(afterLogout.wait());
    EXPECT_FALSE(afterLogout.get<0>().has_value());
}

// Follows one request from the asker to the other user's pending list, then through the acceptance
// into the roster of each. Both users share one client helper, so each step first switches the
// acting user.
TEST_F(SocialIntegrationTest, FriendRequestAcceptedFillsBothRosters) {
    registerUser("13900000021", "甲");
    registerUser("13900000022", "乙");
    const IMLoginUserPtr a = signInWithPassword("13900000021", "pw-13900000021");
    const IMLoginUserPtr b = signInWithPassword("13900000022", "pw-13900000022");
    ASSERT_TRUE(a && b);

    actAs(a);
    Captured<const std::optional<QVariant>&> asked;
    client_->helper->addFriendCheckToServer(
        {{"desc", "我是甲"}, {"friendUid", b->userUidText()}, {"userUid", a->userUidText()}}, asked.callback());
    ASSERT_TRUE(asked.wait());
    ASSERT_TRUE(asked.get<0>());

    actAs(b);
    TestAccount accountB(b->userUidText());
    HttpRestHelper facadeB(client_->helper.get(), &accountB);
    Captured<bool, const QList<RosterElementEntityPtr>&> pending;
    facadeB.submitGetOfflineAddFriendsReqToServer(b->userUidText(), pending.callback());
    ASSERT_TRUE(pending.wait());
    ASSERT_TRUE(pending.get<0>());
    // Asserted, not merely expected, because the lines below index the first element.
    ASSERT_EQ(pending.get<1>().size(), 1);
    EXPECT_EQ(pending.get<1>()[0]->user_uid, a->userUidText());
    EXPECT_EQ(pending.get<1>()[0]->beDesc, "我是甲");

    Captured<const std::optional<QVariant>&> agreed;
    // The remark is the name the accepting user gives the asker. It belongs to that side only: the
    // second user's roster shows "老甲", while the asker's entry is checked by its nickname "乙".
    client_->helper->agreeAddFriendCheckToServer(
        {{"friendUid", a->userUidText()}, {"userUid", b->userUidText()}, {"buddyRemark", "老甲"}}, agreed.callback());
    ASSERT_TRUE(agreed.wait());
    ASSERT_TRUE(agreed.get<0>());
    Captured<const std::optional<QVariant>&> twice;  // the request is used up
    client_->helper->agreeAddFriendCheckToServer({{"friendUid", a->userUidText()}}, twice.callback());
    ASSERT_TRUE(twice.wait());
    EXPECT_FALSE(twice.get<0>());

    Captured<Status, const QList<RosterElementEntityPtr>&> rosterB;
    facadeB.submitGetRosterToServer(b->userUidText(), rosterB.callback());
    ASSERT_TRUE(rosterB.wait());
    ASSERT_EQ(rosterB.get<0>(), Status::Success);
    // Reads the account's own table instead of the callback's list, which proves that the fetch
    // also stored the roster.
    const auto storedB = accountB.storedFriends();
    ASSERT_EQ(storedB.size(), 1);
    EXPECT_EQ(storedB[0]->user_uid, a->userUidText());
    EXPECT_EQ(storedB[0]->buddyRemark, "老甲");
    EXPECT_EQ(storedB[0]->tempName(), "老甲");

    actAs(a);
    TestAccount accountA(a->userUidText());
    HttpRestHelper facadeA(client_->helper.get(), &accountA);
    Captured<Status, const QList<RosterElementEntityPtr>&> busy;
    // The second user's fetch went through the same helper and the fake clock has not moved since,
    // so the gate refuses this one although it is for another user.
    facadeA.submitGetRosterToServer(a->userUidText(), busy.callback());
    ASSERT_TRUE(busy.wait());
    EXPECT_EQ(busy.get<0>(), Status::Busy);  // one REST client: the list was asked for just now
    // Moves the clock by the full gate interval, after which the same call goes through.
    clock_->advance(RestEndpoints::kGateMs);
    Captured<Status, const QList<RosterElementEntityPtr>&> rosterA;
    facadeA.submitGetRosterToServer(a->userUidText(), rosterA.callback());
    ASSERT_TRUE(rosterA.wait());
    ASSERT_EQ(rosterA.get<0>(), Status::Success);
    ASSERT_EQ(accountA.storedFriends().size(), 1);
    EXPECT_EQ(accountA.storedFriends()[0]->nickname, "乙");
}

// The steps build on each other: three members are reduced to two by the administrator's removal
// and to one when the administrator leaves. Before each group of requests actAs() must name the
// right user, because the facades share one helper.
TEST_F(SocialIntegrationTest, GroupCreatedFetchedAndManagedWithTheServersRefusalsReported) {
    registerUser("ownerx", "群主");
    registerUser("memberx", "成员");
    registerUser("thirdx", "第三");
    const IMLoginUserPtr owner = signInWithPassword("ownerx", "pw-ownerx");
    const IMLoginUserPtr member = signInWithPassword("memberx", "pw-memberx");
    const IMLoginUserPtr third = signInWithPassword("thirdx", "pw-thirdx");
    ASSERT_TRUE(owner && member && third);
    ASSERT_TRUE(befriend(owner, member));
    ASSERT_TRUE(befriend(owner, third));

    actAs(owner);
    TestAccount ownerAccount(owner->userUidText());
    HttpRestHelper ownerFacade(client_->helper.get(), &ownerAccount);
    Captured<bool, GroupEntityPtr> created;
    // The owner is listed among the members too. Three entries give a count of "3", so the owner
    // is not added a second time.
    ownerFacade.submitCreateGroupToServer(owner->userUidText(), "三人群",
                                          {QVariantMap{{"userUid", member->userUidText()}},
                                           QVariantMap{{"userUid", third->userUidText()}},
                                           QVariantMap{{"userUid", owner->userUidText()}}},
                                          created.callback());
    ASSERT_TRUE(created.wait());
    ASSERT_TRUE(created.get<0>());
    const QString gid = created.get<1>()->g_id;
    EXPECT_EQ(created.get<1>()->g_member_count, "3");

    Captured<Status, const QList<GroupEntityPtr>&> groups;
    ownerFacade.submitGetGroupsListFromServer(QString(), groups.callback());
    ASSERT_TRUE(groups.wait());
    ASSERT_EQ(groups.get<0>(), Status::Success);
    const auto stored = ownerAccount.storedGroups();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->g_id, gid);
    EXPECT_EQ(stored[0]->g_name, "三人群");
    // Role "0" marks the group's owner; the administrator appointed further down gets "1".
    EXPECT_EQ(stored[0]->role, "0");

    Captured<bool, const QList<GroupMemberEntityPtr>&> page;
    // Asks for the first page of up to 20 members, filtered by the name "第三", so only one of the
    // three comes back.
    ownerFacade.submitGetGroupMembersListFromServer(gid, 1, 20, "第三", false, page.callback());
    ASSERT_TRUE(page.wait());
    ASSERT_EQ(page.get<1>().size(), 1);
    EXPECT_EQ(page.get<1>()[0]->user_uid, third->userUidText());

    // An ordinary member may not remove the owner: the refusal arrives as the failure of the
    // operation, with the server's message shown.
    actAs(member);
    // Without an account there is no local table to look at, so this facade's calls are judged by
    // the server's answer alone.
    HttpRestHelper memberFacade(client_->helper.get(), nullptr);
    // Clears the toasts first, so that a test can compare the whole list with the one message of
    // this removal. The request is made as the acting user, whichever facade is passed in.
    auto removeAs = [&](HttpRestHelper& facade, const IMLoginUserPtr& target) {
        client_->toasts.events.clear();
        Captured<bool, const QString&> removed;
        facade.submitDeleteMembersFromGroupToServer(gid, {target->userUidText()}, removed.callback());
        EXPECT_TRUE(removed.wait());
        return removed.get<0>();
    };
    EXPECT_FALSE(removeAs(memberFacade, owner));
    EXPECT_EQ(client_->toasts.shown(), QStringList{"warn:只有群主和管理员可以操作"});

    // Appointed administrator, the member still may not remove the owner, but may remove an
    // ordinary member.
    actAs(owner);
    Captured<const RestOutcome&> appointed;
    client_->helper->groupAdministratorCheckToServer(
        {{"groupId", gid}, {"lordId", owner->userUidText()}, {"role", "1"}, {"userUid", member->userUidText()}},
        appointed.callback());
    ASSERT_TRUE(appointed.wait());
    ASSERT_TRUE(appointed.get<0>().ok());
    actAs(member);
    EXPECT_FALSE(removeAs(memberFacade, owner));
    // The message differs from the first refusal: that one was about the caller's role, this one
    // is about the member to be removed.
    EXPECT_EQ(client_->toasts.shown(), QStringList{"warn:无权移除该成员"});
    EXPECT_TRUE(removeAs(memberFacade, third));

    // The removed user sees only the group's preview any more: not a member, no notice.
    actAs(third);
    HttpRestHelper thirdFacade(client_->helper.get(), nullptr);
    Captured<bool, GroupEntityPtr> info;
    // The request itself still succeeds for a removed user; only the content is reduced.
    thirdFacade.submitGetGroupInfoToServer(gid, third->userUidText(), info.callback());
    ASSERT_TRUE(info.wait());
    ASSERT_TRUE(info.get<0>());
    EXPECT_EQ(info.get<1>()->imIsInGroup, "0");
    EXPECT_TRUE(info.get<1>()->g_notice.isEmpty());

    // The administrator leaves; the owner's page has the owner alone.
    actAs(member);
    Captured<bool, const QString&> left;
    memberFacade.submitQuitGroupToServer(gid, left.callback());
    ASSERT_TRUE(left.wait());
    EXPECT_TRUE(left.get<0>());
    actAs(owner);
    Captured<bool, const QList<GroupMemberEntityPtr>&> alone;
    // With an empty name filter the page lists everyone left: three members, less the one removed
    // and the one who quit, leaves one.
    ownerFacade.submitGetGroupMembersListFromServer(gid, 1, 20, QString(), false, alone.callback());
    ASSERT_TRUE(alone.wait());
    ASSERT_EQ(alone.get<1>().size(), 1);
    EXPECT_EQ(alone.get<1>()[0]->role, "0");
}

}  // namespace
