/*
 * Measures and paints a count badge whose shape depends on the number in its value. A new value
 * chooses the paddings, which together with the font and ring give the implicit size. Painting
 * works inwards from the item's bounds: white ring, coloured fill, then text.
 */
#include "ui/MLBadgeView.h"

#include "foundation/BasicTool.h"
#include "foundation/CustomFontSizeTool.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

MLBadgeView::MLBadgeView(QQuickItem* parent) : QQuickPaintedItem(parent), font_(UIFont::systemFontOfSize(12)) {
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    // Every setter emits badgeChanged, so this one connection covers all repaints.
    connect(this, &MLBadgeView::badgeChanged, this, [this] { update(); });
    // The value is still empty here, so the size is just the paddings, 4 by 4.
    const QSizeF size = frameWithStr(value_);
    setImplicitSize(size.width(), size.height());
}

void MLBadgeView::setBadgeValue(const QString& value) {
    value_ = value;
    // The limit of 10 matches isPill(), so the wider padding goes with the pill shape. Paddings
    // set by hand last until the next value.
    leftPadding_ = BasicTool::getIntValue(value) < 10 ? 2 : 6;
    topPadding_ = 2;
    const QSizeF size = frameWithStr(value_);
    setImplicitSize(size.width(), size.height());
    emit badgeChanged();
}

bool MLBadgeView::isPill() const { return BasicTool::getIntValue(value_) >= 10; }

QSizeF MLBadgeView::badgeSizeWithStr(const QString& text) const {
    if (text.isEmpty()) return QSizeF(0, 0);
    const QFontMetricsF fm(font_);
    const double h = fm.height();
    const double w = fm.horizontalAdvance(text);
    // A narrow single digit gets a square box, which lets the ellipse come out as a circle.
    return QSizeF(std::max(w, h), h);
}

QSizeF MLBadgeView::frameWithStr(const QString& text) const {
    const QSizeF s = badgeSizeWithStr(text);
    // A 14x14 text with paddings of 2 and a ring of 1 gives 20x20.
    return QSizeF(s.width() + 2 * leftPadding_ + 2 * ring_, s.height() + 2 * topPadding_ + 2 * ring_);
}

namespace {
QPainterPath badgeShape(const QRectF& r, bool pill) {
    QPainterPath path;
    if (pill) {
        // Half the height as radius makes the ends semicircles.
        const double radius = r.height() / 2;
        path.addRoundedRect(r, radius, radius);
    } else {
        path.addEllipse(r);
    }
    return path;
}
}  // namespace

void MLBadgeView::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The dot fills the whole item and ignores the ring and the background colour.
    if (value_.isEmpty()) {
        painter->setBrush(QColor(255, 0, 0));
        painter->drawEllipse(bounds);
        return;
    }
    const bool pill = isPill();
    if (background_.isValid()) {
        // The full shape is painted white first; the fill, inset by the ring width, leaves its
        // edge showing.
        if (ring_ > 0) {
            painter->setBrush(Qt::white);
            painter->drawPath(badgeShape(bounds, pill));
        }
        painter->setBrush(background_);
        painter->drawPath(badgeShape(bounds.adjusted(ring_, ring_, -ring_, -ring_), pill));
    }
    const double dx = ring_ + leftPadding_, dy = ring_ + topPadding_;
    painter->setPen(textColor_);
    painter->setFont(font_);
    painter->drawText(bounds.adjusted(dx, dy, -dx, -dy), Qt::AlignCenter | Qt::TextWordWrap, value_);
}
