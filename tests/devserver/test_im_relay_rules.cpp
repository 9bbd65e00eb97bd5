// What the IM side relays for a signed-in user, driven as a second account would: chat types
// reach the peer, conversation operations reach only the sender's own other devices, and control
// and system types (or types given as text, or on the wrong route) reach nobody and are not kept,
// while the sender still gets its receipt.
#include "ImDemoFixture.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <memory>

namespace {

using imtest::Session;

// RelayedAndBack: also to the sending device (a recall, which the sender applies when it comes back).
enum class Expect { Relayed, RelayedAndBack, OwnDevicesOnly, Refused };

// A field value that leaves the field out.
const QString kAbsent = QStringLiteral("<absent>");

struct Case {
    const char* name;
    QJsonObject fields;  // over a one-to-one text to the victim
    Expect expect;
    bool group = false;
};

class ImRelayRulesTest : public imtest::ImDemoTest {
protected:
    void SetUp() override {
        ImDemoTest::SetUp();
        if (HasFatalFailure()) return;
        gid = control.control({{"groupsOf", victim.uid}}).value("groups").toArray().first().toString();
        ASSERT_FALSE(gid.isEmpty());
    }

    // A packet from the attacker that claims to come from the victim.
    QJsonObject packet(const Case& c, const QString& fp) const {
        QJsonObject p{{"route", "2"}, {"type", 0},  {"msgType", 5}, {"fid", victim.uid},
                      {"tid", victim.uid}, {"txt", fp}, {"fp", fp}};
        if (c.group) {
            p.insert("type", 2);
            p.insert("gId", gid);
            p.insert("tid", gid);
        }
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
            if (it.value() == QJsonValue(kAbsent)) p.remove(it.key());
            else p.insert(it.key(), it.value());
        }
        return p;
    }
    static QString fpOf(size_t i) { return QStringLiteral("rule-%1").arg(i); }

    static std::vector<Case> cases() {
        std::vector<Case> out;
        for (int t : {5, 6, 7, 14, 15, 16})
            out.push_back({"chat type", {{"msgType", t}}, Expect::Relayed});
        out.push_back({"group text", {}, Expect::Relayed, true});
        out.push_back({"route as a number", {{"route", 2}}, Expect::Relayed});
        out.push_back({"recall of its own text", {{"msgType", 98}, {"sourceFp", "rule-0"}}, Expect::RelayedAndBack});
        out.push_back({"chat action", {{"route", "7"}, {"msgType", 17}, {"action", "typing"}}, Expect::Relayed});
        out.push_back({"read receipt", {{"route", "8"}, {"msgType", 18}, {"seq", 1}}, Expect::Relayed});
        for (int t : {19, 20, 21, 22})
            out.push_back({"conversation operation", {{"msgType", t}}, Expect::OwnDevicesOnly});
        out.push_back({"group conversation operation", {{"msgType", 22}, {"mute", true}}, Expect::OwnDevicesOnly, true});
        for (int t : {0, 1, 2, 3, 4, 8, 9, 10, 11, 13, 17, 18, 30, 31, 40, 90, 91, 92, 93, 94, 95, 96, 97, 99, 1000, 12345})
            out.push_back({"control or system type", {{"msgType", t}}, Expect::Refused});
        for (int t : {92, 93, 94, 95, 96, 97})
            out.push_back({"group notice", {{"msgType", t}, {"uid", "1"}, {"gName", "x"}}, Expect::Refused, true});
        out.push_back({"type as text", {{"msgType", "5"}}, Expect::Refused});
        out.push_back({"operation as text", {{"msgType", "21"}}, Expect::Refused});
        out.push_back({"fractional type", {{"msgType", 5.5}}, Expect::Refused});
        out.push_back({"huge type", {{"msgType", 1e300}}, Expect::Refused});
        out.push_back({"negative type", {{"msgType", -5}}, Expect::Refused});
        out.push_back({"no type", {{"msgType", kAbsent}}, Expect::Refused});
        out.push_back({"null type", {{"msgType", QJsonValue::Null}}, Expect::Refused});
        out.push_back({"sign-out on the action route", {{"route", "7"}, {"msgType", 99}}, Expect::Refused});
        out.push_back({"text on the action route", {{"route", "7"}, {"msgType", 5}}, Expect::Refused});
        out.push_back({"text on the receipt route", {{"route", "8"}, {"msgType", 5}}, Expect::Refused});
        out.push_back({"operation on the receipt route", {{"route", "8"}, {"msgType", 21}}, Expect::Refused});
        out.push_back({"action on the chat route", {{"route", "2"}, {"msgType", 17}}, Expect::Refused});
        return out;
    }

    const Session& victim = demo1;
    const Session& attacker = demo2;
    QString gid;
};

TEST_F(ImRelayRulesTest, UsersRelayChatTypesAndTheirOperationsReachOnlyTheirOwnDevices) {
    auto victimLink = signedIn(victim);
    auto attackerLink = signedIn(attacker);
    auto attackerOther = signedIn(attacker);
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i) attackerLink->send(packet(all[i], fpOf(i)));
    attackerLink->send(packet(Case{"marker", {}, Expect::Relayed}, "marker"));
    // Packets of one link are handled in order: once the marker is through, so are the others.
    ASSERT_TRUE(victimLink->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "marker"; }));
    ASSERT_TRUE(attackerOther->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "marker"; }));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return receipted(*attackerLink, "marker"); }));

    for (size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        const QString fp = fpOf(i);
        SCOPED_TRACE(std::string(c.name) + " " + QJsonDocument(c.fields).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_TRUE(receipted(*attackerLink, fp)) << "every packet is receipted, relayed or not";
        const bool relayed = c.expect == Expect::Relayed || c.expect == Expect::RelayedAndBack;
        EXPECT_EQ(victimLink->countFp(fp), relayed ? 1 : 0);
        EXPECT_EQ(attackerOther->countFp(fp), c.expect == Expect::Refused ? 0 : 1);
        EXPECT_EQ(attackerLink->countFp(fp), c.expect == Expect::RelayedAndBack ? 1 : 0)
            << "only a recall comes back to the sending device";
        for (const QJsonObject& p : victimLink->received + attackerOther->received)
            if (p.value("fp").toString() == fp) {
                EXPECT_EQ(p.value("fid").toString(), attacker.uid);
            }
    }
}

TEST_F(ImRelayRulesTest, RefusedPacketsAndOperationsAreNotKeptForAnOfflineReceiver) {
    auto attackerLink = signedIn(attacker);
    ASSERT_EQ(count("devicesOf", victim), 0);
    const int before = count("offlineCountFor", victim);
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].expect == Expect::Relayed || all[i].expect == Expect::RelayedAndBack) continue;
        attackerLink->send(packet(all[i], fpOf(i)));
    }
    attackerLink->send(packet(Case{"marker", {}, Expect::Relayed}, "marker"));
    ASSERT_TRUE(RawImClient::spinUntil([&] { return receipted(*attackerLink, "marker"); }));
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].expect == Expect::OwnDevicesOnly || all[i].expect == Expect::Refused) {
            EXPECT_TRUE(receipted(*attackerLink, fpOf(i))) << all[i].name;
        }
    EXPECT_EQ(count("offlineCountFor", victim), before + 1) << "only the marker waits for the victim";

    // Nor is a refused packet kept for the victim's history: the next text takes the next number.
    auto victimLink = signedIn(victim);
    attackerLink->send(packet(Case{"after", {}, Expect::Relayed}, "after"));
    const auto after = victimLink->waitFor([](const QJsonObject& p) { return p.value("fp").toString() == "after"; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->value("seq").toInteger(), 2);
}

}  // namespace
