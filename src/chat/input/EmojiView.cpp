/*
 * Turns the shared sticker sets into tab and cell maps with ready frames, and routes taps to the
 * delegate. The tabs are built once in the constructor, while the cells are rebuilt on every tab
 * tap and reload notification. The page index ties it together: it picks the set to read, the cell
 * size and whether a tap inserts or sends. Tab order is set order, so a tab's position serves as
 * its tag.
 */
#include "chat/input/EmojiView.h"

#include "chat/input/InputBarGeometry.h"
#include "engine/NotificationCenterFactory.h"

namespace chat {

EmojiView::EmojiView(double screenWidth, double panelHeight, QObject* parent)
    : QObject(parent), width_(screenWidth), height_(panelHeight) {
    const auto sets = EmojiData::sharedEmoji().emojiArray();
    for (int i = 0; i < sets->size(); ++i) {
        const EmojiSet& set = sets->at(i);
        QString kind = QStringLiteral("builtIn");
        // The custom flag is tested first, so a custom set counts as favourites even when its
        // cover is an http address.
        if (set.isCustomEmoji)
            kind = QStringLiteral("favourites");
        else if (set.coverPic.startsWith(QStringLiteral("http")))
            kind = QStringLiteral("cover");
        const QRectF frame = geometry::emojiTabFrame(i);
        // The favourites' mark, or the built-in set's face (a cover address draws its picture).
        const QString icon = set.isCustomEmoji ? QStringLiteral("collection_emotion") : QStringLiteral("smile.png");
        tabs_.append(QVariantMap{{QStringLiteral("kind"), kind},
                                 {QStringLiteral("icon"), icon},
                                 {QStringLiteral("cover"), set.coverPic},
                                 {QStringLiteral("x"), frame.x()},
                                 {QStringLiteral("y"), frame.y()},
                                 {QStringLiteral("width"), frame.width()},
                                 {QStringLiteral("height"), frame.height()}});
    }
    NotificationCenter::defaultCenter().addObserver(reloadNotification, this,
                                                    [this](const QVariant&, const QVariantMap&) { releadReash(); });
    // Fills the first page at once, so the grid has cells before any tap or notification.
    releadReash();
}

double EmojiView::tabContentWidth() const { return geometry::emojiPanelLayout(width_, height_, int(tabs_.size()), true).tabContentWidth; }

// The set count and page flag affect only the tab width and the cells, so fixed values do here and
// for the delete button.
QRectF EmojiView::pageArea() const { return geometry::emojiPanelLayout(width_, height_, 0, true).pageArea; }

// Relative to the page area, not the panel: a 375 by 270 panel gives x 321 and y 176, to which the
// 50 of the tab row is added for panel coordinates.
QRectF EmojiView::deleteButtonFrame() const { return geometry::emojiPanelLayout(width_, height_, 0, true).deleteButton; }

double EmojiView::gridContentHeight() const {
    // Uses the cells already built, not the store, so the height matches the grid on show.
    return geometry::emojiGridContentHeight(geometry::emojiPanelLayout(width_, height_, 0, pageIndex_ == 0), int(cells_.size()));
}

void EmojiView::clickItemAction(int tag) {
    // Tapping the current tab skips pageChanged but still reloads. On a real change pageChanged
    // goes out while the old cells are still in place; cellsChanged follows once page and cells
    // agree, which is why the grid height is notified by the latter.
    if (tag != pageIndex_) {
        pageIndex_ = tag;
        emit pageChanged();
    }
    releadReash();
}

void EmojiView::releadReash() {
    // The first page has smaller cells and more columns, so the layout must be taken for the
    // current page before any frame is computed.
    const geometry::EmojiPanelLayout layout = geometry::emojiPanelLayout(width_, height_, 0, pageIndex_ == 0);
    const QList<Emoji> stickers = EmojiData::sharedEmoji().readRowData(pageIndex_);
    QVariantList cells;
    for (int i = 0; i < stickers.size(); ++i) {
        const QRectF frame = geometry::emojiCellFrame(layout, i);
        cells.append(QVariantMap{{QStringLiteral("image"), stickers[i].image},
                                 {QStringLiteral("desc"), stickers[i].desc},
                                 {QStringLiteral("address"), stickers[i].image.contains(QStringLiteral("http"))},
                                 {QStringLiteral("x"), frame.x()},
                                 {QStringLiteral("y"), frame.y()},
                                 {QStringLiteral("width"), frame.width()},
                                 {QStringLiteral("height"), frame.height()}});
    }
    // The list is replaced whole before the signal, so a reader sees either the old grid or the
    // new one.
    cells_ = cells;
    emit cellsChanged();
}

void EmojiView::didSelectItem(int row) {
    // The file may have changed since the grid was drawn: a row it no longer has does nothing.
    const QList<Emoji> stickers = EmojiData::sharedEmoji().readRowData(pageIndex_);
    // The delegate may be unset, in which case taps are dropped.
    if (row < 0 || row >= stickers.size() || !delegate_) return;
    if (pageIndex_ == 0)
        delegate_->selectEmoji(stickers[row]);
    else
        delegate_->sendEmoji(stickers[row]);
}

void EmojiView::delegateAction() {
    if (delegate_) delegate_->deleteEmoji();
}

void EmojiView::sendAction() {
    if (delegate_) delegate_->sendEmoji();
}

}  // namespace chat
