#pragma once
// What the location pickers need besides their screen context: a position source for each
// screen and the reverse geocoder. Needs no account. Tests put a fake on the screen's stack.

#include "media/location/Geocoder.h"
#include "media/location/PositionSource.h"

#include <memory>

class LocationService {
public:
    virtual ~LocationService() = default;
    // A new source for one screen; null when the machine has no location service.
    virtual std::unique_ptr<PositionSource> createPositionSource() = 0;
    virtual std::shared_ptr<Geocoder> geocoder() = 0;

    // PositionSource::createDefault() and the offline city table.
    static std::shared_ptr<LocationService> createDefault();
};
