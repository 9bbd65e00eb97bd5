#pragma once
// Repair of messages lost on the IM link. Every incoming message closes its own sequence number
// and records the holes below it in "not_receive_msg_seq"; the open numbers are asked of the REST
// server in chunks (highest first) and what comes back is stored. Open numbers stay open until a
// message with that number arrives by any road.

#include "server/RestEndpoints.h"
#include "storage/ChatMessage.h"
#include "storage/ChatMsgHistoryTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>

class MyDataBase;
class QueuesManager;

class LostMessageRepair : public std::enable_shared_from_this<LostMessageRepair> {
public:
    // Span of stored numbers recorded in full; wider spans record only both edges.
    static constexpr qint64 kFullSpan = 80;
    static constexpr qint64 kEdge = 40;
    // Numbers per repair request.
    static constexpr qsizetype kChunk = 50;
    // At most this many numbers are recorded across the gap a restart may leave (see
    // recordGapSinceStart).
    static constexpr qint64 kStartGap = 1000;

    struct Env {
        QString loginUid;
        std::shared_ptr<MyDataBase> db;
        std::shared_ptr<QueuesManager> queues;
        // Posts one repair request ("api/msg/queryMsgBySeq"); completes on the main thread.
        std::function<void(const QVariantMap& body, const RestEndpoints::ObjectOrNothing& done)> post;
        // An open chat shows a repaired message (may be empty).
        std::function<void(const ChatMessagePtr&)> show;
    };

    explicit LostMessageRepair(Env env) : env_(std::move(env)) {}

    // After an incoming message was handed over for storage.
    void recordNotReceivedMsg(const ChatMessagePtr& message);
    // On the database queue, for a stored message however it arrived: closes its own number and
    // records the holes below it.
    static void recordHoles(MyDataBase& db, const ChatMessage& message);
    // On the database queue: records the holes among the stored numbers of the conversation below
    // the number, as for a message arriving with it.
    static void recordHolesBelow(MyDataBase& db, const QString& gId, qint64 seq);
    // On the database queue, for the first message of a conversation since start:
    // records every number between the highest stored one below it and the message, nearest
    // first and at most kStartGap. Messages the link delivered but a killed process never stored
    // leave such a gap; the usual window would see only its two edges.
    static void recordGapSinceStart(MyDataBase& db, const ChatMessage& message);
    // recordGapSinceStart for the first message of its conversation since start, by the link or
    // an offline page (database queue).
    void bridgeGapOnce(MyDataBase& db, const ChatMessage& message);
    // Asks the server for every open number.
    void queryNotReceivedMsg();
    // On the database queue: one request per conversation and chunk of the open records.
    void queryMsgBySeq(const QVariantList& records);
    void saveSeqMsgs(const ChatMessageList& messages);

    // The numbers to record below a new message, from the stored neighbourhood.
    static QList<qint64> missingNumbers(const ChatMsgHistoryTable::RecentSeqs& recent);
    // The numbers in descending order, cut into chunks of at most kChunk.
    static QList<QList<qint64>> chunks(QList<qint64> seqs);
    // Requests made so far and messages stored from their replies (diagnostics and tests).
    int requestCount() const { return requests_; }
    int repairedCount() const { return *repaired_; }

private:
    void onDb(std::function<void(MyDataBase&)> work);

    Env env_;
    // Conversations whose gap since start was recorded (database queue only).
    QSet<QString> bridged_;
    std::atomic<int> requests_{0};
    std::shared_ptr<std::atomic<int>> repaired_ = std::make_shared<std::atomic<int>>(0);
};
