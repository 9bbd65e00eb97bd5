/*
 * Drives the favourites tab and the tab of new and hot sets, each filled by its own service
 * request. Replies are stored as lists and mirrored into tiles in the same order, so a tapped
 * index is valid for both. Adding or deleting a favourite never edits the list locally: a
 * successful reply leads back to initData, which fetches the whole list again. Heights and
 * positions are computed from the tile counts and the screen width whenever they are read.
 */
#include "chatextras/stickers/EmojiViewController.h"

#include "chatextras/stickers/StickerGrid.h"
#include "chatextras/stickers/StickerPickerService.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "ui/Toast.h"

#include <QPointer>

namespace chatextras {

namespace grid = stickergrid;

namespace {
// The id in the key lets different favourites be deleted at the same time, while a second request
// for the same one is refused.
QString delKey(qint64 id) { return QStringLiteral("delFavorite:") + QString::number(id); }
}  // namespace

EmojiViewController::EmojiViewController()
    : StickerScreen(QStringLiteral("EmojiView"), QStringLiteral("ChatExtras")),
      favouriteTiles_(StickerTiles::Layout::Grid, loader()),
      newTiles_(StickerTiles::Layout::Section, loader()),
      hotTiles_(StickerTiles::Layout::Section, loader()) {
    setTitle(mlxTr(QStringLiteral("表情")));
    navigationItem()->addRightItem(QStringLiteral("uploadButton"), QStringLiteral(MLX_KEY("上传")), [this] { uploadClick(); });
}

EmojiViewController::~EmojiViewController() = default;

// The two requests don't depend on each other: they fill separate lists, so either reply may come
// first.
void EmojiViewController::viewDidLoad() {
    initData();
    moreData();
}

// ---- geometry ----

void EmojiViewController::layoutWidth(double width) {
    // All three tile groups get the new width before a signal goes out, so a view that reads a
    // height in response sees the new layout throughout.
    favouriteTiles_.setScreenWidth(width);
    newTiles_.setScreenWidth(width);
    hotTiles_.setScreenWidth(width);
    emit favouritesChanged();
    emit sectionsChanged();
}

double EmojiViewController::favouritesHeight() const { return grid::gridHeight(favouriteTiles_.count(), iconWidth()); }
double EmojiViewController::newSeeMoreY() const { return grid::seeMoreY(newTiles_.count(), iconWidth()); }
double EmojiViewController::hotSeeMoreY() const { return grid::seeMoreY(hotTiles_.count(), iconWidth()); }
double EmojiViewController::seeMoreX() const { return grid::seeMoreX(screenWidth()); }
double EmojiViewController::sectionWidth() const { return grid::containerWidth(screenWidth()); }
double EmojiViewController::newContainerHeight() const { return grid::newContainerHeight(iconWidth()); }
double EmojiViewController::hotLabelY() const { return grid::hotLabelY(iconWidth()); }
double EmojiViewController::hotContainerY() const { return grid::hotContainerY(iconWidth()); }
double EmojiViewController::hotContainerHeight() const { return grid::hotContainerHeight(iconWidth()); }

// A server's section name is looked up like the default, so the usual names read in the user's
// language; any other name shows as sent.
QString EmojiViewController::newTitle() const {
    // The list is empty until the sections arrive, and the server may send fewer than two. With
    // one section, size 1 passes this test but not the one in hotTitle, which then uses its
    // default.
    const QString name = moreList_.size() > 0 ? moreList_.at(0).name : QString();
    return name.isEmpty() ? mlxTr(QStringLiteral("新品推荐")) : mlxTr(name);
}
QString EmojiViewController::hotTitle() const {
    const QString name = moreList_.size() > 1 ? moreList_.at(1).name : QString();
    return name.isEmpty() ? mlxTr(QStringLiteral("热门排行")) : mlxTr(name);
}

// ---- tabs ----

void EmojiViewController::fineClick() { setTab(true); }
void EmojiViewController::moreClick() { setTab(false); }

void EmojiViewController::setTab(bool favourites) {
    // Tapping the tab already shown sends no signal.
    if (favourites == favouritesShown_) return;
    favouritesShown_ = favourites;
    emit tabChanged();
}

// ---- the favourites ----

void EmojiViewController::initData() {
    auto store = service();
    if (!store) return;
    store->favoriteList(whileAlive([this](bool ok, const QList<FavouriteSticker>& list) {
        // A failed reply keeps the favourites already shown.
        if (ok) initDataList(list);
    }));
}

// The reply replaces the list: nothing is listed twice, and an empty reply empties the grid.
void EmojiViewController::initDataList(const QList<FavouriteSticker>& list) {
    collectList_ = list;
    QStringList addresses;
    for (const FavouriteSticker& f : list) addresses << f.favoriteUrl;
    // The addresses keep the order of collectList_, which iconClick relies on when it takes the
    // entry and its picture by one index.
    favouriteTiles_.setAddresses(addresses);
    emit favouritesChanged();
}

void EmojiViewController::iconClick(int index) {
    if (index < 0 || index >= collectList_.size()) return;
    // The entry is kept as a copy, not as an index: a reply may replace collectList_ while the
    // pop-up is open, and the index could then mean another favourite.
    popupFavourite_ = collectList_.at(index);
    openPopup(popupFavourite_->favoriteUrl, favouriteTiles_.pictureAt(index));
}

void EmojiViewController::delClick() {
    // Copied before the pop-up closes, so the deletion doesn't depend on what closing does to the
    // stored entry.
    const std::optional<FavouriteSticker> favourite = popupFavourite_;
    closePopup();
    if (favourite) delCollect(favourite->id);
}

void EmojiViewController::delCollect(qint64 id) {
    auto store = service();
    if (!store || !beginRequest(delKey(id))) return;
    store->delFavorite(id, whileAlive([this, id](bool ok) {
        // The key is released on failure too, so the user can try the same deletion again.
        endRequest(delKey(id));
        if (ok) initData();
    }));
}

// ---- a new favourite from the album ----

void EmojiViewController::uploadClick() {
    // The picker is made at the first tap and then reused. Without a picker service the tap does
    // nothing, and the next tap tries again.
    if (!imagePickerWrapper_)
        if (auto pickers = context().service<StickerPickerService>())
            imagePickerWrapper_ = pickers->picker(this, this);
    if (imagePickerWrapper_) imagePickerWrapper_->takeAlbum();
}

void EmojiViewController::processImagePickerComplete(const QImage& image, const QString& tag) {
    Q_UNUSED(tag);
    Toast* toast = context().toast();
    auto store = service();
    // This test comes before the loading HUD is shown, so the early return has none to remove.
    if (image.isNull() || !store) {
        if (toast) toast->showToastWarn(mlxTr(QStringLiteral("表情选择失败!")));
        return;
    }
    if (toast) toast->showLoadingWithContent(mlxTr(QStringLiteral("表情上传中..")));
    const std::optional<QString> fileName = store->preparePicture(image);
    // No upload starts on this path, so its callback can't take the HUD away; it is removed here
    // before the warning shows.
    if (!fileName) {
        if (toast) {
            toast->removeToast();
            toast->showToastWarn(mlxTr(QStringLiteral("要上传的文件准备失败，本次上传不能继续！")));
        }
        return;
    }
    // The HUD goes when the upload ends, also when the screen has gone meanwhile.
    QPointer<Toast> hud = toast;
    // The two callbacks have different lifetimes. The first holds only a QPointer, which turns
    // null if the toast is destroyed, so it can run after this screen is gone; the second uses the
    // screen and is therefore wrapped in whileAlive.
    store->uploadFavourite(
        *fileName,
        [hud](bool) {
            if (hud) hud->removeToast();
        },
        whileAlive([this](bool ok) {
            if (ok) collectAdded();
        }));
}

void EmojiViewController::collectAdded() {
    if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("添加成功")));
    // The new favourite's id comes from the server's list, and delCollect needs that id, so the
    // list is fetched again.
    initData();
}

// ---- the sets ----

void EmojiViewController::moreData() {
    auto store = service();
    if (!store) return;
    store->sections(whileAlive([this](bool ok, const QList<StickerSection>& list) {
        // On a failed or empty reply moreList_ stays empty, and both titles keep their defaults.
        if (ok && !list.isEmpty()) moreListdat(list);
    }));
}

// Element 0 is the new sets, element 1 the hot sets; later ones are not shown.
void EmojiViewController::moreListdat(const QList<StickerSection>& list) {
    // mid copes with a short list: three sections give elements 0 and 1, a single one gives just
    // itself.
    moreList_ = list.mid(0, 2);
    for (int section = 0; section < moreList_.size(); ++section) {
        QStringList covers;
        for (const StickerSetSummary& set : moreList_.at(section).sets) covers << set.emojiSetImage;
        (section == 0 ? newTiles_ : hotTiles_).setAddresses(covers);
    }
    emit sectionsChanged();
}

void EmojiViewController::newClick() {
    // The second argument picks the list to open, "0" for new and "1" for hot, in the same order
    // as the elements of moreList_.
    ViewControllerFactory::open<Routes::MoreNewHot>(context().navigation(),
                                                    {mlxTr(QStringLiteral("新品推荐")), QStringLiteral("0")});
}

void EmojiViewController::hotClick() {
    ViewControllerFactory::open<Routes::MoreNewHot>(context().navigation(),
                                                    {mlxTr(QStringLiteral("热门排行")), QStringLiteral("1")});
}

void EmojiViewController::moreNewbqClick(int index) { openSet(0, index); }
void EmojiViewController::moreHotbqClick(int index) { openSet(1, index); }

void EmojiViewController::openSet(int section, int index) {
    // The callers pass only 0 or 1, so there is no test for a negative section. The upper bound
    // matters, because a tap on the hot sets needs element 1, which a reply with one section
    // lacks.
    if (section >= moreList_.size()) return;
    const QList<StickerSetSummary>& sets = moreList_.at(section).sets;
    if (index < 0 || index >= sets.size()) return;
    const StickerSetSummary& set = sets.at(index);
    ViewControllerFactory::open<Routes::EmojiDetails>(context().navigation(), {set.id, set.emojiSetName});
}

}  // namespace chatextras
