/*
 * Holds the more panel's items and sizes and derives the frames from them on request. Nothing
 * computed is cached: each getter asks for the whole layout again, and layoutChanged tells the
 * view to read them anew. Every getter must pass the same sizes, item count and pad flag, or
 * items, scroll area and pages would disagree. Only the current page is kept, updated when
 * scrolling stops.
 */
#include "chat/input/MoreMenuView.h"

#include "chat/input/InputBarGeometry.h"

namespace chat {

MoreMenuView::MoreMenuView(double screenWidth, double screenHeight, double panelHeight, bool pad, QObject* parent)
    : QObject(parent), screenWidth_(screenWidth), screenHeight_(screenHeight), panelHeight_(panelHeight), pad_(pad) {}

void MoreMenuView::setShareMenuItems(const std::optional<QList<MoreMenuItem>>& items) {
    // No value leaves the present items alone, while an empty list clears them.
    if (!items) return;
    items_ = *items;
    emit layoutChanged();
}

void MoreMenuView::setScreenWidth(double width) {
    // The comparison is relative, so a difference of rounding size does not trigger a new layout.
    if (qFuzzyCompare(width, screenWidth_)) return;
    screenWidth_ = width;
    emit layoutChanged();
}

void MoreMenuView::setScreenHeight(double height) {
    if (qFuzzyCompare(height, screenHeight_)) return;
    screenHeight_ = height;
    emit layoutChanged();
}

void MoreMenuView::setPanelHeight(double height) {
    if (qFuzzyCompare(height, panelHeight_)) return;
    panelHeight_ = height;
    emit layoutChanged();
}

QVariantList MoreMenuView::items() const {
    const auto l = geometry::morePanelLayout(screenWidth_, screenHeight_, panelHeight_, int(items_.size()), pad_);
    // Button and label frames are relative to their item and equal for all items, so they are
    // computed once. The button is a square at the item's top and the label starts at x 0, which
    // is why the maps carry no button y or label x.
    const QRectF button = geometry::moreItemButtonFrame(l.k);
    const QRectF label = geometry::moreItemLabelFrame(l.k);
    QVariantList out;
    for (int i = 0; i < items_.size(); ++i) {
        const QRectF f = geometry::moreItemFrame(l, i);
        out.append(QVariantMap{{QStringLiteral("title"), items_[i].title},
                               {QStringLiteral("normal"), items_[i].normalIconImage},
                               {QStringLiteral("highlight"), items_[i].highlightIconImage},
                               {QStringLiteral("x"), f.x()},
                               {QStringLiteral("y"), f.y()},
                               {QStringLiteral("width"), f.width()},
                               {QStringLiteral("height"), f.height()},
                               {QStringLiteral("buttonX"), button.x()},
                               {QStringLiteral("buttonSide"), button.width()},
                               {QStringLiteral("labelY"), label.y()},
                               {QStringLiteral("labelWidth"), label.width()},
                               {QStringLiteral("labelHeight"), label.height()}});
    }
    return out;
}

QRectF MoreMenuView::scrollFrame() const {
    return geometry::morePanelLayout(screenWidth_, screenHeight_, panelHeight_, int(items_.size()), pad_).scrollView;
}

QRectF MoreMenuView::pageControlFrame() const {
    return geometry::morePanelLayout(screenWidth_, screenHeight_, panelHeight_, int(items_.size()), pad_).pageControl;
}

double MoreMenuView::contentWidth() const {
    // Whole pages wide, even when the last page is partly filled: 9 items at width 375 with 8 per
    // page give 750.
    return geometry::morePanelLayout(screenWidth_, screenHeight_, panelHeight_, int(items_.size()), pad_).contentSize.width();
}

int MoreMenuView::numberOfPages() const {
    return geometry::morePanelLayout(screenWidth_, screenHeight_, panelHeight_, int(items_.size()), pad_).pages;
}

void MoreMenuView::menuItemButtonAction(int tag) {
    // The tag is the position in items(). The list may have shrunk since the view was drawn, so
    // the range is checked before indexing.
    if (!delegate_ || tag < 0 || tag >= items_.size()) return;
    delegate_->didSelecteMoreMenuItem(items_[tag], tag);
}

void MoreMenuView::scrollViewDidEndDecelerating(double contentX) {
    // Overscroll can round to a page that does not exist: with 2 pages of 375, contentX 600 gives
    // 2 and is held to 1. With no items there are 0 pages, and qMax keeps the upper bound at 0
    // instead of -1.
    const int page = qBound(0, geometry::morePageForOffset(contentX, scrollFrame().width()), qMax(0, numberOfPages() - 1));
    // Coming to rest on the same page sends no signal.
    if (page == currentPage_) return;
    currentPage_ = page;
    emit currentPageChanged();
}

}  // namespace chat
