// Reliability under faults: demo1 (a headless account) and demo2 (a raw IM link) exchange texts
// one-to-one and in the demo group while the local server loses a share of the receipts and
// drops demo1's link in rounds picked at random, so that part of demo2's texts wait offline. At the end each
// text is stored once, in its conversation, in order, and each of demo1's texts is delivered.
#include "MessageSyncFixture.h"

#include <QRandomGenerator>
#include <cstdio>

using namespace enginetest;

namespace {

class ReliabilityTest : public MessageSyncTest {
protected:
    static constexpr int kRounds = 200;
    static constexpr int kPerKind = 5;  // texts per direction and conversation in a round
    static constexpr int kDropOneIn = 4;  // rounds, on average, between link drops

    // Every stored message of a conversation, oldest first.
    ChatMessageList history(const QString& gid, qint64 type) {
        return onDb([&](MyDataBase& db) {
            ChatMessageList all;
            ChatMsgHistoryTable::HistoryCursor cursor;
            for (;;) {
                ChatMsgHistoryTable::HistoryCursor next;
                const ChatMessageList page =
                    db.chatMsgHistoryTable()->findHistroyMessages(gid, "0", type, cursor, nullptr, &next);
                if (page.isEmpty()) break;
                all = page + all;
                cursor = next;
            }
            return all;
        });
    }
    int signIns() const { return int(linkStates->count(1)); }
};

TEST_F(ReliabilityTest, EveryTextIsStoredOnceInOrderAndDeliveredUnderDropsAndLostReceipts) {
    signIn();
    const QString group = demoGroup();
    auto cm = account->conversationManager();
    control.control({{"receiptLossPercent", 20}});

    QRandomGenerator rng(20261216);  // fixed seed: the same run every time
    QStringList mineOne, mineGroup, theirsOne, theirsGroup;
    int drops = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kPerKind; ++k) {
            const QString one = QStringLiteral("mine-1-%1-%2").arg(round).arg(k);
            const QString grp = QStringLiteral("mine-g-%1-%2").arg(round).arg(k);
            cm->sendPlainText(demo2.uid, "Demo One", one, conversation(), {}, 0, [&](int c) { refused += c != 0; });
            cm->sendPlainText(group, "Demo One", grp, group, {}, 2, [&](int c) { refused += c != 0; });
            mineOne << one;
            mineGroup << grp;
        }
        const bool drop = rng.bounded(kDropOneIn) == 0;
        const int before = signIns();
        if (drop) {
            control.control({{"dropLinksOf", demo1.uid}});
            ++drops;
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return control.control({{"devicesOf", demo1.uid}}).value("count").toInt() == 0; }));
        }
        // Distinct times: the history orders by time.
        for (int k = 0; k < kPerKind; ++k) {
            const QString fp = QStringLiteral("their-1-%1-%2").arg(round).arg(k);
            peer.send({{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", demo1.uid},
                       {"gId", conversation()}, {"txt", fp}, {"fp", fp}, {"time", clock->nowMs() + k}, {"name", "Demo Two"}});
            theirsOne << fp;
            const QString gfp = QStringLiteral("their-g-%1-%2").arg(round).arg(k);
            peer.send({{"route", "2"}, {"type", 2}, {"msgType", 5}, {"fid", demo2.uid}, {"gId", group}, {"txt", gfp},
                       {"fp", gfp}, {"time", clock->nowMs() + k}, {"name", "Demo Two"}});
            theirsGroup << gfp;
        }
        // Receipts may be lost: a control packet on the same link shows the texts were taken.
        ASSERT_FALSE(peer.control({}).isEmpty());
        clock->advanceSeconds(1);  // the transport reconnects a second after a drop
        if (drop) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return signIns() > before; }));
        }
        clock->advanceSeconds(5);  // resend tick
    }

    // Quiet link: resends and catch-up finish within a bounded number of ticks.
    control.control({{"receiptLossPercent", 0}});
    const auto settled = [&] {
        const ChatMessageList one = history(conversation(), 0), grp = history(group, 2);
        int delivered = 0, theirs = 0;
        for (const auto& list : {one, grp})
            for (const ChatMessagePtr& m : list) {
                if (m->fid == demo1.uid && m->sendStatus == 1) ++delivered;
                if (m->fid == demo2.uid) ++theirs;
            }
        return delivered == mineOne.size() + mineGroup.size() && theirs == theirsOne.size() + theirsGroup.size();
    };
    for (int tick = 0; tick < 40 && !settled(); ++tick) {
        clock->advanceSeconds(5);
        testsupport::waitUntil(settled, 250);
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(refused, 0);

    const struct {
        QString gid;
        qint64 type;
        QStringList mine, theirs;
    } conversations[] = {{conversation(), 0, mineOne, theirsOne}, {group, 2, mineGroup, theirsGroup}};
    for (const auto& c : conversations) {
        const ChatMessageList stored = history(c.gid, c.type);
        QStringList mineSeen, theirsSeen;
        qint64 lastSeq = 0;
        for (const ChatMessagePtr& m : stored) {
            EXPECT_EQ(m->gId, c.gid);
            if (m->fid == demo1.uid) {
                mineSeen << m->txt;
                EXPECT_EQ(m->sendStatus, 1) << m->txt.toStdString();
            } else {
                theirsSeen << m->fp;
                EXPECT_GT(m->seq, lastSeq) << m->fp.toStdString();
                lastSeq = m->seq;
            }
        }
        std::sort(mineSeen.begin(), mineSeen.end());
        QStringList mine = c.mine;
        std::sort(mine.begin(), mine.end());
        EXPECT_EQ(mineSeen, mine) << "each own text once";
        EXPECT_EQ(theirsSeen, c.theirs) << "each received text once, in order";
    }
    // demo2 got every text of demo1 exactly once.
    for (const QString& t : mineOne + mineGroup) {
        int copies = 0;
        for (const QJsonObject& p : peer.received)
            if (p.value("txt").toString() == t) ++copies;
        EXPECT_EQ(copies, 1) << t.toStdString();
    }
    std::printf("reliability: %lld texts each way, %d drops, %d page requests, %d repair requests\n",
                qlonglong(mineOne.size() + mineGroup.size()), drops, sync()->pageRequestCount(),
                repair()->requestCount());
}

}  // namespace
