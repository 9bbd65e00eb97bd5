// The per-account REST facade against a server with a fixed reply: the parameters it sends, the
// records it makes, and the friends and groups tables it refills.
#include "EndpointTestSupport.h"
#include "foundation/QX_DES3.h"
#include "foundation/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_facade {

namespace {

using endpointtest::Captured;
using endpointtest::Client;
using endpointtest::TestAccount;
using Status = RestOutcome::Status;

// The payload is turned into compact JSON text, that text is encrypted as one string, and the
// string goes under data in an outer object that stays readable. The client therefore has to
// decrypt and then parse a second time. An empty list still travels as the encrypted text [], so
// it differs from a reply that has no data.
QByteArray successWith(const QVariant& payload) {
    const QString json = QString::fromUtf8(QJsonDocument::fromVariant(payload).toJson(QJsonDocument::Compact));
    return QJsonDocument::fromVariant(QVariantMap{{"status", 200}, {"data", QX_DES3::encryptWithText(json)}})
        .toJson(QJsonDocument::Compact);
}
// The refusal shows in the status inside the body, and there is no data key to decrypt.
const QByteArray kFailure = R"({"status":403,"msg":"无权操作"})";

// The JSON bodies of the requests a capturing server got, in order.
QList<QVariantMap> bodies(const QByteArray& requests) {
    // Walks the raw bytes from blank line to blank line. A body starts 4 bytes after the blank
    // line is found and runs up to the next "POST ", or to the end when next is -1, since mid()
    // takes the rest for -1. This holds only while no body contains "POST " or a blank line
    // itself. A request whose headers are in but whose body is still incomplete adds an empty map,
    // because the cut-off JSON does not parse.
    QList<QVariantMap> out;
    qsizetype at = 0;
    while ((at = requests.indexOf("\r\n\r\n", at)) >= 0) {
        at += 4;
        const qsizetype next = requests.indexOf("POST ", at);
        out.append(QJsonDocument::fromJson(requests.mid(at, next < 0 ? -1 : next - at)).toVariant().toMap());
    }
    return out;
}

// A test calls serve() before it touches server_, client_ or facade_, and may call it again to
// change the reply. Members are destroyed in reverse order, so facade_ goes before client_ and
// account_, to which it was given plain pointers.
class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override { servertest::installServerConfig(); }

    // A facade whose client talks to a server answering `body`.
    void serve(const QByteArray& body) {
        // The old facade points at the old client's helper, which dies when client_ is replaced
        // below, so the facade has to go first.
        facade_.reset();
        // Each new server starts its own request log, so lastBody() and the request counts cover
        // only the time since the latest serve().
        server_ = std::make_unique<servertest::CapturingServer>(body);
        client_ = std::make_unique<Client>(server_->base());
        // The gate then sees time pass only when a test advances the clock, and the outcome does
        // not depend on how fast the machine runs.
        client_->helper->setGateClock(clock_);
        facade_ = std::make_unique<HttpRestHelper>(client_->helper.get(), &account_);
        // The clock is shared by all clients of one test. Moving it by a whole gate interval keeps
        // the same operation, called after two successive serve() calls, from falling within one
        // interval.
        clock_->advance(RestEndpoints::kGateMs);
    }
    // Before the first request the index is -1, for which value() returns an empty map.
    QVariantMap lastBody() const { return bodies(server_->requests()).value(bodies(server_->requests()).size() - 1); }

    testsupport::ScopedDataDir dataDir_;
    std::shared_ptr<testsupport::FakeClock> clock_ = std::make_shared<testsupport::FakeClock>();
    TestAccount account_{QStringLiteral("100001")};
    std::unique_ptr<servertest::CapturingServer> server_;
    std::unique_ptr<Client> client_;
    std::unique_ptr<HttpRestHelper> facade_;
};

TEST_F(FacadeTest, RosterRefreshReplacesListAndTableAndKeepsThemOnABadReply) {
    // The first friend has an explicit null remark, the second has no remark key at all but a
    // numeric liveStatus, so both ways of leaving a field out are in the reply.
    const QVariantList friends{QVariantMap{{"userUid", "200"}, {"nickname", "甲"}, {"buddyRemark", QVariant()}},
                               QVariantMap{{"userUid", "201"}, {"nickname", "乙"}, {"liveStatus", 1}}};
    serve(successWith(friends));
    Captured<Status, const QList<RosterElementEntityPtr>&> got;
    facade_->submitGetRosterToServer("100001", got.callback());
    ASSERT_TRUE(got.wait());
    EXPECT_EQ(got.get<0>(), Status::Success);
    ASSERT_EQ(got.get<1>().size(), 2);
    EXPECT_EQ(got.get<1>()[1]->liveStatus, 1);
    EXPECT_EQ(got.get<1>()[0]->buddyRemark, "");  // null stays empty, never "(null)"
    EXPECT_EQ(lastBody().value("userUid"), "100001");
    QStringList stored;
    for (const auto& f : account_.storedFriends()) stored << f->user_uid + ":" + f->nickname;
    // Sorting keeps the check independent of the order in which the table returns its rows.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"200:甲", "201:乙"}));

    // Two different bad replies: a status of 200 whose data is an object where a list is needed,
    // and a plain refusal. Both must end in Failure and leave the two friends stored above in
    // place.
    for (const QByteArray& bad : {successWith(QVariantMap{{"a", 1}}), kFailure}) {
        serve(bad);
        Captured<Status, const QList<RosterElementEntityPtr>&> again;
        facade_->submitGetRosterToServer("100001", again.callback());
        ASSERT_TRUE(again.wait());
        EXPECT_EQ(again.get<0>(), Status::Failure);
        EXPECT_EQ(account_.storedFriends().size(), 2);
    }

    // An empty list is a valid answer, unlike the bad replies above: it reports Success and clears
    // both the list in memory and the table.
    serve(successWith(QVariantList{}));
    Captured<Status, const QList<RosterElementEntityPtr>&> none;
    facade_->submitGetRosterToServer("100001", none.callback());
    ASSERT_TRUE(none.wait());
    EXPECT_EQ(none.get<0>(), Status::Success);
    EXPECT_TRUE(facade_->getFriendsListModel().isEmpty());
    EXPECT_TRUE(account_.storedFriends().isEmpty());
}

TEST_F(FacadeTest, SecondRosterRefreshWithinTwoSecondsIsBusy) {
    serve(successWith(QVariantList{}));
    Captured<Status, const QList<RosterElementEntityPtr>&> first, second;
    facade_->submitGetRosterToServer("100001", first.callback());
    // The fake clock does not move between the two calls, so the second falls inside the gate
    // interval of the first. It still gets its callback, with Busy, but it sends nothing, which is
    // why the server has one body.
    facade_->submitGetRosterToServer("100001", second.callback());
    ASSERT_TRUE(first.wait() && second.wait());
    EXPECT_EQ(first.get<0>(), Status::Success);
    EXPECT_EQ(second.get<0>(), Status::Busy);
    EXPECT_EQ(bodies(server_->requests()).size(), 1);
}

TEST_F(FacadeTest, GroupListRefreshFillsTheTableWithTheSignedInUsersGroups) {
    // The flags come in mixed forms, a number 0 and the strings "1", and the nickname is null. The
    // record must come out the same whichever form the server picks: 0 gives false, "1" gives
    // true, null gives an empty string.
    const QVariantList groups{QVariantMap{{"gId", "g1"},
                                          {"gName", "群一"},
                                          {"createTime", "1700000000000"},
                                          {"memberBannedState", 0},
                                          {"groupBannedState", "1"},
                                          {"role", "1"},
                                          {"nicknameIngroup", QVariant()}}};
    serve(successWith(groups));
    Captured<Status, const QList<GroupEntityPtr>&> got;
    // The empty uid makes the facade fall back to the account's own, 100001.
    facade_->submitGetGroupsListFromServer(QString(), got.callback());
    ASSERT_TRUE(got.wait());
    EXPECT_EQ(lastBody().value("userUid"), "100001");  // no uid: the signed-in user's
    ASSERT_EQ(got.get<0>(), Status::Success);
    ASSERT_EQ(got.get<1>().size(), 1);
    const GroupEntityPtr g = got.get<1>().first();
    EXPECT_FALSE(g->memberBannedState);  // muted
    EXPECT_TRUE(g->groupBannedState);
    EXPECT_EQ(g->nickname_ingroup, "");
    // The reply holds the digits 1700000000000, which have no dash, so a dash proves that the time
    // was turned into a date text.
    EXPECT_TRUE(g->create_time().contains("-"));
    const auto stored = account_.storedGroups();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->g_name, "群一");
    EXPECT_EQ(stored.first()->role, "1");
}

TEST_F(FacadeTest, GroupInformationLosesTheNoticesLineBreaks) {
    // The notice has a bare \n in the middle and \r\n at its end. Both kinds must go, without a
    // space in their place. The number 30 becomes the text "30", while "1" becomes a true flag.
    serve(successWith(QVariantMap{{"gId", "g1"},
                                  {"gNotice", "第一行\n第二行\r\n"},
                                  {"addUserPermission", "1"},
                                  {"delaySendMsgPermission", 30},
                                  {"menus", QVariantList{QVariantMap{{"title", "m"}}}}}));
    Captured<bool, GroupEntityPtr> got;
    facade_->submitGetGroupInfoToServer("g1", "100001", got.callback());
    ASSERT_TRUE(got.wait());
    ASSERT_TRUE(got.get<0>());
    EXPECT_EQ(got.get<1>()->g_notice, "第一行第二行");
    EXPECT_TRUE(got.get<1>()->addUserPermission);
    EXPECT_EQ(got.get<1>()->delaySendMsgPermission, "30");
    EXPECT_EQ(got.get<1>()->menus.size(), 1);
    EXPECT_EQ(lastBody().value("groupId"), "g1");
    EXPECT_TRUE(account_.storedGroups().isEmpty());  // not stored here
}

// The simple operations: what each sends, and (true, "1") / (false, "0").
TEST_F(FacadeTest, SimpleOperationsSendTheirKeysAndReportOneOrZero) {
    using Call = std::function<void(HttpRestHelper&, const HttpRestHelper::SimpleComplete&)>;
    // One row per operation. sent is the exact body expected once the keys common to the requests
    // are taken out, so an extra key fails the row just as a missing one does.
    struct Case {
        const char* name;
        Call call;
        const char* path;
        QVariantMap sent;
    };
    // Lists are joined with commas, so {"1", "2", "3"} is sent as 1,2,3. Where a call passes no
    // uid, as in leave, 100001 comes from the account. The two submitGroupNameModifiyToServer
    // overloads differ by argument count: with five the first is sent as groupName, with four as
    // groupAvatar, and the nick argument does not appear in the body. The order of uid and group
    // id also changes from call to call.
    const std::vector<Case> cases{
        {"remove three members",
         [](HttpRestHelper& f, auto c) { f.submitDeleteMembersFromGroupToServer("g1", {"1", "2", "3"}, c); },
         "api/group/deleteMember", {{"groupId", "g1"}, {"userUid", "100001"}, {"userUids", "1,2,3"}}},
        {"leave", [](HttpRestHelper& f, auto c) { f.submitQuitGroupToServer("g1", c); }, "api/group/memberExitGroup",
         {{"groupId", "g1"}, {"userUid", "100001"}}},
        {"rename", [](HttpRestHelper& f, auto c) { f.submitGroupNameModifiyToServer("新名", "g1", "100001", "nick", c); },
         "api/group/updateGroup", {{"groupId", "g1"}, {"groupName", "新名"}, {"userUid", "100001"}}},
        {"avatar", [](HttpRestHelper& f, auto c) { f.submitGroupNameModifiyToServer("a.jpg", "g1", "100001", c); },
         "api/group/updateGroup", {{"groupId", "g1"}, {"groupAvatar", "a.jpg"}, {"userUid", "100001"}}},
        {"notice", [](HttpRestHelper& f, auto c) { f.submitGroupNoticeModifiyToServer("公告", "100001", "g1", c); },
         "api/group/updateGroupBulletin", {{"groupId", "g1"}, {"releaseDetail", "公告"}, {"userUid", "100001"}}},
        {"dissolve", [](HttpRestHelper& f, auto c) { f.submitDismissGroupToServer("100001", "g1", c); },
         "api/group/deleteGroup", {{"groupId", "g1"}, {"lordId", "100001"}}},
        {"invite", [](HttpRestHelper& f, auto c) { f.submitInviteToGroupToServer("100001", "g1", {"7", "8"}, c); },
         "api/group/groupMembersList", {{"groupId", "g1"}, {"membersList", "7,8"}, {"userId", "100001"}}},
        {"transfer", [](HttpRestHelper& f, auto c) { f.submitTransferGroupToServer("100001", "7", "g1", c); },
         "api/group/transferGroup", {{"groupId", "g1"}, {"newLordId", "7"}, {"oldLordId", "100001"}}},
        {"forward", [](HttpRestHelper& f, auto c) { f.transferToGroupToServer("{}", {"g1", "g2"}, {"7"}, c); },
         "api/msg/transfer",
         {{"device", "ios"}, {"gIds", "g1,g2"}, {"userUids", "7"}, {"msg", "{}"}, {"loginId", "100001"}}},
    };
    for (const bool succeeds : {true, false}) {
        // One server takes all the rows of a pass, so each check below has to look at the latest
        // request.
        serve(succeeds ? successWith(QVariantMap{}) : kFailure);
        for (const Case& c : cases) {
            Captured<bool, const QString&> got;
            c.call(*facade_, got.callback());
            ASSERT_TRUE(got.wait()) << c.name;
            EXPECT_EQ(got.get<0>(), succeeds) << c.name;
            EXPECT_EQ(got.get<1>(), succeeds ? "1" : "0") << c.name;
            const QByteArray requests = server_->requests();
            // The space after the path marks its end. Without it, a request to
            // api/group/updateGroupBulletin would also pass for api/group/updateGroup.
            EXPECT_TRUE(requests.mid(requests.lastIndexOf("POST ")).startsWith(QByteArray("POST /") + c.path + " "))
                << c.name;
            QVariantMap body = lastBody();
            for (const char* common : {"modleType", "accessToken"}) body.remove(common);
            // loginId stays only for the row that lists it, forward; for the others it would break
            // the exact comparison.
            if (!c.sent.contains("loginId")) body.remove("loginId");
            EXPECT_EQ(body, c.sent) << c.name;
        }
    }
}

TEST_F(FacadeTest, RemovingNobodyIsRefusedWithoutARequest) {
    serve(successWith(QVariantMap{}));
    Captured<bool, const QString&> got;
    // An empty member list is turned down before any request, yet the callback still runs, so a
    // caller that waits for it is not left hanging.
    facade_->submitDeleteMembersFromGroupToServer("g1", {}, got.callback());
    ASSERT_TRUE(got.wait());
    EXPECT_FALSE(got.get<0>());
    EXPECT_TRUE(server_->requests().isEmpty());
}

TEST_F(FacadeTest, MembersPageAndPasswordChange) {
    // The numeric uid 9 must come out as the text "9". A memberBannedState of false means that the
    // member is muted, so isMuted() is the inverse of the flag.
    serve(successWith(QVariantList{QVariantMap{{"userUid", 9}, {"role", "0"}, {"memberBannedState", false}}}));
    Captured<bool, const QList<GroupMemberEntityPtr>&> page;
    facade_->submitGetGroupMembersListFromServer("g1", 1, 20, QString(), true, page.callback());
    ASSERT_TRUE(page.wait());
    ASSERT_EQ(page.get<1>().size(), 1);
    EXPECT_EQ(page.get<1>()[0]->user_uid, "9");
    EXPECT_TRUE(page.get<1>()[0]->isMuted());
    const QVariantMap sent = lastBody();
    EXPECT_EQ(sent.value("keyWorld"), "");
    EXPECT_EQ(sent.value("fromViewUserInfoPermission"), "1");
    // A whole JSON number is read back as LongLong and a quoted one would be a string, so this
    // pins the page index as a number on the wire.
    EXPECT_EQ(sent.value("pageIndex").typeId(), QMetaType::LongLong);

    serve(successWith(QVariantList{}));
    Captured<bool, const QList<GroupMemberEntityPtr>&> empty;
    facade_->submitGetGroupMembersListFromServer("g1", 2, 20, "k", false, empty.callback());
    ASSERT_TRUE(empty.wait());
    EXPECT_TRUE(empty.get<0>());
    EXPECT_TRUE(empty.get<1>().isEmpty());
    // With the flag false the key is left out; it is not sent as "0".
    EXPECT_FALSE(lastBody().contains("fromViewUserInfoPermission"));

    serve(kFailure);
    Captured<bool, const QString&> pwd;
    facade_->submitUserPasswordModifiyToServer("100001", "old", "new", pwd.callback());
    ASSERT_TRUE(pwd.wait());
    EXPECT_FALSE(pwd.get<0>());
    // On failure this operation hands over a null string, where the simple operations hand over
    // "0".
    EXPECT_TRUE(pwd.get<1>().isNull());
}

TEST_F(FacadeTest, PhotoAndVoiceCountsByResourceType) {
    // Counts and types come as strings or numbers. Type 0 gives 3 and then 4, so the first count
    // ends as 4; type 1 gives 5. The 9 with an empty type and the 7 with type 2 go into neither
    // count, and type 2 is also logged.
    serve(successWith(QVariantList{QVariantMap{{"count", "3"}, {"res_type", "0"}},
                                   QVariantMap{{"count", 5}, {"res_type", 1}},
                                   QVariantMap{{"count", "9"}, {"res_type", ""}},
                                   QVariantMap{{"count", "7"}, {"res_type", "2"}},
                                   QVariantMap{{"count", "4"}, {"res_type", "0"}}}));
    testsupport::LogCapture log;
    Captured<bool, int, int> counts;
    facade_->queryPhotosOrVoicesCountFromServer("100001", counts.callback());
    ASSERT_TRUE(counts.wait());
    EXPECT_TRUE(counts.get<0>());
    EXPECT_EQ(counts.get<1>(), 4);  // a later element of the same type wins
    EXPECT_EQ(counts.get<2>(), 5);
    EXPECT_TRUE(log.contains("未知的resType=2"));

    Captured<bool, int, int> noUser;
    facade_->queryPhotosOrVoicesCountFromServer(QString(), noUser.callback());
    ASSERT_TRUE(noUser.wait());
    EXPECT_FALSE(noUser.get<0>());
    // The one request is that of the first query; the call without a user failed before sending.
    EXPECT_EQ(bodies(server_->requests()).size(), 1);
}

TEST_F(FacadeTest, ProfileFieldsComeFromTheJsonTextAndBadTextSendsNothing) {
    serve(successWith(QVariantMap{{"nickname", "新"}}));
    Captured<bool, const QVariant&> changed;
    // The keys of the JSON text become top-level keys of the body, beside userUid. Text that does
    // not parse, as in the second call, is refused locally and leaves the request count at 1.
    facade_->submitUserOtherCaptionModifiyToServer("100001", R"({"nickname":"新","userSex":"0"})", changed.callback());
    ASSERT_TRUE(changed.wait());
    EXPECT_TRUE(changed.get<0>());
    EXPECT_EQ(lastBody().value("nickname"), "新");
    EXPECT_EQ(lastBody().value("userSex"), "0");
    EXPECT_EQ(lastBody().value("userUid"), "100001");

    Captured<bool, const QVariant&> refused;
    facade_->submitUserOtherCaptionModifiyToServer("100001", "not json", refused.callback());
    ASSERT_TRUE(refused.wait());
    EXPECT_FALSE(refused.get<0>());
    EXPECT_EQ(bodies(server_->requests()).size(), 1);
}

TEST_F(FacadeTest, SignOutSendsTheUserAndThePushToken) {
    struct Case {
        QVariant stored;
        QString sent;
    };
    // No stored token and the stored text "(null)" must both be sent as an empty string; only a
    // real token is passed on as it is.
    for (const Case& c : {Case{QVariant(), ""}, Case{"(null)", ""}, Case{"tok-1", "tok-1"}}) {
        if (c.stored.isValid()) UserDefaults::setValue("Device_Toke", c.stored);
        else UserDefaults::remove("Device_Toke");
        serve(successWith(QVariantMap{}));
        // This call takes no callback, so the test has to poll the server's log to learn that the
        // request came.
        facade_->submitLogoutToServer(LogoutInfo{"100001", "device", "iOS"});
        ASSERT_TRUE(testsupport::waitUntil([this] { return !bodies(server_->requests()).isEmpty(); }));
        // bodies() lists a request as soon as its headers are in. The second wait is for the body
        // itself, which may arrive later and reads as an empty map until then.
        ASSERT_TRUE(testsupport::waitUntil([this] { return lastBody().contains("umDeviceToken"); }));
        EXPECT_EQ(lastBody().value("userUid"), "100001");
        EXPECT_EQ(lastBody().value("umDeviceToken"), c.sent) << c.sent.toStdString();
    }
}

// Answers for the exact path v.amr only, so a hit also shows that the file name reached the probe
// unchanged. 12500 units at 1000 a second are 12.5 seconds; other paths have no duration.
struct FixedProbe : MediaProbe {
    std::optional<MediaTime> duration(const QString& path) override {
        if (path != u"v.amr") return std::nullopt;
        return MediaTime{12500, 1000};
    }
};

TEST_F(FacadeTest, PhotoAndVoiceListGetsDurationsAfterTheReply) {
    IMLoginUser::setMediaProbe(std::make_shared<FixedProbe>());
    serve(successWith(QVariantList{QVariantMap{{"resource_id", 4}, {"res_file_name", "v.amr"}, {"view_count", 2}},
                                   QVariantMap{{"resource_id", "5"}, {"res_file_name", "broken"}}}));
    Captured<bool, const QList<PhotosOrVoiecesDTOPtr>&> got;
    facade_->queryPhotosOrVoicesListFromServer("100001", 1, got.callback());
    ASSERT_TRUE(got.wait());
    ASSERT_TRUE(got.get<0>());
    // Copies the list of pointers, not the records. The durations are filled in later on the same
    // records, so they become visible through this copy.
    const auto records = got.get<1>();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(lastBody().value("type"), "1");
    EXPECT_EQ(records[0]->resource_id, "4");
    EXPECT_EQ(records[0]->view_count, "2");
    // The reply has neither a type nor a uid, so both values come from the arguments of the query.
    EXPECT_EQ(records[0]->res_type, "1");
    EXPECT_EQ(records[0]->user_uid, "100001");
    // The callback can run before the durations are known, so they need a wait of their own. A
    // file without a duration ends as '0', never as an empty string, otherwise this wait would
    // time out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !records[0]->second.isEmpty() && !records[1]->second.isEmpty(); }));
    // 12.5 seconds lose their fraction, and the single quotes are part of the stored text.
    EXPECT_EQ(records[0]->second, "'12'");
    EXPECT_EQ(records[1]->second, "'0'");
    IMLoginUser::setMediaProbe(nullptr);
}

}  // namespace

}  // namespace test_facade
