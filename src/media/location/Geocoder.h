#pragma once
// Reverse geocoding for the location pickers: a position to place names in a given locale
// ("zh-Hans" gives Chinese names; the user's language setting is not touched).
//
// The production geocoder works offline on the city table in the resources
// (":/location/cities.json"): the nearest city within 50 km names the place; farther away the
// placemark has no city. Tests use a fake.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct Placemark {
    QString country;
    QString locality;     // the city; empty when none is near
    QString subLocality;  // the district; the offline table has none
};

class Geocoder {
public:
    virtual ~Geocoder() = default;
    // done(placemarks, error): an empty list with an error text when the position cannot be
    // resolved. Called once, later or at once, on the calling thread.
    using Done = std::function<void(const QList<Placemark>& placemarks, const QString& error)>;
    virtual void reverseGeocode(double latitude, double longitude, const QString& locale, Done done) = 0;

    static std::shared_ptr<Geocoder> createOffline();
};

// The great-circle distance in metres.
double distanceMetres(double lat1, double lon1, double lat2, double lon2);
