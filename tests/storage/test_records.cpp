// The shared records: the signed-in user with its class helpers, the user, group, member, file
// and dialog records.
#include "storage/ChatMessage.h"
#include "storage/Dialog.h"
#include "storage/FileMeta.h"
#include "storage/GroupEntity.h"
#include "storage/IMLoginUser.h"
#include "storage/RosterElementEntity.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Builds records by hand, from maps or from JSON text, and checks the values they derive, convert
// or leave out. Several tests follow data from one record into another: a signed-in user or a
// group member becomes a roster record, a message becomes file details, and a roster record stands
// behind a dialog. The clock and the media probe are static state of IMLoginUser, so a test that
// replaces one puts it back before it ends. Where a helper takes a time zone the tests pass this
// fixed one, so the expected text does not depend on the machine.
const QTimeZone kShanghai(QByteArrayLiteral("Asia/Shanghai"));

// Text that is not a JSON object gives an empty map. A JSON null stays in the map as a key with a
// null value, so a reader sees it differently from a missing key.
QVariantMap parseObject(const char* json) { return QJsonDocument::fromJson(json).object().toVariantMap(); }

QString jsonText(const QVariantMap& map) {
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Restores the system clock after a test that installs its own.
struct ScopedClock {
    // The lambda holds its own copy of the time, so the clock stays valid after the argument is
    // gone. The clock is shared by the whole process, so two of these must not overlap: the first
    // one destroyed also drops the clock of the other.
    explicit ScopedClock(QDateTime at) { IMLoginUser::setClock([at] { return at; }); }
    ~ScopedClock() { IMLoginUser::setClock(nullptr); }
};

}  // namespace

// ---- IMLoginUser ------------------------------------------------------------------------------

TEST(IMLoginUserRecord, ServerReplyFillsFieldsOfTheSameNameAndKeepsNoPassword) {
    // The reply mixes kinds on purpose: a number sent as text, a number for a text field, an
    // explicit null and a key that no field has.
    const IMLoginUser u = IMLoginUser::fromMap(parseObject(R"({
        "userUid": 10086, "nickname": "Wang", "userSex": "1", "mute": 2, "isCert": 1,
        "accessToken": "tok-123", "userPsw": "hunter2", "payPassword": "654321",
        "latestLoginTime": "2023-05-06 07:08:09", "authStatus": 0, "unknownKey": "x", "mobile": null})"));
    EXPECT_EQ(u.userUid, 10086);
    EXPECT_EQ(u.userSex, 1);  // a whole-number text read as the number
    EXPECT_EQ(u.nickname, "Wang");
    EXPECT_EQ(u.isCert, "1");  // a number where a text is expected becomes its decimal text
    EXPECT_EQ(u.mute, 2);
    EXPECT_EQ(u.authStatus, 0);
    EXPECT_EQ(u.accessToken, "tok-123");
    EXPECT_TRUE(u.mobile.isNull());
    EXPECT_FALSE(u.isOnline.has_value());
    EXPECT_TRUE(u.userPsw.isEmpty());
    EXPECT_TRUE(u.hasPayPassword());
    EXPECT_NE(u.payPassword, "654321");

    // The written text is searched for the secrets themselves, not just for their keys, so a
    // secret saved under some other key would fail here too.
    const QString written = jsonText(u.toMap());
    EXPECT_FALSE(written.contains("hunter2"));
    EXPECT_FALSE(written.contains("654321"));
    EXPECT_FALSE(u.toMap().contains("userPsw"));
    EXPECT_FALSE(u.toMap().contains("mobile"));  // absent stays absent
}

TEST(IMLoginUserRecord, JsonKeysAreTheFieldNames) {
    const auto& fields = IMLoginUser::fieldTable().fields();
    // The count pins the table: whoever adds or removes a field has to change this number as well.
    // The roster record differs from this table in that its keys and field names are not the same,
    // as with userUid and user_uid.
    EXPECT_EQ(fields.size(), 36u);
    for (const auto& f : fields) EXPECT_EQ(f.key, f.name);
}

// A password sent as a number counts as set, while empty, null and missing all count as not set.
TEST(IMLoginUserRecord, PayPasswordBecomesAMarker) {
    struct Case {
        const char* json;
        bool has;
    } cases[] = {
        {R"({"payPassword": "123456"})", true},
        {R"({"payPassword": 123456})", true},
        {R"({"payPassword": ""})", false},
        {R"({"payPassword": null})", false},
        {R"({})", false},
    };
    for (const Case& c : cases) {
        const IMLoginUser u = IMLoginUser::fromMap(parseObject(c.json));
        EXPECT_EQ(u.hasPayPassword(), c.has) << c.json;
        // Writing the record and reading it back must keep the answer, so the stored marker has to
        // read as a set password again, and an unset one must not turn into a marker on the way.
        const IMLoginUser back = IMLoginUser::fromMap(u.toMap());
        EXPECT_EQ(back.hasPayPassword(), c.has) << c.json;
    }
    IMLoginUser u;
    u.setHasPayPassword(true);
    EXPECT_TRUE(u.hasPayPassword());
    u.setHasPayPassword(false);
    EXPECT_FALSE(u.hasPayPassword());
}

TEST(IMLoginUserRecord, UpdateViewWithModelKeepsUserIdAndFriendFlagOnly) {
    IMLoginUser held;
    held.userUid = 1;
    held.isFriend = 1;
    held.nickname = "Old";
    held.mobile = "13800000000";
    held.accessToken = "old-token";

    IMLoginUser fresh;
    fresh.userUid = 2;
    fresh.isFriend = 0;
    fresh.nickname = "New";
    fresh.accessToken = "new-token";
    fresh.authStatus = 2;
    fresh.setHasPayPassword(true);

    // The fresh record has no mobile, so the held number is lost. An update replaces and does not
    // merge: passing a partly filled record wipes whatever it leaves out, apart from the user id
    // and the friend flag.
    held.updateViewWithModel(fresh);
    EXPECT_EQ(held.userUid, 1);
    EXPECT_EQ(held.isFriend, 1);
    EXPECT_EQ(held.nickname, "New");
    EXPECT_EQ(held.accessToken, "new-token");
    EXPECT_EQ(held.authStatus, 2);
    EXPECT_TRUE(held.hasPayPassword());
    EXPECT_TRUE(held.mobile.isNull());  // copied as absent
}

// Many fields change kind on the way: the numbers 10086 and 500 become text, the texts for live
// status and avatar version become numbers, and mute 2 becomes true. The login time loses its
// seconds, while the register time, a bare date, passes unchanged, as in the FormatterDate test.
TEST(IMLoginUserRecord, LocalUserRecordMapping) {
    IMLoginUser u;
    u.userUid = 10086;
    u.nickname = "Wang";
    u.userSex = 1;
    u.latestLoginTime = "2023-05-06 07:08:09";
    u.registerTime = "2023-01-02";
    u.liveStatus = "1";
    u.maxFriend = 500;
    u.accessToken = "tok-secret-987";
    u.whatSUp = "hi";
    u.avatarVersion = "1700000000000";
    u.isFriend = 1;
    u.addUserPermission = 1;
    u.mute = 2;
    u.gId = "c2c-1";

    const RosterElementEntity r = u.roster();
    EXPECT_EQ(r.user_uid, "10086");
    EXPECT_EQ(r.user_sex, "1");
    EXPECT_EQ(r.nickname, "Wang");
    EXPECT_EQ(r.latest_login_time, "2023-05-06 07:08");
    EXPECT_EQ(r.register_time, "2023-01-02");
    EXPECT_EQ(r.liveStatus, 1);
    EXPECT_EQ(r.maxFriend, "500");
    EXPECT_EQ(r.whatsUp, "hi");
    EXPECT_EQ(r.avatarVersion, 1700000000000);
    EXPECT_EQ(r.isFriend, "1");
    EXPECT_EQ(r.addUserPermission, 1);
    EXPECT_TRUE(r.mute);
    EXPECT_EQ(r.gId, "c2c-1");
    EXPECT_TRUE(r.userType.isNull());  // an absent number gives an absent text
    // The user record never carries the access token, in any form.
    EXPECT_FALSE(jsonText(RosterElementEntity::fieldTable().toMap(r)).contains("tok-secret-987"));
    // The table is asked for the name as well, because a field that exists but is empty in this
    // record could slip past the search of the written text.
    EXPECT_EQ(RosterElementEntity::fieldTable().byName("token"), nullptr);
}

// Mute is true for a value other than zero, even -1, and false when absent. A version text that is
// not a number gives 0, and so does a live status that was not set.
TEST(IMLoginUserRecord, LocalUserRecordEdgeValues) {
    struct Case {
        OptionalNumber mute;
        QString avatarVersion;
        bool expectMute;
        qint64 expectVersion;
    } cases[] = {
        {2, "abc", true, 0},
        {0, "", false, 0},
        {std::nullopt, QString(), false, 0},
        {-1, "42", true, 42},
    };
    for (const Case& c : cases) {
        IMLoginUser u;
        u.mute = c.mute;
        u.avatarVersion = c.avatarVersion;
        const RosterElementEntity r = IMLoginUser::initIMDataWith(u);
        EXPECT_EQ(r.mute, c.expectMute);
        EXPECT_EQ(r.avatarVersion, c.expectVersion);
        EXPECT_EQ(r.liveStatus, 0);
    }
}

TEST(IMLoginUserRecord, RosterFromJsonText) {
    EXPECT_EQ(IMLoginUser::roster(R"({"userUid": 7, "nickname": "Li"})").user_uid, "7");
    // The capture has to exist before the failing call, or the log line would be missed. Bad text
    // gives an empty record and a log entry, so a caller recognises the failure by the null user
    // id.
    testsupport::LogCapture log;
    const RosterElementEntity bad = IMLoginUser::roster("{not json");
    EXPECT_TRUE(bad.user_uid.isNull());
    EXPECT_TRUE(bad.nickname.isNull());
    EXPECT_TRUE(log.contains("json解析失败"));
}

TEST(IMLoginUserHelpers, CurrentTimeStrIsWholeMillisecondsOfTheClock) {
    // The time ends in 123 milliseconds, so a helper that works in whole seconds would fail here.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    ScopedClock clock(at);
    EXPECT_EQ(IMLoginUser::currentTimeStr(), "1700000000123");
}

// This runs on the system clock. Milliseconds since 1970 have 13 digits from 2001 to 2286, so the
// length check holds without a fixed time.
TEST(IMLoginUserHelpers, CurrentTimeStrHasNoPointOrExponent) {
    const QString now = IMLoginUser::currentTimeStr();
    EXPECT_EQ(now.size(), 13);
    EXPECT_FALSE(now.contains('.'));
    EXPECT_FALSE(now.contains('e'));
}

// The cut goes by length and not by reading a date: 19 characters lose the last three and give 16,
// 18 give 15, while 17 stay whole. That is why plain digits are among the inputs.
TEST(IMLoginUserHelpers, FormatterDate) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"2023-05-06 07:08:09", "2023-05-06 07:08"},
        {"2023-05-06", "2023-05-06"},
        {"123456789012345678", "123456789012345"},
        {"12345678901234567", "12345678901234567"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(IMLoginUser::formatterDate(c.in), c.out) << c.in.toStdString();
}

// 1700000000 seconds is 22:13:20 UTC on 14 November 2023, which is 06:13:20 the next day in
// Shanghai. The extra 999 milliseconds are cut, not rounded up. Text that is not a number counts
// as 0, the start of 1970, which is 08:00 there.
TEST(IMLoginUserHelpers, DateFormat) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"1700000000000", "2023-11-15 06:13:20"},
        {"1700000000999", "2023-11-15 06:13:20"},
        {"0", "1970-01-01 08:00:00"},
        {"abc", "1970-01-01 08:00:00"},
        {"", "1970-01-01 08:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(IMLoginUser::dateFormat(c.in, kShanghai), c.out) << c.in.toStdString();
}

// The comparison is made in milliseconds: 120000 is still within the limit and 120001 is past it.
// The clock is held still so that this edge is exact. The entry -5000 is a time five seconds ahead
// of the clock, which does not count as expired.
TEST(IMLoginUserHelpers, CompareTimeIntervalsIsStrictlyMoreThanTwoMinutes) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
    ScopedClock clock(now);
    struct Case {
        qint64 agoMs;
        bool expired;
    } cases[] = {{0, false}, {120000, false}, {120001, true}, {121000, true}, {-5000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IMLoginUser::compareTimeIntervals(now.addMSecs(-c.agoMs)), c.expired) << c.agoMs;
}

TEST(IMLoginUserHelpers, CheckPrice) {
    for (const char* ok : {"0", "12", "0.5", "12.05", "1.1", "100"}) EXPECT_TRUE(IMLoginUser::checkPrice(ok)) << ok;
    for (const char* bad : {"012", "1.50", "1.", ".5", "1.234", "", "-1", "1,5", "12\n", " 12", "1.0"})
        EXPECT_FALSE(IMLoginUser::checkPrice(bad)) << bad;
}

// The result is lower case without spaces, tones or accents, so it can serve as a plain key.
TEST(IMLoginUserHelpers, TransformToPinyin) {
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("张 三"), "zhangsan"},
        {QStringLiteral("王小明"), "wangxiaoming"},
        {QStringLiteral("José Müller"), "josemuller"},
        {QStringLiteral("ABC"), "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(IMLoginUser::transformToPinyin(c.in), c.out) << c.in.toStdString();
    // Null and empty input both give a null text, so a caller can test for one result.
    EXPECT_TRUE(IMLoginUser::transformToPinyin(QString()).isNull());
    EXPECT_TRUE(IMLoginUser::transformToPinyin(QStringLiteral("")).isNull());
}

namespace {
// Stands in for a real media reader: it hands back whatever duration the test has set and
// remembers the path, so the test can tell that the path was passed on unchanged.
class FakeProbe : public MediaProbe {
public:
    std::optional<MediaTime> result;
    QString askedPath;
    std::optional<MediaTime> duration(const QString& path) override {
        askedPath = path;
        return result;
    }
};
}  // namespace

TEST(IMLoginUserHelpers, MediaDurationThroughTheProbe) {
    EXPECT_EQ(IMLoginUser::getVideoInfoWithSourcePath("/tmp/a.mp4"), 0);  // no probe installed
    // The test keeps its own pointer after installing the probe, so it can change the result
    // between calls without installing it again.
    auto probe = std::make_shared<FakeProbe>();
    IMLoginUser::setMediaProbe(probe);
    // The duration is the first number divided by the second, cut to whole seconds: 95999 / 1000
    // is 95.999 and gives 95. A scale of 0 has to give 0 instead of a division, and so does a
    // probe without an answer.
    struct Case {
        std::optional<MediaTime> t;
        qint64 seconds;
    } cases[] = {
        {MediaTime{95999, 1000}, 95},
        {MediaTime{600, 600}, 1},
        {MediaTime{5, 0}, 0},
        {std::nullopt, 0},
    };
    for (const Case& c : cases) {
        probe->result = c.t;
        EXPECT_EQ(IMLoginUser::getVideoInfoWithSourcePath("/tmp/a.mp4"), c.seconds);
    }
    EXPECT_EQ(probe->askedPath, "/tmp/a.mp4");
    // The probe is static, so it would stay in place for later tests, and a repeated run in the
    // same process would fail at the first check, which expects no probe.
    IMLoginUser::setMediaProbe(nullptr);
}

TEST(IMLoginUserHelpers, JsonTextAndMaps) {
    testsupport::LogCapture log;
    EXPECT_FALSE(IMLoginUser::dictionaryWithJsonString(QString()).has_value());
    // An array is valid JSON but not an object, so it is refused just like broken text.
    EXPECT_FALSE(IMLoginUser::dictionaryWithJsonString("[1,2]").has_value());
    EXPECT_FALSE(IMLoginUser::dictionaryWithJsonString("{\"a\":").has_value());
    EXPECT_TRUE(log.contains("json解析失败"));

    const QVariantMap m{{"a", 1}, {"b", QStringLiteral("二")}};
    const QString text = IMLoginUser::dictionaryToJson(m);
    EXPECT_TRUE(text.contains('\n'));  // pretty-printed
    // The maps compare equal even if the number comes back as another integer type, since QVariant
    // compares numbers by value.
    EXPECT_EQ(IMLoginUser::dictionaryWithJsonString(text), m);
}

// ---- RosterElementEntity ----------------------------------------------------------------------

TEST(RosterElementEntityRecord, JsonKeysAndKinds) {
    // The text holds both userUid and user_uid. The JSON key is userUid, so 10086 wins and 999 is
    // ignored, although user_uid is the name of the C++ field.
    auto r = KTZToolKits::fromJSON<RosterElementEntity>(QByteArray(R"({
        "userUid": 10086, "userSex": 1, "registerTime": "2023-01-02 03:04:05", "user_uid": "999",
        "latestLoginTime": "1700000000000", "liveStatus": "1", "mute": 1, "avatarVersion": "17",
        "isSel": true, "tempName": "Stale", "nickname": "Li", "token": "tok"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->user_uid, "10086");
    EXPECT_EQ(r->user_sex, "1");
    EXPECT_EQ(r->register_time, "2023-01-02 03:04:05");
    EXPECT_EQ(r->latest_login_time, "1700000000000");
    EXPECT_EQ(r->liveStatus, 1);
    EXPECT_TRUE(r->mute);
    EXPECT_EQ(r->avatarVersion, 17);
    EXPECT_TRUE(r->isSel);
    EXPECT_EQ(r->tempName(), "Li");  // derived, not taken from input

    // Writing is not the mirror of reading: tempName is written out for others to use but ignored
    // on input, so a stale name cannot come back in.
    const QVariantMap out = RosterElementEntity::fieldTable().toMap(*r);
    EXPECT_EQ(out.value("userUid").toString(), "10086");
    EXPECT_EQ(out.value("tempName").toString(), "Li");
    EXPECT_FALSE(out.contains("user_uid"));
    EXPECT_FALSE(out.contains("token"));
}

// The remark wins whenever it is not empty. It is not trimmed, so a remark of one space is shown
// as it is and hides the nickname.
TEST(RosterElementEntityRecord, DisplayName) {
    struct Case {
        QString nickname, remark, shown;
    } cases[] = {
        {"A", "B", "B"},
        {"A", "", "A"},
        {"A", QString(), "A"},
        {"A", " ", " "},
        {"", "B", "B"},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        RosterElementEntity r;
        r.nickname = c.nickname;
        r.buddyRemark = c.remark;
        EXPECT_EQ(r.tempName(), c.shown) << c.nickname.toStdString() << "/" << c.remark.toStdString();
    }
}

// The name has to be worked out from the current fields at each call; a stored copy would still
// say B after the remark is cleared.
TEST(RosterElementEntityRecord, ClearedNamesDoNotBringBackAStaleOne) {
    RosterElementEntity r;
    r.buddyRemark = "B";
    EXPECT_EQ(r.tempName(), "B");
    r.buddyRemark.clear();
    r.nickname = "";
    EXPECT_TRUE(r.tempName().isEmpty());
}

TEST(RosterElementEntityRecord, SexAndLiveStatus) {
    // The value 11 is there to show that the whole text is compared, not just its first character.
    for (const QString& sex : {QStringLiteral("0"), QStringLiteral(""), QString(), QStringLiteral("11")}) {
        RosterElementEntity r;
        r.user_sex = sex;
        EXPECT_FALSE(r.isMan()) << sex.toStdString();
    }
    RosterElementEntity r;
    EXPECT_FALSE(r.isOnline());
    r.user_sex = "1";
    EXPECT_TRUE(r.isMan());
    r.online();
    EXPECT_TRUE(r.isOnline());
    // Status 2 is not online, so the check is for 1 and not for any value other than zero.
    r.updateLiveStatus(2);
    EXPECT_FALSE(r.isOnline());
    r.offline();
    EXPECT_EQ(r.liveStatus, 0);
}

// A clone is a partial copy. Mute, avatar version, chat id, friend flag, invite code and selection
// stay at their defaults, so code that needs the full record has to copy the object itself.
TEST(RosterElementEntityRecord, CloneCopiesThePickerFieldsOnly) {
    RosterElementEntity r;
    r.user_uid = "1";
    r.nickname = "N";
    r.buddyRemark = "R";
    r.ex13 = "x";
    r.liveStatus = 1;
    r.gId = "g";
    r.addUserPermission = 1;
    r.mute = true;
    r.avatarVersion = 5;
    r.chatid = "c";
    r.isFriend = "1";
    r.selfInviteCode = "inv";
    r.isSel = true;
    const RosterElementEntity c = r.clone();
    EXPECT_EQ(c.user_uid, "1");
    EXPECT_EQ(c.tempName(), "R");
    EXPECT_EQ(c.ex13, "x");
    EXPECT_EQ(c.liveStatus, 1);
    EXPECT_EQ(c.gId, "g");
    EXPECT_EQ(c.addUserPermission, 1);
    EXPECT_FALSE(c.mute);
    EXPECT_EQ(c.avatarVersion, 0);
    EXPECT_TRUE(c.chatid.isNull());
    EXPECT_TRUE(c.isFriend.isNull());
    EXPECT_TRUE(c.selfInviteCode.isNull());
    EXPECT_FALSE(c.isSel);
}

// Blank text counts as no time and gives null. A millisecond value is turned into date text in the
// given zone and shown without its seconds.
TEST(RosterElementEntityRecord, LatestLoginTimeText) {
    RosterElementEntity r;
    EXPECT_TRUE(r.getLatestLoginTimeStr(kShanghai).isNull());
    r.latest_login_time = "   ";
    EXPECT_TRUE(r.getLatestLoginTimeStr(kShanghai).isNull());
    r.latest_login_time = "1700000000000";
    EXPECT_EQ(r.getLatestLoginTimeStr(kShanghai), "2023-11-15 06:13");
}

// ---- GroupEntity and GroupMemberEntity --------------------------------------------------------

TEST(GroupEntityRecord, CreateTimeSetter) {
    // In these cases text with a dash is kept as it stands, even the unfinished 2023-01, and other
    // text is read as milliseconds. A null text therefore becomes the start of 1970 and does not
    // stay empty.
    struct Case {
        QString in, stored;
    } cases[] = {
        {"2023-01-02 03:04:05", "2023-01-02 03:04:05"},
        {"1700000000000", "2023-11-15 06:13:20"},
        {QString(), "1970-01-01 08:00:00"},
        {"2023-01", "2023-01"},
    };
    for (const Case& c : cases) {
        GroupEntity g;
        g.setCreate_time(c.in, kShanghai);
        EXPECT_EQ(g.create_time(), c.stored) << c.in.toStdString();
    }
}

// Keys and fields are easy to mix up here: nickname goes to g_owner_name, upNicknameIngroup to
// g_notice_updatenick and nicknameIngroup to nickname_ingroup. Numbers such as gId and role end up
// as text.
TEST(GroupEntityRecord, ReplyKeys) {
    auto g = KTZToolKits::fromJSON<GroupEntity>(QByteArray(R"({
        "gId": 42, "gName": "Team", "nickname": "Owner", "upNicknameIngroup": "Editor",
        "nicknameIngroup": "Me", "isInGroup": "1", "joinTime": "t", "role": 1,
        "createTime": 1700000000000, "delaySendMsgPermission": 30, "inviteUserPermission": "1",
        "menus": [{"icon": "i", "type": "1", "title": "T", "url": "https://example.org"}]})"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->g_id, "42");
    EXPECT_EQ(g->g_name, "Team");
    EXPECT_EQ(g->g_owner_name, "Owner");
    EXPECT_EQ(g->g_notice_updatenick, "Editor");
    EXPECT_EQ(g->nickname_ingroup, "Me");
    EXPECT_EQ(g->imIsInGroup, "1");
    EXPECT_EQ(g->g_joinTime, "t");
    EXPECT_EQ(g->role, "1");
    EXPECT_EQ(g->delaySendMsgPermission, "30");
    EXPECT_TRUE(g->inviteUserPermission);
    EXPECT_EQ(g->menus.size(), 1);
    // No zone is passed on this path, so the exact text may vary with the machine. The test checks
    // the shape instead: date and time to the second take 19 characters.
    EXPECT_EQ(g->create_time().size(), 19);  // a millisecond value becomes date text
    EXPECT_TRUE(g->create_time().contains('-'));
}

// The flags read the other way round from their names: 0 or false means muted. A missing key means
// that speaking is allowed, so an incomplete reply does not mute anyone. Numbers, booleans and
// texts are all accepted.
TEST(GroupEntityRecord, BannedStatesAreTrueWhileSpeakingIsAllowed) {
    struct Case {
        const char* json;
        bool memberMuted, groupMuted;
    } cases[] = {
        {R"({})", false, false},
        {R"({"memberBannedState": 1, "groupBannedState": 1})", false, false},
        {R"({"memberBannedState": 0, "groupBannedState": 1})", true, false},
        {R"({"memberBannedState": true, "groupBannedState": false})", false, true},
        {R"({"memberBannedState": "0", "groupBannedState": "0"})", true, true},
    };
    for (const Case& c : cases) {
        auto g = KTZToolKits::fromJSON<GroupEntity>(QByteArray(c.json));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->isMemberMuted(), c.memberMuted) << c.json;
        EXPECT_EQ(g->isGroupMuted(), c.groupMuted) << c.json;
        auto m = KTZToolKits::fromJSON<GroupMemberEntity>(QByteArray(c.json));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->isMuted(), c.memberMuted) << c.json;
    }
}

TEST(GroupEntityRecord, UpdateRefreshesButKeepsLocalState) {
    GroupEntity held;
    held.g_name = "Old";
    held.mute = true;
    held.groupAvatarVersion = "7";
    held.imIsInGroup = "1";
    held.groupNotExist = "1";
    held.isSel = true;
    held.setCreate_time("2020-01-01 00:00:00");

    GroupEntity before = held;
    // A null source must leave the record as it was, so a caller need not check a failed fetch
    // first.
    held.update(nullptr);
    EXPECT_EQ(held.g_name, before.g_name);

    GroupEntity fetched;
    fetched.g_name = "New";
    fetched.role = "0";
    fetched.memberBannedState = false;
    fetched.menus = {QVariantMap{{"title", "T"}}};
    fetched.mute = false;
    fetched.groupAvatarVersion = "9";
    fetched.imIsInGroup = "0";
    fetched.groupNotExist = "0";
    fetched.setCreate_time("2024-01-01 00:00:00");
    // Both records hold different values for every field checked, so each line below tells a
    // copied field from a kept one. Name, role, banned state and menus come from the fetched
    // record. Mute, avatar version, membership, the not-exist mark, selection and create time stay
    // as they were.
    held.update(&fetched);
    EXPECT_EQ(held.g_name, "New");
    EXPECT_EQ(held.role, "0");
    // The fetched memberBannedState is false, which means muted.
    EXPECT_TRUE(held.isMemberMuted());
    EXPECT_EQ(held.menus.size(), 1);
    EXPECT_TRUE(held.mute);
    EXPECT_EQ(held.groupAvatarVersion, "7");
    EXPECT_EQ(held.imIsInGroup, "1");
    EXPECT_EQ(held.groupNotExist, "1");
    EXPECT_TRUE(held.isSel);
    EXPECT_EQ(held.create_time(), "2020-01-01 00:00:00");
}

// The name used inside the group wins unless it is null or blank. Blanks serve for that decision
// only: " A " is passed on with its spaces.
TEST(GroupMemberEntityRecord, AsUserRecord) {
    struct Case {
        QString inGroup, nickname, shown;
    } cases[] = {
        {"  ", "Li", "Li"},
        {"\t ", "Li", "Li"},
        {QString(), "Li", "Li"},
        {" A ", "Li", " A "},
        {"A", "Li", "A"},
    };
    for (const Case& c : cases) {
        GroupMemberEntity m;
        m.user_uid = "5";
        m.nickname_ingroup = c.inGroup;
        m.nickname = c.nickname;
        m.userAvatarFileName = "5.png";
        m.role = "1";
        const RosterElementEntity r = m.transformToRosterElementEntity();
        EXPECT_EQ(r.nickname, c.shown) << c.inGroup.toStdString();
        EXPECT_EQ(r.user_uid, "5");
        EXPECT_EQ(r.userAvatarFileName, "5.png");
        // The conversion sets no live status, so the member appears offline until a status arrives
        // from elsewhere.
        EXPECT_EQ(r.liveStatus, 0);
    }
}

// ---- FileMeta ---------------------------------------------------------------------------------

TEST(FileMetaRecord, FromMessage) {
    Message m;
    m.mediaName = "report.pdf";
    m.mediaMd5 = "d41d8cd98f00b204e9800998ecf8427e";
    m.mediaFileLength = 2048;
    m.media = "files/abc";
    const FileMeta f = FileMeta::fromMessage(m);
    EXPECT_EQ(f.fileName, "report.pdf");
    EXPECT_EQ(f.fileMd5, m.mediaMd5);
    EXPECT_EQ(f.fileLength, 2048);
    EXPECT_EQ(f.fileUrl, "files/abc");
    // A message describes the file at its sender, so the local path stays null.
    EXPECT_TRUE(f.filePath.isNull());
    EXPECT_EQ(FileMeta::fromMessage(Message{}).fileLength, 0);

    // The length arrives as text and is read as a number. The name loses its folder part on the
    // way from the message to the file details.
    auto parsed = KTZToolKits::fromJSON<ChatMessage>(QByteArray(R"({"mediaFileLength": "4096", "mediaName": "../x"})"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(FileMeta::fromMessage(*parsed).fileLength, 4096);
    EXPECT_EQ(FileMeta::fromMessage(*parsed).fileName, "x");
}

// The part after the last slash or backslash is kept and null characters are dropped. If that
// leaves nothing usable, as with "..", "." or "dir/", the MD5 text takes its place. That text also
// comes from the peer, so it is filtered too: "../AB/cd" becomes ABcd. With neither, the name is
// "file". Two dots inside a name, as in a..b, do not leave the folder and stay.
TEST(FileMetaRecord, PeerFileNamesBecomeSafeBaseNames) {
    const QString md5 = "d41d8cd98f00b204e9800998ecf8427e";
    struct Case {
        QString name, md5, safe;
    } cases[] = {
        {"report.pdf", md5, "report.pdf"},
        {"报告 2024.docx", md5, "报告 2024.docx"},
        {"../../etc/passwd", md5, "passwd"},
        {"..\\..\\boot.ini", md5, "boot.ini"},
        {"/abs/path.txt", md5, "path.txt"},
        {QString("evil") + QChar(0) + ".txt", md5, "evil.txt"},
        {"..", md5, md5},
        {".", md5, md5},
        {"dir/", md5, md5},
        {"", md5, md5},
        {QString(), md5, md5},
        {"..", "../AB/cd", "ABcd"},
        {"..", "", "file"},
        {"a..b", md5, "a..b"},
    };
    for (const Case& c : cases) {
        const QString safe = FileMeta::safeFileName(c.name, c.md5);
        EXPECT_EQ(safe, c.safe) << c.name.toStdString();
        EXPECT_FALSE(safe.contains('/') || safe.contains('\\') || safe.contains(QChar(0)));
    }
    // Filling from a map has to apply the same rule, or a name read from JSON would go round it.
    // In the second case the fallback needs the MD5 text from the same map.
    FileMeta f;
    FileMeta::fieldTable().fill(f, QVariantMap{{"fileName", "../../x.bin"}, {"fileMd5", md5}});
    EXPECT_EQ(f.fileName, "x.bin");
    FileMeta g;
    FileMeta::fieldTable().fill(g, QVariantMap{{"fileName", ".."}, {"fileMd5", md5}});
    EXPECT_EQ(g.fileName, md5);
}

TEST(FileMetaRecord, FileExists) {
    testsupport::ScopedDataDir dir;
    // A folder counts as existing too, so true does not mean that the path can be opened as a
    // file.
    EXPECT_TRUE(FileMeta::isFileExist(dir.path()));
    EXPECT_FALSE(FileMeta::isFileExist(dir.file("missing")));
    EXPECT_FALSE(FileMeta::isFileExist(QString()));
}

// ---- Dialog -----------------------------------------------------------------------------------

TEST(DialogIdentity, OneToOneFollowsItsUserRecord) {
    auto roster = std::make_shared<RosterElementEntity>();
    roster->user_uid = "10086";
    roster->nickname = "Wang";
    roster->gId = "c2c-10086";
    auto d = Dialog::c2cDialog(roster);
    EXPECT_EQ(d->dialogId(), "10086");
    EXPECT_EQ(d->tid(), "10086");
    EXPECT_EQ(d->gId(), "c2c-10086");
    EXPECT_EQ(d->chatType(), 0u);
    EXPECT_EQ(d->dialogName(), "Wang");
    // The dialog shares the roster record and does not copy its name, so a remark set later shows
    // at once.
    roster->buddyRemark = "Boss";
    EXPECT_EQ(d->dialogName(), "Boss");
}

TEST(DialogIdentity, Group) {
    auto g = Dialog::groupDialog("g-1", "Team");
    const Dialog& d = *g;
    // The getters are called through a const reference, so they have to stay const.
    EXPECT_EQ(d.tid(), "0");
    EXPECT_EQ(d.chatType(), 2u);
    EXPECT_EQ(d.gId(), "g-1");
    EXPECT_EQ(d.dialogId(), d.gId());
    EXPECT_EQ(d.dialogName(), "Team");
    g->updateDialogName("Renamed");
    EXPECT_EQ(d.dialogName(), "Renamed");

    // A plain dialog reports type 0, the same as a one-to-one dialog, so the type alone does not
    // tell the two apart.
    Dialog base;
    EXPECT_EQ(base.dialogId(), "");
    EXPECT_EQ(base.dialogName(), "");
    EXPECT_EQ(base.chatType(), 0u);
}
