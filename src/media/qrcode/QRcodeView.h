#pragma once
// The scanner's camera view: the frames of its source, a rectangle watched for QR codes and the
// decoration drawn over the picture (a dimming layer, a moving scan line, corner marks and an
// optional border). It checks the camera first and explains a failure through `showWarn`; each
// code read inside the rectangle goes to `pickUpMessage`, again and again until stopped.
//
// The picture fills the view (aspect fill, cropped at the sides), so the rectangle is carried
// into the frame's pixels through that fill before a frame is read. Frames are read off the main
// thread, one at a time: frames that come while one is being read are only shown.

#include "media/picker/PermissionHelper.h"
#include "media/qrcode/FrameSource.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class QRcodeView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scanner")
    Q_PROPERTY(QImage preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(QRectF scanRect READ scanRect NOTIFY decorationChanged)
    Q_PROPERTY(bool scanLineVisible READ scanLineVisible NOTIFY runningChanged)
    Q_PROPERTY(double scanLineFrom READ scanLineFrom NOTIFY decorationChanged)
    Q_PROPERTY(double scanLineTo READ scanLineTo NOTIFY decorationChanged)
    Q_PROPERTY(bool showCornerLine READ isShowCornerLine NOTIFY decorationChanged)
    Q_PROPERTY(bool showBorderLine READ isShowBorderLine NOTIFY decorationChanged)
    Q_PROPERTY(QColor cornerLineColor READ cornerLineColor NOTIFY decorationChanged)
    Q_PROPERTY(QColor borderLineColor READ borderLineColor NOTIFY decorationChanged)
    Q_PROPERTY(QVariantList cornerLines READ cornerLineList NOTIFY decorationChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool built READ built NOTIFY runningChanged)

public:
    static constexpr char kScanLineAnimation[] = "scanLineAnimation";

    QRcodeView(std::unique_ptr<FrameSource> source, std::shared_ptr<PermissionProvider> permissions,
               QSizeF size, QObject* parent = nullptr);
    ~QRcodeView() override;

    std::function<void(const QString& text)> pickUpMessage;
    std::function<void(const QString& text)> showWarn;

    QSizeF size() const { return size_; }
    void setSize(QSizeF size);
    // The watched rectangle; an empty one at first read becomes the centred square of three
    // quarters of the width.
    QRectF scanRect();
    QRectF scanRect() const { return const_cast<QRcodeView*>(this)->scanRect(); }
    void setScanRect(const QRectF& rect);
    bool isShowScanLine() const { return showScanLine_; }
    void setShowScanLine(bool show) { showScanLine_ = show; }
    bool isShowCornerLine() const { return showCornerLine_; }
    void setShowCornerLine(bool show);
    bool isShowBorderLine() const { return showBorderLine_; }
    void setShowBorderLine(bool show);
    QColor cornerLineColor() const { return cornerLineColor_; }
    void setCornerLineColor(const QColor& c);
    QColor borderLineColor() const { return borderLineColor_; }
    void setBorderLineColor(const QColor& c);

    // The four L-shaped corner marks, three points each (from, corner, to).
    QList<std::array<QPointF, 3>> cornerLines() const;
    QVariantList cornerLineList() const;
    // The border path: the rectangle inset by half a point.
    QRectF borderRect() const;
    // The scan line's run inside the rectangle, in points from its top.
    double scanLineFrom() const { return 60; }
    double scanLineTo() const;
    bool scanLineVisible() const { return scanLineVisible_; }

    bool statusCheck();
    void startScanning();
    void stopScanning();
    void showScanLine(bool show);
    bool running() const { return running_; }
    bool built() const { return built_; }
    QImage preview() const { return preview_; }
    // Frames read so far (with or without a code), and whether one is being read.
    int framesRead() const { return framesRead_; }
    bool reading() const { return reading_.isRunning(); }
    FrameSource* source() const { return source_.get(); }

    // The rectangle of the view carried into a frame of `frame` pixels under aspect fill.
    static QRect frameRectOf(const QRectF& viewRect, QSizeF viewSize, QSize frame);

signals:
    void previewChanged();
    void decorationChanged();
    void runningChanged();

private:
    void frameArrived(const QImage& frame);
    void decoded();

    std::unique_ptr<FrameSource> source_;
    std::shared_ptr<PermissionProvider> permissions_;
    QSizeF size_;
    QRectF scanRect_;
    bool showScanLine_ = true;
    bool showCornerLine_ = true;
    bool showBorderLine_ = false;
    QColor cornerLineColor_ = QColor(255, 165, 0);
    QColor borderLineColor_ = Qt::white;
    bool built_ = false;
    bool running_ = false;
    bool scanLineVisible_ = false;
    QImage preview_;
    int framesRead_ = 0;
    QFutureWatcher<std::optional<QString>> reading_;
};
