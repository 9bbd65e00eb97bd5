// The receive path without a socket: receipts, duplicates, dispatch and sign-in replies.
#include "TransportFixture.h"

#include "foundation/UserDefaults.h"
#include <QCoreApplication>
#include "support/Wait.h"
#include "transport/AutoReLoginDaemon.h"
#include "transport/IMNotifications.h"
#include "transport/KeepAliveDaemon.h"
#include "transport/QoS4ReciveDaemon.h"
#include "transport/QoS4SendDaemon.h"


namespace {

// The notifications posted while it lives.
struct PostedRecorder {
    QList<std::pair<QString, QVariant>> posts;
    // The connection has no receiver object to end it, so the destructor must disconnect;
    // otherwise a later notification would run the lambda on a dead recorder. posts is declared
    // first and is therefore ready before the first signal can arrive.
    QMetaObject::Connection c = QObject::connect(&IMNotifications::instance(), &IMNotifications::posted,
                                                 [this](const QString& n, const QVariant& o) { posts.append({n, o}); });
    ~PostedRecorder() { QObject::disconnect(c); }
    qsizetype count() const { return posts.size(); }
};

// Feeds parsed packets straight into handleMessage and reads the outcome from two recorders of the
// fixture: account for what was dispatched, and the frames by route for what was sent back.
class ReceivePathTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        // The uid equals the "tid" that packet() writes. The token stays null, which
        // NetworkLossAndReturn relies on when the network first comes back.
        LocalUDPSocketProvider::sharedInstance().configLoginUid("42", QString());
    }
    // A packet as it arrives: the server's own control packets (types 0 to 4) name no sender,
    // others come from user 9 unless extra says otherwise.
    static ChatMessagePtr packet(quint64 msgType, const QString& fp, const QString& extra = QString()) {
        const QString sender = msgType <= 4 ? QString() : QStringLiteral(R"(, "fid": "9")");
        // The first arg() fills %1; the second fills %2, %3 and %4 with fp, extra and sender in
        // that order. The sender stands before extra in the text, so a "fid" given in extra is the
        // later of two equal keys, and the tests count on that one winning. packet(5, "c-1") gives
        // msgType 5, fid "9" and fp "c-1".
        QString json = QStringLiteral(R"({"msgType": %1, "tid": "42", "type": 0 %4 %2 %3})")
                           .arg(msgType)
                           .arg(fp.isEmpty() ? QString() : QStringLiteral(", \"fp\": \"%1\"").arg(fp), extra, sender);
        auto p = MessageFactory::initWithReceiveData(json.toUtf8());
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // functions returning void. A null result still goes back to the caller.
        EXPECT_TRUE(p) << json.toStdString();
        return p;
    }
    void handle(const ChatMessagePtr& p) { LocalUDPSocketProvider::sharedInstance().handleMessage(p); }
    // A receipt is an outgoing frame of route "4" whose "ack" repeats the fingerprint of the
    // packet it answers.
    QList<QJsonObject> receiptsFor(const QString& fp) const {
        QList<QJsonObject> out;
        for (const auto& f : framesOfRoute("4"))
            if (f.value("ack").toString() == fp) out.append(f);
        return out;
    }
};

}  // namespace

TEST_F(ReceivePathTest, DuplicateChatIsReceiptedTwiceAndDispatchedOnce) {
    handle(packet(5, "c-1"));
    // A sender that resends because it saw no receipt needs another one, so the duplicate check
    // may stop the dispatch but not the receipt.
    handle(packet(5, "c-1"));
    EXPECT_EQ(account->common.size(), 1);
    const auto receipts = receiptsFor("c-1");
    ASSERT_EQ(receipts.size(), 2);
    // The whole object is compared, so a missing or an additional key fails as well as a wrong
    // value.
    EXPECT_EQ(receipts.first(), (QJsonObject{{"tid", "42"}, {"route", "4"}, {"ack", "c-1"}, {"type", 0}}));
}

TEST_F(ReceivePathTest, EachTypeReachesItsHandler) {
    const struct {
        quint64 msgType;
        // A pointer to member lets each row name the list its type must land in; it is applied to
        // the live account in the loop.
        QList<ChatMessagePtr> RecordingAccount::*list;
    } cases[] = {
        {5, &RecordingAccount::common},        {6, &RecordingAccount::common},
        {7, &RecordingAccount::common},        {8, &RecordingAccount::common},
        {14, &RecordingAccount::common},       {15, &RecordingAccount::common},
        {16, &RecordingAccount::common},       {9, &RecordingAccount::addFriend},
        {10, &RecordingAccount::agreeFriend},  {17, &RecordingAccount::actions},
        {18, &RecordingAccount::didRead},      {19, &RecordingAccount::conversation},
        {20, &RecordingAccount::conversation}, {21, &RecordingAccount::conversation},
        {22, &RecordingAccount::conversation}, {30, &RecordingAccount::system},
        {31, &RecordingAccount::system},       {40, &RecordingAccount::system},
        {90, &RecordingAccount::system},       {94, &RecordingAccount::system},
        {99, &RecordingAccount::system},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The size is taken before each packet because several types share a list, and only the
        // growth by one belongs to this type.
        const auto before = ((*account).*c.list).size();
        // Each packet gets a fresh fingerprint, t-1 to t-21. With a repeated one the duplicate
        // check would swallow the packet before its handler.
        handle(packet(c.msgType, QStringLiteral("t-%1").arg(++n)));
        EXPECT_EQ(((*account).*c.list).size(), before + 1) << c.msgType;
    }
    // Many of these numbers lie right beside a handled type, such as 23 after 22 and 29 before 30,
    // so a range widened by one would show in the sum below.
    for (quint64 ignored : {11ull, 12ull, 13ull, 23ull, 29ull, 32ull, 39ull, 41ull, 50ull, 89ull, 100ull})
        handle(packet(ignored, QStringLiteral("i-%1").arg(ignored)));
    // The table puts 7 packets in common, 6 in system and 4 in conversation, which makes 17; one
    // ignored type reaching any of these lists would raise it.
    EXPECT_EQ(account->common.size() + account->system.size() + account->conversation.size(), 17);

    // Types 1 and 2 differ only in the flag they report with the uid: true for 1, false for 2.
    handle(packet(1, QString(), R"(, "uid": "77")"));
    handle(packet(2, QString(), R"(, "uid": "78")"));
    ASSERT_EQ(account->online.size(), 2);
    EXPECT_EQ(account->online[0], std::make_pair(true, QStringLiteral("77")));
    EXPECT_EQ(account->online[1], std::make_pair(false, QStringLiteral("78")));
}

TEST_F(ReceivePathTest, PacketsWithoutFingerprintAreDispatchedButNotReceipted) {
    // The fingerprint is both what a receipt names and what duplicates are recognised by. Without
    // it two identical packets count as two messages.
    handle(packet(5, QString()));
    handle(packet(5, QString()));
    EXPECT_EQ(account->common.size(), 2);
    EXPECT_TRUE(framesOfRoute("4").isEmpty());
}

TEST_F(ReceivePathTest, SystemMessageWithAKnownSourceIsHandledOnce) {
    // These two have different fingerprints, so the ordinary duplicate check passes both. It is
    // the shared sourceFp that stops the second, and only after its receipt has gone out.
    handle(packet(98, "r-1", R"(, "sourceFp": "orig")"));
    handle(packet(98, "r-2", R"(, "sourceFp": "orig")"));
    EXPECT_EQ(account->system.size(), 1);
    EXPECT_EQ(receiptsFor("r-1").size() + receiptsFor("r-2").size(), 2);
    // Forgetting the source opens the way for it again, so r-3 is the second system message; the
    // two packets without sourceFp then bring the count to 4.
    QoS4ReciveDaemon::sharedInstance().removeSourceFp("orig");
    handle(packet(98, "r-3", R"(, "sourceFp": "orig")"));
    EXPECT_EQ(account->system.size(), 2);
    handle(packet(90, "r-4"));
    handle(packet(90, "r-5"));
    EXPECT_EQ(account->system.size(), 4) << "no source fingerprint: never filtered";
}

TEST_F(ReceivePathTest, ServerReceiptReportsAndClearsTheResendEntry) {
    auto sent = std::make_shared<ChatMessage>();
    // This fills in sent->fp, the key under which the packet waits and which the receipt below
    // must repeat in "ack".
    MessageFactory::initWithTxt(*sent, "hi", 0, "n", "1", "9", "9", {});
    QoS4SendDaemon::sharedInstance().put(sent);
    handle(packet(3, "s-1", QStringLiteral(R"(, "ack": "%1")").arg(sent->fp)));
    handle(packet(3, "s-1", R"(, "ack": "unknown")"));  // same fp: receipts are never deduplicated
    ASSERT_EQ(account->received.size(), 2);
    // The pointers are compared, so the report must carry the very object that was queued. A
    // receipt matching no entry is still reported, with a null packet and the ack text as it came.
    EXPECT_EQ(account->received[0].first.get(), sent.get());
    EXPECT_EQ(account->received[1].first, nullptr);
    EXPECT_EQ(account->received[1].second, "unknown");
    EXPECT_EQ(account->acks.size(), 2);
    EXPECT_EQ(QoS4SendDaemon::sharedInstance().size(), 0);
    EXPECT_TRUE(framesOfRoute("4").isEmpty()) << "receipts, replies and keep-alives are not receipted";
}

TEST_F(ReceivePathTest, OwnPacketFromAnotherDeviceGetsStatusOne) {
    // The fid in extra overrides the default sender 9 and equals the configured uid 42, which
    // makes this a packet of our own account.
    auto own = packet(5, "o-1", R"(, "fid": "42")");
    auto other = packet(5, "o-2");
    handle(own);
    handle(other);
    // The status is read from the packet objects after handling, which is why both pointers are
    // kept: 1 for our own uid as sender, 3 for anybody else.
    EXPECT_EQ(own->sendStatus, 1);
    EXPECT_EQ(other->sendStatus, 3);
}

TEST_F(ReceivePathTest, AcceptedSignInStartsTheDaemonsAndTellsTheEngineOncePerReply) {
    PostedRecorder posted;
    // Re-login is running beforehand so that the check for it at the end of this block proves the
    // sign-in stopped it.
    AutoReLoginDaemon::sharedInstance().start(false);
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    // A repeat with the same fingerprint reaches loginMessages again, but neither the engine's
    // sign-in step nor the notification happens twice.
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    EXPECT_EQ(account->imLoginSuccesses, 1);
    EXPECT_EQ(account->loginMessages, (QList<int>{0, 0}));
    EXPECT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.posts.first().first, IMNotifications::CONNECT_IM_SUCCEED);
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    EXPECT_TRUE(core.connectedToServer());
    EXPECT_TRUE(core.loginHasInit());
    EXPECT_TRUE(KeepAliveDaemon::sharedInstance().isKeepAliveRunning());
    EXPECT_TRUE(QoS4SendDaemon::sharedInstance().isRunning());
    EXPECT_FALSE(AutoReLoginDaemon::sharedInstance().isAutoReLoginRunning());

    // The new fingerprint makes this a reply in its own right, so a second notification is posted
    // while the engine's count stays at 1.
    handle(packet(0, "L-2", R"(, "signIn": 401)"));
    EXPECT_EQ(account->imLoginSuccesses, 1) << "401 signs in without the engine's sign-in step";
    EXPECT_EQ(posted.count(), 2);
}

TEST_F(ReceivePathTest, KeepAliveTimeoutAfterSignInClosesTheLinkAndStartsReLogin) {
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    // Six minutes of fake time without any reply from the server. The list must hold exactly one
    // -1, so the timeout may not report the closed link repeatedly.
    clock->advance(360000);
    EXPECT_EQ(account->linkCloses, (QList<int>{-1}));
    EXPECT_FALSE(ClientCoreSDK::sharedInstance().connectedToServer());
    EXPECT_TRUE(AutoReLoginDaemon::sharedInstance().isAutoReLoginRunning());
}

TEST_F(ReceivePathTest, KeepAliveReplyPushesTheDeadlineBack) {
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    // Ten steps of 60,000 ms make 600,000 ms in all, well beyond the 360,000 ms after which the
    // silent link above has closed. Only the reply in every step keeps it open.
    for (int i = 0; i < 10; ++i) {
        clock->advance(60000);
        handle(packet(4, QString()));
    }
    EXPECT_TRUE(account->linkCloses.isEmpty());
}

TEST_F(ReceivePathTest, UnknownUserRetriesWithAGrowingWait) {
    ClientCoreSDK::sharedInstance().setCurrentLogin("42", "tok");
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    // Counts the sign-in frames sent so far; the fixture keeps them all, so later checks compare
    // against an earlier count.
    const auto signIns = [&] { return framesOfRoute("0").size(); };
    // Every refusal answered at once would loop as fast as the server answers.
    for (int i = 0; i < 50; ++i) handle(packet(0, QStringLiteral("R-%1").arg(i), R"(, "signIn": 404)"));
    EXPECT_FALSE(ClientCoreSDK::sharedInstance().connectedToServer());
    EXPECT_FALSE(KeepAliveDaemon::sharedInstance().isKeepAliveRunning());
    EXPECT_TRUE(AutoReLoginDaemon::sharedInstance().isAutoReLoginRunning());
    EXPECT_EQ(signIns(), 1) << "one immediate attempt after the last sign-in";

    QList<qint64> at;
    // Time moves in steps of one second, and a frame is noted at the end of the step in which it
    // left, hence t + 1000. Larger steps would blur the moments compared below.
    for (qint64 t = 0; t <= 200000; t += 1000) {
        const auto before = signIns();
        clock->advance(1000);
        if (signIns() > before) at << t + 1000;
    }
    // The waits between these times are 5, 10, 20, 40, 60 and 60 seconds: doubling until the limit
    // replaces the 80 that would come next.
    EXPECT_EQ(at, (QList<qint64>{5000, 15000, 35000, 75000, 135000, 195000}));
    // A very long streak must still give the limit, where plain doubling would have outgrown any
    // integer.
    EXPECT_EQ(AutoReLoginDaemon::delayAfterAttempts(100), AutoReLoginDaemon::kMaxIntervalMs);

    // A sign-in starts the next streak from the beginning.
    handle(packet(0, "L-2", R"(, "signIn": 200)"));
    EXPECT_EQ(AutoReLoginDaemon::sharedInstance().attemptsSinceSignIn(), 0);
    const auto before = signIns();
    // With the counter back at zero the first refusal is answered at once again, instead of after
    // the 60 seconds reached before.
    handle(packet(0, "R-x", R"(, "signIn": 404)"));
    EXPECT_EQ(signIns(), before + 1);
}

TEST_F(ReceivePathTest, RefusedTokenStopsTryingAndTellsTheAccount) {
    ClientCoreSDK::sharedInstance().setCurrentLogin("42", "stale");
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    // Unlike 404, this refusal ends the session for good: the account is told the code and no
    // retry is scheduled.
    handle(packet(0, "L-2", R"(, "signIn": 403)"));
    EXPECT_EQ(account->loginRefusals, (QList<int>{403}));
    EXPECT_FALSE(ClientCoreSDK::sharedInstance().connectedToServer());
    EXPECT_FALSE(KeepAliveDaemon::sharedInstance().isKeepAliveRunning());
    EXPECT_FALSE(AutoReLoginDaemon::sharedInstance().isAutoReLoginRunning());
    // Ten minutes exceed both the longest retry wait and the keep-alive timeout, so either of them
    // still running would have sent a sign-in by now.
    clock->advance(600000);
    EXPECT_TRUE(framesOfRoute("0").isEmpty()) << "a refused token is not sent again";
}

TEST_F(ReceivePathTest, ControlPacketsRelayedFromAUserAreIgnored) {
    PostedRecorder posted;
    auto sent = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*sent, "hi", 0, "n", "1", "9", "9", {});
    // The queued packet gives the relayed receipt below something it could wrongly clear.
    QoS4SendDaemon::sharedInstance().put(sent);
    // What a peer could have the server relay: a sign-in reply of each kind, a receipt for one of
    // our packets, a keep-alive reply and online notices, each naming the peer as sender.
    const QString forged[] = {
        R"(, "signIn": 200)", R"(, "signIn": 401)", R"(, "signIn": 402, "txt": "bye")", R"(, "signIn": 403)",
        R"(, "signIn": 404)",
    };
    int n = 0;
    // packet() adds no sender of its own for types up to 4, so the fid in extra alone marks these
    // as relayed.
    for (const QString& f : forged) handle(packet(0, QStringLiteral("F-%1").arg(++n), f + R"(, "fid": "9")"));
    handle(packet(3, "F-ack", QStringLiteral(R"(, "fid": "9", "ack": "%1")").arg(sent->fp)));
    handle(packet(4, QString(), R"(, "fid": "9")"));
    handle(packet(1, "F-on", R"(, "fid": "9", "uid": "77")"));
    // Here the sender is our own uid 42: any named sender disqualifies a control packet, not just
    // a stranger.
    handle(packet(2, "F-off", R"(, "fid": "42", "uid": "77")"));
    // The notification for 402 can arrive through the event loop, so pending events are run before
    // the zero counts mean anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(account->imLoginSuccesses, 0);
    EXPECT_TRUE(account->loginMessages.isEmpty());
    EXPECT_TRUE(account->received.isEmpty());
    EXPECT_TRUE(account->online.isEmpty());
    EXPECT_EQ(posted.count(), 0);
    EXPECT_FALSE(UserDefaults::value("OTHERLOGINSTATUS").toBool());
    EXPECT_EQ(QoS4SendDaemon::sharedInstance().size(), 1) << "our packet still waits for the server's receipt";
    EXPECT_FALSE(AutoReLoginDaemon::sharedInstance().isAutoReLoginRunning());

    // The same packets from the server act.
    handle(packet(3, "S-ack", QStringLiteral(R"(, "ack": "%1")").arg(sent->fp)));
    // The same ack without a sender empties the queue, which shows that the fid alone made the
    // earlier one fail.
    EXPECT_EQ(QoS4SendDaemon::sharedInstance().size(), 0);
    handle(packet(0, "S-1", R"(, "signIn": 200)"));
    EXPECT_EQ(account->imLoginSuccesses, 1);
}

TEST_F(ReceivePathTest, SessionTakenOverIsStoredAndPosted) {
    PostedRecorder posted;
    handle(packet(0, "L-9", R"(, "signIn": 402, "txt": "elsewhere")"));
    // The post need not have arrived when handle() returns, so the event loop gets time. ASSERT is
    // needed because first() on an empty list is invalid.
    ASSERT_TRUE(testsupport::waitUntil([&] { return posted.count() == 1; }));
    EXPECT_EQ(posted.posts.first().first, IMNotifications::OTHERDEVICELOGINOUT);
    EXPECT_EQ(posted.posts.first().second.toString(), "elsewhere");
    EXPECT_TRUE(UserDefaults::value("OTHERLOGINSTATUS").toBool());
}

TEST_F(ReceivePathTest, NetworkLossAndReturn) {
    int checks = 0;
    QList<OptionalNumber> authCalls;
    // Both hooks hold references to locals, so they are valid only while this test body runs.
    // done(nullptr) ends the check at once, without a result.
    TransportEnvironment::current().loginCheck = [&checks](const QVariantMap& body, auto done) {
        ++checks;
        EXPECT_EQ(body.value("loginType").toString(), "2");
        EXPECT_EQ(body.value("accessToken").toString(), "tok");
        done(nullptr);
    };
    TransportEnvironment::current().toAliAuth = [&authCalls](OptionalNumber s) { authCalls.append(s); };
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    // The fixture's reachability pointer is usable only after initCore(), hence the ASSERT before
    // the first use.
    core.initCore();
    ASSERT_TRUE(reachability);
    handle(packet(0, "L-1", R"(, "signIn": 200)"));
    // The stored state and the callback are set together, so code that queries the state and code
    // that is notified see the same network.
    reachability->current = 0;
    reachability->onChange(0);
    EXPECT_FALSE(core.connectedToServer());
    EXPECT_FALSE(core.localDeviceNetworkOk());
    EXPECT_TRUE(account->linkCloses.isEmpty()) << "the engine hears only from the keep-alive watch";

    reachability->current = 1;
    reachability->onChange(1);  // no token configured: no REST check
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(AutoReLoginDaemon::sharedInstance().isAutoReLoginRunning());
    EXPECT_FALSE(KeepAliveDaemon::sharedInstance().isKeepAliveRunning());

    LocalUDPSocketProvider::sharedInstance().configLoginUid("42", "tok");
    // Going from 1 to 2 without a loss in between also counts as a change, and with a token
    // configured it now runs the check.
    reachability->onChange(2);
    EXPECT_EQ(checks, 1);
    ASSERT_EQ(authCalls.size(), 1);
    // The check without a result is passed on as an empty number, which differs from a status of
    // 0.
    EXPECT_FALSE(authCalls.first().has_value());
}

TEST_F(ReceivePathTest, SecondInitCoreChangesNothing) {
    ClientCoreSDK& core = ClientCoreSDK::sharedInstance();
    core.initCore();
    auto* first = reachability;
    // Serves as a marker: a second initialisation that reset the state would clear the flag, and
    // one that built a new monitor would change the pointer.
    core.setConnectedToServer(true);
    core.initCore();
    EXPECT_EQ(reachability, first);
    EXPECT_TRUE(core.connectedToServer());
}
