#pragma once
// The process-wide network-corrected clock. realDate() is the device time corrected by the
// offset an SNTP association measured against the time server while the network is reachable;
// otherwise the last corrected time carried forward by the time elapsed since boot, so that a
// device clock changed while offline does not move the client's times.
//
// Polling is polite: a time query goes out no more often than every 64 s, and an answer that
// would move the clock by more than a day is ignored.

#include "foundation/Reachability.h"
#include "foundation/SntpClient.h"
#include "foundation/SystemTimeEvents.h"
#include "foundation/Timer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The last corrected time and the uptime at which it was taken (seconds).
struct NewestNetTime {
    double netTime = 0;  // seconds since 1970; 0: nothing recorded yet
    double upTime = 0;   // seconds since boot when netTime was recorded
};

class GRealTimeUtil : public QObject {
    Q_OBJECT
public:
    using AssociationFactory =
        std::function<std::unique_ptr<TimeAssociation>(const QString& host, quint16 port, std::shared_ptr<Clock>)>;

    struct Config {
        QString host = QStringLiteral("pool.ntp.org");
        quint16 port = 123;
        std::shared_ptr<Clock> clock;                   // default: Clock::system()
        std::shared_ptr<TimerFactory> timers;           // default: TimerFactory::defaultFactory()
        std::shared_ptr<Reachability> reachability;     // default: Reachability::shared()
        std::shared_ptr<SystemTimeEvents> timeEvents;   // default: SystemTimeEvents::system()
        AssociationFactory makeAssociation;             // default: SntpAssociation
        double minQueryIntervalSeconds = 64;            // never query more often
        double pollWhileUnsetSeconds = 64;              // periodic query until an answer arrives
        double pollSeconds = 1024;                      // periodic query afterwards
        // No time server ("off"): the clock runs on the device time and uptime, asks nothing and
        // logs nothing.
        bool off = false;
    };

    // Starts at once: the reachability notifier, the association and one time query. Create and
    // destroy it on the main thread (the shared instance lives for the whole process).
    explicit GRealTimeUtil(Config config);
    ~GRealTimeUtil() override;

    // The shared clock, created on first use with the settings given to configureShared(). The
    // variable IMCLIENT_NTP_SERVER ("host", "host:port" or "off") overrides the time server.
    static GRealTimeUtil* shareInstance();
    // Settings for the shared clock (the time server host and port); only before its first use.
    static void configureShared(Config config);
    // Applies a time-server setting ("host", "host:port", "[v6]:port" or "off") to a configuration.
    static void applyTimeServerSetting(Config& config, const QString& setting);

    // The corrected current date (UTC time spec) and the same in seconds since 1970.
    QDateTime realDate();
    double realDateSeconds();

    void beginCheckTime();
    void updateRealTime();
    bool networkReachable() const;
    // Device minus server, seconds; 0 while there is no usable answer.
    double networkOffset() const;
    double uptime() const;
    void networkChanged(int status);
    void networkStatusChange(std::function<void(int)> block);

    bool noNetToNetNeedUpdateTime() const { return noNetToNetNeedUpdateTime_.load(); }
    void setNoNetToNetNeedUpdateTime(bool value) { noNetToNetNeedUpdateTime_.store(value); }
    NewestNetTime newestNetTime() const;

    QString realDateStr();
    QString realDateStrWithFormatterStr(const QString& format);
    // Seconds since 1970 of the local midnight that begins the day of realDate().
    qint64 realDateOrigin();

    static QString timeStrFromDate(const QDateTime& date, const QString& format);
    static double timeStrToLongLongWithStr(const QString& text, const QString& format);
    static QString timeStrFromLongDate(qint64 seconds);
    static QString timeStrFromLongDate(qint64 seconds, const QString& format);
    static double realDateTimeInterval();
    static void beginNetReachableCheck();
    // Seconds by which the date is later than the shared clock's realDate (negative if earlier).
    static double timeIntervalSinceRealDate(const QDateTime& date);

signals:
    // A time query went out (main thread).
    void timeQuerySent();

private:
    void createAssociation();
    bool queryAllowedNow();
    bool acceptAnswer(double candidateOffset);
    double currentOffset() const;
    double correctedSecondsWithoutRecording() const;
    void armPoll();

    Config config_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<TimerFactory> timers_;
    std::shared_ptr<Reachability> reachability_;
    std::shared_ptr<SystemTimeEvents> timeEvents_;

    mutable std::mutex recordMutex_;
    NewestNetTime record_;

    std::mutex blockMutex_;
    std::function<void(int)> netStatusBlock_;

    std::atomic<bool> noNetToNetNeedUpdateTime_{false};
    std::unique_ptr<TimeAssociation> association_;  // main thread
    std::atomic<double> offset_;                    // of the current association; +inf: unusable
    double lastQueryUptime_ = -1;  // main thread
    std::unique_ptr<Timer> pollTimer_;
    double pollInterval_ = 0;
};
