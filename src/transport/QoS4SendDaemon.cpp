/*
 * Keeps sent packets until they are removed, and repeats or gives up on the rest at each tick.
 * put() files a packet and its registration time under the fingerprint in two hashes that change
 * together under mutex_. run() copies the table, then works without the lock: old packets are
 * removed and collected as lost, others are sent again through LocalUDPDataSender. The collected
 * losses go to the registered event receiver in one call at the end.
 */
#include "transport/QoS4SendDaemon.h"

#include "foundation/Log.h"
#include "storage/ChatKinds.h"
#include "transport/ClientCoreSDK.h"
#include "transport/LocalUDPDataSender.h"
#include "transport/ToolKits.h"
#include "transport/TransportEnvironment.h"

QoS4SendDaemon& QoS4SendDaemon::sharedInstance() { return SharedInstance<QoS4SendDaemon>::get(); }

QoS4SendDaemon::~QoS4SendDaemon() {
    if (timer_) timer_->stop();
}

void QoS4SendDaemon::put(const MessagePtr& packet) {
    if (!packet) {
        IMLOG(QStringLiteral("Invalid arg p==null."));
        return;
    }
    if (packet->fp.isEmpty()) {
        IMLOG(QStringLiteral("Invalid arg p.getFp() == null."));
        return;
    }
    const qint64 now = ToolKits::getTimeStampWithMillisecond_l();
    std::lock_guard<std::mutex> lock(mutex_);
    if (sentMessages_.contains(packet->fp))
        IMLOG(QStringLiteral("【ZIZEDO】【QoS】指纹为 %1 的消息已经放入了发送质量保证队列，该消息为何会重复？（生成的指纹码重复？还是重复put？）")
                  .arg(packet->fp));
    // A repeated fingerprint is logged but still accepted: the new packet replaces the old one and
    // its registration time starts again.
    sentMessages_.insert(packet->fp, packet);
    sendMessagesTimestamp_.insert(packet->fp, now);
}

void QoS4SendDaemon::remove(const QString& fp) {
    MessagePtr removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // take() yields a null pointer for an unknown fingerprint, so a second removal does
        // nothing and logs nothing. The local pointer keeps the packet alive for the log line
        // after the lock is released.
        removed = sentMessages_.take(fp);
        sendMessagesTimestamp_.remove(fp);
    }
    if (removed)
        IMLOG(QStringLiteral("【ZIZEDO】【QoS】指纹为%1的消息已成功从发送质量保证队列中移除(可能是收到接收方的应答也可能是达到了重传的次数上限)，重试次数=%2")
                  .arg(fp)
                  .arg(removed->getRetryCount()));
}

bool QoS4SendDaemon::exist(const QString& fp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sentMessages_.contains(fp);
}

// Returns a null pointer for an unknown fingerprint, so callers must test the result.
MessagePtr QoS4SendDaemon::fetchMsg(const QString& fp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sentMessages_.value(fp);
}

int QoS4SendDaemon::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(sentMessages_.size());
}

void QoS4SendDaemon::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    sentMessages_.clear();
    sendMessagesTimestamp_.clear();
}

void QoS4SendDaemon::startup(bool immediately) {
    stop();
    // The timer is kept, only stopped, so that a tick may stop its own daemon.
    if (!timer_) timer_ = TransportEnvironment::current().timers->createTimer([this] { run(); });
    timer_->start(std::chrono::milliseconds(kTickMs), true);
    running_ = true;
    if (immediately) run();
}

void QoS4SendDaemon::stop() {
    if (timer_) timer_->stop();
    running_ = false;
}

bool QoS4SendDaemon::isRunning() const { return running_; }

void QoS4SendDaemon::run() {
    // A nested call returns at once. The flag stays set while losses are reported, so a receiver
    // that calls startup(true) restarts the timer but gets no immediate tick.
    if (excuting_) return;
    excuting_ = true;
    QList<MessagePtr> lost;

    struct Entry {
        QString fp;
        MessagePtr packet;
        qint64 registered = 0;
    };
    QList<Entry> snapshot;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = sentMessages_.constBegin(); it != sentMessages_.constEnd(); ++it)
            snapshot.append({it.key(), it.value(), sendMessagesTimestamp_.value(it.key())});
    }
    // The sends below take the sender's lock, which registrations hold while they take ours:
    // never call out while holding the table.
    for (const Entry& e : snapshot) {
        if (!e.packet) {
            remove(e.fp);
            continue;
        }
        const qint64 now = ToolKits::getTimeStampWithMillisecond_l();
        qint64 created;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            created = e.packet->time;
        }
        // Age counts from the packet's own time, not from put(), and is tested before resending so
        // that an expired packet is not written again. At exactly 300000 ms it is still kept; at
        // 300001 ms it is lost.
        if (now - created > kLostAfterMs) {
            lost.append(MessageFactory::clone(*e.packet));
            remove(e.fp);
            continue;
        }
        // The loop does not renew the registration time, so a packet past the threshold is due at
        // every later tick. Seen at ages of 1000, 6000 and 11000 ms, it is skipped once and then
        // sent twice.
        if (now - e.registered > kResendAfterMs) {
            LocalUDPDataSender& sender = LocalUDPDataSender::sharedInstance();
            const int code = e.packet->msgType == MsgType::kDidRead ? sender.sendReadMessage(e.packet)
                                                                    : sender.sendCommonData(e.packet);
            // Only a send that returns 0 raises the counters. After a failure the packet stays in
            // the table for the next tick, and here age alone, not the retry count, ends the
            // attempts.
            if (code == 0) {
                ++resends_;
                std::lock_guard<std::mutex> lock(mutex_);
                e.packet->increaseRetryCount();
            } else {
                IMLOG(QStringLiteral("【ZIZEDO】【QoS】指纹为%1的消息包重传失败，它的重传次数之前已累计为%2(最多%3次).")
                          .arg(e.fp)
                          .arg(e.packet->getRetryCount())
                          .arg(6));
            }
        }
    }
    // mutex_ is free here and the lost packets are already out of the table, so the receiver may
    // call back into this class.
    if (!lost.isEmpty()) notifyMessageLost(lost);
    excuting_ = false;
}

void QoS4SendDaemon::notifyMessageLost(const QList<MessagePtr>& lost) {
    if (auto receiver = ClientCoreSDK::sharedInstance().messageQoSEvent()) receiver->messagesLost(lost);
}
