/*
 * Reads facts about the machine from uname, sysconf, statvfs, getifaddrs and the text files under
 * /proc and /sys, and offers them through shared managers. Reads of system files go through
 * SystemFiles, so setting another root redirects them to a prepared tree. Model data comes from a
 * fixed table in which DeviceDataLibrery selects one row. The battery manager polls its source
 * with a timer and tells its delegate about changes; the network manager picks addresses from the
 * list its source delivers. Missing values are reported as -1, 0, an empty text or a fixed word,
 * depending on the method.
 */
#include "foundation/DeviceInfo.h"

#include "foundation/AppPaths.h"
#include "foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>
#include <array>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

// System files ---------------------------------------------------------------------------------

namespace {
// Guards filesRoot, which setRoot may change while another thread reads a file.
std::mutex rootMutex;
QString filesRoot = QStringLiteral("/");

// A file that cannot be opened gives the same empty bytes as an empty file; callers notice it when
// the number or word they expect is not there.
QByteArray readSystemFile(const QString& absolute) {
    QFile f(SystemFiles::path(absolute));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// A value of /proc/meminfo in bytes; -1 when missing.
qint64 meminfo(const char* key) {
    const QList<QByteArray> lines = readSystemFile(QStringLiteral("/proc/meminfo")).split('\n');
    // The colon belongs to the prefix: "Active:" must not match the line "Active(anon):".
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : lines) {
        if (!line.startsWith(prefix))
            continue;
        // "MemTotal:   16384 kB" leaves "16384 kB" once the prefix is cut and the blanks are
        // reduced; the first part times 1024 gives 16777216 bytes.
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        bool ok = false;
        const qint64 kb = parts.value(0).toLongLong(&ok);
        return ok ? kb * 1024 : -1;
    }
    return -1;
}
}  // namespace

namespace SystemFiles {
void setRoot(const QString& root) {
    std::lock_guard<std::mutex> lock(rootMutex);
    // An empty root returns to the real file system.
    filesRoot = root.isEmpty() ? QStringLiteral("/") : root;
}
QString root() {
    std::lock_guard<std::mutex> lock(rootMutex);
    return filesRoot;
}
QString path(const QString& absolute) {
    const QString r = root();
    // The leading slash is cut because QDir::filePath returns an absolute path unchanged, which
    // would ignore the root. With root /tmp/x, /proc/stat becomes /tmp/x/proc/stat.
    return r == QLatin1String("/") ? absolute : QDir(r).filePath(absolute.mid(1));
}
}  // namespace SystemFiles

// Model table ----------------------------------------------------------------------------------

namespace {

// One model. The texts point to string literals, which live as long as the program; a field that
// is not filled in stays empty or 0.
struct ModelRow {
    const char* name = "";
    const char* initial = "";
    const char* latest = "";
    unsigned capacity = 0;
    double voltage = 0;
    const char* cpu = "";
};

// Built once, on the first call. The row numbers are shared with machineRows, so a row inserted in
// the middle shifts all later models unless that map is changed too. Later assignments overwrite
// earlier ones, so the general names come first and the detailed rows last.
const std::array<ModelRow, DeviceDataLibrery::kRows>& modelTable() {
    static const auto table = [] {
        std::array<ModelRow, DeviceDataLibrery::kRows> t{};
        const char* phones[] = {
            "iPhone 1G", "iPhone 3G", "iPhone 3GS", "iPhone 4", "iPhone 4", "iPhone 4 (CDMA)", "iPhone 4S",
            "iPhone 5", "iPhone 5", "iPhone 5c", "iPhone 5s", "iPhone 6 Plus", "iPhone 6", "iPhone 6s",
            "iPhone 6s Plus", "iPhone SE", "国行/日版/港行 iPhone 7", "国行/日版/港行 iPhone 7 Plus",
            "美版/台版 iPhone 7", "美版/台版 iPhone 7 Plus", "国行/日版 iPhone 8", "美版/台版 iPhone 8",
            "国行/日版 iPhone 8 Plus", "国行/日版 iPhone X", "美版/台版 iPhone 8 Plus", "iPhone XS",
            "美版/台版 iPhone X", "国行 iPhone XS", "iPhone XS Max", "iPhone XR", "iPhone 11", "iPhone 11 Pro",
            "iPhone 11 Pro Max", "iPhone SE 2", "iPhone 12 mini", "iPhone 12", "iPhone 12 Pro",
            "iPhone 12 Pro Max", "iPhone 13 mini", "iPhone 13", "iPhone 13 Pro", "iPhone 13 Pro Max"};
        // The bound is the number of names in phones, and the iPod rows start at the same number,
        // 42; a new phone name changes both and the rows after them.
        for (unsigned i = 0; i < 42; ++i)
            t[i].name = phones[i];
        const char* pods[] = {"iPod Touch 1G", "iPod Touch 2G", "iPod Touch 3G", "iPod Touch 4G",
                              "iPod Touch 5G", "iPod Touch 6G", "iPod Touch 7G"};
        for (unsigned i = 0; i < 7; ++i)
            t[42 + i].name = pods[i];
        for (unsigned i = 49; i < 88; ++i)
            t[i].name = "iPad";
        // Has to follow the loop, which gives row 71 the general name.
        t[71].name = "iPad Mini (WiFi)";
        t[88].name = "appleTV2";
        t[89].name = "appleTV3";
        t[90].name = "appleTV4";
        t[91].name = "i386Simulator";
        t[92].name = "x86_64Simulator";
        // The last row filled, so kRows must be at least 94.
        t[93] = {"Unknown", "Unknown", "Unknown", 0, 0, "Unknown"};
        // Assigns the whole row, including the name set above, so the name has to be repeated
        // here.
        t[0] = {"iPhone 1G", "1.0", "3.1.3", 1400, 3.7, "ARM 1176JZ"};
        t[12] = {"iPhone 6", "8.0", "12.x", 1810, 3.82, "Apple A8"};
        t[23] = {"国行/日版 iPhone X", "11.0.1", "", 2716, 3.81, "Apple A11"};
        t[29] = {"iPhone XR", "12.0", "", 2942, 0, "A12 Bionic"};
        return t;
    }();
    return table;
}

// Maps a machine identifier to its row in modelTable. Several identifiers may share a row, as
// iPhone5,3 and iPhone5,4 share row 9. The numbers do not always follow the identifiers:
// iPhone10,6 is row 26 while iPhone11,2 is row 25.
const QHash<QString, unsigned>& machineRows() {
    static const QHash<QString, unsigned> rows = {
        {"iPhone1,1", 0},   {"iPhone1,2", 1},   {"iPhone2,1", 2},   {"iPhone3,1", 3},   {"iPhone3,2", 4},
        {"iPhone3,3", 5},   {"iPhone4,1", 6},   {"iPhone5,1", 7},   {"iPhone5,2", 8},   {"iPhone5,3", 9},
        {"iPhone5,4", 9},   {"iPhone6,1", 10},  {"iPhone6,2", 10},  {"iPhone7,1", 11},  {"iPhone7,2", 12},
        {"iPhone8,1", 13},  {"iPhone8,2", 14},  {"iPhone8,4", 15},  {"iPhone9,1", 16},  {"iPhone9,2", 17},
        {"iPhone9,3", 18},  {"iPhone9,4", 19},  {"iPhone10,1", 20}, {"iPhone10,4", 21}, {"iPhone10,2", 22},
        {"iPhone10,3", 23}, {"iPhone10,5", 24}, {"iPhone11,2", 25}, {"iPhone10,6", 26}, {"iPhone11,4", 28},
        {"iPhone11,6", 28}, {"iPhone11,8", 29}, {"iPhone12,1", 30}, {"iPhone12,3", 31}, {"iPhone12,5", 32},
        {"iPhone12,8", 33}, {"iPhone13,1", 34}, {"iPhone13,2", 35}, {"iPhone13,3", 36}, {"iPhone13,4", 37},
        {"iPhone14,4", 38}, {"iPhone14,5", 39}, {"iPhone14,2", 40}, {"iPhone14,3", 41}, {"iPod1,1", 42},
        {"iPod2,1", 43},    {"iPod3,1", 44},    {"iPod4,1", 45},    {"iPod5,1", 46},    {"iPod7,1", 47},
        {"iPod9,1", 48},    {"iPad1,1", 49},    {"iPad2,5", 71},    {"AppleTV2,1", 88}, {"AppleTV3,1", 89},
        {"AppleTV3,2", 89}, {"AppleTV5,3", 90}, {"i386", 91},       {"x86_64", 92},
    };
    return rows;
}

}  // namespace

DeviceDataLibrery* DeviceDataLibrery::sharedLibrery() {
    // The row is chosen inside the initialiser, so no caller sees the object before it is set. The
    // object is never deleted and stays usable while the program shuts down.
    static DeviceDataLibrery* instance = [] {
        auto* lib = new DeviceDataLibrery;
        lib->setIDevice(transformMachineToIdevice());
        return lib;
    }();
    return instance;
}

unsigned DeviceDataLibrery::transformMachineToIdevice(const QString& machine) {
    // An identifier that is not in the map falls back to kUnknownRow; the match is exact,
    // including case.
    return machineRows().value(machine, kUnknownRow);
}

QString DeviceDataLibrery::machineIdentifier() {
    utsname u{};
    if (uname(&u) != 0)
        return QString();
    // On Linux this is the processor architecture, such as x86_64 or aarch64, not a product name.
    return QString::fromLatin1(u.machine);
}

// This getter and the five below read the row at iDevice_. The index is not checked here, so
// iDevice_ must stay below kRows. The texts are decoded as UTF-8 because some names contain
// Chinese.
QString DeviceDataLibrery::getDiviceName() const { return QString::fromUtf8(modelTable()[iDevice_].name); }
QString DeviceDataLibrery::getInitialVersion() const { return QString::fromUtf8(modelTable()[iDevice_].initial); }
QString DeviceDataLibrery::getLatestVersion() const { return QString::fromUtf8(modelTable()[iDevice_].latest); }
unsigned DeviceDataLibrery::getBatteryCapacity() const { return modelTable()[iDevice_].capacity; }
double DeviceDataLibrery::getBatterVolocity() const { return modelTable()[iDevice_].voltage; }
QString DeviceDataLibrery::getCPUProcessor() const { return QString::fromUtf8(modelTable()[iDevice_].cpu); }

// Device readings ------------------------------------------------------------------------------

DeviceInfoManager* DeviceInfoManager::sharedManager() {
    static DeviceInfoManager* instance = new DeviceInfoManager;
    return instance;
}

// Walks the system's interface list and takes the first entry that fits and has a six-byte
// hardware address. The result is twelve upper-case hex digits without separators, or a null text
// when nothing fits.
QString DeviceInfoManager::getMacAddress(const QString& interfaceName) const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        IMLOG(QStringLiteral("Error: getifaddrs"));
        return QString();
    }
    QString result;
    // en0 is not looked up by name: it stands for the first interface that is up and is not the
    // loopback.
    const bool anyUp = interfaceName == QLatin1String("en0");
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // Only AF_PACKET entries carry a hardware address, and the cast to sockaddr_ll below
        // relies on this test. ifa_addr may be null for an interface without an address.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET)
            continue;
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        if (anyUp ? ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) : name != interfaceName)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // Other link types have addresses of other lengths, or none.
        if (ll->sll_halen != 6)
            continue;
        result = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(ll->sll_addr), 6).toHex().toUpper());
        break;
    }
    // The bytes are already copied into result; a and ll point into this list and must not be used
    // afterwards.
    freeifaddrs(list);
    if (result.isNull())
        IMLOG(QStringLiteral("Error: if_nametoindex error/n"));
    return result;
}

QString DeviceInfoManager::getDeviceName() const { return DeviceDataLibrery::sharedLibrery()->getDiviceName(); }
QString DeviceInfoManager::getInitialFirmware() const { return DeviceDataLibrery::sharedLibrery()->getInitialVersion(); }
QString DeviceInfoManager::getLatestFirmware() const { return DeviceDataLibrery::sharedLibrery()->getLatestVersion(); }

QString DeviceInfoManager::getCPUProcessor() const {
    const QString cpu = DeviceDataLibrery::sharedLibrery()->getCPUProcessor();
    // Most rows of the table carry no processor, so an empty text is replaced here. The row for
    // unknown machines has its own word, "Unknown", which passes through unchanged.
    return cpu.isEmpty() ? QStringLiteral("unKnown") : cpu;
}

QString DeviceInfoManager::getDeviceColor() const { return QStringLiteral("unKnown"); }
QString DeviceInfoManager::getDeviceEnclosureColor() const { return QStringLiteral("unKnown"); }
QString DeviceInfoManager::getIDFA() const { return QStringLiteral("00000000-0000-0000-0000-000000000000"); }
QString DeviceInfoManager::getDeviceModel() const { return DeviceDataLibrery::machineIdentifier(); }

bool DeviceInfoManager::canMakePhoneCall() const {
    static const bool can = false;  // a desktop has no telephony
    return can;
}

// Gives the moment the uptime began, not a duration: now minus the uptime, so 90.5 seconds takes
// 90500 ms off the current time.
QDateTime DeviceInfoManager::getSystemUptime() const {
    const double up = Clock::system()->uptime();
    return QDateTime::currentDateTimeUtc().addMSecs(-qint64(up * 1000.0));
}

qint64 DeviceInfoManager::getCPUFrequency() const {
    bool ok = false;
    const qint64 khz =
        readSystemFile(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).trimmed().toLongLong(&ok);
    // The file holds kHz: 3600000 becomes 3600000000 Hz. A missing or unreadable file gives 0, not
    // the -1 of the memory and disk methods.
    return ok ? khz * 1000 : 0;
}

qint64 DeviceInfoManager::getBusFrequency() const { return 0; }
qint64 DeviceInfoManager::getRamSize() const { return getTotalMemory(); }

int DeviceInfoManager::getCPUCount() const {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure; Qt's own count then takes over.
    return n > 0 ? int(n) : QThread::idealThreadCount();
}

// Share of busy time for each processor, from 0 to 1, in the order of the file. The kernel's
// counters add up from system start, so each value is an average since then and not the load of
// this moment.
QList<double> DeviceInfoManager::getPerCPUUsage() const {
    std::lock_guard<std::mutex> lock(cpuMutex_);
    QList<double> usage;
    for (const QByteArray& line : readSystemFile(QStringLiteral("/proc/stat")).split('\n')) {
        // "cpuN user nice system idle ..." (the summary line "cpu " is skipped)
        if (!line.startsWith("cpu") || line.size() < 4 || line.at(3) == ' ')
            continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5)
            continue;
        const double user = f[1].toDouble(), nice = f[2].toDouble(), system = f[3].toDouble(), idle = f[4].toDouble();
        // f[0] is the name. "cpu0 100 0 50 850" gives 150 busy of 1000, so 0.15; the columns after
        // idle are not counted.
        const double busy = user + nice + system;
        // Avoids 0 / 0 for a processor whose counters are all zero.
        usage << (busy + idle > 0 ? busy / (busy + idle) : 0.0);
    }
    return usage;
}

// A sum over the processors, not an average: four of them at 0.5 give 2.0. -1 means there were no
// readings.
double DeviceInfoManager::getCPUUsage() const {
    const QList<double> per = getPerCPUUsage();
    if (per.isEmpty())
        return -1;
    double sum = 0;
    for (double u : per)
        sum += u;
    return sum;
}

namespace {
// Measures the file system that holds the home folder, in bytes; -1 when the call fails.
qint64 diskSpace(bool free) {
    struct statvfs s {};
    const QByteArray home = QDir::homePath().toLocal8Bit();
    if (statvfs(home.constData(), &s) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, without the reserved ones. Both factors
    // are widened before they are multiplied, so the product is formed in 64 bits.
    return qint64(free ? s.f_bavail : s.f_blocks) * qint64(s.f_frsize);
}
}  // namespace

qint64 DeviceInfoManager::getTotalDiskSpace() const { return diskSpace(false); }
qint64 DeviceInfoManager::getFreeDiskSpace() const { return diskSpace(true); }

// Since the free figure leaves out reserved blocks, those count as used here. An error in either
// reading, or a negative difference, gives -1.
qint64 DeviceInfoManager::getUsedDiskSpace() const {
    const qint64 total = getTotalDiskSpace();
    const qint64 free = getFreeDiskSpace();
    if (total < 0 || free < 0 || total - free < 0)
        return -1;
    return total - free;
}

// This method and the five below each read the file anew, so values from separate calls may belong
// to slightly different moments. Each gives bytes, or -1 when its line is missing.
qint64 DeviceInfoManager::getTotalMemory() const { return meminfo("MemTotal"); }
qint64 DeviceInfoManager::getActiveMemory() const { return meminfo("Active"); }
qint64 DeviceInfoManager::getInActiveMemory() const { return meminfo("Inactive"); }
qint64 DeviceInfoManager::getFreeMemory() const { return meminfo("MemFree"); }
qint64 DeviceInfoManager::getWiredMemory() const { return meminfo("Unevictable"); }
qint64 DeviceInfoManager::getPurgableMemory() const { return meminfo("SReclaimable"); }

qint64 DeviceInfoManager::getUsedMemory() const {
    const qint64 active = getActiveMemory(), inactive = getInActiveMemory(), wired = getWiredMemory();
    // One missing part makes the whole sum unknown; adding its -1 would give a number that looks
    // valid.
    if (active < 0 || inactive < 0 || wired < 0)
        return -1;
    return active + inactive + wired;
}

QString DeviceInfoManager::getApplicationSize() const {
    qint64 total = 0;
    const QStringList dirs{AppPaths::documentsDir(), AppPaths::dataDir(),
                           QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    for (const QString& dir : dirs) {
        // Hidden entries count too; the entries for the folder itself and its parent are left out.
        const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& e : entries)
            total += e.size();
    }
    // The C locale keeps the decimal point the same in each language, and SI units count in
    // thousands: 1500000 bytes give "1.5 MB".
    return QLocale::c().formattedDataSize(total, 1, QLocale::DataSizeSIFormat);
}

// Battery ----------------------------------------------------------------------------------------

namespace {
// Battery readings from the kernel's power supply files. Nothing is kept between calls: level()
// and state() each look for the battery again, so one that appears or disappears is noticed at the
// next reading.
class SysfsBattery final : public BatterySource {
public:
    float level() const override {
        const QString dir = batteryDir();
        if (dir.isEmpty())
            return -1;
        bool ok = false;
        const int percent = readSystemFile(dir + QStringLiteral("/capacity")).trimmed().toInt(&ok);
        // Turns 0 to 100 percent into 0.0 to 1.0, with values outside clamped: 105 gives 1.0. An
        // unreadable file gives -1, which stays distinct from an empty battery.
        return ok ? float(qBound(0, percent, 100)) / 100.0f : -1;
    }
    State state() const override {
        const QString dir = batteryDir();
        if (dir.isEmpty())
            return Unknown;
        const QByteArray s = readSystemFile(dir + QStringLiteral("/status")).trimmed();
        if (s == "Charging")
            return Charging;
        if (s == "Full")
            return Full;
        // "Not charging" is reported like running on battery, as the state has no value of its own
        // for it.
        if (s == "Discharging" || s == "Not charging")
            return Unplugged;
        return Unknown;
    }

private:
    // Finds the first supply, by name, whose type is Battery; mains adapters are listed in the
    // same folder. The path comes back without the root, because readSystemFile adds it; only the
    // folder listing has to apply it here.
    static QString batteryDir() {
        const QString base = QStringLiteral("/sys/class/power_supply");
        const QStringList supplies = QDir(SystemFiles::path(base)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& s : supplies)
            if (readSystemFile(base + QLatin1Char('/') + s + QStringLiteral("/type")).trimmed() == "Battery")
                return base + QLatin1Char('/') + s;
        return QString();
    }
};
}  // namespace

std::shared_ptr<BatterySource> BatterySource::system() { return std::make_shared<SysfsBattery>(); }

BatteryInfoManager* BatteryInfoManager::sharedManager() {
    static BatteryInfoManager* instance = new BatteryInfoManager;
    return instance;
}

// A null source or timer factory is replaced by the default one, so both pointers can be used
// without a test later. Nothing is read or started until startBatteryMonitoring.
BatteryInfoManager::BatteryInfoManager(std::shared_ptr<BatterySource> source, std::shared_ptr<TimerFactory> timers,
                                       double pollSeconds)
    : source_(source ? std::move(source) : BatterySource::system()),
      timers_(timers ? std::move(timers) : TimerFactory::defaultFactory()), pollSeconds_(pollSeconds) {}

BatteryInfoManager::~BatteryInfoManager() = default;

// Takes a first reading, starts the poll and reports the first state. A second call while
// monitoring does nothing, so there is one timer at a time.
void BatteryInfoManager::startBatteryMonitoring() {
    if (monitoring_)
        return;
    monitoring_ = true;
    ++pollsStarted_;
    // Taken before the timer starts, so that the first tick compares with a real reading and not
    // with values left from an earlier run.
    lastLevel_ = source_->level();
    lastState_ = source_->state();
    // sysfs sends no notices: a reading that changed stands for the platform's notice.
    poll_ = timers_->createTimer([this] {
        const float level = source_->level();
        const BatterySource::State state = source_->state();
        // Plain equality on the float is enough: an unchanged percentage gives exactly the same
        // value from the same calculation.
        if (level == lastLevel_ && state == lastState_)
            return;
        lastLevel_ = level;
        lastState_ = state;
        batteryStatusChanged();
    });
    poll_->startSeconds(pollSeconds_, true);
    // With an unknown state, as on a machine without a battery, the delegate gets no first call;
    // it hears only of a later change.
    if (lastState_ != BatterySource::Unknown)
        batteryStatusChanged();
}

void BatteryInfoManager::stopBatteryMonitoring() {
    if (!monitoring_)
        return;
    monitoring_ = false;
    // Dropping the timer ends the polling, whose callback uses this object. The last level and
    // status stay readable.
    poll_.reset();
}

unsigned BatteryInfoManager::capacity() const { return DeviceDataLibrery::sharedLibrery()->getBatteryCapacity(); }
double BatteryInfoManager::voltage() const { return DeviceDataLibrery::sharedLibrery()->getBatterVolocity(); }

// Works out percent, charge and status text from a fresh reading of the source, and then informs
// the delegate.
void BatteryInfoManager::batteryStatusChanged() {
    const float level = source_->level();
    // The test for > 0 keeps the -1 of an unknown level from being converted to unsigned. A level
    // of 0.5 with a capacity of 1810 gives 50 here and 905 below.
    levelPercent_ = level > 0 ? unsigned(level * 100.0f) : 0u;
    levelMAH_ = level > 0 ? unsigned(level * float(capacity())) : 0u;
    switch (source_->state()) {
    case BatterySource::Unknown:
        status_ = QStringLiteral("Unknown");
        break;
    case BatterySource::Unplugged:
        status_ = QStringLiteral("Unplugged");
        break;
    case BatterySource::Charging:
        // Needs levelPercent_ from above: a full battery that still reports charging is shown as
        // full.
        status_ = levelPercent_ == 100 ? QStringLiteral("Fully charged") : QStringLiteral("Charging");
        break;
    case BatterySource::Full:
        status_ = QStringLiteral("Fully charged");
        break;
    }
    // Comes last, so the delegate finds the new values when it asks for them.
    if (delegate_)
        delegate_->batteryStatusUpdated();
}

// Network interfaces -----------------------------------------------------------------------------

namespace {
// Lists the system's IPv4 and IPv6 addresses, one entry for each address, so an interface with
// several addresses appears several times under the same name.
class IfaddrsSource final : public InterfaceAddressSource {
public:
    QList<InterfaceAddress> addresses() const override {
        QList<InterfaceAddress> out;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return out;
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            // Entries of other families, such as the hardware addresses, cannot be read by
            // inet_ntop; ifa_addr may also be null.
            if (!a->ifa_addr || (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6))
                continue;
            InterfaceAddress e;
            e.name = QString::fromLocal8Bit(a->ifa_name);
            e.up = a->ifa_flags & IFF_UP;
            e.loopback = a->ifa_flags & IFF_LOOPBACK;
            // The kernel shows this folder for wireless interfaces. The path goes through
            // SystemFiles, so it follows a changed root.
            e.wireless = QFileInfo::exists(SystemFiles::path(QStringLiteral("/sys/class/net/%1/wireless").arg(e.name)));
            e.ipv6 = a->ifa_addr->sa_family == AF_INET6;
            char text[INET6_ADDRSTRLEN] = {};
            // The address lies at a different place in each family's structure, so the cast must
            // match the family. The buffer has the IPv6 length, which also holds an IPv4 text.
            const void* raw = e.ipv6 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr)
                                     : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr);
            if (!inet_ntop(a->ifa_addr->sa_family, raw, text, sizeof text))
                continue;
            e.address = QString::fromLatin1(text);
            out << e;
        }
        // The entries in out hold copies of the texts, so the list can be released here; the early
        // return above has no list to free.
        freeifaddrs(list);
        return out;
    }
};
}  // namespace

std::shared_ptr<InterfaceAddressSource> InterfaceAddressSource::system() { return std::make_shared<IfaddrsSource>(); }

NetWorkInfoManager* NetWorkInfoManager::sharedManager() {
    static NetWorkInfoManager* instance = new NetWorkInfoManager;
    return instance;
}

NetWorkInfoManager::NetWorkInfoManager(std::shared_ptr<InterfaceAddressSource> source)
    : source_(source ? std::move(source) : InterfaceAddressSource::system()) {}

QString NetWorkInfoManager::getDeviceIPAddresses() const {
    QString last;
    // Each match overwrites the one before, so the last active IPv4 address in the list wins.
    for (const InterfaceAddress& a : source_->addresses())
        if (!a.ipv6 && a.up)
            last = a.address;
    // Gives an empty text that is not null when nothing was found.
    return last.isNull() ? QStringLiteral("") : last;
}

// Translates the two phone names into interfaces of this machine: en0 into a wireless one, pdp_ip0
// into one whose name starts with wwan, such as wwan0. The first entry that fits wins, whether by
// its real name or by its kind. With no match the name comes back unchanged and the caller's
// search finds nothing.
QString NetWorkInfoManager::resolveAlias(const QString& name) const {
    const bool wifi = name == QLatin1String("en0");
    const bool cell = name == QLatin1String("pdp_ip0");
    if (!wifi && !cell)
        return name;
    for (const InterfaceAddress& a : source_->addresses()) {
        if (a.name == name)
            return name;
        if ((wifi && a.wireless) || (cell && a.name.startsWith(QLatin1String("wwan"))))
            return a.name;
    }
    return name;
}

// Gives the first address listed for the interface, which may be IPv4 or IPv6. An empty name gives
// a null text, but an interface that is not found gives a message in Chinese, so a result that is
// not empty is not always an address.
QString NetWorkInfoManager::ipAddressWithIfaName(const QString& name) const {
    if (name.isEmpty())
        return QString();
    const QString real = resolveAlias(name);
    for (const InterfaceAddress& a : source_->addresses())
        if (a.name == real)
            return a.address;
    return QStringLiteral("该设备不存在该ip地址");
}

// The phone's names are passed on purpose: resolveAlias turns them into the local ones, for
// example en0 into wlan0 if that is the first wireless interface.
QString NetWorkInfoManager::getIpAddressWIFI() const { return ipAddressWithIfaName(QStringLiteral("en0")); }
QString NetWorkInfoManager::getIpAddressCell() const { return ipAddressWithIfaName(QStringLiteral("pdp_ip0")); }
