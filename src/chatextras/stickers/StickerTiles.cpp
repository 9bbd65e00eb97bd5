/*
 * Keeps one tile per address in a row model, places each by the sticker geometry and fills in
 * pictures as the loader delivers them. A new address list carries over the pictures already shown
 * and loads only the rest, while a new width just places the same tiles again. Each tile's id ties
 * a late picture to its row.
 */
#include "chatextras/stickers/StickerTiles.h"

#include "chatextras/stickers/StickerGrid.h"

#include <QUrl>

namespace chatextras {

StickerTileModel::StickerTileModel(QObject* parent)
    : RowListModel({{"tileX", [](const StickerTile& t) { return QVariant(t.x); }},
                    {"tileY", [](const StickerTile& t) { return QVariant(t.y); }},
                    {"side", [](const StickerTile& t) { return QVariant(t.side); }},
                    {"picture", [](const StickerTile& t) { return QVariant::fromValue(t.picture); }},
                    {"loaded", [](const StickerTile& t) { return QVariant(!t.picture.isNull()); }},
                    {"tileIndex", [](const StickerTile& t) { return QVariant(t.index); }}},
                   [](const StickerTile& t) { return t.id; }, parent) {}

StickerTiles::StickerTiles(Layout layout, Loader loader) : layout_(layout), loader_(std::move(loader)) {}

bool StickerTiles::isLoadable(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

QImage StickerTiles::pictureAt(int index) const {
    return index >= 0 && index < model_.count() ? model_.at(index).picture : QImage();
}

StickerTile StickerTiles::placed(StickerTile tile) const {
    namespace grid = stickergrid;
    const double icon = grid::iconWidth(screenWidth_);
    if (layout_ == Layout::Grid) {
        const QPointF at = grid::pictureOrigin(tile.index, icon);
        tile.x = at.x();
        tile.y = at.y();
        tile.side = icon;
    } else {
        const double side = grid::tileSide(icon);
        const QPointF at = grid::tileOrigin(tile.index, grid::tilePitch(grid::containerWidth(screenWidth_), side));
        tile.x = at.x();
        tile.y = at.y();
        tile.side = side;
    }
    return tile;
}

void StickerTiles::setAddresses(const QStringList& addresses) {
    QList<StickerTile> tiles;
    for (int i = 0; i < addresses.size(); ++i) {
        StickerTile tile;
        tile.index = i;
        tile.address = addresses.at(i);
        // The index keeps ids unique when an address is listed twice: "0|a" and "1|a". An address
        // that moves to another place therefore gets a new id and is loaded again.
        tile.id = QString::number(i) + QLatin1Char('|') + tile.address;
        if (const StickerTile* shown = model_.find(tile.id)) tile.picture = shown->picture;
        tiles.append(placed(tile));
    }
    model_.sync(tiles);
    // Loads start only after the sync, because a loader that answers at once must find the row in
    // the model.
    for (const StickerTile& tile : tiles)
        if (tile.picture.isNull()) load(tile);
}

void StickerTiles::setScreenWidth(double width) {
    if (width == screenWidth_) return;
    screenWidth_ = width;
    model_.updateAll([this](const StickerTile& t) { return placed(t); });
}

void StickerTiles::load(const StickerTile& tile) {
    if (!loader_ || !isLoadable(tile.address)) return;
    const QString id = tile.id;
    // The callback finds its row by id, as the list may have changed since the load began. It
    // holds this, so the loader must not call it once the tiles are gone.
    loader_(tile.address.trimmed(), [this, id](const QImage& image) {
        if (image.isNull()) return;
        model_.update(id, [&image](StickerTile& t) { t.picture = image; });
    });
}

}  // namespace chatextras
