/*
 * Shows the user's position over a ground grid and turns the first fix into a place name kept in
 * the user defaults. viewDidLoad obtains the source and geocoder and starts updates; each fix goes
 * through onFix, which refreshes the panel and, the first time, starts the lookup that ends in
 * geocoded. fix_ is the latest position and anchor_ the one the panel is drawn around, and
 * updatePanel derives the mark and grid from these two. The second_ variant leaves the "issend"
 * value alone and sets a retry text when the lookup fails.
 */
#include "media/location/MyLocationViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "media/location/Geocoder.h"
#include "media/location/LocationService.h"
#include "shell/navigation/NavigationController.h"

#include <QPointF>
#include <cmath>

namespace {

const QString kUserAddress = QStringLiteral("userAddress");
const QString kIsSend = QStringLiteral("issend");
const QString kTitle = QStringLiteral("mtitle");
const QString kGeocodeLocale = QStringLiteral("zh-Hans");

// Metres east and north of `from` to `to` (a flat map is good enough at a street's scale).
QPointF offsetMetres(const PositionFix& from, const PositionFix& to) {
    constexpr double kRad = M_PI / 180.0;
    // Metres in a degree of latitude. A degree of longitude shrinks with the cosine of the
    // latitude: at 60° it is half as long, so 0.001° east is about 55.7 m there.
    constexpr double kMetresPerDegree = 111320.0;
    return {(to.longitude - from.longitude) * kMetresPerDegree * std::cos(from.latitude * kRad),
            (to.latitude - from.latitude) * kMetresPerDegree};
}

}  // namespace

MyLocationViewController::MyLocationViewController() : MyLocationViewController(false) {}

MyLocationViewController::MyLocationViewController(bool second)
    : BaseViewController(second ? QStringLiteral("BDlocationView") : QStringLiteral("MyLocationView"),
                         QStringLiteral("Media")),
      second_(second) {
    setTitle(mlxTr(QStringLiteral("所在位置")));
    // The screen's own texts follow the language; a place name stays as the geocoder gave it.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("所在位置")));
        // These texts are translated when read, so the signals are what bring them up in the new
        // language.
        emit addressChanged();
        emit positionChanged();
    });
}

// After a failed lookup address_ holds a text key, translated at each reading; a place name is
// returned as it is.
QString MyLocationViewController::address() const { return placeFailed_ ? mlxTr(address_) : address_; }

MyLocationViewController::~MyLocationViewController() {
    if (source_) source_->stopUpdates();
}

BDlocationViewController::BDlocationViewController() : MyLocationViewController(true) {}

QString MyLocationViewController::coordinateText() const {
    if (!hasFix_) return mlxTr(QStringLiteral("定位中…"));
    return QStringLiteral("%1 %2  %3 %4")
        .arg(mlxTr(QStringLiteral("纬度")), QString::number(fix_.latitude, 'f', 5), mlxTr(QStringLiteral("经度")),
             QString::number(fix_.longitude, 'f', 5));
}

QString MyLocationViewController::accuracyText() const {
    if (!hasFix_ || fix_.accuracy < 0) return QString();
    return QStringLiteral("%1 ±%2 m").arg(mlxTr(QStringLiteral("精度"))).arg(std::lround(fix_.accuracy));
}

QString MyLocationViewController::courseText() const {
    if (!hasFix_ || fix_.course < 0) return QString();
    // 359.6 rounds to 360, which the remainder turns into 0°.
    return QStringLiteral("%1 %2°").arg(mlxTr(QStringLiteral("航向"))).arg(std::lround(fix_.course) % 360);
}

void MyLocationViewController::viewDidLoad() {
    // Reset on opening and set to "1" in sendClick, so leaving the screen another way keeps "0".
    if (!second_) UserDefaults::setValue(kIsSend, QStringLiteral("0"));
    if (const auto service = context().service<LocationService>()) {
        source_ = service->createPositionSource();
        geocoder_ = service->geocoder();
    }
    locate();
}

void MyLocationViewController::locate() {
    if (!source_) {
        IMLOG(QStringLiteral("【所在位置】没有可用的定位服务"));
        return;
    }
    // The unique connection keeps a repeated call from delivering each fix twice.
    connect(source_.get(), &PositionSource::positionUpdated, this, &MyLocationViewController::onFix,
            Qt::UniqueConnection);
    source_->startUpdates();
}

void MyLocationViewController::viewWillAppear() {
    // Resumes what viewDidDisappear stopped, once a first fix has arrived.
    if (source_ && !source_->isActive() && hasFix_) source_->startUpdates();
}

void MyLocationViewController::viewDidDisappear() {
    if (source_) source_->stopUpdates();
}

void MyLocationViewController::onFix(const PositionFix& fix) {
    fix_ = fix;
    if (!hasFix_) {
        hasFix_ = true;
        // The mark starts at its own anchor, hence in the middle; while not following, later fixes
        // move it away from there.
        anchor_ = fix;
        wlatitude_ = float(fix.latitude);
        jLongitude_ = float(fix.longitude);
        IMLOG(QStringLiteral("旧的经度：%1,旧的纬度：%2").arg(fix.longitude, 0, 'f', 6).arg(fix.latitude, 0, 'f', 6));
    }
    updatePanel();
    // One reverse geocoding per screen, of the first fix.
    if (geocodingStarted_ || !geocoder_) return;
    // Set before the call, because the geocoder may answer before reverseGeocode returns.
    geocodingStarted_ = true;
    geocoder_->reverseGeocode(fix.latitude, fix.longitude, kGeocodeLocale,
                              whileAlive([this](const QList<Placemark>& placemarks, const QString& error) {
                                  geocoded(placemarks, error);
                              }));
}

void MyLocationViewController::geocoded(const QList<Placemark>& placemarks, const QString& error) {
    // An empty list is a failed lookup and leaves the address and the stored values as they were;
    // a placemark without a city is an answer that found none near.
    if (placemarks.isEmpty()) {
        if (second_ && !error.isEmpty())
            currentCity_ = QStringLiteral("⟳%1").arg(mlxTr(QStringLiteral("定位获取失败,点击重试")));
        return;
    }
    const Placemark& place = placemarks.first();
    if (place.locality.isEmpty()) {
        // The order matters: setLabel clears placeFailed_, so the flag is set after it, and the
        // second signal has the address read again, now translated.
        setLabel(QStringLiteral(MLX_KEY("定位获取失败")));
        placeFailed_ = true;
        emit addressChanged();
        return;
    }
    IMLOG(QStringLiteral("self.currentCity = %1 country = %2 street = %3")
              .arg(place.locality, place.country, place.subLocality));
    // Country and city with a comma between, such as "中国,北京"; the label and the stored
    // "userAddress" get the same text.
    const QString text = QStringLiteral("%1%2%3").arg(place.country, QStringLiteral(","), place.locality);
    setLabel(text);
    UserDefaults::setValue(kTitle, QString());
    UserDefaults::setValue(kUserAddress, text);
}

void MyLocationViewController::setLabel(const QString& text) {
    placeFailed_ = false;
    if (address_ == text) return;
    address_ = text;
    emit addressChanged();
}

void MyLocationViewController::sendClick() {
    if (!second_) UserDefaults::setValue(kIsSend, QStringLiteral("1"));
    // The address is empty until the lookup has answered, and the stored title is then left alone.
    if (address().size() > 1) {
        UserDefaults::setValue(kTitle, QString());
        IMLOG(QStringLiteral("mtitle mtitle = 已经清空 "));
    }
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}

// Both mode buttons turn following on and differ in heading_. modeChanged is sent just for a real
// change, but the panel is refreshed each time because the anchor may jump to the latest fix.
void MyLocationViewController::dingweiClick() {
    if (source_ && !source_->isActive()) source_->startUpdates();
    // Follows the position, the mark upright.
    if (!following_ || heading_) {
        following_ = true;
        heading_ = false;
        emit modeChanged();
    }
    updatePanel();
}

void MyLocationViewController::luopanClick() {
    if (!following_ || !heading_) {
        following_ = true;
        heading_ = true;
        emit modeChanged();
    }
    updatePanel();
}

void MyLocationViewController::updatePanel() {
    // While following, the anchor is the fix itself, so moved is zero and the grid carries the
    // motion; otherwise the anchor stands still and the mark moves.
    if (following_) anchor_ = fix_;
    // The grid is fixed to the ground: it moves under a centred mark while following.
    const QPointF moved = offsetMetres(anchor_, fix_);
    // Measured from latitude 0, longitude 0, so the grid's place depends on the anchor alone and
    // not on where the screen was opened.
    const QPointF ground = hasFix_ ? offsetMetres(PositionFix{0, 0, -1, -1, {}}, anchor_) : QPointF();
    markX_ = moved.x() / kMetresPerPoint;
    // Screen y grows downwards, so a move north is negated.
    markY_ = -moved.y() / kMetresPerPoint;
    // The grid repeats every kGridSpacing points, so the remainder is enough: with a spacing of
    // 40, 95 points east would shift it by -15. The signs differ because east is to the right but
    // north is up.
    gridShiftX_ = -std::fmod(ground.x() / kMetresPerPoint, kGridSpacing);
    gridShiftY_ = std::fmod(ground.y() / kMetresPerPoint, kGridSpacing);
    emit positionChanged();
}
