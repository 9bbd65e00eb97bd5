#include "ui/AppIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {
QImage appIconImage(int side) {
    side = std::max(1, side);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // The tile: the brand colour (Theme.brand), corners of a fifth of the side.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    p.fillPath(tile, QColor(0x07, 0x6F, 0xFF));
    // The bubble: a rounded body with a tail at its lower left.
    QPainterPath bubble;
    const QRectF body(s * 0.2, s * 0.24, s * 0.6, s * 0.44);
    bubble.addRoundedRect(body, s * 0.14, s * 0.14);
    QPainterPath tail;
    tail.moveTo(s * 0.3, body.bottom() - s * 0.04);
    tail.lineTo(s * 0.26, s * 0.8);
    tail.lineTo(s * 0.46, body.bottom() - s * 0.02);
    tail.closeSubpath();
    p.fillPath(bubble.united(tail), Qt::white);
    // Three dots of typing in the brand colour.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x07, 0x6F, 0xFF));
    const qreal r = s * 0.045;
    for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(body.center().x() + i * s * 0.14, body.center().y()), r, r);
    return out;
}

namespace {

// Draws the icon at the size asked for, when it is asked for (a desktop asks for a few sizes, an
// offscreen or Wayland window for none), and keeps each size drawn.
class AppIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->drawImage(rect, image(std::min(rect.width(), rect.height())));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(image(std::min(size.width(), size.height())));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : {16, 24, 32, 48, 64, 128, 256, 512}) sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("imclient-app-icon"); }

private:
    QImage image(int side) {
        side = std::max(1, side);
        auto it = drawn_.constFind(side);
        if (it == drawn_.constEnd()) it = drawn_.insert(side, appIconImage(side));
        return *it;
    }
    QHash<int, QImage> drawn_;
};

}  // namespace

QIcon appIcon() { return QIcon(new AppIconEngine); }

}  // namespace ui
