#pragma once
// Notices of a changed device clock (set by the user or by time synchronisation) and of a
// changed system time zone. The base class only carries the signals (tests emit them
// directly); system() watches the real system.

#include <QObject>
#include <memory>

class SystemTimeEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() {}

    // Linux: a CLOCK_REALTIME timerfd cancelled on clock changes, and /etc/localtime watched
    // for time-zone changes. Signals arrive on the main thread.
    static std::shared_ptr<SystemTimeEvents> system();

signals:
    void significantTimeChange();
    void timeZoneChanged();
};
