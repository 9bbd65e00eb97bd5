#pragma once
// Every new or every hot sticker set ("type" "0" or "1" of the route) as a grid of covers under
// the title the opener gives; a tap opens the set's detail. The list loads once.

#include "chatextras/stickers/StickerScreen.h"
#include "shell/routes/ChatExtrasRoutes.h"

namespace chatextras {

class MoreNewHotViewController : public StickerScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(StickerTileModel* sets READ sets CONSTANT)
    Q_PROPERTY(double gridHeight READ gridHeight NOTIFY setsChanged)

public:
    explicit MoreNewHotViewController(Routes::MoreNewHotArgs args);

    StickerTileModel* sets() { return tiles_.model(); }
    double gridHeight() const;
    const QList<StickerSetSummary>& moreAllList() const { return moreAllList_; }

    void viewDidLoad() override;
    Q_INVOKABLE void iconClick(int index);

signals:
    void setsChanged();

protected:
    void layoutWidth(double width) override;

private:
    void moreAllDataDataList(const QList<StickerSetSummary>& list);

    Routes::MoreNewHotArgs args_;
    QList<StickerSetSummary> moreAllList_;
    StickerTiles tiles_;
};

}  // namespace chatextras
