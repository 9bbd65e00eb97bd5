#pragma once
// The outside services the application starts at launch: push notifications, analytics, the map
// kit and the face-verification kit. None of them has a counterpart on this platform; the
// stand-ins here only write what they were asked to do to the diagnostic output. A port to a
// platform that has the service replaces the stand-in behind the same interface.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The channel this build reports to outside services: it is built from source for the Linux
// desktop and comes from no store.
inline constexpr char kDistributionChannel[] = "Linux desktop build from source";

class PushService {
public:
    virtual ~PushService() = default;
    // Starts the service with its application key and channel.
    virtual void configure(const QString& appKey, const QString& channel) = 0;
    // Asks the user for permission to show notifications (badge, sound and alert). The completion
    // receives whether it was granted and an error text (empty when the request itself worked).
    virtual void requestAuthorization(std::function<void(bool granted, const QString& error)> done) = 0;
    // Registers for remote notifications; onToken receives the device token when the platform
    // delivers one (the stand-in never does, so the sign-in sends an empty token).
    virtual void registerForRemoteNotifications(std::function<void(const QByteArray& token)> onToken) = 0;
};

class AnalyticsKit {
public:
    virtual ~AnalyticsKit() = default;
    virtual void startSession(const QString& key, bool crashReporting, int logLevel) = 0;
};

class MapKit {
public:
    virtual ~MapKit() = default;
    // True when the kit accepted the coordinate type.
    virtual bool setCoordinateType(int type) = 0;
};

class FaceVerificationKit {
public:
    virtual ~FaceVerificationKit() = default;
    virtual void initialize() = 0;
};

struct PlatformKits {
    std::unique_ptr<PushService> push;
    std::unique_ptr<AnalyticsKit> analytics;
    std::unique_ptr<MapKit> map;
    std::unique_ptr<FaceVerificationKit> faceVerification;

    // The logging stand-ins.
    static PlatformKits standIns();
};
