// The IM server's fault switches for reliability tests: links dropped at random moments of
// relaying (repeatable for a seed), and a user held offline (no link, no REST).
#include "ImDemoFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

using imtest::Session;

class ImLinkFaultsTest : public imtest::ImDemoTest {
protected:
    const Session& a = demo1;
    const Session& b = demo2;

    QJsonObject text(const QString& fp) const {
        return {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", a.uid}, {"tid", b.uid}, {"txt", fp}, {"fp", fp}};
    }
    // HTTP status of a request that names the user (unsigned: refused unless unreachable first).
    int postAs(const Session& s) {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(server.httpBase() + "/api/dev/echo"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("userUid", s.uid.toUtf8());
        QNetworkReply* reply = manager.post(request, QByteArray("{}"));
        RawImClient::spinUntil([&] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    // One text from A to B on fresh links with every relayed packet dropping a link: where it hit.
    QString trial(const QString& fp) {
        auto from = signedIn(a), to = signedIn(b);
        const int offlineBefore = count("offlineCountFor", b);
        from->send(text(fp));
        const bool done = RawImClient::spinUntil([&] {
            return (receipted(*from, fp) || !from->isOpen()) && (to->countFp(fp) > 0 || !to->isOpen());
        });
        if (!done) return QStringLiteral("hang");
        const bool waits = count("offlineCountFor", b) == offlineBefore + 1;
        QString outcome = QStringLiteral("unexpected");
        if (!from->isOpen() && !receipted(*from, fp) && to->countFp(fp) == 1 && to->isOpen() && !waits)
            outcome = QStringLiteral("receipt lost");
        else if (from->isOpen() && receipted(*from, fp) && !to->isOpen() && to->countFp(fp) == 0)
            outcome = waits ? QStringLiteral("waits offline") : QStringLiteral("lost in flight");
        from.reset();
        to.reset();
        RawImClient::spinUntil([&] { return count("devicesOf", a) == 0 && count("devicesOf", b) == 0; });
        return outcome;
    }

};

TEST_F(ImLinkFaultsTest, RandomDropsHitEachMomentOfRelayingAndRepeatForASeed) {
    QStringList runs[2];
    for (QStringList& outcomes : runs) {
        control.control({{"dropLinkPercent", 100}, {"dropSeed", 7}});
        for (int i = 0; i < 12; ++i) outcomes << trial(QStringLiteral("drop-%1-%2").arg(&outcomes - runs).arg(i));
    }
    EXPECT_EQ(runs[0], runs[1]) << "the same seed draws the same moments";
    const QSet<QString> seen(runs[0].begin(), runs[0].end());
    EXPECT_EQ(seen, (QSet<QString>{"receipt lost", "lost in flight", "waits offline"})) << runs[0].join(", ").toStdString();
    EXPECT_EQ(control.control({{"randomDrops", true}}).value("drops").toInt(), 24);

    // Switched off: relayed and receipted, no link drops.
    control.control({{"dropLinkPercent", 0}});
    auto from = signedIn(a), to = signedIn(b);
    from->send(text("quiet"));
    EXPECT_TRUE(to->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "quiet"; }));
    EXPECT_TRUE(RawImClient::spinUntil([&] { return receipted(*from, "quiet"); }));
    EXPECT_TRUE(from->isOpen());
    EXPECT_TRUE(to->isOpen());
    EXPECT_EQ(control.control({{"randomDrops", true}}).value("drops").toInt(), 24);
}

TEST_F(ImLinkFaultsTest, AUserHeldOfflineIsDroppedAndRefusedUntilReleasedWhileItsTextsWait) {
    auto from = signedIn(a);
    auto held = signedIn(b);
    control.control({{"holdOffline", b.uid}});
    EXPECT_TRUE(RawImClient::spinUntil([&] { return !held->isOpen(); }));
    EXPECT_EQ(count("devicesOf", b), 0);

    // A new link of the held user is closed at its sign-in, without a reply.
    RawImClient again;
    ASSERT_TRUE(again.open(server.imAddress()));
    again.send({{"route", "0"}, {"fid", b.uid}, {"tid", "0"}, {"token", b.token}});
    EXPECT_TRUE(RawImClient::spinUntil([&] { return !again.isOpen(); }));
    EXPECT_TRUE(again.received.isEmpty());

    const int waiting = count("offlineCountFor", b);
    from->send(text("while-away"));
    EXPECT_TRUE(RawImClient::spinUntil([&] { return receipted(*from, "while-away"); }));
    EXPECT_EQ(count("offlineCountFor", b), waiting + 1);

    // Nor does it reach the REST side.
    EXPECT_EQ(postAs(b), 503);
    EXPECT_NE(postAs(a), 503);

    control.control({{"releaseOffline", b.uid}});
    EXPECT_NE(postAs(b), 503);
    auto back = signedIn(b);
    EXPECT_EQ(count("devicesOf", b), 1);
    EXPECT_TRUE(from->isOpen()) << "others are not affected";
}

}  // namespace
