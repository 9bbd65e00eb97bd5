#pragma once
// The location pickers: the user's position turned into a short address, country "," city,
// handed back through the user defaults "userAddress", "mtitle" and (first screen) "issend".
//
// MyLocationViewController is the moments publisher's picker; BDlocationViewController an earlier
// layout of the same screen that nothing opens. In place of a map both show a position panel of
// their own: a grid with the position mark, the coordinates, accuracy and course, "定位中…"
// before the first fix; its follow and heading modes are what the hidden "开启定位" and
// "罗盘模式" buttons switch.
//
// One position source per screen (LocationService), started when the view loads and stopped when
// the screen goes; the first fix is reverse-geocoded once, in Chinese ("zh-Hans"), whatever
// follows; the user's language setting is not touched.

#include "media/location/PositionSource.h"
#include "shell/navigation/BaseViewController.h"

#include <memory>

class Geocoder;
struct Placemark;

class MyLocationViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    Q_PROPERTY(bool hasFix READ hasFix NOTIFY positionChanged)
    Q_PROPERTY(QString coordinateText READ coordinateText NOTIFY positionChanged)
    Q_PROPERTY(QString accuracyText READ accuracyText NOTIFY positionChanged)
    Q_PROPERTY(QString courseText READ courseText NOTIFY positionChanged)
    Q_PROPERTY(double course READ course NOTIFY positionChanged)
    Q_PROPERTY(double accuracy READ accuracy NOTIFY positionChanged)
    Q_PROPERTY(double markX READ markX NOTIFY positionChanged)  // the mark's offset from the centre, in points
    Q_PROPERTY(double markY READ markY NOTIFY positionChanged)
    Q_PROPERTY(double gridShiftX READ gridShiftX NOTIFY positionChanged)
    Q_PROPERTY(double gridShiftY READ gridShiftY NOTIFY positionChanged)
    Q_PROPERTY(bool following READ following NOTIFY modeChanged)
    Q_PROPERTY(bool heading READ heading NOTIFY modeChanged)

public:
    MyLocationViewController();
    ~MyLocationViewController() override;

    static constexpr double kGridSpacing = 40;       // points between the panel's grid lines
    static constexpr double kMetresPerPoint = 0.6;   // about the scale of a street map

    QString address() const;
    bool hasFix() const { return hasFix_; }
    QString coordinateText() const;
    QString accuracyText() const;
    QString courseText() const;
    double course() const { return fix_.course; }
    double accuracy() const { return fix_.accuracy; }
    double markX() const { return markX_; }
    double markY() const { return markY_; }
    double gridShiftX() const { return gridShiftX_; }
    double gridShiftY() const { return gridShiftY_; }
    bool following() const { return following_; }
    bool heading() const { return heading_; }
    bool isSecondScreen() const { return second_; }
    // The second screen's retry text after a failed geocoding; nothing shows it.
    QString currentCity() const { return currentCity_; }
    float wlatitude() const { return wlatitude_; }
    float jLongitude() const { return jLongitude_; }
    bool isLocating() const { return source_ && source_->isActive(); }

    void setLabel(const QString& text);
    Q_INVOKABLE void sendClick();
    // The hidden buttons: follow the position, and follow it with its course.
    Q_INVOKABLE void dingweiClick();
    Q_INVOKABLE void luopanClick();

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidDisappear() override;

signals:
    void addressChanged();
    void positionChanged();
    void modeChanged();

protected:
    explicit MyLocationViewController(bool second);

private:
    void locate();
    void onFix(const PositionFix& fix);
    void geocoded(const QList<Placemark>& placemarks, const QString& error);
    void updatePanel();

    bool second_ = false;
    std::unique_ptr<PositionSource> source_;
    std::shared_ptr<Geocoder> geocoder_;
    bool geocodingStarted_ = false;
    bool hasFix_ = false;
    PositionFix fix_;
    PositionFix anchor_;  // the panel's fixed point while not following
    QString address_;
    bool placeFailed_ = false;  // address_ is the failure text's key
    QString currentCity_;
    float wlatitude_ = 0;
    float jLongitude_ = 0;
    double markX_ = 0, markY_ = 0, gridShiftX_ = 0, gridShiftY_ = 0;
    bool following_ = true;
    bool heading_ = true;
};

class BDlocationViewController : public MyLocationViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    BDlocationViewController();
};
