/*
 * Works out whether the user may send now from three things: the interval, the stored date of the
 * last send and the network clock. setInterval starts or stops the one-second timer, each tick
 * runs countdownTimeWithSendMessage, and setCanSend emits changed when the result differs. The
 * date lives in the store, not in the object, so a wait goes on when the chat is reopened.
 */
#include "chat/group/SlowMode.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace chat {

SlowMode::DateStore SlowMode::DateStore::userDefaults() {
    DateStore s;
    s.get = [](const QString& key) -> std::optional<qint64> {
        if (!UserDefaults::contains(key)) return std::nullopt;
        bool ok = false;
        const qint64 ms = UserDefaults::value(key).toLongLong(&ok);
        // A stored value that is not a number counts as no date, which allows sending.
        return ok ? std::optional<qint64>(ms) : std::nullopt;
    };
    s.set = [](const QString& key, qint64 ms) { UserDefaults::setValue(key, ms); };
    s.remove = [](const QString& key) { UserDefaults::remove(key); };
    return s;
}

SlowMode::SlowMode(QString gid, QString uid, std::shared_ptr<Clock> networkClock, std::shared_ptr<TimerFactory> timers,
                   DateStore store, QObject* parent)
    : QObject(parent),
      key_(storeKey(gid, uid)),
      clock_(std::move(networkClock)),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()),
      store_(std::move(store)) {}

QString SlowMode::storeKey(const QString& gid, const QString& uid) {
    return QStringLiteral("Group_Last_Send_Message_Flag_%1_%2").arg(gid, uid);
}

void SlowMode::setInterval(qint64 seconds) {
    interval_ = std::max<qint64>(0, seconds);
    if (interval_ > 0) {
        addTimer();
    } else {
        removeTimer();
        setCanSend(true, 0);
    }
}

void SlowMode::addTimer() {
    if (!timer_) timer_ = timers_->createTimer([this] { countdownTimeWithSendMessage(); });
    // A timer that already runs is left alone, so a changed interval is not evaluated here but on
    // the next tick or by an explicit countdownTimeWithSendMessage.
    if (!timer_->isActive()) {
        timer_->start(std::chrono::seconds(1), true);
        countdownTimeWithSendMessage();
    }
}

void SlowMode::removeTimer() {
    if (timer_) timer_->stop();
    timer_.reset();
    // running() has changed, though canSendMsg and the remainder may not have.
    emit changed();
}

std::optional<qint64> SlowMode::storedDate() const { return store_.get ? store_.get(key_) : std::nullopt; }

void SlowMode::countdownTimeWithSendMessage() {
    const auto date = storedDate();
    if (!date || interval_ <= 0) {
        setCanSend(true, 0);
        return;
    }
    // Whole seconds, truncated toward zero; a date in the future counts as just now.
    const qint64 elapsed = std::max<qint64>(0, (clock_->nowMs() - *date) / 1000);
    // With an interval of 30 and a date 12.4 s ago, elapsed is 12 and 18 s remain; at 30 sending
    // is allowed again.
    if (interval_ <= elapsed) setCanSend(true, 0);
    else setCanSend(false, interval_ - elapsed);
}

void SlowMode::recordGroupLastSendMessageTime(int code) {
    if (!store_.set || !store_.remove) return;
    if (code == 0) store_.set(key_, clock_->nowMs());
    else store_.remove(key_);
}

void SlowMode::setCanSend(bool can, qint64 remaining) {
    if (can == canSendMsg_ && remaining == remaining_) return;
    canSendMsg_ = can;
    remaining_ = remaining;
    emit changed();
}

qint64 SlowMode::remainingSeconds() const { return canSendMsg_ ? 0 : remaining_; }

QString SlowMode::sendButtonTitle() const {
    return canSendMsg_ ? mlxTr(QStringLiteral("发送")) : QStringLiteral("%1s").arg(remaining_);
}

QString SlowMode::waitToastText() const {
    // The remainder as the send button would count it now.
    qint64 remaining = remaining_;
    // Computed afresh because remaining_ is only as new as the last evaluation; the result is held
    // at 0 or more below.
    if (const auto date = storedDate(); date && interval_ > 0)
        remaining = interval_ - std::max<qint64>(0, (clock_->nowMs() - *date) / 1000);
    return mlxTr(QStringLiteral("慢速模式已启用，您可以在xx秒发送下一条消息"))
        .replace(QStringLiteral("xx"), QString::number(std::max<qint64>(0, remaining)));
}

}  // namespace chat
