#pragma once
// Our own square crop screen: the picture under a square box (side = view width − 60, at x 30,
// centred vertically); the user moves and zooms the picture, "完成" hands over what lies in the
// box, "取消" gives nothing.

#include "shell/navigation/BaseViewController.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>

class CropViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QImage image READ image CONSTANT)
    Q_PROPERTY(QRectF cropRect READ cropRect NOTIFY layoutChanged)
    Q_PROPERTY(QRectF imageRect READ imageRect NOTIFY layoutChanged)

public:
    CropViewController(QImage image, std::function<void(const QImage& cropped)> done);

    QImage image() const { return image_; }
    QRectF cropRect() const { return crop_; }
    QRectF imageRect() const { return shown_; }

    // The square box on a view of that size: side = width − 60 (whole), x = 30,
    // y = (height − side) / 2 (whole).
    static QRectF cropBox(QSizeF view);

    Q_INVOKABLE void setViewSize(double width, double height);
    Q_INVOKABLE void moveImage(double dx, double dy);
    // Zooms about a point of the view; the picture always covers the box.
    Q_INVOKABLE void zoomImage(double factor, double x, double y);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    // The part of the picture under the box, as large as the picture gives it.
    QImage croppedImage() const;

signals:
    void layoutChanged();

private:
    // Keeps the picture covering the box.
    void clamp();

    QImage image_;
    std::function<void(const QImage&)> done_;
    QSizeF view_{375, 667};
    QRectF crop_;
    QRectF shown_;
};
