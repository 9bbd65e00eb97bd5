/*
 * Shows frames from a FrameSource and looks for a QR code in the part under the scan rectangle.
 * startScanning checks camera and permission; frames then flow through frameArrived, which updates
 * the preview and hands one at a time to a worker thread. decoded receives the answer back in this
 * object's own thread and passes any text found to pickUpMessage. The remaining geometry serves
 * the border, corner marks and moving line drawn around the rectangle.
 */
#include "media/qrcode/QRcodeView.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/QrCode.h"

#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

QRcodeView::QRcodeView(std::unique_ptr<FrameSource> source, std::shared_ptr<PermissionProvider> permissions,
                       QSizeF size, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      permissions_(permissions ? std::move(permissions) : PermissionProvider::shared()),
      size_(size) {
    if (source_) connect(source_.get(), &FrameSource::frameArrived, this, &QRcodeView::frameArrived);
    connect(&reading_, &QFutureWatcherBase::finished, this, &QRcodeView::decoded);
}

QRcodeView::~QRcodeView() {
    if (source_) source_->stop();
    // A read under way only holds its own copy of the frame; its result is dropped.
    reading_.disconnect(this);
}

QRectF QRcodeView::scanRect() {
    // Without a rectangle set, a centred square of three quarters of the width is used: a 400 by
    // 800 view gives side 300 at (50, 250).
    if (scanRect_.isEmpty()) {
        const double side = 0.75 * size_.width();
        scanRect_ = QRectF((size_.width() - side) / 2, (size_.height() - side) / 2, side, side);
    }
    return scanRect_;
}

void QRcodeView::setSize(QSizeF size) {
    size_ = size;
    emit decorationChanged();
}

void QRcodeView::setScanRect(const QRectF& rect) {
    scanRect_ = rect;
    emit decorationChanged();
}
void QRcodeView::setShowCornerLine(bool show) {
    showCornerLine_ = show;
    emit decorationChanged();
}
void QRcodeView::setShowBorderLine(bool show) {
    showBorderLine_ = show;
    emit decorationChanged();
}
void QRcodeView::setCornerLineColor(const QColor& c) {
    cornerLineColor_ = c;
    emit decorationChanged();
}
void QRcodeView::setBorderLineColor(const QColor& c) {
    borderLineColor_ = c;
    emit decorationChanged();
}

QList<std::array<QPointF, 3>> QRcodeView::cornerLines() const {
    const QRectF r = scanRect();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // For a 300 wide square at (50, 250) L is 25, so the first mark runs (50.75, 275.75), (50.75,
    // 250.75), (75.75, 250.75).
    const double L = w / 12, d = 0.75;
    return {
        {QPointF(x + d, y + d + L), QPointF(x + d, y + d), QPointF(x + d + L, y + d)},
        {QPointF(x + d, y + h - d - L), QPointF(x + d, y + h - d), QPointF(x + d + L, y + h - d)},
        {QPointF(x + w - d - L, y + d), QPointF(x + w - d, y + d), QPointF(x + w - d, y + d + L)},
        {QPointF(x + w - d - L, y + h - d), QPointF(x + w - d, y + h - d), QPointF(x + w - d, y + h - d - L)},
    };
}

QVariantList QRcodeView::cornerLineList() const {
    QVariantList out;
    for (const auto& mark : cornerLines()) {
        QVariantList points;
        for (const QPointF& p : mark) points.append(p);
        // Wrapped in a QVariant because appending a bare list would join its points to out instead
        // of nesting them.
        out.append(QVariant(points));
    }
    return out;
}

QRectF QRcodeView::borderRect() const {
    const QRectF r = scanRect();
    return QRectF(r.x() + 0.5, r.y() + 0.5, r.width() - 1, r.height() - 1);
}

double QRcodeView::scanLineTo() const {
    // A rectangle 300 high gives 130, or 110 in a view at least 812 high.
    double to = scanRect().height() - 170;
    if (size_.height() >= 812) to -= 20;
    return to;
}

bool QRcodeView::statusCheck() {
    const auto warn = [this](const QString& text) {
        if (showWarn) showWarn(text);
        return false;
    };
    // The checks go from the hardware to the permission, and only the first failure warns; a
    // status other than restricted or denied passes.
    if (!source_ || !source_->hasCameraSource())
        return warn(mlxTr(QStringLiteral("设备无相机——设备无相机功能，无法进行扫描")));
    if (!source_->isUsable()) return warn(mlxTr(QStringLiteral("设备相机错误——无法启用相机，请检查")));
    const PermissionProvider::Status status = permissions_->status(PermissionProvider::Kind::Camera);
    if (status == PermissionProvider::Status::Restricted || status == PermissionProvider::Status::Denied)
        return warn(mlxTr(QStringLiteral("未打开相机权限 ——请在“设置-隐私-相机”选项中，允许访问你的相机")));
    return true;
}

void QRcodeView::startScanning() {
    if (running_ || !statusCheck()) return;
    built_ = true;
    // Set before the source starts, because PictureFrameSource emits its first frame inside
    // start() and frameArrived drops frames while this is false.
    running_ = true;
    source_->start();
    scanLineVisible_ = showScanLine_;
    emit runningChanged();
}

void QRcodeView::stopScanning() {
    if (!running_) return;
    running_ = false;
    source_->stop();
    scanLineVisible_ = false;
    emit runningChanged();
}

void QRcodeView::showScanLine(bool show) {
    if (scanLineVisible_ == show) return;
    scanLineVisible_ = show;
    emit runningChanged();
}

QRect QRcodeView::frameRectOf(const QRectF& viewRect, QSizeF viewSize, QSize frame) {
    if (frame.isEmpty() || viewSize.isEmpty()) return QRect();
    // The larger ratio makes the frame cover the view, with the overflow split equally between
    // both sides. A 1000 by 1600 frame in a 400 by 800 view has scale 0.5 and ox -50, so a square
    // at (50, 250) with side 300 becomes (200, 500) with side 600.
    const double scale = std::max(viewSize.width() / frame.width(), viewSize.height() / frame.height());
    const double ox = (viewSize.width() - frame.width() * scale) / 2;
    const double oy = (viewSize.height() - frame.height() * scale) / 2;
    const QRectF inFrame((viewRect.x() - ox) / scale, (viewRect.y() - oy) / scale, viewRect.width() / scale,
                         viewRect.height() / scale);
    return inFrame.toAlignedRect().intersected(QRect(QPoint(0, 0), frame));
}

void QRcodeView::frameArrived(const QImage& frame) {
    if (!running_) return;
    preview_ = frame;
    emit previewChanged();
    // Frames that come during a read are shown but not decoded, so reads cannot queue up behind a
    // fast camera.
    if (reading_.isRunning()) return;
    const QRect region = frameRectOf(scanRect(), size_, frame.size());
    if (region.isEmpty()) return;
    reading_.setFuture(QtConcurrent::run([frame, region] { return QrCode::decode(frame, region); }));
}

void QRcodeView::decoded() {
    const std::optional<QString> text = reading_.result();
    ++framesRead_;
    // A read can finish after stopScanning, and its text is then dropped.
    if (!running_ || !text || text->isEmpty()) return;
    // Scanning goes on after a hit, so a code still in view is reported again unless the receiver
    // stops it.
    if (pickUpMessage) pickUpMessage(*text);
}
