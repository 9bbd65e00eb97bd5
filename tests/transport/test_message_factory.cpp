// Wire format of the IM packet: the keys each route puts on the wire, builders, fingerprints and
// reading received frames.
#include "TransportFixture.h"

#include "transport/LocalUDPDataSender.h"
#include "transport/MessageFactory.h"
#include "transport/QoS4SendDaemon.h"
#include "transport/ToolKits.h"

#include <QJsonArray>
#include <QSet>
#include <limits>
#include <thread>

namespace {

QJsonObject parsed(const QByteArray& bytes) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << bytes.constData();
    return d.object();
}

class MessageFactoryTest : public TransportTest {};

}  // namespace

TEST_F(MessageFactoryTest, OwnPacketsCarryExactlyTheirKeys) {
    const struct {
        const char* name;
        QByteArray bytes;
        QJsonObject expected;
    } cases[] = {
        {"sign-in", MessageFactory::toLoginBytes(*MessageFactory::createLoginInfo("7", "T0k3n")),
         QJsonObject{{"fid", "7"}, {"tid", "0"}, {"device", "iOS"}, {"token", "T0k3n"}, {"route", "0"}, {"lang", "en-US"}}},
        {"keep-alive", MessageFactory::toLoginBytes(*MessageFactory::createPKeepAlive()),
         QJsonObject{{"tid", "0"}, {"route", "1"}}},
        {"sign-out", MessageFactory::toLogOutBytes(*MessageFactory::createLogOutInfo()),
         QJsonObject{{"tid", "0"}, {"device", "iOS"}, {"route", "3"}, {"msgType", 13}, {"isBot", false}}},
        {"client receipt", MessageFactory::toAckBytes(*MessageFactory::createRecivedBack("5", "F-1", 2)),
         QJsonObject{{"tid", "5"}, {"route", "4"}, {"ack", "F-1"}, {"type", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed(c.bytes), c.expected);
        EXPECT_TRUE(c.bytes.contains('\n')) << "pretty-printed";
    }
}

TEST_F(MessageFactoryTest, ChatPacketLeavesOutSenderAndLocalFields) {
    clock->setNowMs(1'000'000);
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*m, QStringLiteral("你好"), 0, "Ann", "3", "9", "9", {"1", "2"});
    m->seq = 12;
    m->retryCount = 2;
    m->signIn = 200;
    m->sendStatus = 1;
    m->didRead = true;
    m->sourceFp = "quoted";
    const QJsonObject wire = parsed(MessageFactory::toBytes(*m));
    for (const char* absent : {"fid", "seq", "signIn", "retryCount", "revoked", "sendStatus", "didRead", "pin", "mute",
                               "redpackState", "offlinemsgbriefId", "offlinemsgCurrentPage", "width", "media"})
        EXPECT_FALSE(wire.contains(absent)) << absent;
    EXPECT_EQ(wire.value("txt").toString(), QStringLiteral("你好"));
    EXPECT_EQ(wire.value("remind").toString(), "1,2");
    EXPECT_EQ(wire.value("route").toString(), "2");
    EXPECT_EQ(wire.value("msgType").toInteger(), 5);
    EXPECT_EQ(wire.value("type").toInteger(), 0);
    EXPECT_EQ(wire.value("time").toInteger(), 1'000'000);
    EXPECT_EQ(wire.value("isBot"), QJsonValue(false));
    EXPECT_EQ(wire.value("avatar").toString(), "3");
    EXPECT_EQ(wire.value("sourceFp").toString(), "quoted");
    EXPECT_TRUE(wire.contains("showCus"));
    EXPECT_TRUE(wire.value("fp").toString().startsWith("1000000-42-iOS"));
}

TEST_F(MessageFactoryTest, ReadReceiptCarriesEveryField) {
    auto m = std::make_shared<ChatMessage>();
    m->fid = "42";
    m->tid = "9";
    m->gId = "9";
    m->route = "8";
    m->msgType = 18;
    m->seq = 33;
    m->fp = "x";
    const QJsonObject wire = parsed(MessageFactory::toReadDateBytes(*m));
    for (const char* present : {"fid", "seq", "signIn", "retryCount", "revoked", "sendStatus", "tid", "gId"})
        EXPECT_TRUE(wire.contains(present)) << present;
    EXPECT_EQ(wire.value("seq").toInteger(), 33);
}

TEST_F(MessageFactoryTest, BuildersLeaveUnsetValuesAbsent) {
    auto text = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*text, "hi", 0, "n", QString(), "9", "9", {});
    auto media = std::make_shared<ChatMessage>();
    MessageFactory::initWithMedia(*media, "m.jpg", 2, "n", "1", "9", "g1", 6, 0, 0, QString(), 0);
    auto file = std::make_shared<ChatMessage>();
    MessageFactory::initWithFilePath(*file, "f", 0, "n", "1", "9", "9", 0, "a.pdf");
    auto recall = std::make_shared<ChatMessage>();
    MessageFactory::initWithdrawMsgWihtToId(*recall, "9", "9", 0, "recalled", "n");
    auto red = std::make_shared<ChatMessage>();
    MessageFactory::initRedPackMsgWihtToId(*red, "9", "9", 0, "gift", "n", "1", 77, 1);

    const QJsonObject t = parsed(MessageFactory::toBytes(*text));
    EXPECT_FALSE(t.contains("remind"));
    EXPECT_EQ(t.value("avatar"), QJsonValue(""));
    const QJsonObject md = parsed(MessageFactory::toBytes(*media));
    EXPECT_FALSE(md.contains("width"));
    EXPECT_FALSE(md.contains("height"));
    EXPECT_FALSE(md.contains("mediaRuntime"));
    EXPECT_EQ(md.value("msgType").toInteger(), 6);
    const QJsonObject f = parsed(MessageFactory::toBytes(*file));
    EXPECT_FALSE(f.contains("mediaFileLength"));
    EXPECT_EQ(f.value("msgType").toInteger(), 14);
    EXPECT_EQ(f.value("mediaName").toString(), "a.pdf");
    const QJsonObject r = parsed(MessageFactory::toBytes(*recall));
    EXPECT_EQ(r.value("avatar"), QJsonValue(""));
    EXPECT_EQ(r.value("msgType").toInteger(), 98);
    const QJsonObject rp = parsed(MessageFactory::toBytes(*red));
    EXPECT_EQ(rp.value("redId").toInteger(), 77);
    EXPECT_EQ(rp.value("msgType").toInteger(), 7);
}

TEST_F(MessageFactoryTest, CloneKeepsThePacketButNotLocalState) {
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*m, "hi", 0, "n", "1", "9", "9", {});
    m->sendStatus = 2;
    m->seq = 5;
    m->retryCount = 3;
    m->didRead = true;
    m->sourceFp = "src";
    const auto c = std::dynamic_pointer_cast<ChatMessage>(MessageFactory::clone(*m));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fp, m->fp);
    EXPECT_EQ(c->txt, "hi");
    EXPECT_EQ(c->fid, "42");
    EXPECT_EQ(c->sourceFp, "src");
    EXPECT_EQ(c->sendStatus, 0);
    EXPECT_EQ(c->seq, 0);
    EXPECT_EQ(c->retryCount, 0);
    EXPECT_FALSE(c->didRead);
}

TEST_F(MessageFactoryTest, FingerprintCounterWrapsAfter99) {
    MessageFactory::resetFingerPrintCounterForTests();
    EXPECT_EQ(MessageFactory::genFingerPrint("42", 1000), "1000-42-iOS1");
    for (int i = 2; i < 100; ++i) MessageFactory::genFingerPrint("42", 1000);
    EXPECT_EQ(MessageFactory::genFingerPrint("42", 1000), "1000-42-iOS0");   // the hundredth
    EXPECT_EQ(MessageFactory::genFingerPrint("42", 1000.4), "1000-42-iOS1");  // the hundred-and-first
}

TEST_F(MessageFactoryTest, FingerprintCounterIsSafeAcrossThreads) {
    MessageFactory::resetFingerPrintCounterForTests();
    std::vector<QStringList> perThread(4);
    std::vector<std::thread> threads;
    for (auto& out : perThread)
        threads.emplace_back([&out] {
            for (int i = 0; i < 25; ++i) out.append(MessageFactory::genFingerPrint("42", 1000));
        });
    for (auto& t : threads) t.join();
    QSet<QString> all;
    for (const auto& l : perThread)
        for (const auto& fp : l) all.insert(fp);
    EXPECT_EQ(all.size(), 100);  // one full turn of the counter, no value twice
}

TEST_F(MessageFactoryTest, ReceivedFrameMapsKeysAndTheBotFlag) {
    const QByteArray frame = R"({"msgType": 5, "fp": "a-1", "fid": 7, "bot": true, "txt": "x", "seq": "12",
                                 "sourceFp": "s", "unknownKey": [1,2]})";
    const ChatMessagePtr m = MessageFactory::initWithReceiveData(frame);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msgType, 5u);
    EXPECT_EQ(m->fid, "7");
    EXPECT_TRUE(m->isBot);
    EXPECT_EQ(m->seq, 12);
    EXPECT_EQ(m->sourceFp, "s");
    EXPECT_EQ(m->sendStatus, 3);
}

TEST_F(MessageFactoryTest, MalformedFramesYieldNoPacket) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not JSON", "{\"msgType\": 5,"},
        {"array", "[1, 2]"},
        {"missing msgType", R"({"fp": "a", "txt": "x"})"},
        {"msgType as text", R"({"msgType": "five"})"},
        {"negative msgType", R"({"msgType": -1})"},
        {"fractional msgType", R"({"msgType": 5.5})"},
        {"huge time", R"({"msgType": 5, "time": 1e300})"},
        {"huge retry count", R"({"msgType": 5, "retryCount": 99999999999})"},
        {"object as text", R"({"msgType": 5, "txt": {"a": 1}})"},
        {"text as flag", R"({"msgType": 5, "bot": "yes"})"},
        {"too large", QByteArray(R"({"msgType": 5, "txt": ")") + QByteArray(MessageFactory::kMaxFrameBytes, 'a') + "\"}"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(MessageFactory::initWithReceiveData(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST_F(MessageFactoryTest, EmptyTextTest) {
    for (const QVariant& v : {QVariant(), QVariant(QString()), QVariant("  "), QVariant("<null>"), QVariant("(null)"),
                              QVariant("NuLL"), QVariant(5)})
        EXPECT_TRUE(ToolKits::isEmptyStr(v)) << v.toString().toStdString();
    EXPECT_FALSE(ToolKits::isEmptyStr(QVariant("nul")));
}

TEST_F(MessageFactoryTest, UnwritablePacketYieldsNoBytesAndIsNotSent) {
    testsupport::LogCapture log;
    auto m = std::make_shared<ChatMessage>();
    MessageFactory::initWithTxt(*m, "hi", 0, "n", "1", "9", "9", {});
    m->replyTextHeight = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(MessageFactory::toBytes(*m).isEmpty());
    EXPECT_TRUE(log.contains("将对象转成JSON数据时出错了"));
    EXPECT_EQ(LocalUDPDataSender::sharedInstance().sendCommonData(m), LocalUDPDataSender::kNoPacket);
    EXPECT_FALSE(QoS4SendDaemon::sharedInstance().exist(m->fp));
    EXPECT_TRUE(frames.isEmpty());
}
