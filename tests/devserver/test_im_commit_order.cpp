// The IM side's batched writes, with the server in this process so that its commits can be held
// or failed: a message is stored once however often its sender sends it (and receipted each
// time), and neither its receipt nor its relayed copy leaves before it is committed. What is
// committed is read through a second connection to the database, which sees committed rows only.
#include "devserver/CodeIssuer.h"
#include "devserver/ImServer.h"
#include "devserver/ServerContext.h"
#include "devserver/Settings.h"
#include "devserver/Store.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebSocket>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

using devserver::ImServer;
using devserver::Statement;
using devserver::Store;
using Gate = ImServer::CommitGate;

// A bare link that records what it receives, receipts relayed packets, and can wait until the
// server has written out everything it wrote before now (a ping's pong follows it on the link).
class Link {
public:
    // Both handlers run only while the event loop turns, which here means inside a wait, so the
    // received list does not change between two plain statements of a test.
    Link() {
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, [this](const QByteArray& bytes) {
            const QJsonObject p = QJsonDocument::fromJson(bytes).object();
            received.append(p);
            const qint64 type = p.value("msgType").toInteger();
            // Types 5 and 17 are the text and action packets these tests send. The receipt quotes
            // the packet's fp in its ack field.
            if (type == 5 || type == 17)
                send({{"route", "4"}, {"tid", p.value("tid")}, {"ack", p.value("fp")}, {"type", p.value("type")}});
        });
        QObject::connect(&socket_, &QWebSocket::pong, [this] { ++pongs_; });
    }
    bool open(const QString& address) {
        socket_.open(QUrl(address));
        return testsupport::waitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QJsonObject& p) { socket_.sendBinaryMessage(QJsonDocument(p).toJson(QJsonDocument::Compact)); }
    // The first packet of type 0 decides. A code other than 200 does not end the wait early: the
    // condition stays false, so a refused sign-in shows up as a time-out.
    bool signIn(const QString& uid, const QString& token) {
        send({{"route", "0"}, {"fid", uid}, {"tid", "0"}, {"token", token}, {"device", "iOS"}, {"lang", "en-US"}});
        return testsupport::waitUntil([this] {
            for (const auto& p : received)
                if (p.value("msgType").toInteger() == 0) return p.value("signIn").toInt() == 200;
            return false;
        });
    }
    // Everything the server sent on this link before it read the ping has arrived.
    bool settled() {
        // A count taken before the ping, rather than a flag, lets settled() be called again and
        // again without an old pong satisfying a new wait.
        const int before = pongs_;
        socket_.ping();
        return testsupport::waitUntil([this, before] { return pongs_ > before; });
    }
    // Returns a count and not a yes or no, so that a surplus receipt is noticed.
    int receipts(const QString& fp) const {
        int n = 0;
        for (const auto& p : received)
            if (p.value("msgType").toInteger() == 3 && p.value("ack").toString() == fp) ++n;
        return n;
    }
    // Receipts are left out by type, because they carry an fp of their own beside the ack.
    QList<QJsonObject> copies(const QString& fp) const {
        QList<QJsonObject> out;
        for (const auto& p : received)
            if (p.value("msgType").toInteger() != 3 && p.value("fp").toString() == fp) out.append(p);
        return out;
    }

    QList<QJsonObject> received;

private:
    QWebSocket socket_;
    int pongs_ = 0;
};

class ImCommitOrderTest : public ::testing::Test {
protected:
    // The order matters: the store is opened and seeded first, then the server is built on it, and
    // the outside connection comes last because a read-only open cannot create the database file.
    void SetUp() override {
        QString error;
        path_ = QDir(dir_.path()).filePath("devserver.db");
        ASSERT_TRUE(store_.open(path_, error)) << error.toStdString();
        ASSERT_TRUE(store_.seedDemo());
        a_ = store_.userByAccount("demo1")->uid;
        b_ = store_.userByAccount("demo2")->uid;
        Statement group(store_, "SELECT gid FROM groups_");
        ASSERT_TRUE(group.next());
        gid_ = group.text(0);
        server_ = std::make_unique<ImServer>(context_);
        // Port 0 asks the system for any free port; the return value is the port obtained, or 0 on
        // failure.
        const quint16 port = server_->listen(0);
        ASSERT_NE(port, 0);
        address_ = QStringLiteral("ws://127.0.0.1:%1").arg(port);
        ASSERT_EQ(sqlite3_open_v2(path_.toUtf8().constData(), &outside_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    void TearDown() override {
        // The server goes first, while the store and context it was built on still exist.
        // sqlite3_close accepts a null handle, so this also works after a set-up that stopped
        // early.
        server_.reset();
        sqlite3_close(outside_);
    }

    // Each call creates a session of its own, so two calls for one uid act as two devices. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<Link> signedIn(qint64 uid) {
        auto link = std::make_unique<Link>();
        EXPECT_TRUE(link->open(address_));
        EXPECT_TRUE(link->signIn(QString::number(uid), store_.createSession(uid)));
        return link;
    }
    // A text from demo1 to demo2 whose body is the fingerprint itself, so one string identifies it
    // everywhere.
    QJsonObject text(const QString& fp) const {
        return {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", QString::number(a_)},
                {"tid", QString::number(b_)}, {"txt", fp}, {"fp", fp}};
    }
    // Rows committed to the database as another connection sees them.
    qint64 committed(const char* sql, const QString& arg) {
        // Returns -1 on an SQL error or when there is no row, which cannot be mistaken for a count
        // of 0. The statement is finalized on each call, so no read stays open and the next call
        // sees later commits.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(outside_, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
        const QByteArray bound = arg.toUtf8();
        sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    qint64 storedRows(const QString& fp) { return committed("SELECT COUNT(*) FROM im_messages WHERE fp = ?", fp); }
    qint64 lastSeq(const QString& conv) {
        // A conversation without any number yet reads as 0, so its first message is expected to
        // take 1.
        return committed("SELECT COALESCE(MAX(seq), 0) FROM im_seq WHERE conv = ?", conv);
    }
    // The smaller uid comes first, so both directions share one key: 7 writing to 3 and 3 writing
    // to 7 both give "u:3_7".
    QString pairConversation() const { return QStringLiteral("u:%1_%2").arg(std::min(a_, b_)).arg(std::max(a_, b_)); }

    QTemporaryDir dir_;
    QString path_;
    Store store_;
    devserver::SharedSettings settings_ = devserver::SharedSettings::generate();
    devserver::CodeIssuer codes_{"123456"};
    // Built from the store, settings, directory and codes above; members are initialised in
    // declaration order, so it must stay below them.
    devserver::ServerContext context_{store_, settings_, dir_.path(), codes_, {}, true,
                                      [] { return QDateTime::currentMSecsSinceEpoch(); }, {}, {}, {}};
    std::unique_ptr<ImServer> server_;
    QString address_;
    sqlite3* outside_ = nullptr;
    qint64 a_ = 0, b_ = 0;
    QString gid_;
};

struct ResendCase {
    const char* name;
    QJsonObject packet;   // fid, tid/gId and fp are filled in
    bool toGroup;
    bool receiverOnline;
};

TEST_F(ImCommitOrderTest, AResentPacketIsStoredAndRelayedOnceAndReceiptedEachTime) {
    const ResendCase cases[] = {
        // Offline first: the receiver has had no link yet.
        {"text to a friend offline", {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"txt", "hi"}}, false, false},
        {"text to a friend online", {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"txt", "hi"}}, false, true},
        {"group text", {{"route", "2"}, {"type", 2}, {"msgType", 5}, {"txt", "hi all"}}, true, true},
        {"action", {{"route", "7"}, {"type", 0}, {"msgType", 17}, {"action", "typing"}}, false, true},
    };
    auto from = signedIn(a_);
    for (const ResendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver's link lasts for one case only. Whatever an earlier case left for it
        // carries another fp and is not counted here.
        std::unique_ptr<Link> to = c.receiverOnline ? signedIn(b_) : nullptr;
        const QString fp = QStringLiteral("resent-%1").arg(c.name);
        QJsonObject packet = c.packet;
        packet.insert("fid", QString::number(a_));
        packet.insert("tid", c.toGroup ? gid_ : QString::number(b_));
        if (c.toGroup) packet.insert("gId", gid_);
        packet.insert("fp", fp);
        const QString conv = c.toGroup ? "g:" + gid_ : pairConversation();
        // Read per case because the pair's conversation goes on between cases: the offline text
        // moves it from 0 to 1, the online text from 1 to 2, and the action leaves it at 2.
        const qint64 seqBefore = lastSeq(conv);

        // Twice within one turn of the server's loop (one batch), once after the receipts came.
        from->send(packet);
        from->send(packet);
        // Receipts follow the commit, so after this wait the third send meets a row that is
        // already committed, not one still in the batch.
        ASSERT_TRUE(testsupport::waitUntil([&] { return from->receipts(fp) == 2; }));
        from->send(packet);
        ASSERT_TRUE(testsupport::waitUntil([&] { return from->receipts(fp) == 3; }));
        if (to) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !to->copies(fp).isEmpty(); }));
            // The first copy has arrived by now; settling gives a wrongly relayed second copy the
            // time to show up before the count is checked.
            ASSERT_TRUE(to->settled());
        }
        ASSERT_TRUE(from->settled());

        EXPECT_EQ(from->receipts(fp), 3);
        EXPECT_EQ(storedRows(fp), 1);
        if (to) {
            EXPECT_EQ(to->copies(fp).size(), 1);
        }
        // Only route 2 packets take a sequence number. The action is stored like the texts but
        // leaves the conversation's last number unchanged.
        const bool numbered = packet.value("route").toString() == "2";
        EXPECT_EQ(lastSeq(conv), seqBefore + (numbered ? 1 : 0)) << "a resend takes no sequence number";
        if (to && numbered) {
            EXPECT_EQ(to->copies(fp).first().value("seq").toInteger(), seqBefore + 1);
        }
        if (!c.receiverOnline) {
            // The join goes through the message id, so it counts waiting deliveries: three sends
            // must leave one.
            EXPECT_EQ(committed("SELECT COUNT(*) FROM im_offline o JOIN im_messages m ON m.id = o.message_id"
                                " WHERE m.fp = ?", fp),
                      1);
        }
    }
}

TEST_F(ImCommitOrderTest, NoReceiptOrCopyLeavesBeforeTheMessageIsCommitted) {
    auto from = signedIn(a_);
    auto to = signedIn(b_);
    // Set after both sign-ins, so the two packets counted as waiting are the two texts.
    server_->setCommitGate([] { return Gate::Wait; });
    from->send(text("held"));
    from->send(text("held too"));
    // Makes sure that the server has taken in both texts; otherwise the missing receipts below
    // could just mean that nothing had been read yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_->packetsAwaitingCommit() == 2; }));
    ASSERT_TRUE(from->settled());
    ASSERT_TRUE(to->settled());
    EXPECT_EQ(from->receipts("held"), 0);
    EXPECT_TRUE(to->copies("held").isEmpty());
    EXPECT_EQ(storedRows("held"), 0) << "nothing is committed yet";

    // The gate is removed first, or it would answer Wait again when commits resume. The rows are
    // checked without a wait in between, so resumeCommits must commit before it returns.
    server_->setCommitGate({});
    server_->resumeCommits();
    EXPECT_EQ(storedRows("held"), 1);
    EXPECT_EQ(storedRows("held too"), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return from->receipts("held") == 1 && from->receipts("held too") == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return to->copies("held too").size() == 1; }));
    // In the order they were sent, numbered in that order.
    EXPECT_LT(to->received.indexOf(to->copies("held").first()), to->received.indexOf(to->copies("held too").first()));
    EXPECT_EQ(to->copies("held too").first().value("seq").toInteger(),
              to->copies("held").first().value("seq").toInteger() + 1);
}

TEST_F(ImCommitOrderTest, AFailedCommitSendsNothingOfItsPacketsAndTheResendIsStoredOnce) {
    auto from = signedIn(a_);
    auto to = signedIn(b_);
    int asked = 0;
    // Only the first commit fails. The counter also tells the test when that attempt has been
    // made.
    server_->setCommitGate([&asked] { return ++asked == 1 ? Gate::Fail : Gate::Commit; });
    from->send(text("failing"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked == 1; }));
    ASSERT_TRUE(from->settled());
    ASSERT_TRUE(to->settled());
    EXPECT_EQ(from->receipts("failing"), 0);
    EXPECT_TRUE(to->copies("failing").isEmpty());
    EXPECT_EQ(storedRows("failing"), 0);
    EXPECT_EQ(lastSeq(pairConversation()), 0) << "the rolled-back number is given again";

    // The link still works: the keep-alive reply goes out.
    from->send({{"route", "1"}});
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return std::any_of(from->received.begin(), from->received.end(),
                                 [](const QJsonObject& p) { return p.value("msgType").toInteger() == 4; }); }));

    // The same fp is sent again. The rollback left no row behind, so this counts as a new message
    // and takes number 1, the one given back.
    from->send(text("failing"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return from->receipts("failing") == 1 && to->copies("failing").size() == 1; }));
    EXPECT_EQ(storedRows("failing"), 1);
    EXPECT_EQ(to->copies("failing").first().value("seq").toInteger(), 1);
}

TEST_F(ImCommitOrderTest, AnotherUseOfTheDatabaseCommitsTheWaitingBatchFirst) {
    auto from = signedIn(a_);
    server_->setCommitGate([] { return Gate::Wait; });
    from->send(text("joined"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_->packetsAwaitingCommit() == 1; }));
    EXPECT_EQ(storedRows("joined"), 0);
    // As a REST request would: it reads committed data and never joins the batch.
    Statement read(store_, "SELECT COUNT(*) FROM im_messages WHERE fp = 'joined'");
    // The gate still says Wait, yet this read must find the row: using the store ends the open
    // batch by committing it.
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.integer(0), 1);
    // A count of 1 alone would also come from reading inside the open batch. The closed batch and
    // the row seen from outside show that it was really committed.
    EXPECT_FALSE(store_.batchOpen());
    EXPECT_EQ(storedRows("joined"), 1);
    // The receipt goes out although nobody called resumeCommits.
    ASSERT_TRUE(testsupport::waitUntil([&] { return from->receipts("joined") == 1; }));
}

TEST_F(ImCommitOrderTest, AGroupNoticeIsCommittedBeforeItIsSent) {
    auto member = signedIn(b_);
    int asked = 0;
    server_->setCommitGate([&asked] {
        ++asked;
        return Gate::Commit;
    });
    server_->notifyGroup(gid_, QJsonObject{{"msgType", 94}, {"txt", "renamed"}});
    // Checked without turning the event loop, so the commit has to happen within notifyGroup
    // itself. The stored notice has 0 as its sender.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM im_messages WHERE conv = ? AND from_uid = 0", "g:" + gid_), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::any_of(member->received.begin(), member->received.end(),
                           [](const QJsonObject& p) { return p.value("msgType").toInteger() == 94; });
    }));
}

// Receipts are written without a JSON object: what they quote must still read back exactly.
TEST_F(ImCommitOrderTest, AReceiptQuotesTheFingerprintAndConversationExactly) {
    auto from = signedIn(a_);
    // The quote, backslash and control characters must be escaped in JSON, while the other
    // characters go through as UTF-8. The hyphen after \x01 also ends that hex escape.
    const QString fp = QStringLiteral("q\"uo\\te\n\t\x01-你好-\u00e9");
    QJsonObject packet = text(fp);
    packet.insert("tid", QString::number(b_));
    packet.insert("type", 0);
    from->send(packet);
    ASSERT_TRUE(testsupport::waitUntil([&] { return from->receipts(fp) == 1; }));
    for (const QJsonObject& p : from->received) {
        // The link has received other packets too, such as the sign-in reply; only the receipt for
        // this fp is checked.
        if (p.value("ack").toString() != fp) continue;
        EXPECT_EQ(p.value("tid").toString(), QString::number(b_));
        EXPECT_EQ(p.value("type").toInteger(), 0);
        EXPECT_EQ(p.value("msgType").toInteger(), 3);
        EXPECT_FALSE(p.value("fp").toString().isEmpty());
    }
}

// Statements are kept prepared; two of the same SQL at once still read independently.
TEST_F(ImCommitOrderTest, StatementsOfTheSameSqlAtOnceReadIndependently) {
    const char* sql = "SELECT uid FROM users WHERE uid >= ? AND uid <= ? ORDER BY uid";
    // The second round runs after the first has let go of its statements, so it also covers their
    // reuse.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Statement outer(store_, sql, {a_, b_});
        ASSERT_TRUE(outer.next());
        EXPECT_EQ(outer.integer(0), a_);
        {
            // Opened while the outer one stands on its first row. If both shared a single prepared
            // statement, the new bindings would disturb the outer one, which must still go on to
            // b_.
            Statement inner(store_, sql, {b_, b_});
            ASSERT_TRUE(inner.next());
            EXPECT_EQ(inner.integer(0), b_);
            EXPECT_FALSE(inner.next());
        }
        ASSERT_TRUE(outer.next());
        EXPECT_EQ(outer.integer(0), b_);
    }
    // The lower bound lies above the upper one, so no uid can match; a row would mean that older
    // bindings were still in place.
    Statement rebound(store_, sql, {b_ + 1, b_});
    EXPECT_FALSE(rebound.next()) << "bindings of an earlier use are gone";
}

}  // namespace

// Notices to one user and presence: kept while the user has no device, sent once at the next
// sign-in; friends hear of a user's first device and of the last one leaving.
TEST_F(ImCommitOrderTest, AUserNoticeWaitsForTheNextSignInAndPresenceReachesFriends) {
    // Compares the value as text, so a field sent as a JSON number would not match.
    const auto has = [](const Link& link, qint64 type, const QString& key, const QString& value) {
        return std::count_if(link.received.begin(), link.received.end(), [&](const QJsonObject& p) {
            return p.value("msgType").toInteger() == type && p.value(key).toString() == value;
        });
    };
    server_->notifyUser(b_, QJsonObject{{"msgType", 9}, {"fid", QString::number(a_)}, {"name", "kept"}});
    // The last argument decides whether the notice is kept for a user without a device; left out,
    // as above, it is kept.
    server_->notifyUser(b_, QJsonObject{{"msgType", 9}, {"name", "not kept"}}, false);
    EXPECT_FALSE(server_->isOnline(b_));

    // The watcher signs in first so that it is there to hear of the receiver's arrival.
    auto watcher = signedIn(a_);
    auto receiver = signedIn(b_);
    EXPECT_TRUE(server_->isOnline(b_));
    ASSERT_TRUE(receiver->settled());
    EXPECT_EQ(has(*receiver, 9, "name", "kept"), 1);
    EXPECT_EQ(has(*receiver, 9, "name", "not kept"), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return has(*watcher, 1, "uid", QString::number(b_)) == 1; }));

    // A second device of the same user is no news; a live notice reaches both.
    auto second = signedIn(b_);
    server_->notifyUser(b_, QJsonObject{{"msgType", 10}, {"name", "live"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return has(*second, 10, "name", "live") == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return has(*receiver, 10, "name", "live") == 1; }));
    ASSERT_TRUE(watcher->settled());
    // Still 1 after the second device came: type 1 announces a user's first device only, and type
    // 2 the last one leaving.
    EXPECT_EQ(has(*watcher, 1, "uid", QString::number(b_)), 1);

    // One of two devices goes, so the user stays online and friends must hear nothing until the
    // second goes as well.
    receiver.reset();
    ASSERT_TRUE(watcher->settled());
    EXPECT_EQ(has(*watcher, 2, "uid", QString::number(b_)), 0);
    second.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return has(*watcher, 2, "uid", QString::number(b_)) == 1; }));
    EXPECT_FALSE(server_->isOnline(b_));

    // Kept notices went with the sign-in: a later sign-in gets nothing again.
    auto again = signedIn(b_);
    ASSERT_TRUE(again->settled());
    EXPECT_EQ(has(*again, 9, "name", "kept"), 0);
}
