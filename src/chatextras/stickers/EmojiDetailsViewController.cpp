/*
 * Shows the stickers of one set and sends the user's changes to the sticker service. Loading asks
 * the store whether the set is held and then requests its members, which fill both the list and
 * the tiles. The set button and the pop-up each guard their request with a key from beginRequest
 * to endRequest, and the button's state follows the reply, not the tap.
 */
#include "chatextras/stickers/EmojiDetailsViewController.h"

#include "chatextras/stickers/StickerGrid.h"
#include "foundation/MLXLanguageManager.h"
#include "ui/Toast.h"

namespace chatextras {

namespace {
const QString kToggleKey = QStringLiteral("toggleSet");
// One key per address lets two different stickers be added at the same time, while the same one
// can't be requested twice.
QString addKey(const QString& address) { return QStringLiteral("addFavorite:") + address; }
}  // namespace

EmojiDetailsViewController::EmojiDetailsViewController(Routes::EmojiDetailsArgs args)
    : StickerScreen(QStringLiteral("EmojiDetailsView"), QStringLiteral("ChatExtras")),
      args_(std::move(args)),
      tiles_(StickerTiles::Layout::Grid, loader()) {
    setTitle(args_.emojiSetName);
}

void EmojiDetailsViewController::viewDidLoad() {
    auto store = service();
    if (!store) return;
    added_ = store->hasSet(args_.emojiSetId);
    emit addedChanged();
    store->setMembers(args_.emojiSetId, whileAlive([this](bool ok, const QList<SetSticker>& list) {
        // A failed or empty reply leaves the grid as it is.
        if (ok && !list.isEmpty()) emojiListData(list);
    }));
}

void EmojiDetailsViewController::emojiListData(const QList<SetSticker>& list) {
    // emojiList_ and the tiles are filled in the same order, because iconClick uses one index for
    // both.
    emojiList_ = list;
    QStringList pictures;
    for (const SetSticker& s : list) pictures << s.image;
    tiles_.setAddresses(pictures);
    emit stickersChanged();
}

double EmojiDetailsViewController::gridHeight() const { return stickergrid::gridHeight(tiles_.count(), iconWidth()); }

void EmojiDetailsViewController::layoutWidth(double width) {
    tiles_.setScreenWidth(width);
    emit stickersChanged();
}

// ---- the set ----

void EmojiDetailsViewController::uploadClick() {
    auto store = service();
    if (!store || !beginRequest(kToggleKey)) return;
    store->toggleSet(args_.emojiSetId, whileAlive([this](bool ok, bool whether) {
        // The key is released before the result is looked at; otherwise a failed request would
        // block the button from then on.
        endRequest(kToggleKey);
        if (ok) setbutton(whether);
    }));
}

// One check mark a tap, and the button's title, as the reply says.
void EmojiDetailsViewController::setbutton(bool whether) {
    if (Toast* toast = context().toast())
        toast->showUserDefineToast_OK(whether ? mlxTr(QStringLiteral("添加成功")) : mlxTr(QStringLiteral("删除成功")));
    // The toast above shows for each successful reply, but the signal goes out only on a real
    // change.
    if (whether == added_) return;
    added_ = whether;
    emit addedChanged();
}

// ---- one sticker ----

void EmojiDetailsViewController::iconClick(int index) {
    if (index < 0 || index >= emojiList_.size()) return;
    favoriteUrl_ = emojiList_.at(index).image;
    openPopup(favoriteUrl_, tiles_.pictureAt(index));
}

void EmojiDetailsViewController::addClick() {
    // The address is copied first, so the request doesn't depend on what closing the pop-up does
    // to the stored one.
    const QString address = favoriteUrl_;
    closePopup();
    addCollect(address);
}

void EmojiDetailsViewController::addCollect(const QString& address) {
    auto store = service();
    if (!store || address.isEmpty() || !beginRequest(addKey(address))) return;
    store->addFavorite(address, whileAlive([this, address](bool ok) {
        endRequest(addKey(address));
        if (!ok) return;
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("添加成功")));
    }));
}

}  // namespace chatextras
