/*
 * Remembers what has already been received in two independent memories that share one mutex.
 * Packet fingerprints map to a time and are also queued in order_, so they can leave by age in
 * run() or by count in putImpl(). Source fingerprints carry no time and leave only by count, by
 * removeSourceFp() or by clear(). In both memories the hash answers lookups and the deque gives
 * the eviction order, so the two must change together.
 */
#include "transport/QoS4ReciveDaemon.h"

#include "foundation/Log.h"
#include "transport/ToolKits.h"
#include "transport/TransportEnvironment.h"

QoS4ReciveDaemon& QoS4ReciveDaemon::sharedInstance() { return SharedInstance<QoS4ReciveDaemon>::get(); }

QoS4ReciveDaemon::~QoS4ReciveDaemon() {
    if (timer_) timer_->stop();
}

bool QoS4ReciveDaemon::hasRecieved(const QString& fp) const {
    if (fp.isEmpty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return recievedMessages_.contains(fp);
}

void QoS4ReciveDaemon::addRecieved(const std::shared_ptr<Message>& packet) {
    if (packet) addRecievedWithFingerPrint(packet->fp);
}

void QoS4ReciveDaemon::addRecievedWithFingerPrint(const QString& fp) {
    if (fp.isEmpty()) {
        IMLOG(QStringLiteral("【ZIZEDO】无效的 fp==null!"));
        return;
    }
    const qint64 now = ToolKits::getTimeStampWithMillisecond_l();
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated fingerprint keeps its first time and place. Queuing it twice would let the older
    // entry in order_ evict it too early.
    if (recievedMessages_.contains(fp)) return;
    putImpl(fp, now);
}

// The caller must hold mutex_, which is not recursive, and must have checked that fp is new. With
// 20000 entries stored, one more insert drops the front one.
void QoS4ReciveDaemon::putImpl(const QString& fp, qint64 now) {
    recievedMessages_.insert(fp, now);
    order_.push_back(fp);
    // Beyond the limit the oldest fingerprints go first.
    while (recievedMessages_.size() > kMaxEntries && !order_.empty()) {
        recievedMessages_.remove(order_.front());
        order_.pop_front();
    }
}

bool QoS4ReciveDaemon::hasRecievedSourceFp(const QString& sourceFp) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sourceFpSet_.contains(sourceFp);
}

void QoS4ReciveDaemon::addRecievedWithSourceFp(const QString& sourceFp) {
    if (sourceFp.isEmpty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (sourceFpSet_.contains(sourceFp)) return;
    sourceFpSet_.insert(sourceFp);
    sourceFps_.push_back(sourceFp);
    while (int(sourceFps_.size()) > kMaxSourceFps) {
        sourceFpSet_.remove(sourceFps_.front());
        sourceFps_.pop_front();
    }
}

void QoS4ReciveDaemon::removeSourceFp(const QString& sourceFp) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The set settles the common case of an unknown fingerprint without a scan. A known one is in
    // the deque exactly once, so the loop can stop after the first erase.
    if (!sourceFpSet_.remove(sourceFp)) return;
    for (auto it = sourceFps_.begin(); it != sourceFps_.end(); ++it) {
        if (*it == sourceFp) {
            sourceFps_.erase(it);
            break;
        }
    }
}

void QoS4ReciveDaemon::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    recievedMessages_.clear();
    order_.clear();
    sourceFpSet_.clear();
    sourceFps_.clear();
}

int QoS4ReciveDaemon::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(recievedMessages_.size());
}

int QoS4ReciveDaemon::sourceFpCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(sourceFps_.size());
}

void QoS4ReciveDaemon::startup(bool immediately) {
    stop();
    {
        // Every kept fingerprint is stamped afresh, so time spent stopped does not count towards
        // its age. The block ends before run(), which locks the same mutex.
        const qint64 now = ToolKits::getTimeStampWithMillisecond_l();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = recievedMessages_.begin(); it != recievedMessages_.end(); ++it) it.value() = now;
    }
    // The timer is created once and reused by later starts. Its callback holds a bare this, which
    // is why the destructor stops it.
    if (!timer_) timer_ = TransportEnvironment::current().timers->createTimer([this] { run(); });
    timer_->start(std::chrono::milliseconds(kPurgeIntervalMs), true);
    running_ = true;
    if (immediately) run();
}

void QoS4ReciveDaemon::stop() {
    if (timer_) timer_->stop();
    running_ = false;
}

bool QoS4ReciveDaemon::isRunning() const { return running_; }

void QoS4ReciveDaemon::run() {
    if (excuting_) return;
    excuting_ = true;
    const qint64 now = ToolKits::getTimeStampWithMillisecond_l();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = recievedMessages_.begin(); it != recievedMessages_.end();) {
            // An age of 599999 ms stays and 600000 ms goes. Until a purge runs, an expired
            // fingerprint still counts as received.
            if (now - it.value() > kKeepMs - 1)
                it = recievedMessages_.erase(it);
            else
                ++it;
        }
        // order_ is rebuilt without the purged fingerprints. A leftover would become a second
        // entry if the same fingerprint arrived again.
        std::deque<QString> kept;
        for (const QString& fp : order_)
            if (recievedMessages_.contains(fp)) kept.push_back(fp);
        order_.swap(kept);
    }
    excuting_ = false;
}
