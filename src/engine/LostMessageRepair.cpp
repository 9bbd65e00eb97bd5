/*
 * Finds gaps in the sequence numbers of a conversation's stored messages, keeps them as open
 * records and asks the server to fill them. An incoming message goes to the database queue, where
 * its own number is closed and the numbers missing below it are written as placeholders holding
 * just type, conversation and number. A separate pass reads the open records, posts them in chunks
 * and hands each reply to saveSeqMsgs(), which goes back to the database queue to store the
 * messages. Tasks and replies that need the object lock a weak reference, so they do not keep it
 * alive while they wait.
 */
#include "engine/LostMessageRepair.h"

#include "engine/QueuesManager.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "storage/MyDataBase.h"
#include "storage/ReceiverMessageLostTable.h"

#include <QSet>
#include <algorithm>

// Without a database or queues the work is dropped silently. The task holds the database by its
// own shared pointer, so a queued write still runs after this object is gone.
void LostMessageRepair::onDb(std::function<void(MyDataBase&)> work) {
    if (!env_.db || !env_.queues) return;
    auto db = env_.db;
    env_.queues->dbQueue()->async([db, work = std::move(work)] { work(*db); });
}

QList<qint64> LostMessageRepair::missingNumbers(const ChatMsgHistoryTable::RecentSeqs& recent) {
    if (recent.msgs.isEmpty() || !recent.max || !recent.min) return {};
    const qint64 max = *recent.max, min = *recent.min;
    const qint64 span = max - min;
    // Messages numbered 5, 6 and 7 span 2, which is their count minus one, so nothing is missing.
    // With 5 and 8 alone the span is 3 against 1 and the search goes on.
    if (span <= recent.msgs.size() - 1) return {};
    QSet<qint64> present;
    for (const ChatMessagePtr& m : recent.msgs)
        if (m) present.insert(m->seq);
    QList<qint64> candidates;
    if (span <= kFullSpan) {
        // The highest number is left out because it is stored; the lowest drops out in the test
        // against `present`.
        for (qint64 n = min; n < max; ++n) candidates << n;
    } else {
        // A stretch from 100 to 300 spans 200, so just 100 to 139 and 261 to 300 are candidates.
        // The edges cannot overlap: this branch needs a span of at least 81, which is 82 numbers,
        // and the edges take 80.
        for (qint64 n = min; n < min + kEdge; ++n) candidates << n;
        for (qint64 n = max - kEdge + 1; n <= max; ++n) candidates << n;
    }
    QList<qint64> missing;
    for (qint64 n : candidates)
        if (!present.contains(n)) missing << n;
    return missing;
}

QList<QList<qint64>> LostMessageRepair::chunks(QList<qint64> seqs) {
    // The list is taken by value, so sorting leaves the caller's order alone. 120 numbers become
    // chunks of 50, 50 and 20, since mid() stops at the end of the list.
    std::sort(seqs.begin(), seqs.end(), std::greater<qint64>());
    QList<QList<qint64>> out;
    for (qsizetype i = 0; i < seqs.size(); i += kChunk) out << seqs.mid(i, kChunk);
    return out;
}

void LostMessageRepair::recordNotReceivedMsg(const ChatMessagePtr& message) {
    if (!message || message->gId.isEmpty()) return;
    const ChatMessagePtr m = message;
    std::weak_ptr<LostMessageRepair> weak = weak_from_this();
    onDb([m, weak](MyDataBase& db) {
        recordHoles(db, *m);
        // The holes need no object and are recorded in any case; bridging needs the `bridged_` set
        // and is skipped when the object is gone.
        if (auto self = weak.lock()) self->bridgeGapOnce(db, *m);
    });
}

void LostMessageRepair::bridgeGapOnce(MyDataBase& db, const ChatMessage& m) {
    if (m.gId.isEmpty()) return;
    const QString key = QStringLiteral("%1/%2").arg(m.type).arg(m.gId);
    if (bridged_.contains(key)) return;
    // Marked before the look-up, so a conversation with nothing stored below the message is not
    // tried again either.
    bridged_.insert(key);
    recordGapSinceStart(db, m);
}

void LostMessageRepair::recordGapSinceStart(MyDataBase& db, const ChatMessage& m) {
    if (m.gId.isEmpty() || m.seq <= 1) return;
    const auto recent = db.chatMsgHistoryTable()->findRecentlyMessagesSerialNumber(m.gId, m.seq);
    // Nothing stored below: no known start, nothing to bridge.
    if (!recent.max) return;
    // With 40 as the highest stored number, message 45 records 44 down to 41, while message 5000
    // records 4999 down to 4000. If 44 is already stored, `from` equals 45 and there is nothing to
    // record.
    const qint64 from = std::max(*recent.max + 1, m.seq - kStartGap);
    if (from >= m.seq) return;
    for (qint64 n = m.seq - 1; n >= from; --n) {
        ChatMessage placeholder;
        placeholder.type = m.type;
        placeholder.gId = m.gId;
        placeholder.seq = n;
        db.receiverMessageLostTable()->insert(placeholder);
    }
    IMLOG(QStringLiteral("记录启动以来的序号空缺 gId=%1 从%2到%3").arg(m.gId).arg(from).arg(m.seq - 1));
}

void LostMessageRepair::recordHoles(MyDataBase& db, const ChatMessage& m) {
    if (m.gId.isEmpty()) return;
    // The message's own number is closed first, for it may have been recorded as a hole by a later
    // message that came before it.
    db.receiverMessageLostTable()->deleteMsg(m);
    recordHolesBelow(db, m.gId, m.seq);
}

void LostMessageRepair::recordHolesBelow(MyDataBase& db, const QString& gId, qint64 seq) {
    if (gId.isEmpty() || seq <= 0) return;
    const auto recent = db.chatMsgHistoryTable()->findRecentlyMessagesSerialNumber(gId, seq);
    const QList<qint64> missing = missingNumbers(recent);
    if (missing.isEmpty()) return;
    // last() is valid here: missingNumbers() returns nothing for an empty list, so a hole implies
    // at least one message.
    const ChatMessagePtr& lowest = recent.msgs.last();
    for (qint64 n : missing) {
        ChatMessage placeholder;
        placeholder.type = lowest->type;
        placeholder.gId = lowest->gId;
        placeholder.seq = n;
        db.receiverMessageLostTable()->insert(placeholder);
    }
    IMLOG(QStringLiteral("记录丢失序号 gId=%1 数量=%2").arg(gId).arg(missing.size()));
}

void LostMessageRepair::queryNotReceivedMsg() {
    std::weak_ptr<LostMessageRepair> weak = weak_from_this();
    onDb([weak](MyDataBase& db) {
        const QVariantList records = db.receiverMessageLostTable()->findRecord();
        if (auto self = weak.lock()) self->queryMsgBySeq(records);
    });
}

void LostMessageRepair::queryMsgBySeq(const QVariantList& records) {
    if (records.isEmpty() || !env_.post) return;
    std::weak_ptr<LostMessageRepair> weak = weak_from_this();
    for (const QVariant& r : records) {
        const QVariantMap entry = r.toMap();
        QList<qint64> seqs;
        for (const QVariant& s : entry.value(QStringLiteral("seqs")).toList()) seqs << Json::integerValue<qint64>(s);
        QVariantMap body{{QStringLiteral("chatType"), Json::integerValue<qint64>(entry.value(QStringLiteral("type")))},
                         {QStringLiteral("gId"), entry.value(QStringLiteral("gId")).toString()},
                         {QStringLiteral("temp_param"), QStringLiteral("temp_param")}};
        // The body is shared by the chunks of one conversation. Each round replaces "seqs" with
        // its own comma-separated text, such as "9,8,7", before posting.
        for (const QList<qint64>& chunk : chunks(seqs)) {
            QStringList texts;
            for (qint64 n : chunk) texts << QString::number(n);
            body.insert(QStringLiteral("seqs"), texts.join(QLatin1Char(',')));
            ++requests_;
            env_.post(body, [weak](const std::optional<QVariant>& data) {
                auto self = weak.lock();
                if (!self || !data) return;  // the numbers stay open for the next query
                ChatMessageList messages;
                for (const QVariant& item : data->toList()) {
                    if (item.typeId() != QMetaType::QVariantMap) continue;
                    auto m = std::make_shared<ChatMessage>();
                    ChatMessage::fieldTable().fill(*m, item.toMap());
                    // A message without an `fp` is not stored, and its number stays open.
                    if (m->fp.isEmpty()) continue;
                    messages << m;
                }
                if (!messages.isEmpty()) self->saveSeqMsgs(messages);
            });
        }
    }
}

void LostMessageRepair::saveSeqMsgs(const ChatMessageList& messages) {
    const QString me = env_.loginUid;
    auto show = env_.show;
    auto repaired = repaired_;
    // The task captures the counter and the callbacks instead of the object, so a reply that has
    // come is stored even if the object goes away meanwhile.
    onDb([messages, me, show, repaired](MyDataBase& db) {
        for (const ChatMessagePtr& m : messages) {
            db.receiverMessageLostTable()->deleteMsg(*m);
            // 1 marks the user's own message, 3 one from somebody else, as for messages from the
            // offline pages.
            m->sendStatus = m->fid == me ? 1 : 3;
            // Called on the database queue and before the insert; a revoked message is stored
            // without being shown.
            if (!m->revoked && show) show(m);
            if (db.chatMsgHistoryTable()->insertMessage(*m)) ++*repaired;
        }
    });
}
