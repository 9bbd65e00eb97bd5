// Numbers in requests, sent as a user would craft them: huge, negative, fractional, beyond 64
// bits, or text. Each gets a page, an empty page or a failure reply, and the server keeps
// answering.
#include "RestUsersFixture.h"
#include "transport/RawImClient.h"

#include <limits>

// Its own namespace: the suite is compiled in batches (tests/CMakeLists.txt).
namespace test_request_numbers {

namespace {

using namespace devservertest;

// With index kMax and size 20 the number of rows to skip, (index - 1) * size, no longer fits in 64
// bits, so an unchecked product would overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Rows means that the reply is ok, even when the page is empty; Fails means that ok is false. A
// page past the end is therefore Rows with 0 rows.
enum class Outcome { Rows, Fails };

// One request and its expected result. Index and size are QVariant so that a case can send an
// integer, a double, text or a list in the form it is written, with no conversion to a number
// here.
struct PageCase {
    const char* name;
    QVariant index;  // invalid: left out
    QVariant size;
    Outcome outcome;
    // Compared only when the reply is ok, so the Fails cases leave it at 0.
    int rows = 0;
};

class RequestNumbersTest : public RestUsersTest {
protected:
    void SetUp() override {
        RestUsersTest::SetUp();
        ensureUsers({"owner", "member", "outsider", "stranger"}, QStringLiteral("_numbers"));
    }
    // Makes two users friends in two steps: a asks, then b agrees, each naming the other's id. If
    // the request is refused, the agreement is skipped without a failure. A failed ASSERT here
    // returns from this helper only; the calling test goes on.
    void befriend(const QString& a, const QString& b) {
        if (as(a, "api/friend/addFriend", {{"friendUid", id(b)}, {"desc", ""}}).ok) {
            ASSERT_TRUE(as(b, "api/friend/agreeAddFriend", {{"friendUid", id(a)}}).ok);
        }
    }
    // Takes the body by value, so the caller's map stays free of one case's paging and can serve
    // the next.
    static QVariantMap paging(QVariantMap body, const PageCase& c) {
        // Validity decides, not emptiness: QVariant() leaves the key out, while "" is a valid
        // value and is sent as empty text.
        if (c.index.isValid()) {
            body.insert("pageIndex", c.index);
        }
        if (c.size.isValid()) {
            body.insert("pageSize", c.size);
        }
        return body;
    }
    // The server still answers a plain request.
    void expectAlive() {
        EXPECT_TRUE(server_->isRunning());
        EXPECT_TRUE(as("owner", "api/auth/getFriendsList", {}).ok);
    }
};

TEST_F(RequestNumbersTest, MemberPagesTakeAnyIndexOrSizeWithoutOverflow) {
    // Three friends, of whom just "member" joins the group below. That leaves "outsider" and
    // "stranger" to invite, and owner and member as the group's members, so one table of row
    // counts fits both paths.
    befriend("owner", "member");
    befriend("owner", "outsider");
    befriend("owner", "stranger");
    // The members travel as JSON text inside a string value, not as a nested list.
    const Reply made = as("owner", "api/group/createGroupChat",
                          {{"gName", "数字群"}, {"members", QStringLiteral(R"([{"userUid":"%1"}])").arg(id("member"))}});
    ASSERT_TRUE(made.ok);
    const QString gid = made.object.toMap().value("gId").toString();

    // With two rows, index 2 of size 1 skips one and returns one; index 3 of size 1 skips both and
    // returns none. 1e20 lies above the 64-bit maximum of about 9.22e18, so it must be refused
    // rather than clamped to an empty page. A size of kMax is accepted here, unlike in the offline
    // pages.
    const std::vector<PageCase> cases{
        {"first page", 1, 50, Outcome::Rows, 2},
        {"defaults", QVariant(), QVariant(), Outcome::Rows, 2},
        {"empty text as the client sends", "", "", Outcome::Rows, 2},
        {"second page of one", 2, 1, Outcome::Rows, 1},
        {"past the end", 3, 1, Outcome::Rows, 0},
        {"largest index", kMax, 20, Outcome::Rows, 0},
        {"largest index as text", "9223372036854775807", 20, Outcome::Rows, 0},
        {"largest index and size", kMax, kMax, Outcome::Rows, 0},
        {"largest size", 1, kMax, Outcome::Rows, 2},
        {"index beyond 64 bits", 1e20, 20, Outcome::Fails},
        {"index beyond 64 bits as text", "99999999999999999999", 20, Outcome::Fails},
        {"index 1e300", 1e300, 20, Outcome::Fails},
        {"index -1e300", -1e300, 20, Outcome::Fails},
        {"negative index", -1, 20, Outcome::Fails},
        {"smallest index", kMin, 20, Outcome::Fails},
        {"zero index", 0, 20, Outcome::Fails},
        {"fractional index", 1.5, 20, Outcome::Fails},
        {"index as words", "abc", 20, Outcome::Fails},
        {"index as a list", QVariantList{1}, 20, Outcome::Fails},
        {"zero size", 1, 0, Outcome::Fails},
        {"negative size", 1, -20, Outcome::Fails},
        {"smallest size", 1, kMin, Outcome::Fails},
        {"fractional size", 1, 2.5, Outcome::Fails},
        {"size 1e300", 1, 1e300, Outcome::Fails},
    };
    // Both lists hold two: the members, and the friends not in the group.
    for (const char* path : {"api/group/groupMember", "api/group/getBeInvitedFriends"}) {
        for (const PageCase& c : cases) {
            SCOPED_TRACE(std::string(path) + ": " + c.name);
            const Reply r = as("owner", path, paging({{"groupId", gid}, {"keyWorld", ""}}, c));
            EXPECT_EQ(r.ok, c.outcome == Outcome::Rows);
            if (r.ok) {
                EXPECT_EQ(r.object.toList().size(), c.rows);
            }
            // Fatal, so that a server brought down by one case ends the test there, with the trace
            // naming that case, instead of failing the cases after it.
            ASSERT_TRUE(server_->isRunning());
        }
    }
    expectAlive();
}

TEST_F(RequestNumbersTest, OfflinePagesTakeAnyIndexOrSizeWithoutOverflow) {
    // Three texts wait for the member, who takes them under one sync window (the server relays
    // one-to-one chats between friends only).
    befriend("owner", "member");
    RawImClient link;
    ASSERT_TRUE(link.open(server_->imAddress()));
    ASSERT_EQ(link.signIn(id("owner"), users_.at("owner")->accessToken), 200);
    for (int i = 1; i <= 3; ++i) {
        // The same string serves as text and as fp. The ack repeats the fp, so waiting for it ties
        // the answer to this message and has it accepted before the next is sent.
        const QString fp = QStringLiteral("num-%1").arg(i);
        link.send({{"route", "2"}, {"type", 0}, {"msgType", 5}, {"tid", id("member")}, {"txt", fp}, {"fp", fp}});
        ASSERT_TRUE(link.waitFor([&](const QJsonObject& p) { return p.value("ack").toString() == fp; }));
    }
    const qint64 a = id("owner").toLongLong(), b = id("member").toLongLong();
    // The chat id puts the smaller uid first. They are compared as numbers because text order
    // differs: as text "100" sorts before "99".
    const QString chat = QStringLiteral("%1_%2").arg(qMin(a, b)).arg(qMax(a, b));
    const QVariantMap window{{"readTime", "0"}, {"currTime", "numbers"}};
    // The brief runs before the queries and with the same readTime and currTime, which every query
    // below repeats by copying the window.
    ASSERT_TRUE(as("member", "api/msg/brief", window).ok);

    // Three messages in pages of two: page 2 skips two and returns one, page 3 skips four and
    // returns none. kMax times 1 still fits in 64 bits, while kMax times 500 or 7 does not, so
    // both sides of the overflow are tried. Size 500 is accepted and 501 refused.
    const std::vector<PageCase> cases{
        {"first page", 1, 20, Outcome::Rows, 3},
        {"second page of two", 2, 2, Outcome::Rows, 1},
        {"past the end", 3, 2, Outcome::Rows, 0},
        {"largest index", kMax, 500, Outcome::Rows, 0},
        {"largest index of one", kMax, 1, Outcome::Rows, 0},
        {"largest index as text", "9223372036854775807", 7, Outcome::Rows, 0},
        {"index beyond 64 bits", 1e20, 20, Outcome::Fails},
        {"index 1e300", 1e300, 20, Outcome::Fails},
        {"negative index", -1, 20, Outcome::Fails},
        {"smallest index", kMin, 20, Outcome::Fails},
        {"fractional index", 1.5, 20, Outcome::Fails},
        {"index as words", "abc", 20, Outcome::Fails},
        {"size above 500", 1, 501, Outcome::Fails},
        {"largest size", 1, kMax, Outcome::Fails},
        {"fractional size", 1, 2.5, Outcome::Fails},
        {"size 1e300", 1, 1e300, Outcome::Fails},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap body = window;
        body.insert("chatType", 0);
        body.insert("gId", chat);
        const Reply r = as("member", "api/msg/query", paging(body, c));
        EXPECT_EQ(r.ok, c.outcome == Outcome::Rows);
        if (r.ok) {
            const QVariantMap page = r.object.toMap();
            EXPECT_EQ(page.value("content").toList().size(), c.rows);
            // The total counts the whole window, so it stays 3 on an empty page too.
            EXPECT_EQ(page.value("total").toInt(), 3);
            if (c.rows == 0) {
                // A page past the end must also say that it is the last.
                EXPECT_EQ(page.value("last").toInt(), 1);
            }
        }
        ASSERT_TRUE(server_->isRunning());
    }
    expectAlive();
}

TEST_F(RequestNumbersTest, OtherNumbersAreRangeCheckedBeforeUse) {
    befriend("owner", "member");
    const Reply made = as("owner", "api/group/createGroupChat",
                          {{"gName", "范围群"}, {"members", QStringLiteral(R"([{"userUid":"%1"}])").arg(id("member"))}});
    ASSERT_TRUE(made.ok);
    const QString gid = made.object.toMap().value("gId").toString();
    const QString chat = QStringLiteral("%1_%2").arg(qMin(id("owner").toLongLong(), id("member").toLongLong()))
                             .arg(qMax(id("owner").toLongLong(), id("member").toLongLong()));
    // Here ok is the expected result of the whole request; the content of the reply is not
    // compared.
    struct Case {
        const char* name;
        const char* path;
        QVariantMap body;
        bool ok;
    };
    // More ids than a group holds.
    QStringList many(501, id("member"));
    QStringList manyJson;
    for (const QString& m : many) manyJson << QStringLiteral(R"({"userUid":"%1"})").arg(m);
    // The cases run in order on one group, so accepted ones change what later ones meet: "no
    // delay" puts the day's delay back to 0. Several fractions would become valid if cut to whole
    // numbers: 0.5 second to no delay, permission 0.9 to 0, chat type 2.5 to 2, and the member's
    // id plus 0.25 to the member, who could then receive the group.
    const std::vector<Case> cases{
        {"a day's delay", "api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 86400}}, true},
        {"no delay", "api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", "0"}}, true},
        {"largest delay", "api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", kMax}}, false},
        {"delay 1e300", "api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 1e300}}, false},
        {"fractional delay", "api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", 0.5}}, false},
        {"negative delay", "api/group/setDelaySendMsgPermission", {{"groupId", gid}, {"delaySecond", -1}}, false},
        {"permission 2", "api/group/setAddUserPermission", {{"groupId", gid}, {"permissionType", 2}}, false},
        {"permission 1e300", "api/group/setAddUserPermission", {{"groupId", gid}, {"permissionType", 1e300}}, false},
        {"permission 0.9", "api/group/setAddUserPermission", {{"groupId", gid}, {"permissionType", 0.9}}, false},
        {"permission 1", "api/group/setAddUserPermission", {{"groupId", gid}, {"permissionType", 1}}, true},
        {"new owner id 1e300", "api/group/transferGroup", {{"groupId", gid}, {"newLordId", 1e300}}, false},
        {"new owner id rounded", "api/group/transferGroup",
         {{"groupId", gid}, {"newLordId", id("member").toDouble() + 0.25}}, false},
        {"friend id beyond 64 bits", "api/friend/addFriend", {{"friendUid", "99999999999999999999"}}, false},
        {"friend id -1e300", "api/friend/personalInformation", {{"userUid", -1e300}}, false},
        {"type 1e300", "api/msg/setPinInfo", {{"userUid", id("owner")}, {"gId", chat}, {"type", 1e300}, {"pin", "true"}}, false},
        {"type 0.5", "api/msg/setPinInfo", {{"userUid", id("owner")}, {"gId", chat}, {"type", 0.5}, {"pin", "true"}}, false},
        {"type 0", "api/msg/setPinInfo", {{"userUid", id("owner")}, {"gId", chat}, {"type", 0}, {"pin", "true"}}, true},
        {"chat type 2.5", "api/msg/queryMsgBySeq", {{"chatType", 2.5}, {"gId", gid}, {"seqs", "1"}}, false},
        {"chat type 2", "api/msg/queryMsgBySeq", {{"chatType", 2}, {"gId", gid}, {"seqs", "1,9223372036854775807"}}, true},
        {"seq beyond 64 bits", "api/msg/queryMsgBySeq", {{"chatType", 2}, {"gId", gid}, {"seqs", "99999999999999999999"}}, false},
        {"501 invitations", "api/group/groupMembersList", {{"groupId", gid}, {"membersList", many.join(',')}}, false},
        {"a group of 502", "api/group/createGroupChat", {{"gName", "大群"}, {"members", "[" + manyJson.join(',') + "]"}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(as("owner", c.path, c.body).ok, c.ok) << c.name;
        ASSERT_TRUE(server_->isRunning()) << c.name;
    }
    // What was refused left the group as it was.
    const QVariantMap info = as("owner", "api/group/groupInformation", {{"groupId", gid}}).object.toMap();
    // 0 is what the accepted "no delay" case stored; a refused delay written after it, such as
    // kMax or -1, would show here.
    EXPECT_EQ(info.value("delaySendMsgPermission").toLongLong(), 0);
    // Both transfers named an unusable id, so the group must still belong to its creator.
    EXPECT_EQ(info.value("gOwnerUserUid").toString(), id("owner"));
    expectAlive();
}

}  // namespace

}  // namespace test_request_numbers
