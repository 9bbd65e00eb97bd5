// The location pickers with a fake position source and geocoder: the hand-back through the user
// defaults, one geocoding per screen, no city, no source; the offline city table; the sample NMEA
// log driving the first screen to its address. Screenshots in Chinese and English in
// <build folder>/screenshots/location-*.png.
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "media/MX_WebViewController.h"
#include "media/MediaScreens.h"
#include "media/location/Geocoder.h"
#include "media/location/LocationService.h"
#include "media/location/MyLocationViewController.h"
#include "shell/app/AppWindow.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/PlaceholderViewController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/MediaRoutes.h"
#include "support/QmlHarness.h"
#include "support/RouteRecorder.h"
#include "support/ScreenStack.h"
#include "support/TestSupport.h"
#include "support/Wait.h"

#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

namespace locationpickertest {

using testsupport::waitUntil;

class FakeSource final : public PositionSource {
public:
    void startUpdates() override {
        active = true;
        ++starts;
    }
    void stopUpdates() override { active = false; }
    bool isActive() const override { return active; }
    // Emits whether or not updates were started, so the test alone decides when a fix arrives. The
    // default accuracy and course serve tests that care only about the position.
    void fix(double lat, double lon, double accuracy = 8, double course = 30) {
        emit positionUpdated(PositionFix{lat, lon, accuracy, course, QDateTime::currentDateTimeUtc()});
    }
    bool active = false;
    int starts = 0;
};

class FakeGeocoder final : public Geocoder {
public:
    struct Call {
        double lat, lon;
        QString locale;
        Done done;
    };
    // Nothing is answered here. The callback is stored with its arguments until the test calls it,
    // which lets a test count the requests first and then choose the placemarks or the error.
    void reverseGeocode(double lat, double lon, const QString& locale, Done done) override {
        calls.append({lat, lon, locale, std::move(done)});
    }
    QList<Call> calls;
};

class FakeLocationService final : public LocationService {
public:
    // The raw pointer is noted before ownership passes to the caller, so the test can still drive
    // the source. With haveSource false the caller gets null, which stands for a machine without a
    // position source.
    std::unique_ptr<PositionSource> createPositionSource() override {
        if (!haveSource) return nullptr;
        auto s = std::make_unique<FakeSource>();
        source = s.get();
        return s;
    }
    std::shared_ptr<Geocoder> geocoder() override { return fakeGeocoder; }
    bool haveSource = true;
    // A QPointer, because the source belongs to whoever asked for it: it turns null when the
    // source is destroyed instead of dangling.
    QPointer<FakeSource> source;
    std::shared_ptr<FakeGeocoder> fakeGeocoder = std::make_shared<FakeGeocoder>();
};

class LocationPickerTest : public ::testing::Test {
protected:
    LocationPickerTest() {
        media::registerQmlTypes();
        stack.window = &window;
        stack.services.set<LocationService>(service);
        stack.show(new PlaceholderViewController(QStringLiteral("PublishViewController1")));
        // The start values make each later write visible: "userAddress" is empty, "mtitle" holds a
        // text that can be seen to be cleared, and "issend" is absent, so a "0" found later must
        // have been written by the screen.
        UserDefaults::setValue(QStringLiteral("userAddress"), QString());
        UserDefaults::setValue(QStringLiteral("mtitle"), QStringLiteral("标题"));
        UserDefaults::remove(QStringLiteral("issend"));
    }
    ~LocationPickerTest() override {
        // The navigation controller is released before the language signal below is emitted. The
        // language reset itself is needed because grab() changes a setting that would otherwise
        // carry over into the next test.
        stack.nav.reset();
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }
    template <class R>
    MyLocationViewController* open() {
        // The route type R selects the screen, and the factory puts it on the navigation stack.
        // The cast gives null if something else is on top, which is why callers check the result.
        ViewControllerFactory::open<R>(stack.nav.get(), {});
        return qobject_cast<MyLocationViewController*>(stack.nav->topViewController());
    }
    static QString value(const char* key) { return UserDefaults::stringValue(QString::fromLatin1(key)); }
    // Renders the current stack once per language, with a fresh QML engine each time, and demands
    // that no QML warning was raised. The name "waiting" gives location-waiting-zh-Hans.png and
    // location-waiting-en.png. The language is reset at the end so that text checks after a grab
    // see the same language as those before it.
    void grab(const QString& name) {
        for (const QString& language : {QStringLiteral("zh-Hans"), QStringLiteral("en")}) {
            MLXLanguageManager::setUserLanguage(language);
            emit LanguageNotifier::instance()->languageChanged();
            testsupport::QmlHarness h;
            shell::setupEngine(h.engine());
            ASSERT_TRUE(h.load(testsupport::QmlHarness::moduleUrl(QStringLiteral("NavigationView"), QStringLiteral("IMClient.Shell")),
                               {{QStringLiteral("navigation"), QVariant::fromValue(stack.nav.get())}}));
            h.settle();
            QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
            EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/location-%1-%2.png").arg(name, language)));
            EXPECT_EQ(h.warnings(), QStringList());
        }
        MLXLanguageManager::resetSystemLanguage();
        emit LanguageNotifier::instance()->languageChanged();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    testsupport::ScopedDataDir data;
    UIWindow window;
    std::shared_ptr<FakeLocationService> service = std::make_shared<FakeLocationService>();
    ServiceRegistry::ScopedProviders providers;
    testsupport::InstalledRoutes<Routes::MyLocation, Routes::BDlocation> installed{media::install};
    testsupport::ScreenStack stack;
};

TEST_F(LocationPickerTest, ACityFixIsHandedBackAndSendClosesTheScreen) {
    MyLocationViewController* screen = open<Routes::MyLocation>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QStringLiteral("所在位置"));
    EXPECT_EQ(value("issend"), QStringLiteral("0")) << "set when the screen is built";
    ASSERT_TRUE(service->source);
    EXPECT_TRUE(service->source->active);
    EXPECT_FALSE(screen->hasFix());
    EXPECT_EQ(screen->coordinateText(), QStringLiteral("定位中…"));
    grab(QStringLiteral("waiting"));

    // Many fixes, one geocoding of the first, in Chinese.
    service->source->fix(22.5431, 114.0579, 12, 54.7);
    service->source->fix(22.5433, 114.0581, 10, 60);
    service->source->fix(22.5436, 114.0590, 9, 75);
    ASSERT_EQ(service->fakeGeocoder->calls.size(), 1);
    // A reference into the recorded list, good only while no call is added or removed. The test
    // answers through it further down.
    const FakeGeocoder::Call& call = service->fakeGeocoder->calls.first();
    EXPECT_DOUBLE_EQ(call.lat, 22.5431);
    EXPECT_EQ(call.locale, QStringLiteral("zh-Hans"));
    // Two positions are in play. These getters keep the first fix, the one that was geocoded,
    // while the coordinate text follows the latest: 22.5436 from the third fix is printed with
    // five decimals as 22.54360.
    EXPECT_FLOAT_EQ(screen->wlatitude(), 22.5431f);
    EXPECT_FLOAT_EQ(screen->jLongitude(), 114.0579f);
    EXPECT_EQ(screen->coordinateText(), QStringLiteral("纬度 22.54360  经度 114.05900"));
    EXPECT_EQ(screen->accuracyText(), QStringLiteral("精度 ±9 m"));
    EXPECT_EQ(screen->courseText(), QStringLiteral("航向 75°"));
    EXPECT_DOUBLE_EQ(screen->markX(), 0) << "following: the mark stays in the middle";

    // The answer arrives only now. Country and city are joined with a comma, and the third part,
    // 福田区, does not appear in the address. The same answer stores "userAddress" and clears
    // "mtitle".
    call.done({Placemark{QStringLiteral("中国"), QStringLiteral("深圳"), QStringLiteral("福田区")}}, QString());
    EXPECT_EQ(screen->address(), QStringLiteral("中国,深圳"));
    EXPECT_EQ(value("userAddress"), QStringLiteral("中国,深圳"));
    EXPECT_EQ(value("mtitle"), QString());
    grab(QStringLiteral("address"));

    // The hidden buttons: follow without heading, then with it; the mark moves while it does not follow.
    screen->dingweiClick();
    EXPECT_TRUE(screen->following());
    EXPECT_FALSE(screen->heading());
    screen->luopanClick();
    EXPECT_TRUE(screen->heading());

    // The geocoding answer has already cleared this value, so it is filled again. Otherwise the
    // check after sendClick() would pass without sendClick() doing anything.
    UserDefaults::setValue(QStringLiteral("mtitle"), QStringLiteral("标题"));
    screen->sendClick();
    EXPECT_EQ(value("issend"), QStringLiteral("1"));
    EXPECT_EQ(value("mtitle"), QString()) << "an address of more than one character clears it";
    EXPECT_EQ(stack.nav->viewControllers().size(), 1) << "closed";
    // The source object must still exist here, or its active flag could not be read.
    ASSERT_TRUE(service->source);
    EXPECT_FALSE(service->source->active) << "the source stops when the screen goes";
}

TEST_F(LocationPickerTest, NoCityNoPlacemarkAndNoSourceLeaveTheAddressAsItWas) {
    // An address from earlier is stored first, so that a failed lookup that overwrites it, even
    // with an empty text, is noticed.
    UserDefaults::setValue(QStringLiteral("userAddress"), QStringLiteral("中国,北京"));
    struct Case {
        const char* name;
        bool second;
        QList<Placemark> placemarks;
        QString error;
        const char* label;
        const char* retry;  // the second screen's currentCity
    } cases[] = {
        {"no city", false, {Placemark{QStringLiteral("中国"), QString(), QString()}}, QString(), "定位获取失败", ""},
        {"no placemark", false, {}, QString(), "", ""},
        {"no city, second screen", true, {Placemark{}}, QString(), "定位获取失败", ""},
        {"an error, second screen", true, {}, QStringLiteral("offline"), "", "⟳定位获取失败,点击重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyLocationViewController* screen = c.second ? open<Routes::BDlocation>() : open<Routes::MyLocation>();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->isSecondScreen(), c.second);
        service->source->fix(10, 10);
        ASSERT_EQ(service->fakeGeocoder->calls.size(), 1);
        // Taking the call out empties the list again, so the size check in the next pass counts
        // only the requests of its own screen.
        service->fakeGeocoder->calls.takeFirst().done(c.placemarks, c.error);
        EXPECT_EQ(screen->address(), QString::fromUtf8(c.label));
        EXPECT_EQ(screen->currentCity(), QString::fromUtf8(c.retry));
        EXPECT_EQ(value("userAddress"), QStringLiteral("中国,北京")) << "kept";
        if (c.second) {
            // "x" is neither the "0" written when the first screen is built nor the "1" written on
            // sending, so finding it unchanged shows that sending from the second screen does not
            // touch the key.
            UserDefaults::setValue(QStringLiteral("issend"), QStringLiteral("x"));
            screen->sendClick();
            EXPECT_EQ(value("issend"), QStringLiteral("x")) << "the second screen leaves it";
        } else {
            stack.nav->popViewControllerAnimated(false);
        }
    }

    // No location service (CI): no address; "发送" still closes, with "issend" "1".
    service->haveSource = false;
    UserDefaults::setValue(QStringLiteral("mtitle"), QStringLiteral("标题"));
    MyLocationViewController* screen = open<Routes::MyLocation>();
    EXPECT_EQ(screen->address(), QString());
    screen->sendClick();
    EXPECT_EQ(value("issend"), QStringLiteral("1"));
    EXPECT_EQ(value("mtitle"), QStringLiteral("标题")) << "an empty label leaves it";
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

TEST_F(LocationPickerTest, TheSecondScreenShowsItsOwnLayout) {
    MyLocationViewController* screen = open<Routes::BDlocation>();
    // The course of -1 stands for a fix without a usable direction: the course text must be empty,
    // not "-1°".
    service->source->fix(31.2304, 121.4737, 20, -1);
    service->fakeGeocoder->calls.first().done({Placemark{QStringLiteral("中国"), QStringLiteral("上海"), QString()}}, QString());
    EXPECT_EQ(screen->address(), QStringLiteral("中国,上海"));
    EXPECT_EQ(screen->courseText(), QString());
    grab(QStringLiteral("second"));
}

TEST(OfflineGeocoder, NamesTheNearestCityWithin50Kilometres) {
    const std::shared_ptr<Geocoder> geocoder = Geocoder::createOffline();
    // Three kinds of outcome are covered: a named city, one placemark with empty names for a valid
    // position far from any city, and an error with no placemark for a latitude of 120, which lies
    // outside -90 to 90.
    struct Case {
        const char* name;
        double lat, lon;
        const char* locale;
        const char* country;
        const char* city;
        bool error;
    } cases[] = {
        {"Shenzhen centre", 22.5431, 114.0579, "zh-Hans", "中国", "深圳", false},
        {"Nanshan, 15 km off", 22.5329, 113.9305, "zh-Hans", "中国", "深圳", false},
        {"Shanghai in English", 31.23, 121.47, "en", "China", "Shanghai", false},
        {"Jakarta", -6.2, 106.85, "zh-Hans", "印度尼西亚", "雅加达", false},
        {"the open sea", 0, -140, "zh-Hans", "", "", false},
        {"not a position", 120, 0, "zh-Hans", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Placemark> got;
        QString error = QStringLiteral("unset");
        // The callback writes to locals by reference and the results are read straight after the
        // call, so the offline geocoder has to answer before reverseGeocode() returns.
        geocoder->reverseGeocode(c.lat, c.lon, QString::fromLatin1(c.locale), [&](const QList<Placemark>& p, const QString& e) {
            got = p;
            error = e;
        });
        EXPECT_EQ(!error.isEmpty(), c.error);
        if (c.error) {
            EXPECT_TRUE(got.isEmpty());
            continue;
        }
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().country, QString::fromUtf8(c.country));
        EXPECT_EQ(got.first().locality, QString::fromUtf8(c.city));
    }
    // About 0.224° of latitude is 24.9 km and 0.112° of longitude at this latitude is 11.5 km,
    // which together make roughly 27.4 km, inside the allowed 25.5 to 28.5 km.
    EXPECT_NEAR(distanceMetres(22.5431, 114.0579, 22.3193, 114.1694), 27000, 1500) << "Shenzhen to Hong Kong";
}

// The real layer: the sample NMEA log replayed, the offline city table.
class NmeaLocationService final : public LocationService {
public:
    std::unique_ptr<PositionSource> createPositionSource() override {
        // Each call starts a replay of its own from the log in the Qt resources, whereas the
        // geocoder below is created once and shared.
        return PositionSource::fromNmeaLog(QStringLiteral(":/location/shenzhen.nmea"));
    }
    std::shared_ptr<Geocoder> geocoder() override { return geocoder_; }

private:
    std::shared_ptr<Geocoder> geocoder_ = Geocoder::createOffline();
};

TEST_F(LocationPickerTest, TheSampleLogDrivesTheFirstScreenToItsAddress) {
    // Replaces the fake service that the fixture's constructor registered, so it has to come
    // before the screen is opened.
    stack.services.set<LocationService>(std::make_shared<NmeaLocationService>());
    stack.show(new PlaceholderViewController(QStringLiteral("PublishViewController1")));
    MyLocationViewController* screen = open<Routes::MyLocation>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isLocating());
    // The address is the last link of the chain, since it needs a fix from the log and then a
    // geocoder answer. Waiting for it therefore covers both, with up to 20 seconds for the replay.
    ASSERT_TRUE(waitUntil([&] { return !screen->address().isEmpty(); }, 20000));
    EXPECT_EQ(screen->address(), QStringLiteral("中国,深圳"));
    EXPECT_EQ(value("userAddress"), QStringLiteral("中国,深圳"));
    EXPECT_EQ(value("mtitle"), QString());
    // The tolerance of 0.001° is about 110 m of latitude, so the first fix need not match the city
    // centre exactly.
    EXPECT_NEAR(screen->wlatitude(), 22.5431, 0.001);
    EXPECT_NEAR(screen->jLongitude(), 114.0579, 0.001);
    EXPECT_EQ(screen->accuracyText(), QStringLiteral("精度 ±9 m")) << "HDOP 0.9 at 5 m, twice (Qt's 95 %)";
    screen->sendClick();
    EXPECT_EQ(value("issend"), QStringLiteral("1"));
}

}  // namespace locationpickertest
