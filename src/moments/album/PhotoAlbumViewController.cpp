/*
 * Shows the user's album pictures as a month grid and opens or forwards a tapped one. Each
 * appearance requests the pictures; a successful answer replaces the list, from which sections,
 * frames and model rows are derived in that order. A tap maps section and item back to a picture
 * and remembers the position. A later forward request from the service looks that position up
 * again and opens the forward screen with a picture message.
 */
#include "moments/album/PhotoAlbumViewController.h"

#include "foundation/ImageViewing.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "server/ImageCache.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "storage/ChatMessage.h"
#include "ui/PictureImageProvider.h"
#include "ui/Toast.h"

namespace moments {

namespace {
QVariantMap rect(const QRectF& r) { return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }
}  // namespace

// The names are the roles a delegate reads; the last function gives a row's identity, the id that
// mbdata() builds from month key and item number.
AlbumItemModel::AlbumItemModel(QObject* parent)
    : RowListModel<AlbumItemRow>(
          {
              {"frame", [](const AlbumItemRow& r) { return QVariant(rect(r.frame)); }},
              {"date", [](const AlbumItemRow& r) { return QVariant(r.date); }},
              {"text", [](const AlbumItemRow& r) { return QVariant(r.text); }},
              {"source", [](const AlbumItemRow& r) { return QVariant(r.source); }},
              {"section", [](const AlbumItemRow& r) { return QVariant(r.section); }},
              {"item", [](const AlbumItemRow& r) { return QVariant(r.item); }},
          },
          [](const AlbumItemRow& r) { return r.id; }, parent) {}

PhotoAlbumViewController::PhotoAlbumViewController(QObject* parent)
    : BaseViewController(QStringLiteral("PhotoAlbumView"), QStringLiteral("Moments"), parent) {
    setTitle(mlxTr(QStringLiteral("我的相册")));
    setHidesBottomBarWhenPushed(true);
}

PhotoAlbumViewController::~PhotoAlbumViewController() = default;

void PhotoAlbumViewController::viewDidLoad() {
    service_ = context().service<MomentsService>();
    // Forward requests reach this screen through the service, not through a direct call from the
    // image viewer; needPush() decides whether there is a picture to forward.
    if (service_) disposableSet().add(service_->observeForwardRequests(whileAlive([this] { needPush(); })));
}

void PhotoAlbumViewController::viewWillAppear() { imgAndVideos(); }

void PhotoAlbumViewController::imgAndVideos() {
    if (!service_) return;
    service_->albumPictures(1, kPageSize, whileAlive([this](std::optional<QList<MomentsService::AlbumPicture>> pictures) {
        if (!pictures) return;  // a failed request keeps the grid
        // An answer with an empty list is still a success: it replaces the old pictures and leaves
        // a grid without sections.
        imgVideoList_ = *pictures;
        mbdata();
    }));
}

// Rebuilds everything derived from imgVideoList_. The order matters: frames_ is computed from
// sections_, and pictureAt() below reads both the new list and the new sections, so neither may
// lag behind when the rows are built.
void PhotoAlbumViewController::mbdata() {
    sections_ = AlbumLayout::group(imgVideoList_);
    QStringList years;
    for (const AlbumSection& s : std::as_const(sections_))
        if (s.yearShown) years.append(s.key.left(4));
    IMLOG(QStringLiteral("yearArr : %1").arg(years.join(QLatin1Char(','))));
    // The layout is rebuilt with every reload: no item keeps a frame of the old grid.
    frames_ = AlbumLayout::frames(sections_);
    QList<AlbumItemRow> rows;
    for (int s = 0; s < sections_.size(); ++s) {
        const AlbumSection& section = sections_.at(s);
        // Row ids join the month key and the item number: "202603/0" is the date cell and
        // "202603/2" the month's second picture. Month keys are unique among sections, so ids
        // cannot collide.
        rows.append({section.key + QStringLiteral("/0"), frames_.items.at(s).at(0), true, AlbumLayout::dateText(section), {}, s, 0});
        // frames_.items.at(s) holds count + 1 frames, the date cell first, so r can index it
        // directly up to count.
        for (int r = 1; r <= section.count; ++r) {
            const int i = pictureAt(s, r);
            rows.append({section.key + QLatin1Char('/') + QString::number(r), frames_.items.at(s).at(r), false, {},
                         i >= 0 ? ui::PictureImages::url(imgVideoList_.at(i).resourceUrl) : QString(), s, r});
        }
    }
    items_.sync(rows);
    // Sent after frames_ and the rows are both in place, because contentHeight() reads frames_
    // when the view asks again.
    emit layoutChanged();
}

int PhotoAlbumViewController::pictureAt(int section, int item) const {
    return AlbumLayout::pictureIndex(imgVideoList_, sections_, section, item);
}

void PhotoAlbumViewController::tapItem(int section, int item) {
    const int i = pictureAt(section, item);
    // A tap on the date cell or on a position without a picture leaves aindexPath_ as it was, so
    // the earlier picture stays the one to forward.
    if (item == 0 || i < 0) return;
    aindexPath_ = std::make_pair(section, item);
    const QString address = imgVideoList_.at(i).resourceUrl;
    // A picture already in memory is shown directly; otherwise the viewer gets the address.
    const QImage cached = ImageCache::shared().imageFromMemory(address);
    if (!cached.isNull()) ImageViewing::showImage(cached);
    else ImageViewing::showImageWithURL(address);
}

void PhotoAlbumViewController::openOwnPosts() {
    if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::UserCircleFriends>(nav, {nullptr});
}

void PhotoAlbumViewController::needPush() {
    // Without an earlier tap there is nothing to forward. The stored position is resolved against
    // the current list, so one that a reload has removed also ends here quietly.
    if (!aindexPath_) return;
    const int i = pictureAt(aindexPath_->first, aindexPath_->second);
    NavigationController* nav = navigationController();
    if (i < 0 || !nav) return;
    auto message = std::make_shared<ChatMessage>();
    message->type = 0;
    message->media = imgVideoList_.at(i).resourceUrl;
    message->msgType = 6;
    const QImage cached = ImageCache::shared().imageFromMemory(message->media);
    // The size is known only when the picture is in the memory cache; otherwise the message
    // carries 0 x 0.
    message->width = cached.isNull() ? 0 : cached.width();
    message->height = cached.isNull() ? 0 : cached.height();
    ViewControllerFactory::open<Routes::Forward>(nav, {message, whileAlive([this] {
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("成功")));
    })});
}

}  // namespace moments
