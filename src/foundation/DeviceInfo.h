#pragma once
// Device model names and live device readings, thin Linux versions: the model table keyed by the
// machine identifier, and readings from /proc, /sys, statvfs and the interface list. Every reading
// reports its failure as documented (nothing, "unKnown" or -1); none throws.
//
// The file-system root of /proc and /sys can be moved (tests point it at a folder of fixtures).

#include "foundation/Timer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

// Where /proc and /sys are read from ("/" normally).
namespace SystemFiles {
void setRoot(const QString& root);  // empty: "/"
QString root();
QString path(const QString& absolute);
}  // namespace SystemFiles

class DeviceDataLibrery {
public:
    static constexpr unsigned kRows = 94;
    static constexpr unsigned kUnknownRow = 93;

    static DeviceDataLibrery* sharedLibrery();
    // The row of a machine identifier ("iPhone10,3" 23, "x86_64" 92, ...); 93 for any other.
    static unsigned transformMachineToIdevice(const QString& machine);
    // The operating system's machine identifier (uname).
    static QString machineIdentifier();
    static unsigned transformMachineToIdevice() { return transformMachineToIdevice(machineIdentifier()); }

    QString getDiviceName() const;
    QString getInitialVersion() const;
    QString getLatestVersion() const;
    unsigned getBatteryCapacity() const;
    double getBatterVolocity() const;
    QString getCPUProcessor() const;

    unsigned iDevice() const { return iDevice_; }
    void setIDevice(unsigned row) { iDevice_ = row < kRows ? row : kUnknownRow; }

private:
    unsigned iDevice_ = kUnknownRow;
};

class DeviceInfoManager {
public:
    static DeviceInfoManager* sharedManager();

    // The link-layer address as 12 upper-case hex digits; nothing (a null text) when the interface
    // is missing. "en0" stands for the first interface that is up, not the loopback, and has one.
    QString getMacAddress(const QString& interfaceName = QStringLiteral("en0")) const;
    QString getDeviceName() const;
    QString getInitialFirmware() const;
    QString getLatestFirmware() const;
    QString getCPUProcessor() const;   // "unKnown" when the row has none
    QString getDeviceColor() const;    // "unKnown": no such lookup here
    QString getDeviceEnclosureColor() const;
    QString getIDFA() const;           // no advertising identifier here: the all-zero UUID
    QString getDeviceModel() const;    // the machine identifier
    bool canMakePhoneCall() const;     // asked once and remembered: no telephony here
    QDateTime getSystemUptime() const; // the boot time
    qint64 getCPUFrequency() const;    // Hz, 0 when unknown
    qint64 getBusFrequency() const;    // 0: not available on Linux
    qint64 getRamSize() const;
    int getCPUCount() const;
    QList<double> getPerCPUUsage() const;
    double getCPUUsage() const;        // the sum of getPerCPUUsage(); -1 when there are none
    qint64 getTotalDiskSpace() const;  // of the file system holding the home folder; -1 on error
    qint64 getFreeDiskSpace() const;
    qint64 getUsedDiskSpace() const;
    qint64 getTotalMemory() const;
    qint64 getActiveMemory() const;
    qint64 getInActiveMemory() const;
    qint64 getFreeMemory() const;
    qint64 getWiredMemory() const;
    qint64 getPurgableMemory() const;
    qint64 getUsedMemory() const;
    QString getApplicationSize() const;

private:
    mutable std::mutex cpuMutex_;
};

// Battery --------------------------------------------------------------------------------------

class BatterySource {
public:
    enum State { Unknown, Unplugged, Charging, Full };
    virtual ~BatterySource() = default;
    virtual float level() const = 0;  // 0..1; negative while unknown
    virtual State state() const = 0;
    // /sys/class/power_supply (the first supply of type "Battery").
    static std::shared_ptr<BatterySource> system();
};

class BatteryInfoDelegate {
public:
    virtual ~BatteryInfoDelegate() = default;
    virtual void batteryStatusUpdated() = 0;
};

// Watches the battery (by reading it every pollSeconds, since sysfs sends no notices) and
// describes level and charging state.
class BatteryInfoManager {
public:
    static BatteryInfoManager* sharedManager();
    explicit BatteryInfoManager(std::shared_ptr<BatterySource> source = nullptr,
                                std::shared_ptr<TimerFactory> timers = nullptr, double pollSeconds = 60);
    ~BatteryInfoManager();

    void startBatteryMonitoring();
    void stopBatteryMonitoring();
    // One update: level, mAh and status from the source, then the delegate.
    void batteryStatusChanged();

    bool batteryMonitoringEnabled() const { return monitoring_; }
    void setDelegate(BatteryInfoDelegate* delegate) { delegate_ = delegate; }  // not owned
    unsigned capacity() const;
    double voltage() const;
    unsigned levelPercent() const { return levelPercent_; }
    unsigned levelMAH() const { return levelMAH_; }
    QString status() const { return status_; }
    int pollsStarted() const { return pollsStarted_; }

private:
    std::shared_ptr<BatterySource> source_;
    std::shared_ptr<TimerFactory> timers_;
    double pollSeconds_;
    std::unique_ptr<Timer> poll_;
    bool monitoring_ = false;
    int pollsStarted_ = 0;
    BatteryInfoDelegate* delegate_ = nullptr;
    unsigned levelPercent_ = 0;
    unsigned levelMAH_ = 0;
    QString status_ = QStringLiteral("Unknown");
    float lastLevel_ = -2;
    BatterySource::State lastState_ = BatterySource::Unknown;
};

// Network interfaces ---------------------------------------------------------------------------

struct InterfaceAddress {
    QString name;
    bool up = false;
    bool loopback = false;
    bool wireless = false;
    bool ipv6 = false;
    QString address;  // dotted IPv4 or standard IPv6 text
};

class InterfaceAddressSource {
public:
    virtual ~InterfaceAddressSource() = default;
    virtual QList<InterfaceAddress> addresses() const = 0;  // in the system's order
    static std::shared_ptr<InterfaceAddressSource> system();  // getifaddrs
};

class NetWorkInfoManager {
public:
    static NetWorkInfoManager* sharedManager();
    explicit NetWorkInfoManager(std::shared_ptr<InterfaceAddressSource> source = nullptr);

    // The IPv4 address of the last interface found up; the empty text when there is none.
    QString getDeviceIPAddresses() const;
    // Nothing (a null text) for an empty name; the first IPv4 or IPv6 address of the interface;
    // "该设备不存在该ip地址" when it has none.
    QString ipAddressWithIfaName(const QString& name) const;
    // "en0": the first wireless interface; "pdp_ip0": the first mobile-broadband one (wwan*).
    QString getIpAddressWIFI() const;
    QString getIpAddressCell() const;

private:
    QString resolveAlias(const QString& name) const;
    std::shared_ptr<InterfaceAddressSource> source_;
};
