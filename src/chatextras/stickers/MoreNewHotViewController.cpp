/*
 * Fetches one kind of sticker set when the view loads, keeps the summaries and hands their cover
 * addresses to the tiles in the same order. That shared order lets the index of a tapped tile pick
 * the set whose details open. A new list and a new width both emit setsChanged, because the grid's
 * height depends on the two.
 */
#include "chatextras/stickers/MoreNewHotViewController.h"

#include "chatextras/stickers/StickerGrid.h"
#include "shell/navigation/ViewControllerFactory.h"

namespace chatextras {

MoreNewHotViewController::MoreNewHotViewController(Routes::MoreNewHotArgs args)
    : StickerScreen(QStringLiteral("MoreNewHotView"), QStringLiteral("ChatExtras")),
      args_(std::move(args)),
      tiles_(StickerTiles::Layout::Grid, loader()) {
    setTitle(args_.strTitle);
}

void MoreNewHotViewController::viewDidLoad() {
    auto store = service();
    if (!store) return;
    // Only the text "1" selects the hot sets; any other type, an empty one included, falls back to
    // the new sets.
    const auto kind = args_.type == u"1" ? StickerStoreService::SetKind::Hot : StickerStoreService::SetKind::New;
    store->sets(kind, whileAlive([this](bool ok, const QList<StickerSetSummary>& list) {
        // A failed or empty reply leaves the list and the tiles as they were.
        if (ok && !list.isEmpty()) moreAllDataDataList(list);
    }));
}

void MoreNewHotViewController::moreAllDataDataList(const QList<StickerSetSummary>& list) {
    moreAllList_ = list;
    QStringList covers;
    for (const StickerSetSummary& set : list) covers << set.emojiSetImage;
    tiles_.setAddresses(covers);
    emit setsChanged();
}

double MoreNewHotViewController::gridHeight() const { return stickergrid::gridHeight(tiles_.count(), iconWidth()); }

void MoreNewHotViewController::layoutWidth(double width) {
    tiles_.setScreenWidth(width);
    emit setsChanged();
}

void MoreNewHotViewController::iconClick(int index) {
    if (index < 0 || index >= moreAllList_.size()) return;
    const StickerSetSummary& set = moreAllList_.at(index);
    ViewControllerFactory::open<Routes::EmojiDetails>(context().navigation(), {set.id, set.emojiSetName});
}

}  // namespace chatextras
