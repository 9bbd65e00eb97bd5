/*
 * Keeps a clock whose time is the device time minus a measured offset. The constructor fills in
 * default collaborators, then sets up the association, event connections and poll timer on the
 * main queue. Queries start from the poll, from time or zone changes and from the network coming
 * back, and each must pass the shared rate limit. An accepted answer lands in the atomic offset_,
 * which readers combine with reachability. Each realDateSeconds() call under a usable offset also
 * refreshes record_, the base from which time is carried forward by uptime when there is no offset
 * or network.
 */
#include "foundation/GRealTimeUtil.h"

#include "foundation/DateFormat.h"
#include "foundation/Log.h"
#include "foundation/Queue.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace {
constexpr double kMaxAnswerMoveSeconds = 24 * 60 * 60;

// Guards sharedConfig, which is copied once when the shared clock is built; later changes to it do
// not reach that clock.
std::mutex sharedMutex;
GRealTimeUtil::Config sharedConfig;
}  // namespace

// Infinity stands for "no answer yet". Readers test with isfinite(), so an offset of exactly 0
// still counts as a valid measurement.
GRealTimeUtil::GRealTimeUtil(Config config)
    : config_(std::move(config)), offset_(std::numeric_limits<double>::infinity()) {
    clock_ = config_.clock ? config_.clock : Clock::system();
    timers_ = config_.timers ? config_.timers : TimerFactory::defaultFactory();
    reachability_ = config_.reachability ? config_.reachability : Reachability::shared();
    timeEvents_ = config_.timeEvents ? config_.timeEvents : SystemTimeEvents::system();
    // The default association is moved to the application's thread because a QObject handles its
    // events in the thread it lives in, and this constructor may run on another one.
    if (!config_.makeAssociation) {
        config_.makeAssociation = [](const QString& host, quint16 port, std::shared_ptr<Clock> clock) {
            auto association = std::make_unique<SntpAssociation>(host, port, std::move(clock));
            if (QCoreApplication::instance())
                association->moveToThread(QCoreApplication::instance()->thread());
            return std::unique_ptr<TimeAssociation>(std::move(association));
        };
    }
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());

    // The socket side lives on the main thread.
    Queue::main()->dispatch([this] {
        // Reachability is wired up before the "off" test, so a block given to
        // networkStatusChange() is still called when no time server is used.
        reachability_->startNotifier();
        connect(reachability_.get(), &Reachability::statusChanged, this, &GRealTimeUtil::networkChanged);
        if (config_.off)
            return;  // no association: no query, no poll, nothing to log
        createAssociation();
        beginCheckTime();
        connect(timeEvents_.get(), &SystemTimeEvents::significantTimeChange, this, &GRealTimeUtil::updateRealTime);
        connect(timeEvents_.get(), &SystemTimeEvents::timeZoneChanged, this, &GRealTimeUtil::updateRealTime);
        timeEvents_->start();
        // The tick hops to the main queue because the association and the last query time belong
        // to the main thread. Arming again after each tick lets the interval go from 64 s to 1024
        // s once an answer has arrived.
        pollTimer_ = timers_->createTimer([this] {
            Queue::main()->dispatch([this] {
                beginCheckTime();
                armPoll();
            });
        });
        armPoll();
    });
}

GRealTimeUtil::~GRealTimeUtil() = default;

GRealTimeUtil* GRealTimeUtil::shareInstance() {
    // A function-local static is initialised once even when several threads ask at the same time.
    // The lock covers only the copy of the settings, not the construction.
    static GRealTimeUtil* instance = [] {
        Config config;
        {
            std::lock_guard<std::mutex> lock(sharedMutex);
            config = sharedConfig;
        }
        applyTimeServerSetting(config, qEnvironmentVariable("IMCLIENT_NTP_SERVER"));
        return new GRealTimeUtil(config);  // lives for the whole process
    }();
    return instance;
}

void GRealTimeUtil::applyTimeServerSetting(Config& config, const QString& setting) {
    const QString env = setting.trimmed();
    if (env.isEmpty())
        return;
    if (env.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        config.off = true;
        return;
    }
    // A port only after a host name, an IPv4 address or a bracketed IPv6 address.
    const qsizetype colon = env.lastIndexOf(QLatin1Char(':'));
    // Decides whether the last colon starts a port. "myhost:1123" has a single colon and
    // "[::1]:1123" has a bracket before it, so both carry port 1123; "fe80::1" has neither and is
    // taken whole as a host.
    const bool onePortColon =
        colon > 0 && (env.count(QLatin1Char(':')) == 1 || env.at(colon - 1) == QLatin1Char(']'));
    bool ok = false;
    const uint port = onePortColon ? env.mid(colon + 1).toUInt(&ok) : 0;
    const bool hasPort = ok && port > 0 && port < 65536;
    QString host = hasPort ? env.left(colon) : env;
    // The brackets only separate an IPv6 address from its port, so "[::1]" is stored as "::1".
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    config.host = host;
    if (hasPort)
        config.port = quint16(port);
}

void GRealTimeUtil::configureShared(Config config) {
    std::lock_guard<std::mutex> lock(sharedMutex);
    sharedConfig = std::move(config);
}

// realDate -------------------------------------------------------------------------------------

double GRealTimeUtil::currentOffset() const { return offset_.load(); }

// Picks one of three sources. With network and offset it returns device minus offset: device
// 1000.5 and offset 2.5 give 998. Otherwise it extends the record, and with no record it falls
// back to device time. The lock keeps netTime and upTime a matching pair for callers on different
// threads.
double GRealTimeUtil::realDateSeconds() {
    const double device = double(clock_->nowMs()) / 1000.0;
    const double offset = currentOffset();
    const double up = clock_->uptime();
    std::lock_guard<std::mutex> lock(recordMutex_);
    if (networkReachable() && std::isfinite(offset)) {
        const double corrected = device - offset;
        record_ = {corrected, up};
        return corrected;
    }
    // The device clock plays no part here: a record of 998 taken at uptime 50 reads 1028 at uptime
    // 80, whatever the user set meanwhile.
    if (record_.netTime != 0)
        return record_.netTime + (up - record_.upTime);
    // Device time becomes the base, so later calls without an offset advance by uptime from this
    // first reading.
    record_ = {device, up};
    return device;
}

QDateTime GRealTimeUtil::realDate() {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(realDateSeconds() * 1000.0 + 0.5)), Qt::UTC);
}

// Chooses its source like realDateSeconds() but leaves record_ untouched, so judging an answer
// does not itself set the base that later readings build on.
double GRealTimeUtil::correctedSecondsWithoutRecording() const {
    const double device = double(clock_->nowMs()) / 1000.0;
    const double offset = currentOffset();
    std::lock_guard<std::mutex> lock(recordMutex_);
    if (networkReachable() && std::isfinite(offset))
        return device - offset;
    if (record_.netTime != 0)
        return record_.netTime + (clock_->uptime() - record_.upTime);
    return device;
}

NewestNetTime GRealTimeUtil::newestNetTime() const {
    std::lock_guard<std::mutex> lock(recordMutex_);
    return record_;
}

bool GRealTimeUtil::networkReachable() const { return reachability_->currentStatus() != Reachability::NotReachable; }

double GRealTimeUtil::networkOffset() const {
    const double offset = currentOffset();
    return std::isfinite(offset) ? offset : 0.0;
}

double GRealTimeUtil::uptime() const { return clock_->uptime(); }

// Queries ----------------------------------------------------------------------------------------

void GRealTimeUtil::createAssociation() {
    auto association = config_.makeAssociation(config_.host, config_.port, clock_);
    if (association) {
        // Every answer passes our check; a taken one becomes the clock's offset.
        association->acceptAnswer = [this](double candidate) {
            if (!acceptAnswer(candidate))
                return false;
            offset_.store(candidate);
            return true;
        };
    }
    // Until the new association answers, readings continue from record_, if there is one.
    offset_.store(std::numeric_limits<double>::infinity());  // a new association knows nothing yet
    association_ = std::move(association);
}

// Returning true also marks a query as sent, so call it once and only right before sending. With
// the default limit of 64 s, a query at uptime 100 blocks one at 130. A negative lastQueryUptime_
// means none has gone out.
bool GRealTimeUtil::queryAllowedNow() {
    const double now = clock_->uptime();
    if (lastQueryUptime_ >= 0 && now >= 0 && now - lastQueryUptime_ < config_.minQueryIntervalSeconds) {
        IMLOG(QStringLiteral("time query skipped: the last one went out %1 s ago")
                  .arg(now - lastQueryUptime_, 0, 'f', 1));
        return false;
    }
    lastQueryUptime_ = now;
    return true;
}

// Compares the time the candidate would produce with the current one. A step of 90000 s exceeds
// 86400 and is refused; the previous offset then stays in force. With neither offset nor record
// the comparison is against plain device time.
bool GRealTimeUtil::acceptAnswer(double candidateOffset) {
    const double current = correctedSecondsWithoutRecording();
    const double proposed = double(clock_->nowMs()) / 1000.0 - candidateOffset;
    if (std::fabs(proposed - current) > kMaxAnswerMoveSeconds) {
        IMLOG(QStringLiteral("time answer ignored: it would move the clock by %1 s")
                  .arg(proposed - current, 0, 'f', 0));
        return false;
    }
    return true;
}

void GRealTimeUtil::beginCheckTime() {
    Queue::main()->dispatch([this] {
        // The association is tested first, since queryAllowedNow() would otherwise use up the
        // allowance without a query going out.
        if (!association_ || !queryAllowedNow())
            return;
        association_->sendTimeQuery();
        emit timeQuerySent();
    });
}

void GRealTimeUtil::updateRealTime() {
    Queue::main()->dispatch([this] {
        if (!association_)
            return;
        // A refresh inside the polling limit does nothing at all (also no new association, which
        // would forget the offset without asking again).
        if (!queryAllowedNow())
            return;
        // With the flag set, the refresh starts from a new association and drops the old offset;
        // without it the old offset serves until the next answer.
        if (noNetToNetNeedUpdateTime_.load())
            createAssociation();
        association_->sendTimeQuery();
        emit timeQuerySent();
    });
}

void GRealTimeUtil::armPoll() {
    const double wanted = std::isfinite(currentOffset()) ? config_.pollSeconds : config_.pollWhileUnsetSeconds;
    const double interval = std::max(wanted, config_.minQueryIntervalSeconds);
    // A running timer is restarted only when the interval changes, so arming again does not push
    // back a pending tick.
    if (pollTimer_ && (!pollTimer_->isActive() || interval != pollInterval_)) {
        pollInterval_ = interval;
        pollTimer_->startSeconds(interval, true);
    }
}

void GRealTimeUtil::networkChanged(int status) {
    std::function<void(int)> block;
    {
        std::lock_guard<std::mutex> lock(blockMutex_);
        // The block is copied and then called outside the lock, so it may itself call
        // networkStatusChange() without deadlocking.
        block = netStatusBlock_;
    }
    if (block)
        block(status);
    if (config_.off)
        return;  // nothing to refresh
    switch (status) {
    case Reachability::ReachableViaWiFi:
        IMLOG(QStringLiteral("routerReachability ReachableViaWiFi"));
        updateRealTime();
        break;
    case Reachability::ReachableViaWWAN:
        IMLOG(QStringLiteral("routerReachability ReachableViaWWAN"));
        updateRealTime();
        break;
    case Reachability::NotReachable:
        IMLOG(QStringLiteral("routerReachability NotReachable"));
        break;
    default:
        break;
    }
}

void GRealTimeUtil::networkStatusChange(std::function<void(int)> block) {
    std::lock_guard<std::mutex> lock(blockMutex_);
    netStatusBlock_ = std::move(block);
}

// Texts ------------------------------------------------------------------------------------------

QString GRealTimeUtil::realDateStr() { return realDateStrWithFormatterStr(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString GRealTimeUtil::realDateStrWithFormatterStr(const QString& format) {
    return DateFormat::format(realDate(), format);
}

// The day is decided in local time. In a UTC+8 zone, 17:00 UTC on 1 January is already 01:00 on
// the 2nd, so the result is 16:00 UTC on the 1st.
qint64 GRealTimeUtil::realDateOrigin() {
    const QDateTime local = DateFormat::toLocal(realDate());
    return QDateTime(local.date(), QTime(0, 0), DateFormat::deviceTimeZone()).toSecsSinceEpoch();
}

QString GRealTimeUtil::timeStrFromDate(const QDateTime& date, const QString& format) {
    return DateFormat::format(date, format);
}

// Unreadable text gives 0, which cannot be told from a text that means 1970-01-01 00:00 UTC.
double GRealTimeUtil::timeStrToLongLongWithStr(const QString& text, const QString& format) {
    const QDateTime parsed = DateFormat::parse(text, format);
    return parsed.isValid() ? double(parsed.toMSecsSinceEpoch()) / 1000.0 : 0.0;
}

QString GRealTimeUtil::timeStrFromLongDate(qint64 seconds) {
    return timeStrFromLongDate(seconds, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString GRealTimeUtil::timeStrFromLongDate(qint64 seconds, const QString& format) {
    return DateFormat::format(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), format);
}

double GRealTimeUtil::realDateTimeInterval() { return shareInstance()->realDateSeconds(); }

void GRealTimeUtil::beginNetReachableCheck() { Reachability::shared()->startNotifier(); }

// Reads the shared clock, so the call may create it and, like any realDateSeconds() call, may
// update its record.
double GRealTimeUtil::timeIntervalSinceRealDate(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0 - shareInstance()->realDateSeconds();
}
