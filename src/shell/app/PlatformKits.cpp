/*
 * Fills each outside-service slot with a class that logs the request and does no other work.
 * standIns builds the set, and callers reach the classes through their interfaces, so launch code
 * can run the same steps without testing for a missing service.
 */
#include "shell/app/PlatformKits.h"

#include "foundation/Log.h"

namespace {

class LoggingPushService : public PushService {
public:
    void configure(const QString&, const QString& channel) override {
        IMLOG(QStringLiteral("push: no push service on this platform (channel %1)").arg(channel));
    }
    // The answer comes before this call returns, so the caller must be ready for its callback at
    // once. False with an empty error text reads as permission not granted, not as a failed
    // request.
    void requestAuthorization(std::function<void(bool, const QString&)> done) override {
        IMLOG(QStringLiteral("push: notification permission not available; continuing without"));
        if (done) done(false, QString());
    }
    // The callback is dropped without being called, so no caller may wait for it.
    void registerForRemoteNotifications(std::function<void(const QByteArray&)>) override {
        IMLOG(QStringLiteral("push: no device token on this platform"));
    }
};

class LoggingAnalyticsKit : public AnalyticsKit {
public:
    void startSession(const QString&, bool crashReporting, int logLevel) override {
        IMLOG(QStringLiteral("analytics: stand-in session (crash reporting %1, log level %2)")
                  .arg(crashReporting ? QStringLiteral("on") : QStringLiteral("off"))
                  .arg(logLevel));
    }
};

class LoggingMapKit : public MapKit {
public:
    bool setCoordinateType(int type) override {
        IMLOG(QStringLiteral("map kit: stand-in, coordinate type %1").arg(type));
        // Reports acceptance for whatever type is given, so a caller that checks the result
        // carries on.
        return true;
    }
};

class LoggingFaceVerificationKit : public FaceVerificationKit {
public:
    void initialize() override { IMLOG(QStringLiteral("face verification: stand-in initialised")); }
};

}  // namespace

// Sets all four pointers, and the returned struct owns them.
PlatformKits PlatformKits::standIns() {
    PlatformKits kits;
    kits.push = std::make_unique<LoggingPushService>();
    kits.analytics = std::make_unique<LoggingAnalyticsKit>();
    kits.map = std::make_unique<LoggingMapKit>();
    kits.faceVerification = std::make_unique<LoggingFaceVerificationKit>();
    return kits;
}
