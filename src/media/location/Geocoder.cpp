/*
 * Names a position from a table of cities held in memory, measuring the distance to each and
 * taking the nearest. The table is read once, on construction; a lookup calls done before
 * reverseGeocode returns, so a caller must have its state ready beforehand.
 */
#include "media/location/Geocoder.h"

#include "foundation/Log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

// The haversine formula on a sphere of 6,371 km radius. One degree of latitude comes to about
// 111.2 km.
double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLon = (lon2 - lon1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

namespace {

struct City {
    QString name, nameEn, country, countryEn;
    double lat = 0, lon = 0;
};

class OfflineGeocoder final : public Geocoder {
public:
    OfflineGeocoder() {
        QFile file(QStringLiteral(":/location/cities.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            IMLOG(QStringLiteral("the city table is missing"));
            return;
        }
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue& v : rows) {
            const QJsonObject o = v.toObject();
            // A missing coordinate becomes NaN, not 0, so that the check below drops the row
            // instead of placing the city at 0, 0.
            City c{o.value("name").toString(), o.value("nameEn").toString(), o.value("country").toString(),
                   o.value("countryEn").toString(), o.value("lat").toDouble(std::nan("")), o.value("lon").toDouble(std::nan(""))};
            if (!c.name.isEmpty() && std::isfinite(c.lat) && std::isfinite(c.lon)) cities_.append(c);
        }
    }

    void reverseGeocode(double latitude, double longitude, const QString& locale, Done done) override {
        if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180) {
            done({}, QStringLiteral("not a position"));
            return;
        }
        if (cities_.isEmpty()) {
            done({}, QStringLiteral("no city table"));
            return;
        }
        const City* nearest = nullptr;
        double best = std::numeric_limits<double>::max();
        for (const City& c : cities_) {
            const double d = distanceMetres(latitude, longitude, c.lat, c.lon);
            if (d < best) {
                best = d;
                nearest = &c;
            }
        }
        // A prefix test: "zh-Hans" and "ZH" both give Chinese names, any other locale the English
        // ones.
        const bool chinese = locale.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
        Placemark place;
        // Beyond 50 km the answer is still one placemark, with empty fields and no error; callers
        // must tell it from the empty list of a failed lookup.
        if (nearest && best <= kCityRadius) {
            place.country = chinese ? nearest->country : nearest->countryEn;
            place.locality = chinese ? nearest->name : nearest->nameEn;
        }
        done({place}, QString());
    }

private:
    static constexpr double kCityRadius = 50000.0;
    QList<City> cities_;
};

}  // namespace

std::shared_ptr<Geocoder> Geocoder::createOffline() { return std::make_shared<OfflineGeocoder>(); }
