/*
 * Adapts a Qt Positioning source so that its reports come out as PositionFix values and its errors
 * as text. The source is either a replayed NMEA log or the desktop's default one; both run through
 * the same adapter, which owns what it is given and stops the source when destroyed. Connect to
 * the signals before calling startUpdates, and expect a null pointer where no source could be
 * made.
 */
#include "media/location/PositionSource.h"

#include "foundation/Log.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QtGlobal>

namespace {

// An attribute the report lacks keeps its default from PositionFix: without a direction, course
// stays -1, meaning unknown.
PositionFix fixOf(const QGeoPositionInfo& info) {
    PositionFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::Direction)) fix.course = info.attribute(QGeoPositionInfo::Direction);
    fix.time = info.timestamp();
    return fix;
}

// Any QGeoPositionInfoSource, owned.
class QtPositionSource final : public PositionSource {
public:
    // Both pointers become children of this object, so neither may have another owner.
    QtPositionSource(QGeoPositionInfoSource* source, QIODevice* device = nullptr) : source_(source), device_(device) {
        source_->setParent(this);
        if (device_) device_->setParent(this);
        connect(source_, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            if (info.isValid()) emit positionUpdated(fixOf(info));
        });
        connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
            if (error == QGeoPositionInfoSource::NoError) return;
            IMLOG(QStringLiteral("定位失败 (%1)").arg(int(error)));
            emit failed(QStringLiteral("position error %1").arg(int(error)));
        });
    }
    ~QtPositionSource() override { source_->stopUpdates(); }

    void startUpdates() override {
        active_ = true;
        source_->startUpdates();
    }
    void stopUpdates() override {
        active_ = false;
        source_->stopUpdates();
    }
    // Tells whether updates were asked for, not whether fixes arrive: an error leaves it true.
    bool isActive() const override { return active_; }

private:
    QGeoPositionInfoSource* source_;
    QIODevice* device_;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<PositionSource> PositionSource::fromNmeaLog(const QString& path) {
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        IMLOG(QStringLiteral("cannot open the position log %1").arg(Log::content(path)));
        delete file;
        return nullptr;
    }
    auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    nmea->setDevice(file);
    // Without this value Qt supplies no accuracy for NMEA positions, and accuracy would stay at
    // -1.
    nmea->setUserEquivalentRangeError(5.0);  // metres per unit of HDOP
    return std::make_unique<QtPositionSource>(nmea, file);
}

std::unique_ptr<PositionSource> PositionSource::createDefault() {
    const QString log = qEnvironmentVariable("IMCLIENT_POSITION_NMEA");
    // A log that is named but cannot be opened gives null; the desktop's source is not tried in
    // its place.
    if (!log.isEmpty()) return fromNmeaLog(log);
    QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
    if (!source) {
        IMLOG(QStringLiteral("no position source on this machine"));
        return nullptr;
    }
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    return std::make_unique<QtPositionSource>(source);
}
