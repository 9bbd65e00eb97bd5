#pragma once
// The sticker store, opened from the "表情" row of the me pages: two tabs under a switch.
//   "精选表情": the user's favourite stickers in rows of four; a tap opens a pop-up whose
//     "取消收藏" removes the favourite; the bar button "上传" adds a picture from the album
//     (cropped square, uploaded as a chat picture) as a new favourite.
//   "更多表情": the new sets and the hot sets, each with "查看更多" for the whole list; a tap on
//     a set opens its detail.
// Both lists load once when the screen loads; the favourites load again after each add or
// removal and replace what is shown. Every accepted change is followed by the sticker sync
// (the service runs it).

#include "chatextras/stickers/StickerScreen.h"
#include "shell/media/MLImagePickerWrapper.h"

#include <memory>

namespace chatextras {

class EmojiViewController : public StickerScreen, public MLImagePickerCompleteDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool favouritesShown READ favouritesShown NOTIFY tabChanged)
    Q_PROPERTY(StickerTileModel* favourites READ favourites CONSTANT)
    Q_PROPERTY(double favouritesHeight READ favouritesHeight NOTIFY favouritesChanged)
    Q_PROPERTY(StickerTileModel* newSets READ newSets CONSTANT)
    Q_PROPERTY(StickerTileModel* hotSets READ hotSets CONSTANT)
    // The sections' titles: the server's names, else "新品推荐" and "热门排行" (looked up).
    Q_PROPERTY(QString newTitle READ newTitle NOTIFY sectionsChanged)
    Q_PROPERTY(QString hotTitle READ hotTitle NOTIFY sectionsChanged)
    Q_PROPERTY(double newSeeMoreY READ newSeeMoreY NOTIFY sectionsChanged)
    Q_PROPERTY(double hotSeeMoreY READ hotSeeMoreY NOTIFY sectionsChanged)
    Q_PROPERTY(double seeMoreX READ seeMoreX NOTIFY layoutChanged)
    Q_PROPERTY(double sectionWidth READ sectionWidth NOTIFY layoutChanged)
    Q_PROPERTY(double newContainerHeight READ newContainerHeight NOTIFY layoutChanged)
    Q_PROPERTY(double hotLabelY READ hotLabelY NOTIFY layoutChanged)
    Q_PROPERTY(double hotContainerY READ hotContainerY NOTIFY layoutChanged)
    Q_PROPERTY(double hotContainerHeight READ hotContainerHeight NOTIFY layoutChanged)

public:
    EmojiViewController();
    ~EmojiViewController() override;

    bool favouritesShown() const { return favouritesShown_; }
    StickerTileModel* favourites() { return favouriteTiles_.model(); }
    double favouritesHeight() const;
    StickerTileModel* newSets() { return newTiles_.model(); }
    StickerTileModel* hotSets() { return hotTiles_.model(); }
    QString newTitle() const;
    QString hotTitle() const;
    double newSeeMoreY() const;
    double hotSeeMoreY() const;
    double seeMoreX() const;
    double sectionWidth() const;
    double newContainerHeight() const;
    double hotLabelY() const;
    double hotContainerY() const;
    double hotContainerHeight() const;

    // The favourites as last listed, and the sections' sets (tests).
    const QList<FavouriteSticker>& collectList() const { return collectList_; }
    const QList<StickerSection>& moreList() const { return moreList_; }

    void viewDidLoad() override;

    Q_INVOKABLE void fineClick();
    Q_INVOKABLE void moreClick();
    // The favourite at that place: its pop-up.
    Q_INVOKABLE void iconClick(int index);
    // The pop-up's "取消收藏".
    Q_INVOKABLE void delClick();
    // The bar button "上传".
    Q_INVOKABLE void uploadClick();
    // "查看更多" of the new and the hot sets.
    Q_INVOKABLE void newClick();
    Q_INVOKABLE void hotClick();
    // A set of the new or the hot sets.
    Q_INVOKABLE void moreNewbqClick(int index);
    Q_INVOKABLE void moreHotbqClick(int index);

    // The album's picture (MLImagePickerCompleteDelegate).
    void processImagePickerComplete(const QImage& image, const QString& tag) override;

signals:
    void tabChanged();
    void favouritesChanged();
    void sectionsChanged();

protected:
    void layoutWidth(double width) override;

private:
    void initData();
    void moreData();
    void initDataList(const QList<FavouriteSticker>& list);
    void moreListdat(const QList<StickerSection>& list);
    void delCollect(qint64 id);
    // The favourite was added: the check mark, then the new list.
    void collectAdded();
    void openSet(int section, int index);
    void setTab(bool favourites);

    bool favouritesShown_ = true;
    QList<FavouriteSticker> collectList_;
    QList<StickerSection> moreList_;
    StickerTiles favouriteTiles_;
    StickerTiles newTiles_;
    StickerTiles hotTiles_;
    std::optional<FavouriteSticker> popupFavourite_;
    std::unique_ptr<MLImagePickerWrapper> imagePickerWrapper_;
};

}  // namespace chatextras
