#pragma once
// What the IM transport takes from the rest of the application: the clocks and timers, the
// signed-in user, the IM server address, the client language, the network monitor and the REST
// sign-in check. The application wires these at start-up; tests replace them with fakes.

#include "foundation/Timer.h"
#include "storage/RecordFields.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

struct IMLoginUser;

// Watches the device's internet connection. status(): 0 no network, 1 Wi-Fi (or any other
// medium), 2 cellular.
class ReachabilityMonitor {
public:
    virtual ~ReachabilityMonitor() = default;
    virtual int status() const = 0;
    // Starts and stops change notifications; onChange runs on the main thread.
    virtual void startNotifier(std::function<void(int status)> onChange) = 0;
    virtual void stopNotifier() = 0;

    // The platform's monitor (the process-wide Reachability); an unknown state reports 1.
    static std::unique_ptr<ReachabilityMonitor> platform();
};

struct TransportEnvironment {
    // The network clock (real date); every time stamp of the transport comes from it.
    std::shared_ptr<Clock> networkClock;
    // Timers of the daemons and of the reconnect.
    std::shared_ptr<TimerFactory> timers;
    // Id of the signed-in user of the application (empty when none).
    std::function<QString()> currentLoginUserId;
    // The WebSocket address of the IM server, taken whole ("ws://host:port/path"), used when the
    // socket provider has no shared context.
    std::function<QString()> imServerAddress;
    // Client language of the sign-in packet: "zh-CN", "en-US", "in-ID" or "vi-VN".
    std::function<QString()> clientLanguage;
    // Client type of the sign-in and sign-out packets.
    QString deviceType = QStringLiteral("iOS");
    // Creates the network monitor (once per core).
    std::function<std::unique_ptr<ReachabilityMonitor>()> makeReachability;
    // The REST sign-in check after the network returns: body in, the signed-in user (or null on
    // failure) out, on the main thread. Unset: the shared context's REST client.
    std::function<void(const QVariantMap& body, std::function<void(std::shared_ptr<IMLoginUser>)> done)>
        loginCheck;
    // The application's real-name step, given the user's verification status (or nothing).
    std::function<void(OptionalNumber authStatus)> toAliAuth;

    // The environment in force. Defaults: system clock, default timers, no user, no address,
    // "zh-CN", the platform monitor, no REST check.
    static TransportEnvironment& current();
    // Replaces the environment; unset members keep their defaults.
    static void install(TransportEnvironment environment);
    // Restores the defaults.
    static void reset();

    qint64 nowMs() const { return networkClock->nowMs(); }
};
