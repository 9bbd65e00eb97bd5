// Red packets on the local server, as the wallet screen and the chats call it: the pay password,
// balances moved by the exact cents, one take per user, lucky shares summing to the total, the
// "isReceive" and "redRecord" replies (waiting, all taken, expired after 24 h with the rest given
// back), ids above 2^53, only the signed-in user acting, group packets only for members at the
// time they were sent, and password packets only after the password was sent in the group.
#include "devserver/BankCardStore.h"
#include "server/ClientConfig.h"
#include "storage/SecretStore.h"
#include "support/DevServer.h"
#include "support/DevUser.h"
#include "transport/RawImClient.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using testsupport::DevUser;

// Holds the running server behind a function-local static, so the static suite hooks and the
// per-test fixtures reach the same one. It hands out a reference to the pointer because the hooks
// both fill it and empty it.
std::unique_ptr<testsupport::DevServer>& ownServer() {
    static std::unique_ptr<testsupport::DevServer> s;
    return s;
}

// One server serves the whole suite, while the fixture object, with its sign-ins, is new for each
// test. Money moved by one test is still moved in the next, so tests read the balances when they
// start and check differences from them, not fixed sums.
class RedPacketServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::DevServer::Options o;
        o.seedDemo = true;
        ownServer() = std::make_unique<testsupport::DevServer>(o);
        // A fatal failure here leaves the function at once. The pointer is already filled by then,
        // so the error text can still be read from the server.
        ASSERT_TRUE(ownServer()->start()) << ownServer()->errorText().toStdString();
    }
    // Destroying the server here lets the next suite that shares these hooks start from freshly
    // seeded data.
    static void TearDownTestSuite() { ownServer().reset(); }

    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed load is recorded
    // with EXPECT and the body runs on. That is why the config is tested again before it is
    // dereferenced.
    RedPacketServer() {
        // The in-memory store goes in before the config is loaded and the users sign in, so
        // secrets they keep through the shared store stay in this process and do not carry over to
        // the next test.
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        const auto loaded = ClientConfig::load(ownServer()->clientConfigPath());
        EXPECT_TRUE(loaded.config.has_value());
        if (loaded.config) ClientConfig::install(*loaded.config);
        demo1 = DevUser::signIn(*ownServer(), QStringLiteral("demo1"));
        demo2 = DevUser::signIn(*ownServer(), QStringLiteral("demo2"));
        // The group is found by its display name, since its id comes from the server. If no group
        // has that name, gid stays empty.
        const auto groups = demo1->post("api/auth/getGroupInfoList", {{"userUid", demo1->uid()}});
        for (const QVariant& g : groups.data.toList())
            if (g.toMap().value("gName") == QStringLiteral("Demo group")) gid = g.toMap().value("gId").toString();
    }
    // Drops the store this test installed, so no later code goes on using it through the shared
    // pointer.
    ~RedPacketServer() override { SecretStore::setShared(nullptr); }

    static QString balance(DevUser& u) {
        return u.post("api/account/apiAccountBalance", {{"userUid", u.uid()}}).data.toMap().value("balance").toString();
    }
    // Works in whole cents to keep floating point out of the comparisons: "12.34" splits into 12
    // and 34 and gives 12 * 100 + 34 = 1234. The text must be non-negative with exactly two
    // decimals, as "12.5" would read as 1205. A missing part counts as 0, so a failed balance
    // request looks like an empty wallet.
    static qint64 cents(DevUser& u) {
        const QStringList parts = balance(u).split(u'.');
        return parts.value(0).toLongLong() * 100 + parts.value(1).toLongLong();
    }
    // The type decides what `to` means: "1" is a packet to one friend and takes a uid, while "2"
    // (lucky shares), "3" (equal shares) and "4" (password) take a group id. `money` is the total
    // for the whole packet, not the amount per share. The description is fixed, so a test that
    // needs a particular password has to post its own request.
    DevUser::Reply send(DevUser& u, const QString& type, const QString& to, const QString& money, const QString& count,
                        const QString& pay = QStringLiteral("123456")) {
        return u.post("api/redpacks/sendRedPack", {{"count", count},
                                                   {"description", "恭喜发财"},
                                                   {"money", money},
                                                   {"payPassword", pay},
                                                   {"toId", to},
                                                   {"type", type},
                                                   {"fromId", u.uid()}});
    }
    // Asks about a packet without taking from it. Just the data map is returned, so a refused
    // request and a packet that cannot be taken both read as "isReceive" false.
    static QVariantMap check(DevUser& u, const QVariant& id) {
        return u.post("api/redpacks/getRedPacks", {{"redPackId", id.toString()}, {"userUid", u.uid()}}).data.toMap();
    }
    // Takes one share for the user. The whole reply is returned, because the tests need to tell a
    // refusal from a success. The id travels as text, which keeps all its digits.
    static DevUser::Reply open(DevUser& u, const QVariant& id) {
        return u.post("api/redpacks/openRedPacks",
                      {{"redPackId", id.toString()}, {"userUid", u.uid()}, {"toNickname", "x"}, {"fromNickname", "y"}});
    }

    std::unique_ptr<DevUser> demo1, demo2;
    QString gid;
};

// Follows one packet through its whole life: a refused send, the send, the look by both sides, the
// take and a second take. Both balances are compared with their starting values along the way.
TEST_F(RedPacketServer, APacketToAFriendMovesTheExactCents) {
    const qint64 a = cents(*demo1), b = cents(*demo2);
    EXPECT_GT(a, 0);
    EXPECT_FALSE(send(*demo1, "1", demo2->uid(), "12.34", "1", "000000").ok);  // wrong pay password
    // A refused pay password must leave the wallet untouched, so the balance is read again before
    // the valid send.
    EXPECT_EQ(cents(*demo1), a);
    const auto sent = send(*demo1, "1", demo2->uid(), "12.34", "1");
    ASSERT_TRUE(sent.ok);
    const QVariant id = sent.data.toMap().value("redid");
    // 9007199254740992 is 2^53, the point past which a double can no longer hold every integer:
    // 2^53 + 1 would round back to 2^53. An id above it shows that no step on the way turns ids
    // into doubles.
    EXPECT_GT(id.toLongLong(), 9007199254740992LL);
    EXPECT_EQ(sent.data.toMap().value("description"), QStringLiteral("恭喜发财"));
    // The sender pays at the moment of sending, 12.34 being 1234 cents, although nobody has opened
    // the packet yet.
    EXPECT_EQ(cents(*demo1), a - 1234);

    EXPECT_FALSE(check(*demo1, id).value("isReceive").toBool());  // the sender of a one-to-one packet
    QVariantMap c = check(*demo2, id);
    EXPECT_TRUE(c.value("isReceive").toBool());
    // Status 0 is a packet still waiting, 1 one that is fully taken and 2 one that has expired.
    EXPECT_EQ(c.value("redRecord").toMap().value("status").toInt(), 0);
    EXPECT_EQ(c.value("redRecord").toMap().value("type").toInt(), 1);
    EXPECT_EQ(c.value("redRecord").toMap().value("redid").toLongLong(), id.toLongLong());

    // The refusal matches what check told the sender above. It comes before demo2's take, so the
    // packet is still full and being empty cannot be the reason.
    EXPECT_FALSE(open(*demo1, id).ok);
    const auto opened = open(*demo2, id);
    ASSERT_TRUE(opened.ok);
    const QVariantList receivers = opened.data.toMap().value("redReceiveds").toList();
    ASSERT_EQ(receivers.size(), 1);
    EXPECT_EQ(receivers[0].toMap().value("amountReceived"), QStringLiteral("12.34"));
    EXPECT_EQ(receivers[0].toMap().value("toId"), demo2->uid());
    EXPECT_EQ(cents(*demo2), b + 1234);
    EXPECT_FALSE(open(*demo2, id).ok);  // one take per user
    c = check(*demo2, id);
    EXPECT_FALSE(c.value("isReceive").toBool());
    EXPECT_EQ(c.value("redRecord").toMap().value("status").toInt(), 1);
    EXPECT_EQ(c.value("redRecord").toMap().value("myAmount"), QStringLiteral("12.34"));
}

// Five cents for two takers is a tight split: with at least one cent each, the first share can be
// 1 to 4 cents and the second has to be exactly what is left.
TEST_F(RedPacketServer, LuckySharesSumExactlyToTheTotal) {
    ASSERT_FALSE(gid.isEmpty());
    const qint64 a = cents(*demo1), b = cents(*demo2);
    const auto sent = send(*demo1, "2", gid, "0.05", "2");
    ASSERT_TRUE(sent.ok);
    const QVariant id = sent.data.toMap().value("redid");
    ASSERT_TRUE(open(*demo2, id).ok);
    // Unlike a one-to-one packet, a group packet may also be opened by its sender. This reply
    // comes after both takes, so its list holds both shares.
    const auto last = open(*demo1, id);
    ASSERT_TRUE(last.ok);
    qint64 sum = 0;
    for (const QVariant& r : last.data.toMap().value("redReceiveds").toList()) {
        const QString amount = r.toMap().value("amountReceived").toString();
        const qint64 share = amount.section('.', 0, 0).toLongLong() * 100 + amount.section('.', 1, 1).toLongLong();
        EXPECT_GE(share, 1);
        sum += share;
    }
    EXPECT_EQ(sum, 5);
    // demo1 paid 5 cents and the two takers got the same 5 back. If demo2 drew 3, demo1 ends at a
    // - 5 + 2 and demo2 at b + 3, which again adds up to a + b.
    EXPECT_EQ(cents(*demo1) + cents(*demo2), a + b);
    EXPECT_EQ(check(*demo1, id).value("redRecord").toMap().value("status").toInt(), 1);
}

TEST_F(RedPacketServer, OrdinaryAndPasswordPacketsToTheGroup) {
    const auto ordinary = send(*demo1, "3", gid, "0.06", "3");
    ASSERT_TRUE(ordinary.ok);
    const auto got = open(*demo2, ordinary.data.toMap().value("redid"));
    ASSERT_TRUE(got.ok);
    // Type 3 divides evenly: 0.06 over three shares is 0.02 for the first taker, whoever it is.
    // The other 0.04 stays in the packet when the test ends.
    EXPECT_EQ(got.data.toMap().value("redReceiveds").toList().value(0).toMap().value("amountReceived"),
              QStringLiteral("0.02"));
    const auto password = send(*demo1, "4", gid, "1.00", "2");
    ASSERT_TRUE(password.ok);
    // The packet is only looked at here. It already counts as receivable although demo2 has not
    // sent the password, because that condition is applied on opening.
    const QVariantMap c = check(*demo2, password.data.toMap().value("redid"));
    EXPECT_TRUE(c.value("isReceive").toBool());
    EXPECT_EQ(c.value("redRecord").toMap().value("type").toInt(), 4);
    EXPECT_EQ(c.value("redRecord").toMap().value("description"), QStringLiteral("恭喜发财"));
}

// A member who joins after a packet was sent takes nothing from it (nor sees it), while a packet
// sent after the join is theirs to open as well.
TEST_F(RedPacketServer, ALateJoinerIsRefusedAPacketSentBeforeTheyJoined) {
    const QString account = QStringLiteral("late_joiner");
    // Registering needs no session, so a user that has not signed in sends the request. Its base
    // address is set by hand because signIn, which is given the server, is not used for it.
    DevUser anonymous;
    anonymous.ip->BASE_URL = ownServer()->httpBase();
    anonymous.post("api/auth/addUser", {{"mobile", account}, {"password", "pw"}, {"nickname", "Late"}});
    auto late = DevUser::signIn(*ownServer(), account);
    ASSERT_FALSE(late->uid().isEmpty());
    // The newcomer's balance is not recorded here: the sum at the end of the test counts on a new
    // account starting at zero.
    const qint64 a = cents(*demo1), b = cents(*demo2);
    // This packet has to be sent before the join below, since the order of the two is what the
    // test is about. Its two shares are enough for demo1 and demo2, the members who take it later.
    const auto before = send(*demo1, "2", gid, "100.00", "2");
    ASSERT_TRUE(before.ok);
    const QVariant early = before.data.toMap().value("redid");
    ASSERT_TRUE(late->post("api/group/sweepQRcodeGroup", {{"groupId", gid}, {"inviteId", demo1->uid()}, {"userUid", late->uid()}}).ok);

    EXPECT_FALSE(check(*late, early).value("isReceive").toBool());
    EXPECT_FALSE(open(*late, early).ok);
    // Two shares again, this time for the newcomer and demo2, so the second packet is used up as
    // well.
    const auto after = send(*demo1, "2", gid, "1.00", "2");
    ASSERT_TRUE(after.ok);
    EXPECT_TRUE(check(*late, after.data.toMap().value("redid")).value("isReceive").toBool());
    EXPECT_TRUE(open(*late, after.data.toMap().value("redid")).ok);
    EXPECT_TRUE(open(*demo2, after.data.toMap().value("redid")).ok);
    // The members of the time take the first packet whole; no money appeared or went.
    ASSERT_TRUE(open(*demo2, early).ok);
    ASSERT_TRUE(open(*demo1, early).ok);
    EXPECT_EQ(check(*demo1, early).value("redRecord").toMap().value("status").toInt(), 1);
    // Both packets came out of demo1's wallet and were taken whole by these three users, so their
    // balances must add up to what demo1 and demo2 had before. A cent lost or invented in either
    // split would show here.
    EXPECT_EQ(cents(*demo1) + cents(*demo2) + cents(*late), a + b);
    // The server outlives this test, so the newcomer leaves and later tests find the group with
    // its former members.
    ASSERT_TRUE(late->post("api/group/memberExitGroup", {{"groupId", gid}}).ok);
}

// The open request carries no password: the server opens a password packet only for a user who
// has sent its password as a text in the group after the packet.
TEST_F(RedPacketServer, APasswordPacketOpensOnlyAfterItsPasswordWasSentInTheGroup) {
    // The password is an ordinary chat text, so demo2 also needs a message link beside the REST
    // calls. It signs in with the access token that demo2 already holds.
    RawImClient link;
    ASSERT_TRUE(link.open(ownServer()->imAddress()));
    ASSERT_EQ(link.signIn(demo2->uid(), demo2->user->accessToken), 200);
    int sent = 0;
    // Sends a text as demo2, to the group (type 2) or to a single user (type 0) depending on the
    // target. Waiting for the ack with the same fp makes sure the server has dealt with the text
    // before the next open request arrives on another connection. A failed wait leaves just the
    // lambda, not the test.
    const auto say = [&](const QString& text, const QString& where) {
        const QString fp = QStringLiteral("pw-%1").arg(++sent);
        link.send({{"route", "2"}, {"type", where == gid ? 2 : 0}, {"msgType", 5}, {"gId", where}, {"tid", where},
                   {"txt", text}, {"fp", fp}});
        ASSERT_TRUE(link.waitFor([&fp](const QJsonObject& p) { return p.value("ack").toString() == fp; }));
    };
    say(QStringLiteral("芝麻开门"), gid);  // before the packet: does not count
    // Posted directly because the send helper has a fixed description, and in a type 4 packet the
    // description is the password.
    const auto sentPacket = demo1->post("api/redpacks/sendRedPack", {{"count", "2"},
                                                                     {"description", QStringLiteral("芝麻开门")},
                                                                     {"money", "2.00"},
                                                                     {"payPassword", "123456"},
                                                                     {"toId", gid},
                                                                     {"type", "4"},
                                                                     {"fromId", demo1->uid()}});
    ASSERT_TRUE(sentPacket.ok);
    const QVariant id = sentPacket.data.toMap().value("redid");
    EXPECT_TRUE(check(*demo2, id).value("isReceive").toBool()) << "the client asks, then fills in the password";
    EXPECT_FALSE(open(*demo2, id).ok);
    say(QStringLiteral("芝麻关门"), gid);
    EXPECT_FALSE(open(*demo2, id).ok) << "another text";
    say(QStringLiteral("芝麻开门"), demo1->uid());
    EXPECT_FALSE(open(*demo2, id).ok) << "the password in another conversation";
    EXPECT_FALSE(open(*demo1, id).ok) << "demo2's text is not demo1's";
    // The space in front and the line break behind must not matter, so the text is compared
    // without surrounding white space.
    say(QStringLiteral(" 芝麻开门\n"), gid);
    const auto opened = open(*demo2, id);
    ASSERT_TRUE(opened.ok);
    // The packet has two shares and one taker so far. The refused attempts above left no entries
    // in the list.
    EXPECT_EQ(opened.data.toMap().value("redReceiveds").toList().size(), 1);
}

TEST_F(RedPacketServer, AmountsBelowACentEachOrNotNumbersAreRefused) {
    const qint64 a = cents(*demo1);
    // One cent cannot be split over two shares of at least a cent, so the packet is refused
    // instead of leaving one taker with nothing.
    EXPECT_FALSE(send(*demo1, "2", gid, "0.01", "2").ok);
    // The amount must be plain decimal text: a comma as separator, a third decimal and a minus
    // sign are each refused, not rounded or read in part. Each of these asks for a single share,
    // so the split cannot be the reason.
    EXPECT_FALSE(send(*demo1, "2", gid, "1,50", "1").ok);
    EXPECT_FALSE(send(*demo1, "2", gid, "1.505", "1").ok);
    EXPECT_FALSE(send(*demo1, "2", gid, "-1.00", "1").ok);
    EXPECT_FALSE(send(*demo1, "5", gid, "1.00", "1").ok);
    EXPECT_FALSE(send(*demo1, "2", gid, "99999999.00", "1").ok);  // more than the balance
    // One check after all six requests is enough, as a debit by any of them would make the balance
    // differ.
    EXPECT_EQ(cents(*demo1), a);
}

TEST_F(RedPacketServer, OnlyTheSignedInUserActs) {
    // The session belongs to demo1 but the request names demo2 as the payer. The password and the
    // amount are in order, so what is wrong is the identity.
    EXPECT_FALSE(demo1->post("api/redpacks/sendRedPack", {{"count", "1"}, {"money", "1.00"}, {"payPassword", "123456"},
                                                           {"toId", demo2->uid()}, {"type", "1"}, {"fromId", demo2->uid()}})
                     .ok);
    const auto sent = send(*demo1, "1", demo2->uid(), "0.50", "1");
    ASSERT_TRUE(sent.ok);
    // The packet is meant for demo2 and could be opened by demo2. demo1's session still may not do
    // it by writing demo2's uid into the request.
    EXPECT_FALSE(demo1->post("api/redpacks/openRedPacks", {{"redPackId", sent.data.toMap().value("redid").toString()},
                                                            {"userUid", demo2->uid()}})
                     .ok);
    EXPECT_FALSE(send(*demo1, "2", "1999999999999999", "1.00", "1").ok);  // not the sender's group
}

TEST_F(RedPacketServer, ExpiredAfterADayWithTheRestGivenBack) {
    const qint64 a = cents(*demo1);
    const auto sent = send(*demo1, "2", gid, "2.00", "2");
    ASSERT_TRUE(sent.ok);
    const QVariant id = sent.data.toMap().value("redid");
    ASSERT_TRUE(open(*demo2, id).ok);
    // The development endpoint makes the packet 25 hours older, one hour past its 24 hour life, so
    // the test need not wait.
    ASSERT_TRUE(demo1->post("api/dev/ageRedPack", {{"redPackId", id.toString()}, {"hours", 25}}).ok);
    const QVariantMap c = check(*demo1, id);
    EXPECT_EQ(c.value("redRecord").toMap().value("status").toInt(), 2);
    EXPECT_FALSE(c.value("isReceive").toBool());
    EXPECT_FALSE(open(*demo1, id).ok);
    // The first share is drawn at random, so the expected refund cannot be written down
    // beforehand. The record of the expired packet tells how much was taken.
    const QString first = check(*demo1, id).value("redRecord").toMap().value("amountReceived").toString();
    const qint64 takenCents = first.section('.', 0, 0).toLongLong() * 100 + first.section('.', 1, 1).toLongLong();
    // If demo2 drew 0.80, the other 1.20 returns and demo1 ends 80 cents below the start.
    EXPECT_EQ(cents(*demo1), a - takenCents);  // the rest came back
}

}  // namespace

namespace {

// Inherits the suite hooks, which GoogleTest runs again for this suite name, so these tests get a
// new server with seeded balances. The helpers add a view of the ledger rows and of the messages
// behind refusals.
class RedPacketWallet : public RedPacketServer {
protected:
    // These rows come oldest first, so the tests find the latest movement with last().
    static QVariantList bills(DevUser& u) { return u.post("api/dev/walletBills", {}).data.toList(); }
    // The old password is empty when one is set for the first time. The uid goes out as a number
    // here, while most other requests send it as text.
    static DevUser::Reply setPin(DevUser& u, const QString& old, const QString& pin) {
        return u.post("api/auth/apiUpdatePayPassword", {{"oldPassword", old}, {"password", pin}, {"userUid", u.uid().toLongLong()}});
    }
    // The server's message for a refused request (what the REST layer shows), else "accepted".
    static QString refusal(DevUser& u, const DevUser::Reply& reply) {
        // Reads the user's latest toast, so it must be called before that user makes another
        // request. With no toast at all the index is -1, and value() then returns an empty string.
        return reply.ok ? QStringLiteral("accepted") : u.toasts.shown.value(u.toasts.shown.size() - 1);
    }
    // The sign-in reply's pay-password field.
    static QVariant signInMarker(DevUser& u) {
        // Signs in again with the access token the user already has, so no password is needed to
        // see the field as it is now.
        return u.post("api/auth/login", {{"loginType", "2"}, {"userUid", u.uid()}, {"accessToken", u.user->accessToken}})
            .data.toMap().value("authed_info").toMap().value("payPassword");
    }
};

// Every movement writes one bill row with the balance after it: 20 sent, 23 received, 24 refunded.
TEST_F(RedPacketWallet, EveryMovementWritesOneBillRowWithTheBalanceAfterIt) {
    const qsizetype before1 = bills(*demo1).size(), before2 = bills(*demo2).size();
    const auto sent = send(*demo1, "1", demo2->uid(), "4096.01", "1");
    EXPECT_FALSE(sent.ok) << "more than the balance moves nothing";
    const auto small = send(*demo1, "1", demo2->uid(), "3.21", "1");
    ASSERT_TRUE(small.ok);
    ASSERT_TRUE(open(*demo2, small.data.toMap().value("redid")).ok);
    const QVariantList b1 = bills(*demo1), b2 = bills(*demo2);
    // Exactly one more row than before: the successful send wrote it and the refused 4096.01 wrote
    // none.
    ASSERT_EQ(b1.size(), before1 + 1);
    ASSERT_EQ(b2.size(), before2 + 1);
    EXPECT_EQ(b1.last().toMap().value("type").toInt(), 20);
    // The sign gives the direction in these rows: minus for the sender and no sign for the
    // receiver below.
    EXPECT_EQ(b1.last().toMap().value("money"), QStringLiteral("-3.21"));
    EXPECT_EQ(b1.last().toMap().value("balance"), balance(*demo1));
    EXPECT_EQ(b2.last().toMap().value("type").toInt(), 23);
    EXPECT_EQ(b2.last().toMap().value("money"), QStringLiteral("3.21"));
    EXPECT_EQ(b2.last().toMap().value("balance"), balance(*demo2));
}

// The remainder of a packet nobody finished goes back once, however often the wallet is asked.
TEST_F(RedPacketWallet, TheRemainderReturnsExactlyOnceWithItsBillRow) {
    // Two equal shares of 0.50 make 0.25 each. demo2 takes one, so after expiry demo1 should be
    // down 25 cents: 50 paid and 25 returned.
    const qint64 a = cents(*demo1);
    const auto sent = send(*demo1, "3", gid, "0.50", "2");
    ASSERT_TRUE(sent.ok);
    const QVariant id = sent.data.toMap().value("redid");
    ASSERT_TRUE(open(*demo2, id).ok);
    ASSERT_TRUE(demo1->post("api/dev/ageRedPack", {{"redPackId", id.toString()}, {"hours", 25}}).ok);
    EXPECT_FALSE(open(*demo1, id).ok) << "too late to take";
    // Both looks come after the expiry and their answers are not needed. They give the server
    // further occasions to pay the remainder out, which must not happen twice.
    check(*demo1, id);
    check(*demo2, id);
    EXPECT_EQ(cents(*demo1), a - 25);
    // The balance is requested a second time on purpose, as reading the wallet again must not add
    // another refund.
    EXPECT_EQ(cents(*demo1), a - 25);
    // Rows are matched by packet id as well as type 24, because the shared ledger may hold refunds
    // of other packets.
    int refunds = 0;
    for (const QVariant& b : bills(*demo1))
        if (b.toMap().value("redid").toLongLong() == id.toLongLong() && b.toMap().value("type").toInt() == 24) {
            ++refunds;
            EXPECT_EQ(b.toMap().value("money"), QStringLiteral("0.25"));
        }
    EXPECT_EQ(refunds, 1);
}

// Setting, changing, the lock after five wrong tries, and the sign-in marker.
TEST_F(RedPacketWallet, ThePayPasswordIsSetChangedAndLockedAfterFiveWrongTries) {
    // The two accounts start in different states: demo4 has no pay password yet and demo3 has one.
    // The first is used for setting and changing, the second for the lock.
    auto demo4 = DevUser::signIn(*ownServer(), QStringLiteral("demo4"));
    auto demo3 = DevUser::signIn(*ownServer(), QStringLiteral("demo3"));
    EXPECT_EQ(signInMarker(*demo4).toString(), QString()) << "no pay password yet";
    EXPECT_EQ(signInMarker(*demo3).toString(), QStringLiteral("1")) << "only a marker";
    EXPECT_EQ(refusal(*demo4, send(*demo4, "2", gid, "1.00", "1")), QStringLiteral("请先设置支付密码"));
    EXPECT_FALSE(setPin(*demo4, "", "12345").ok) << "five digits";
    EXPECT_FALSE(setPin(*demo4, "", "12a456").ok);
    ASSERT_TRUE(setPin(*demo4, "", "246810").ok);
    EXPECT_FALSE(setPin(*demo4, "", "111111").ok) << "no empty old password once one is set";
    // A wrong old password is refused, and the change below still works: one miss is far from the
    // five that lock the account.
    EXPECT_FALSE(setPin(*demo4, "135790", "111111").ok);
    ASSERT_TRUE(setPin(*demo4, "246810", "135790").ok);
    // Both wire forms of the same PIN: the digits and their MD5 text.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("135790", QCryptographicHash::Md5).toHex());
    // The PIN is accepted both as an MD5 hex text and as plain digits, and both sends must succeed
    // against the same stored password.
    EXPECT_TRUE(send(*demo4, "2", gid, "0.01", "1", md5).ok);
    EXPECT_TRUE(send(*demo4, "2", gid, "0.01", "1", "135790").ok);
    EXPECT_EQ(signInMarker(*demo4).toString(), QStringLiteral("1"));

    const qint64 c3 = cents(*demo3);
    const QString locked = QStringLiteral("支付密码错误次数过多，请15分钟后再试");
    // All five misses get the ordinary "wrong password" message. The lock shows from the next
    // request on, not in the answer to the fifth.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(refusal(*demo3, send(*demo3, "2", gid, "1.00", "1", "000000")), QStringLiteral("支付密码错误")) << i;
    // This call uses the helper's default PIN, which is the right one for demo3, so the refusal
    // comes from the lock alone.
    EXPECT_EQ(refusal(*demo3, send(*demo3, "2", gid, "1.00", "1")), locked) << "the sixth try, right or not";
    EXPECT_EQ(refusal(*demo3, setPin(*demo3, "123456", "654321")), locked) << "every pay action";
    EXPECT_EQ(cents(*demo3), c3);
    // Moves the wallet's clock 16 minutes on, one past the 15 that the message names. The same
    // send that was refused above then goes through.
    ASSERT_TRUE(demo3->post("api/dev/advanceWalletClock", {{"minutes", 16}}).ok);
    EXPECT_TRUE(send(*demo3, "2", gid, "1.00", "1").ok);
    EXPECT_EQ(cents(*demo3), c3 - 100);
}

// Records of both kinds, newest first, ten to a page, with the totals on each row.
TEST_F(RedPacketWallet, RecordsArePagedWithTotals) {
    auto demo3 = DevUser::signIn(*ownServer(), QStringLiteral("demo3"));
    const auto sent = demo3->post("api/redpacks/listRedEnvelopes", {{"pageIndex", 1}, {"pageSize", 10}, {"userUid", demo3->uid()}});
    // At most 10, as it counts the rows of one page and not all records.
    const qsizetype before = sent.data.toList().size();
    // Fills up so that the list runs over one page: with 3 records it sends 8, and the packet
    // below makes 12. If the page was already full, it sends one more, which again gives at least
    // 12 in total.
    for (int i = 0; i < 11 - before; ++i) ASSERT_TRUE(send(*demo3, "2", gid, "0.02", "2").ok);
    const auto newest = send(*demo3, "3", gid, "0.30", "3");
    ASSERT_TRUE(newest.ok);
    ASSERT_TRUE(open(*demo2, newest.data.toMap().value("redid")).ok);
    const auto page = [&](DevUser& u, const char* path, int index) {
        return u.post(path, {{"pageIndex", index}, {"pageSize", 10}, {"userUid", u.uid()}}).data.toList();
    };
    const QVariantList first = page(*demo3, "api/redpacks/listRedEnvelopes", 1);
    ASSERT_EQ(first.size(), 10);
    EXPECT_EQ(first[0].toMap().value("redid").toLongLong(), newest.data.toMap().value("redid").toLongLong());
    EXPECT_EQ(first[0].toMap().value("type").toInt(), 3);
    EXPECT_EQ(first[0].toMap().value("money"), QStringLiteral("0.30"));
    const qint64 total = first[0].toMap().value("totalCount").toLongLong();
    EXPECT_GE(total, 12);
    // The second page holds what is left, but no more than ten: a total of 12 leaves 2 rows, a
    // total of 25 gives a full 10.
    EXPECT_EQ(page(*demo3, "api/redpacks/listRedEnvelopes", 2).size(), std::min<qint64>(total - 10, 10));
    const QVariantList got = page(*demo2, "api/redpacks/listReceiveRedPack", 1);
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got[0].toMap().value("fromNickname"), QStringLiteral("Demo Three"));
    // One of three equal shares of 0.30. The first row is the packet demo2 has just opened, so
    // received records are sorted newest first too.
    EXPECT_EQ(got[0].toMap().value("amountReceived"), QStringLiteral("0.10"));
    EXPECT_FALSE(got[0].toMap().value("createTime").toString().isEmpty());
    // Pages count from 1, and a request for page 0 is refused, not treated as the first page.
    EXPECT_FALSE(demo3->post("api/redpacks/listRedEnvelopes", {{"pageIndex", 0}, {"pageSize", 10}}).ok);
}

}  // namespace

// Cards, withdrawals, bills and top-ups on the same ledger.
TEST_F(RedPacketServer, CardsWithdrawalsAndBills) {
    // Seeded: one card, listed masked but for its last four; two months of bills; top-ups paid and waiting.
    QVariantList cardsNow = demo1->post("api/bankCard/selectBankCard", {{"userUid", demo1->uid()}}).data.toList();
    // Despite its place in the file, this test belongs to the first suite and shares that suite's
    // server. The counts here hold because the other tests of the suite add no cards and no
    // top-ups.
    ASSERT_EQ(cardsNow.size(), 1);
    EXPECT_EQ(cardsNow[0].toMap().value("bankCardNumber"), QStringLiteral("************7893"));
    EXPECT_TRUE(cardsNow[0].toMap().value("bankCardAvatar").toString().endsWith("combo.png?d=cashier&t=CCB"));
    const QVariantList recharges = demo1->post("api/bankCard/rechargeRecord", {{"userUid", demo1->uid()}, {"pageIndex", 1}, {"pageSize", 10}}).data.toList();
    ASSERT_EQ(recharges.size(), 4);
    EXPECT_EQ(recharges[0].toMap().value("status"), QStringLiteral("0"));
    EXPECT_EQ(demo1->post("api/bankCard/rechargeRecord", {{"userUid", demo1->uid()}, {"pageIndex", 2}, {"pageSize", 10}}).data.toList().size(), 0);

    // Adding: check digit, 12 to 19 digits, no second card with the same listed text, only for oneself.
    const auto add = [&](const QString& number, const QString& uid) {
        // The session is demo1's whatever uid is passed in, which lets the same helper try to add
        // a card for somebody else.
        return demo1->post("api/bankCard/addBankCard", {{"userUid", uid}, {"bankAccountAddress", ""}, {"bankCardAvatar", ""},
                                                        {"bankCardNumber", number}, {"bankCode", "CMB"}, {"bankName", "招商银行"},
                                                        {"userName", "演示一"}}).ok;
    };
    // The order matters, because the last entry repeats the accepted one and is refused as a
    // duplicate. By the Luhn rule the digits of 6225880137706785 sum to 70, a multiple of ten,
    // while the number ending in 4 gives 69. The second number has 20 digits, and the third fails
    // for its spaces.
    struct Case { const char* number; bool ok; } cases[] = {
        {"6225880137706784", false}, {"62258801377067851234", false}, {"6225 8801 3770 6785", false},
        {"6225880137706785", true}, {"6225880137706785", false},
    };
    for (const Case& k : cases) EXPECT_EQ(add(QString::fromLatin1(k.number), demo1->uid()), k.ok) << k.number;
    // This number has 16 digits and a Luhn sum of 40, so it is well formed. What gets it refused
    // is the other user's uid.
    EXPECT_FALSE(add(QStringLiteral("6222021001123459"), demo2->uid()));
    // Called on the class directly, without the server: 15 digits lie within the allowed length
    // and the Luhn sum is 50.
    EXPECT_TRUE(devserver::BankCardStore::validNumber(QStringLiteral("436742000012345")));
    EXPECT_EQ(devserver::BankCardStore::bankOf(QStringLiteral("6225880137706785")), QStringLiteral("CMB"));

    // The fee in whole cents; a withdrawal of 150.00 moves exactly 150.00, once, with bill 25.
    const QVariantMap fee = demo1->post("api/bankCard/getWithdrawalRate", {{"userUid", demo1->uid()}, {"withdrawAmount", "150.00"}}).data.toMap();
    // The fee on 150.00 is 0.75, half a percent, and it is taken out of the amount: 150.00 - 0.75
    // = 149.25 reaches the card.
    EXPECT_EQ(fee.value("handlingFee"), QStringLiteral("0.75"));
    EXPECT_EQ(fee.value("amountReceived"), QStringLiteral("149.25"));
    EXPECT_FALSE(demo1->post("api/bankCard/getWithdrawalRate", {{"userUid", demo1->uid()}, {"withdrawAmount", "99.99"}}).ok);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("123456", QCryptographicHash::Md5).toHex());
    const QString wrong = QString::fromLatin1(QCryptographicHash::hash("654321", QCryptographicHash::Md5).toHex());
    const auto withdraw = [&](const QString& amount, const QString& pin, const QString& card) {
        return demo1->post("api/bankCard/bankCardWithdraw", {{"bankCardNumber", card}, {"payPassword", pin},
                                                             {"withdrawAmount", amount}, {"userUid", demo1->uid().toLongLong()}});
    };
    const qint64 before = cents(*demo1);
    // Each of the five requests has one thing wrong: the PIN, an amount that is too small, an
    // amount in exponent form (a float parser would read 1000), a card that is not on the list,
    // and more money than the balance. The single wrong PIN stays below the limit that locks the
    // account.
    EXPECT_FALSE(withdraw("150.00", wrong, "************6785").ok);
    EXPECT_FALSE(withdraw("99.99", md5, "************6785").ok);
    EXPECT_FALSE(withdraw("1e3", md5, "************6785").ok);
    EXPECT_FALSE(withdraw("150.00", md5, "************0000").ok);
    EXPECT_FALSE(withdraw("99999999.00", md5, "************6785").ok);
    EXPECT_EQ(cents(*demo1), before);
    const auto done = withdraw("150.00", md5, "************6785");
    ASSERT_TRUE(done.ok);
    // The wallet loses exactly 15000 cents. The fee is not charged on top, since it already comes
    // out of what the card receives.
    EXPECT_EQ(cents(*demo1), before - 15000);
    EXPECT_EQ(done.data.toMap().value("balance").toString(), balance(*demo1));

    // The bills: newest first, the type filter, the detail of one's own bills only.
    const auto bills = [&](DevUser& u, const QString& type, int page, int size) {
        return u.post("api/account/apiAccountDetail", {{"userUid", u.uid()}, {"pageIndex", page}, {"pageSize", size}, {"type", type}})
            .data.toMap().value("content").toList();
    };
    const QVariantList all = bills(*demo1, "", 1, 20);
    ASSERT_GE(all.size(), 4);
    const QVariantMap newest = all[0].toMap();
    EXPECT_EQ(newest.value("type"), QStringLiteral("25"));
    // The amount carries no sign in this listing. The direction is in "accountDynamics", which is
    // 1 for this withdrawal.
    EXPECT_EQ(newest.value("money"), QStringLiteral("150.00"));
    EXPECT_EQ(newest.value("accountDynamics").toInt(), 1);
    for (const QVariant& b : bills(*demo1, "10", 1, 20)) EXPECT_EQ(b.toMap().value("type"), QStringLiteral("10"));
    // With one row to a page, page 2 must be the second row of the full list, so paging keeps the
    // same order and skips nothing.
    EXPECT_EQ(bills(*demo1, "", 2, 1).value(0).toMap().value("id"), all.value(1).toMap().value("id"));
    const auto detail = demo1->post("api/account/getConsumeDetailById", {{"userUid", demo1->uid()}, {"id", newest.value("id")}});
    ASSERT_TRUE(detail.ok);
    EXPECT_EQ(detail.data.toMap().value("bankCardNumber"), QStringLiteral("************6785"));
    EXPECT_EQ(detail.data.toMap().value("handlingFee"), QStringLiteral("0.75"));
    EXPECT_EQ(detail.data.toMap().value("withdrawStatus"), QStringLiteral("11"));
    // demo2 asks under its own uid, so the request itself is in order. The bill belongs to demo1,
    // and knowing its id is not enough to read it.
    EXPECT_FALSE(demo2->post("api/account/getConsumeDetailById", {{"userUid", demo2->uid()}, {"id", newest.value("id")}}).ok);
    EXPECT_GE(demo1->post("api/account/getOrderType", {{"userUid", demo1->uid()}}).data.toList().size(), 6);

    // Deleting names the card by its listed text, among one's own only.
    EXPECT_FALSE(demo2->post("api/bankCard/delectBankCard", {{"userUid", demo2->uid()}, {"bankCardNumber", "************6785"}}).ok);
    EXPECT_TRUE(demo1->post("api/bankCard/delectBankCard", {{"userUid", demo1->uid()}, {"bankCardNumber", "************6785"}}).ok);
    // The added card is gone and the seeded one is left, so the list is as long as at the start of
    // the test.
    EXPECT_EQ(demo1->post("api/bankCard/selectBankCard", {{"userUid", demo1->uid()}}).data.toList().size(), 1);
}
