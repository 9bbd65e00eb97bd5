// Who may write to whom one-to-one, and what a relayed copy holds, tried with the demo users: a
// friend's packets reach the receiver under the pair's conversation id whatever the sender
// named; a stranger's or a blacklisted user's chat reaches nobody and comes back to the sender
// as msgType 90 naming it (no receipt, so that it turns failed); their actions and read receipts
// reach nobody either. A frame of just under 1 MiB reaches a receiver that takes what the client
// takes, and a packet whose copy would outgrow that is refused, not numbered and not lost.
#include "ImDemoFixture.h"
#include "transport/MessageFactory.h"

#include <QJsonArray>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace {

using imtest::Session;

class ImPeerRulesTest : public imtest::ImDemoTest {
protected:
    void SetUp() override {
        ImDemoTest::SetUp();
        if (HasFatalFailure()) return;
        for (auto [name, s] : {std::pair{"zhouxun", &stranger}, std::pair{"demo_black", &blacklisted}}) {
            const QJsonObject r = control.control({{"session", name}});
            *s = {r.value("uid").toString(), r.value("token").toString()};
            ASSERT_FALSE(s->uid.isEmpty()) << name;
        }
    }

    static QString pairOf(const Session& a, const Session& b) {
        const qint64 x = a.uid.toLongLong(), y = b.uid.toLongLong();
        return QStringLiteral("%1_%2").arg(std::min(x, y)).arg(std::max(x, y));
    }
    static QJsonObject chat(const Session& to, const QString& fp, int msgType = 5) {
        return {{"route", "2"}, {"type", 0}, {"msgType", msgType}, {"tid", to.uid},
                {"gId", to.uid}, {"txt", fp}, {"fp", fp}};
    }
    static std::optional<QJsonObject> rejection(RawImClient& link, const QString& fp, int timeoutMs = 5000) {
        return link.waitFor(
            [&fp](const QJsonObject& p) {
                return p.value("msgType").toInteger() == 90 && p.value("sourceFp").toString() == fp;
            },
            timeoutMs);
    }

    Session stranger, blacklisted;
};

TEST_F(ImPeerRulesTest, OnlyFriendsWriteOneToOneAndTheRefusedChatComesBackFailed) {
    auto receiver = signedIn(demo1);
    const struct {
        const char* name;
        Session* from;
        QJsonObject packet;
        bool chat;  // refused chats are answered with 90; actions and receipts with a receipt
    } cases[] = {
        {"a stranger's text", &stranger, chat(demo1, "s-text"), true},
        {"a stranger's picture", &stranger, chat(demo1, "s-picture", 6), true},
        {"a stranger's red packet", &stranger, chat(demo1, "s-red", 7), true},
        {"a stranger's recall", &stranger, QJsonObject{{"route", "2"}, {"type", 0}, {"msgType", 98}, {"tid", demo1.uid},
                                                       {"sourceFp", "s-text"}, {"fp", "s-recall"}}, true},
        {"the blacklisted user's text", &blacklisted, chat(demo1, "b-text"), true},
        {"the blacklisted user's file", &blacklisted, chat(demo1, "b-file", 14), true},
        {"the blacklisted user's action", &blacklisted,
         QJsonObject{{"route", "7"}, {"type", 0}, {"msgType", 17}, {"tid", demo1.uid}, {"action", "typing"}, {"fp", "b-act"}},
         false},
        {"the blacklisted user's read receipt", &blacklisted,
         QJsonObject{{"route", "8"}, {"type", 0}, {"msgType", 18}, {"tid", demo1.uid}, {"seq", 1}, {"fp", "b-read"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sender = signedIn(*c.from);
        const QString fp = c.packet.value("fp").toString();
        sender->send(c.packet);
        if (c.chat) {
            const auto refused = rejection(*sender, fp);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->value("gId").toString(), pairOf(*c.from, demo1));
            EXPECT_EQ(refused->value("type").toInteger(), 0);
            EXPECT_FALSE(refused->contains("fid")) << "from the server itself";
            EXPECT_FALSE(receipted(*sender, fp)) << "no receipt: the message stays failed";
        } else {
            ASSERT_TRUE(RawImClient::spinUntil([&] { return receipted(*sender, fp); }));
            EXPECT_FALSE(rejection(*sender, fp, 0));
        }
        // A resent refused chat is refused again.
        if (c.chat) {
            sender->send(c.packet);
            EXPECT_TRUE(RawImClient::spinUntil([&] {
                return std::count_if(sender->received.cbegin(), sender->received.cend(), [&](const QJsonObject& p) {
                           return p.value("msgType").toInteger() == 90 && p.value("sourceFp").toString() == fp;
                       }) == 2;
            }));
        }
    }
    // A friend's text behind them all arrives, and nothing before it did.
    auto friendLink = signedIn(demo2);
    friendLink->send(chat(demo1, "f-text"));
    ASSERT_TRUE(receiver->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "f-text"; }));
    for (const auto& c : cases) EXPECT_EQ(receiver->countFp(c.packet.value("fp").toString()), 0) << c.name;
    EXPECT_EQ(count("offlineCountFor", stranger), 0);
}

TEST_F(ImPeerRulesTest, RelayedCopiesNameThePairsConversationWhateverTheSenderNamed) {
    auto receiver = signedIn(demo1);
    auto sender = signedIn(demo2);
    const QString pair = pairOf(demo1, demo2);
    const struct {
        const char* name;
        QJsonValue gId;
    } cases[] = {
        {"the peer's id", demo1.uid},
        {"a group's id", control.control({{"groupsOf", demo1.uid}}).value("groups").toArray().first()},
        {"another pair", QStringLiteral("1_2")},
        {"nothing", QJsonValue()},
        {"a number", 12345},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fp = QStringLiteral("named-%1").arg(++n);
        QJsonObject p = chat(demo1, fp);
        if (c.gId.isNull()) p.remove("gId");
        else p.insert("gId", c.gId);
        sender->send(p);
        const auto got = receiver->waitFor([&fp](const QJsonObject& x) { return x.value("fp").toString() == fp; });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->value("gId").toString(), pair);
        EXPECT_EQ(got->value("fid").toString(), demo2.uid);
    }
}

// A link that takes frames up to what the client's transport takes, and sends frames as given.
class ClientSizedLink {
public:
    explicit ClientSizedLink(const QString& address) {
        socket_.setMaxAllowedIncomingFrameSize(quint64(MessageFactory::kMaxFrameBytes));
        socket_.setMaxAllowedIncomingMessageSize(quint64(MessageFactory::kMaxFrameBytes));
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { received.append(QJsonDocument::fromJson(bytes).object()); });
        socket_.open(QUrl(address));
        RawImClient::spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    bool signIn(const Session& s) {
        send(QJsonDocument(QJsonObject{{"route", "0"}, {"fid", s.uid}, {"tid", "0"}, {"token", s.token}})
                 .toJson(QJsonDocument::Compact));
        return RawImClient::spinUntil([this] {
            for (const QJsonObject& p : received)
                if (p.value("msgType").toInteger() == 0) return p.value("signIn").toInteger() == 200;
            return false;
        });
    }
    void send(const QByteArray& frame) { socket_.sendBinaryMessage(frame); }
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // The first packet received that matches, waiting for it while the link is open.
    std::optional<QJsonObject> waitFor(const std::function<bool(const QJsonObject&)>& match) {
        std::optional<QJsonObject> found;
        RawImClient::spinUntil([&] {
            for (const QJsonObject& p : received)
                if (match(p)) found = p;
            return found.has_value() || !isOpen();
        });
        return found;
    }
    std::optional<QJsonObject> waitForFp(const QString& fp) {
        return waitFor([&fp](const QJsonObject& p) { return p.value("fp").toString() == fp; });
    }
    QList<QJsonObject> received;

private:
    QWebSocket socket_;
};

// A compact text packet to `to` of exactly `bytes` bytes (its text filled up), or with the
// numbers given after its text.
QByteArray frameOf(const QString& to, const QString& fp, qsizetype bytes) {
    const QByteArray head = R"({"fp":")" + fp.toUtf8() + R"(","gId":")" + to.toUtf8() +
                            R"(","msgType":5,"route":"2","tid":")" + to.toUtf8() + R"(","type":0,"txt":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(bytes - head.size() - tail.size(), 'z') + tail;
}

TEST_F(ImPeerRulesTest, AFrameJustUnderTheLimitReachesAReceiverWithTheClientsLimit) {
    ClientSizedLink receiver(server.imAddress());
    ASSERT_TRUE(receiver.signIn(demo1));
    ClientSizedLink sender(server.imAddress());
    ASSERT_TRUE(sender.signIn(demo2));

    const QByteArray largest = frameOf(demo1.uid, "largest", 1024 * 1024 - 1);
    ASSERT_EQ(largest.size(), 1024 * 1024 - 1);
    sender.send(largest);
    const auto got = receiver.waitForFp("largest");
    ASSERT_TRUE(got) << "the receiver's link was " << (receiver.isOpen() ? "open" : "dropped");
    EXPECT_EQ(got->value("txt").toString(), QJsonDocument::fromJson(largest).object().value("txt").toString());
    EXPECT_EQ(got->value("seq").toInteger(), 1);
    ASSERT_TRUE(sender.waitFor([](const QJsonObject& p) { return p.value("ack").toString() == "largest"; }));

    // The copy is the packet's text as sent with the server's members put in: numbers stay as
    // written ("1e-7", where writing the packet anew gives "1e-07").
    const auto numbersPacket = [&](const char* fp, const char* key) {
        QByteArray text = R"({"fp":")" + QByteArray(fp) + R"(","msgType":5,"route":"2","tid":")" + demo1.uid.toUtf8() +
                          R"(","type":0,"txt":"x",")" + key + R"(":[)";
        while (text.size() < 1024 * 1024 - 16) text += "1e-7,";
        return text + "1]}";
    };
    const QByteArray kept = numbersPacket("kept", "n");
    ASSERT_GT(QJsonDocument::fromJson(kept).toJson(QJsonDocument::Compact).size(), MessageFactory::kMaxFrameBytes);
    sender.send(kept);
    const auto keptCopy = receiver.waitForFp("kept");
    ASSERT_TRUE(keptCopy);
    EXPECT_EQ(keptCopy->value("seq").toInteger(), 2);
    EXPECT_EQ(keptCopy->value("fid").toString(), demo2.uid);

    // A packet whose text cannot be kept (an escape in a key) is written anew; where that makes
    // the copy outgrow what a receiver takes it is refused, and its number goes to the next message.
    const QByteArray numbers = numbersPacket("growing", "\\u006e");
    ASSERT_TRUE(QJsonDocument::fromJson(numbers).isObject());
    ASSERT_GT(QJsonDocument::fromJson(numbers).toJson(QJsonDocument::Compact).size(), MessageFactory::kMaxFrameBytes);
    sender.send(numbers);
    const auto refused = sender.waitFor([](const QJsonObject& p) {
        return p.value("msgType").toInteger() == 90 && p.value("sourceFp").toString() == "growing";
    });
    ASSERT_TRUE(refused);
    sender.send(frameOf(demo1.uid, "after", 200));
    const auto after = receiver.waitForFp("after");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->value("seq").toInteger(), 3);
    EXPECT_TRUE(receiver.isOpen());
    for (const QJsonObject& p : receiver.received) EXPECT_NE(p.value("fp").toString(), "growing");
}

}  // namespace
