#pragma once
// Shared pieces of the offline catch-up and lost-sequence tests: demo2's own IM link, texts from
// demo2 to demo1 with distinct times, counting what demo1 stored, and the local server's sync
// switches.

#include "EngineFixture.h"

#include "engine/ConversationManager.h"
#include "engine/LostMessageRepair.h"
#include "engine/OfflineMessageSync.h"
#include "storage/ReceiverMessageLostTable.h"

#include <QJsonObject>

namespace enginetest {

class MessageSyncTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        base = clock->nowMs() - 3'600'000;
        ASSERT_TRUE(peer.open(server->imAddress()));
        ASSERT_EQ(peer.signIn(demo2.uid, demo2.token), 200);
    }

    // The one-to-one conversation id of demo1 and demo2.
    QString conversation() const {
        const qint64 a = demo1.uid.toLongLong(), b = demo2.uid.toLongLong();
        return QStringLiteral("%1_%2").arg(std::min(a, b)).arg(std::max(a, b));
    }
    QString fpOf(int i) const { return QStringLiteral("sync-%1").arg(i); }
    QJsonObject text(int i) const {
        return {{"route", "2"}, {"type", 0}, {"msgType", 5}, {"fid", demo2.uid}, {"tid", demo1.uid},
                {"gId", conversation()}, {"txt", QStringLiteral("text %1").arg(i)}, {"fp", fpOf(i)},
                {"time", base + i * 10}, {"name", "Demo Two"}};
    }
    // Texts first .. last from demo2, each answered by the server.
    void sendTexts(int first, int last) {
        for (int i = first; i <= last; ++i) peer.send(text(i));
        ASSERT_TRUE(peer.waitFor([&](const QJsonObject& p) { return p.value("ack").toString() == fpOf(last); }));
    }
    // A text as the IM link delivers it to demo1, with its server sequence number.
    void deliver(int i, qint64 seq) {
        QJsonObject p = text(i);
        p.remove("route");
        p.insert("seq", seq);
        push(demo1.uid, p);
    }
    QList<int> stored(int first, int last) {
        return onDb([&](MyDataBase& db) {
            QList<int> out;
            for (int i = first; i <= last; ++i)
                if (db.chatMsgHistoryTable()->findHistroyMessage(fpOf(i))) out << i;
            return out;
        });
    }
    qsizetype storedCount(int first, int last) { return stored(first, last).size(); }
    // Body keys of "api/dev/msgSync".
    void devSync(const QVariantMap& body) {
        bool done = false;
        context->helper->post_interface("api/dev/msgSync", body, [&](bool, const QVariant&) { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    }
    QList<qint64> openSeqs() {
        return onDb([&](MyDataBase& db) {
            QList<qint64> out;
            for (const QVariant& r : db.receiverMessageLostTable()->findRecord())
                for (const QVariant& s : r.toMap().value("seqs").toList()) out << s.toLongLong();
            std::sort(out.begin(), out.end());
            return out;
        });
    }
    std::shared_ptr<OfflineMessageSync> sync() { return account->conversationManager()->offlineMessageSync(); }
    std::shared_ptr<LostMessageRepair> repair() { return account->conversationManager()->lostMessageRepair(); }

    RawImClient peer;
    qint64 base = 0;
};

}  // namespace enginetest
