#pragma once
// The user's position for the location pickers: a small layer over Qt Positioning, so that the
// screens and their tests do not depend on the desktop's location service.
//
// createDefault(): an NMEA log replayed in simulation mode when IMCLIENT_POSITION_NMEA names one,
// else the desktop's default source (geoclue through Qt Positioning), else nothing (no location
// service: the pickers then show no address). Tests use a fake that emits fixes on demand.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

struct PositionFix {
    double latitude = 0;
    double longitude = 0;
    double accuracy = -1;  // metres; below 0 when unknown
    double course = -1;    // degrees from north; below 0 when unknown
    QDateTime time;
};

class PositionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PositionSource() override = default;

    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    virtual bool isActive() const = 0;

    // IMCLIENT_POSITION_NMEA, else the desktop's source; null when there is none.
    static std::unique_ptr<PositionSource> createDefault();
    // Replays an NMEA log (a file path or ":/location/shenzhen.nmea") in simulation mode; null when
    // it cannot be opened.
    static std::unique_ptr<PositionSource> fromNmeaLog(const QString& path);

signals:
    void positionUpdated(const PositionFix& fix);
    void failed(const QString& error);
};

Q_DECLARE_METATYPE(PositionFix)
