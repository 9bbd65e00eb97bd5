#include "ui/AppIcon.h"

#include "foundation/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QPainterPath>
#include <QPixmap>

namespace ui {
namespace {
// Raised whenever the drawing below changes, so that the files drawn by an earlier one are not used.
constexpr int kAppIconVersion = 1;
}  // namespace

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

QIcon appIcon() {
    // Drawn once into the data folder; from then on each size is read only when something shows
    // it (QIcon reads a file it was given when a pixmap of that size is asked for).
    const QString dir = QDir(AppPaths::dataDir()).filePath(QStringLiteral("AppIcon-%1").arg(kAppIconVersion));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1.png").arg(side));
        if (!QFileInfo::exists(path)) {
            const QImage image = appIconImage(side);
            QSaveFile file(path);
            if (!AppPaths::makePrivateDir(dir) || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
                !file.commit()) {
                icon.addPixmap(QPixmap::fromImage(image));  // a folder it cannot write: drawn each start
                continue;
            }
        }
        icon.addFile(path, QSize(side, side));
    }
    return icon;
}

}  // namespace ui
