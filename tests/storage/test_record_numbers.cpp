// Numbers beyond the range of a record's field, as servers and peers may send them.
#include "foundation/Json.h"
#include "storage/ChatMessage.h"
#include "storage/FileMeta.h"
#include "storage/GroupEntity.h"
#include "storage/IMLoginUser.h"
#include "storage/RosterElementEntity.h"
#include "storage/UserModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Feeds numbers that do not fit, or are not numbers, to the record readers and checks what the
// fields hold afterwards. The signed-in user is filled from a map, the other records from JSON
// text, and the last test goes through the conversion to a roster record. A number out of range is
// expected to stop at the nearest limit of its own field, so the same input can give different
// results in records whose fields differ in width.
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint32 kMax32 = std::numeric_limits<qint32>::max();
constexpr qint32 kMin32 = std::numeric_limits<qint32>::min();

// An empty expected value means the field stays unset. 2^63 is one more than kMax64, so it has to
// clamp, and -2.5 becomes -2 because the fraction is cut towards zero.
TEST(RecordNumbersTest, OptionalNumbersOfTheSignedInUserClamp) {
    const struct {
        const char* name;
        QVariant in;
        OptionalNumber out;
    } cases[] = {
        {"1e300", 1e300, kMax64},
        {"-1e300", -1e300, kMin64},
        {"NaN", std::nan(""), 0},
        {"1e19", 1e19, kMax64},
        {"2^63", 9223372036854775808.0, kMax64},
        {"whole double", 1700000000123.0, 1700000000123},
        {"fraction", -2.5, -2},
        {"text", "42", 42},
        {"text beyond 64 bits", "99999999999999999999", std::nullopt},  // not a whole number: unchanged
        {"not a number", "abc", std::nullopt},
        {"map", QVariantMap{{"a", 1}}, std::nullopt},
        {"null", QVariant::fromValue(nullptr), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IMLoginUser u = IMLoginUser::fromMap({{"userUid", c.in}, {"maxFriend", c.in}});
        EXPECT_EQ(u.userUid, c.out);
        EXPECT_EQ(u.maxFriend, c.out);
    }
}

// One text serves four records, since a reader passes over keys it does not know. liveStatus 1e300
// ends at kMax32 in the roster record and at kMax64 in the user record.
TEST(RecordNumbersTest, RecordsFromJsonTextWithNumbersOutOfRange) {
    const QByteArray huge = R"({"userUid":1e300,"avatarVersion":-1e300,"liveStatus":1e300,"mute":1e300,
                                "fileLength":1e300,"gMemberCount":-1e300,"expiresIn":1e19,"grade":-1e19})";
    const auto roster = KTZToolKits::fromJSON<RosterElementEntity>(huge);
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->user_uid, "1e+300");  // a text field keeps the number's text
    EXPECT_EQ(roster->avatarVersion, kMin64);
    EXPECT_EQ(roster->liveStatus, kMax32);
    EXPECT_TRUE(roster->mute);

    const auto file = KTZToolKits::fromJSON<FileMeta>(huge);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileLength, kMax64);

    const auto user = KTZToolKits::fromJSON<UserModel>(huge);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->liveStatus, kMax64);
    EXPECT_EQ(user->expiresIn, kMax64);
    EXPECT_EQ(user->grade, kMin64);

    const auto group = KTZToolKits::fromJSON<GroupEntity>(huge);
    ASSERT_TRUE(group);
}

// msgType is unsigned, so -1e300 stops at 0.
TEST(RecordNumbersTest, ChatMessageFieldsClamp) {
    const auto m = KTZToolKits::fromJSON<ChatMessage>(QByteArray(
        R"({"msgType":-1e300,"type":1e300,"time":1e300,"retryCount":-1e300,"redpackState":1e300,"width":-1e19,"seq":1e19})"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msgType, 0u);
    EXPECT_EQ(m->type, std::numeric_limits<quint64>::max());
    EXPECT_EQ(m->time, kMax64);
    EXPECT_EQ(m->retryCount, kMin32);
    EXPECT_EQ(m->redpackState, kMax32);
    EXPECT_EQ(m->width, kMin64);
    EXPECT_EQ(m->seq, kMax64);
}

// 99999999999 fits in 64 bits but not in 32, so the clamp has to happen when the text becomes the
// roster's 32-bit status.
TEST(RecordNumbersTest, LiveStatusTextBeyondIntClamps) {
    IMLoginUser u;
    u.liveStatus = "99999999999";
    EXPECT_EQ(IMLoginUser::initIMDataWith(u).liveStatus, kMax32);
    u.liveStatus = "-99999999999";
    EXPECT_EQ(IMLoginUser::initIMDataWith(u).liveStatus, kMin32);
    u.liveStatus = "1";
    EXPECT_EQ(IMLoginUser::initIMDataWith(u).liveStatus, 1);
}

}  // namespace
