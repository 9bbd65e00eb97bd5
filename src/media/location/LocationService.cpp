/*
 * Supplies the default position source, a new one at each call, and the offline geocoder.
 */
#include "media/location/LocationService.h"

namespace {

class DefaultLocationService final : public LocationService {
public:
    std::unique_ptr<PositionSource> createPositionSource() override { return PositionSource::createDefault(); }
    std::shared_ptr<Geocoder> geocoder() override {
        // Made at the first request and then shared, so the city table is parsed once per service.
        if (!geocoder_) geocoder_ = Geocoder::createOffline();
        return geocoder_;
    }

private:
    std::shared_ptr<Geocoder> geocoder_;
};

}  // namespace

std::shared_ptr<LocationService> LocationService::createDefault() { return std::make_shared<DefaultLocationService>(); }
