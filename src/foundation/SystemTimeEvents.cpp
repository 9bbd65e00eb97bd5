/*
 * Turns two Linux mechanisms into Qt signals: a cancellable timerfd reports that the clock was
 * set, and a file watcher reports a changed time zone. After start, both run from the main
 * thread's event loop and are independent, so the zone watch still works when the timer cannot be
 * set up. File notices are only hints: a key describing the zone is compared with the last one
 * before a signal goes out. The instance from system() is shared by the whole process.
 */
#include "foundation/SystemTimeEvents.h"

#include "foundation/Log.h"
#include "foundation/Queue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <cerrno>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

class LinuxSystemTimeEvents final : public SystemTimeEvents {
public:
    ~LinuxSystemTimeEvents() override {
        // The notifier has to go before its descriptor is closed. Left to the QObject parent, it
        // would be deleted only after this body, while still registered for a closed descriptor.
        delete notifier_;
        if (fd_ >= 0)
            ::close(fd_);
    }

    void start() override {
        Queue::main()->dispatch([this] {
            if (started_)
                return;
            started_ = true;
            startClockWatch();
            startZoneWatch();
        });
    }

private:
    void startClockWatch() {
        fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) {
            IMLOG(QStringLiteral("timerfd_create failed: clock changes are not noticed"));
            return;
        }
        if (!arm()) {
            ::close(fd_);
            // Back to -1 so that the destructor does not close the descriptor a second time.
            fd_ = -1;
            return;
        }
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            uint64_t expirations = 0;
            const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
            // A clock that was set makes the read fail with ECANCELED; an ordinary expiry would
            // return a count and raise no signal. The descriptor is non-blocking, so a wake-up
            // with nothing to read cannot stall the main thread.
            if (n < 0 && errno == ECANCELED) {
                arm();
                emit significantTimeChange();
            }
        });
    }

    // An absolute timer far in the future that the kernel cancels when the clock is set.
    bool arm() {
        itimerspec spec{};
        spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
            IMLOG(QStringLiteral("timerfd_settime failed: clock changes are not noticed"));
            return false;
        }
        return true;
    }

    void startZoneWatch() {
        watcher_ = new QFileSystemWatcher(this);
        const QStringList paths{QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone")};
        for (const QString& p : paths)
            if (QFileInfo::exists(p))
                watcher_->addPath(p);
        if (QFileInfo::exists(QStringLiteral("/etc")))
            watcher_->addPath(QStringLiteral("/etc"));  // /etc/localtime is usually replaced, not edited
        auto changed = [this] {
            const QString key = zoneKey();
            // Watching /etc also brings notices about unrelated entries, and one replaced file may
            // cause both a file and a directory notice. Since the key is updated at once, the
            // second notice finds no difference.
            const bool differs = key != lastZoneKey_;
            lastZoneKey_ = key;
            // Re-add files that were replaced (the watcher drops them).
            for (const QString& p : {QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone")})
                if (QFileInfo::exists(p) && !watcher_->files().contains(p))
                    watcher_->addPath(p);
            if (differs) {
                // Refreshes the C library's zone data before the slots run, so they can already
                // work with the new zone.
                tzset();
                emit timeZoneChanged();
            }
        };
        lastZoneKey_ = zoneKey();
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    }

    // What identifies the configured zone: the link target (or the file's time stamp when it
    // is a copy) and the name in /etc/timezone.
    static QString zoneKey() {
        const QFileInfo localtime(QStringLiteral("/etc/localtime"));
        QFile tzName(QStringLiteral("/etc/timezone"));
        QString name;
        if (tzName.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(tzName.readAll()).trimmed();
        // A link to /usr/share/zoneinfo/Europe/Paris gives "<target>|<ms>|Europe/Paris". For a
        // plain file the first part is empty, and the time stamp and name have to show the change.
        return localtime.symLinkTarget() + QLatin1Char('|') +
               QString::number(localtime.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') + name;
    }

    bool started_ = false;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QString lastZoneKey_;
};

}  // namespace

std::shared_ptr<SystemTimeEvents> SystemTimeEvents::system() {
    static const std::shared_ptr<SystemTimeEvents> instance = [] {
        // Kept to the end of the process (never destroyed after the application object).
        std::shared_ptr<SystemTimeEvents> e(new LinuxSystemTimeEvents, [](SystemTimeEvents*) {});
        // The first caller may be on another thread. The notifier and watcher are created in
        // start() on the main thread as children of this object, and Qt requires parent and child
        // to share a thread.
        if (QCoreApplication::instance())
            e->moveToThread(QCoreApplication::instance()->thread());
        return e;
    }();
    return instance;
}
