#pragma once
// The slow mode of a group chat: an ordinary member waits a number of seconds between texts,
// stickers and red packets. The date of the user's last one is kept under
// "Group_Last_Send_Message_Flag_<group id>_<user id>" (milliseconds on the network clock); a send
// that fails removes it, so it costs no waiting. While the countdown runs it is evaluated at once
// and then every second: no stored date, or the interval elapsed, allows sending.
//
// The send button shows "发送" or the remaining "%lds"; the more, emoji and voice buttons and the
// hold-to-talk button take no touches while waiting.

#include "foundation/Timer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace chat {

class SlowMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool canSendMsg READ canSendMsg NOTIFY changed)
    Q_PROPERTY(QString sendButtonTitle READ sendButtonTitle NOTIFY changed)
    Q_PROPERTY(qint64 remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(double barButtonsAlpha READ barButtonsAlpha NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)

public:
    // Where the last send date is kept; the user defaults unless replaced.
    struct DateStore {
        std::function<std::optional<qint64>(const QString& key)> get;
        std::function<void(const QString& key, qint64 ms)> set;
        std::function<void(const QString& key)> remove;
        static DateStore userDefaults();
    };

    SlowMode(QString gid, QString uid, std::shared_ptr<Clock> networkClock, std::shared_ptr<TimerFactory> timers,
             DateStore store = DateStore::userDefaults(), QObject* parent = nullptr);

    static QString storeKey(const QString& gid, const QString& uid);

    // The interval in whole seconds (0: off); a group with an interval starts the countdown,
    // without one sending is allowed and the countdown stops.
    void setInterval(qint64 seconds);
    qint64 interval() const { return interval_; }

    // The countdown (idempotent); it evaluates at once.
    void addTimer();
    void removeTimer();
    bool running() const { return timer_ && timer_->isActive(); }
    // One evaluation (the timer's tick).
    void countdownTimeWithSendMessage();

    // 0 (sent or about to be sent) stores now; any other result removes the date.
    void recordGroupLastSendMessageTime(int code);

    bool canSendMsg() const { return canSendMsg_; }
    // Whole seconds still to wait (0 when allowed).
    qint64 remainingSeconds() const;
    // "发送" (looked up) while allowed, else the remainder as "%lds".
    QString sendButtonTitle() const;
    double barButtonsAlpha() const { return canSendMsg_ ? 1.0 : 0.5; }
    // The toast shown when sending while waiting: the remainder in place of "xx".
    QString waitToastText() const;

signals:
    void changed();

private:
    std::optional<qint64> storedDate() const;
    void setCanSend(bool can, qint64 remaining);

    QString key_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<TimerFactory> timers_;
    DateStore store_;
    std::unique_ptr<Timer> timer_;
    qint64 interval_ = 0;
    bool canSendMsg_ = false;
    qint64 remaining_ = 0;
};

}  // namespace chat
