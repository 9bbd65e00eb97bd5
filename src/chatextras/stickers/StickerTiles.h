#pragma once
// The pictures of a sticker screen's grid or section: one tile per picture address, placed by the
// sticker geometry (StickerGrid.h) for the screen's width, its picture loaded through the
// screen's image loader. Only http(s) addresses are loaded; any other address keeps the tile's
// placeholder. A new list replaces the tiles (a tile whose place and address stay keeps its
// picture); nothing is ever listed twice.

#include "ui/RowListModel.h"

#include <QImage>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace chatextras {

struct StickerTile {
    QString id;  // "<index>|<address>"
    int index = 0;
    QString address;
    QImage picture;  // null until loaded
    double x = 0;
    double y = 0;
    double side = 0;
};

class StickerTileModel : public ui::RowListModel<StickerTile> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a sticker screen")

public:
    explicit StickerTileModel(QObject* parent = nullptr);
};

class StickerTiles {
public:
    // Grid: the rows of four of the favourites and the set grids; Section: the store's tiles.
    enum class Layout { Grid, Section };
    using Loader = std::function<void(const QString& url, std::function<void(const QImage&)> done)>;

    StickerTiles(Layout layout, Loader loader);

    StickerTileModel* model() { return &model_; }
    int count() const { return model_.count(); }
    // The picture of tile `index` as loaded so far (null: not yet, or not loadable).
    QImage pictureAt(int index) const;

    // The tiles of the addresses, in order.
    void setAddresses(const QStringList& addresses);
    void setScreenWidth(double width);

    // Whether an address is one to load: http or https with a host.
    static bool isLoadable(const QString& address);

private:
    StickerTile placed(StickerTile tile) const;
    void load(const StickerTile& tile);

    Layout layout_;
    Loader loader_;
    double screenWidth_ = 0;
    StickerTileModel model_;
};

}  // namespace chatextras
