/*
 * Runs the screen with one user's posts: loads them page by page, groups them by year and starts a
 * new post from picked pictures. viewDidLoad() settles whose list it is and asks for page one.
 * initData() adds the replies to friendCircleList_, and regroup() derives sections and rows from
 * that list, so a change goes to the list first. Callbacks handed to services and other screens
 * are wrapped in whileAlive() because they may come back after this screen is gone. A finished
 * publish comes back as a refresh.
 */
#include "moments/user/UserCircleFriendsController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "moments/detail/StickerText.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/services/ProfileService.h"
#include "shell/services/StickerCatalog.h"
#include "storage/IMLoginUser.h"
#include "ui/AvatarImageProvider.h"
#include "ui/PictureImageProvider.h"
#include "ui/Toast.h"

#include <QTimer>

namespace moments {

UserPostListModel::UserPostListModel(QObject* parent)
    : RowListModel<UserPostRow>(
          {
              {"year", [](const UserPostRow& r) { return QVariant(r.year); }},
              {"day", [](const UserPostRow& r) { return QVariant(r.post->day); }},
              {"month", [](const UserPostRow& r) { return QVariant(r.post->month); }},
              {"position", [](const UserPostRow& r) { return QVariant(r.post->releasePosition); }},
              {"content", [](const UserPostRow& r) { return QVariant(r.content); }},
              {"thumb1", [](const UserPostRow& r) { return QVariant(r.thumb1); }},
              {"thumb2", [](const UserPostRow& r) { return QVariant(r.thumb2); }},
              {"pictureCount", [](const UserPostRow& r) { return QVariant(int(r.post->resourceList.size())); }},
              {"countText", [](const UserPostRow& r) {
                   return QVariant(UserPostsGrouping::pageCountText(int(r.post->resourceList.size())));
               }},
          },
          [](const UserPostRow& r) { return r.id; }, parent) {}

UserCircleFriendsController::UserCircleFriendsController(Routes::UserCircleFriendsArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("UserCircleFriendsView"), QStringLiteral("Moments"), parent), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("朋友圈")));
    // The screen draws its own bar over the cover.
    navigationItem()->setBarHidden(true);
    setHidesBottomBarWhenPushed(true);
}

UserCircleFriendsController::~UserCircleFriendsController() = default;

QString UserCircleFriendsController::barTitle() const {
    return ownList_ ? mlxTr(QStringLiteral("我的朋友圈")) : mlxTr(QStringLiteral("朋友圈"));
}

void UserCircleFriendsController::viewDidLoad() {
    service_ = context().service<MomentsService>();
    const qint64 me = service_ ? service_->loginUid() : 0;
    RosterElementEntity shown;
    if (args_.firendInfo) shown = *args_.firendInfo;
    else if (const auto profile = context().service<ProfileService>()) shown = profile->me();
    // An empty uid falls back to the login uid. If that is missing too, shownUid_ stays empty, and
    // the page load and the cover request return early.
    if (shown.user_uid.isEmpty() && me != 0) shown.user_uid = QString::number(me);
    shownUid_ = shown.user_uid;
    // The list is the own one when opened without a user, and also with the signed-in user's
    // entry. toLongLong() gives 0 for text that is no number, so me != 0 keeps that from counting
    // as a match.
    ownList_ = !args_.firendInfo || (me != 0 && args_.firendInfo->user_uid.toLongLong() == me);
    // The header's avatar carries no version.
    avatar_ = ui::AvatarImages::url(ui::AvatarImages::kUser, shownUid_, 0, shown.tempName());
    displayName_ = shown.tempName();
    const QDate today = IMLoginUser::now().toLocalTime().date();
    todayDay_ = QString::number(today.day());
    todayMonth_ = UserPostsGrouping::monthText(today.month());
    if (service_)
        disposableSet().add(service_->observePosts(whileAlive([this](const PostPtr& post, MomentsService::PostEvent event) {
            if (event == MomentsService::PostEvent::Removed) removePost(post);
        })));
    imagePickerWrapper_ = MLImagePickerWrapper::create(this, this, false);
    // The pull-down header starts refreshing at once.
    refresh();
}

// Asks again at each appearance, so a cover changed on a screen opened from here shows on return.
void UserCircleFriendsController::viewWillAppear() { queryBackground(); }

void UserCircleFriendsController::queryBackground() {
    if (!service_ || shownUid_.isEmpty()) return;
    service_->coverOf(shownUid_, whileAlive([this](std::optional<QString> address) {
        if (!address) return;  // a failed request keeps the cover
        const QString cover = address->isEmpty() ? QString() : ui::PictureImages::url(*address);
        if (cover == cover_) return;
        cover_ = cover;
        emit coverChanged();
    }));
}

void UserCircleFriendsController::refresh() {
    pageIndex_ = 1;
    initData(1);
}

// A request during a running load would fetch and append the same page twice, as pageIndex_ moves
// on with the reply.
void UserCircleFriendsController::loadMore() {
    if (noMoreData_ || loadingMore_ || refreshing_) return;
    initData(0);
}

// A failed loadMore() leaves pageIndex_ alone, so the next call asks for the same page. With 20
// per page, 20 posts lead to page 2 and 7 posts there end the list; if the last page was exactly
// full, the following empty reply ends it.
void UserCircleFriendsController::initData(int refresh) {
    if (!service_ || shownUid_.isEmpty()) return;
    (refresh == 1 ? refreshing_ : loadingMore_) = true;
    if (refresh == 1) noMoreData_ = false;
    emit loadingChanged();
    service_->userPosts(shownUid_, pageIndex_, kPageSize, whileAlive([this, refresh](std::optional<QList<PostPtr>> posts) {
        refreshing_ = false;
        loadingMore_ = false;
        // Must be set before regroup(), whose sectionsChanged makes QML read noDataShown again.
        loadedOnce_ = true;
        if (posts) {
            if (!posts->isEmpty()) {
                // Cleared when the new posts are here, so the old rows stay visible during a
                // refresh.
                if (refresh == 1) friendCircleList_.clear();
                friendCircleList_.append(*posts);
                ++pageIndex_;
                if (posts->size() < kPageSize) noMoreData_ = true;
            } else {
                noMoreData_ = true;
            }
            regroup();
        }
        emit loadingChanged();
    }));
}

// Rebuilds the rows in section order, which may differ from the order of friendCircleList_; a row
// number is therefore no index into that list.
void UserCircleFriendsController::regroup() {
    sections_ = UserPostsGrouping::groupFriendCircleList(friendCircleList_);
    const auto catalog = context().service<StickerCatalog>();
    QList<UserPostRow> rows;
    for (const YearSection& section : std::as_const(sections_))
        for (const PostPtr& post : section.posts) {
            UserPostRow row{post->identifier, post, section.year, stickerMarkup(post->releaseContent, catalog.get(), 15), {}, {}};
            if (!post->resourceList.isEmpty()) row.thumb1 = ui::PictureImages::url(post->resourceList.at(0).resourceUrl);
            if (post->resourceList.size() >= 2) row.thumb2 = ui::PictureImages::url(post->resourceList.at(1).resourceUrl);
            rows.append(row);
        }
    rows_.sync(rows);
    emit sectionsChanged();
}

// Compares by identifier too, since the same post may be held in another object. A deletion can
// arrive twice, from the service's event and from the opened screen's callback; the second finds
// nothing and skips the rebuild.
void UserCircleFriendsController::removePost(const PostPtr& post) {
    if (!post) return;
    const qsizetype before = friendCircleList_.size();
    friendCircleList_.removeIf([&post](const PostPtr& p) { return p == post || p->identifier == post->identifier; });
    if (friendCircleList_.size() != before) regroup();
}

// Signals just when 260 is crossed, not at each scroll step: 260 itself still hides the bar and
// 261 shows it.
void UserCircleFriendsController::scrolled(double contentY) {
    const bool shown = contentY > 260;
    if (shown == navBarShown_) return;
    navBarShown_ = shown;
    emit navBarShownChanged();
}

void UserCircleFriendsController::tapRow(int row) {
    NavigationController* nav = navigationController();
    if (!nav || row < 0 || row >= rows_.count()) return;
    const PostPtr post = rows_.at(row).post;
    // The pager gets the whole list, so it needs the post's place there and not the row number.
    const int index = int(friendCircleList_.indexOf(post));
    if (index < 0) return;
    auto deblock = whileAlive([this, post] { removePost(post); });
    if (!post->resourceList.isEmpty())
        ViewControllerFactory::open<Routes::UserCircleFriendImgDetail>(nav, {friendCircleList_, index, deblock});
    else
        ViewControllerFactory::open<Routes::UserCircleFriendDetail>(nav, {post, deblock});
}

void UserCircleFriendsController::tapAvatar() {
    // Only the own list opens the profile; another user's avatar does nothing.
    if (!ownList_) return;
    if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::User>(nav, {});
}

void UserCircleFriendsController::tapCover() {
    if (!ownList_) return;
    coverSheetShown_ = true;
    emit sheetChanged();
}

void UserCircleFriendsController::coverSheetCancelled() {
    coverSheetShown_ = false;
    emit sheetChanged();
}

// The sheet closes whatever was chosen; index 0 alone goes on to the screen for changing the
// cover.
void UserCircleFriendsController::coverSheetChosen(int index) {
    coverSheetCancelled();
    if (index != 0) return;
    if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::ChangeBg>(nav, {});
}

void UserCircleFriendsController::cameraClick() {
    IMLOG(QStringLiteral("cameraClick"));
    if (!todayShown()) return;
    sourceSheetShown_ = true;
    emit sheetChanged();
}

void UserCircleFriendsController::dismissSourceSheet() {
    if (!sourceSheetShown_) return;
    sourceSheetShown_ = false;
    emit sheetChanged();
}

void UserCircleFriendsController::chooseAlbum() {
    dismissSourceSheet();
    if (!imagePickerWrapper_) return;
    imagePickerWrapper_->setAllowPickingGif(true);
    imagePickerWrapper_->takeAlbum(9);
}

void UserCircleFriendsController::chooseCamera() {
    dismissSourceSheet();
    if (imagePickerWrapper_) imagePickerWrapper_->takePhoto();
}

// Gathers pictures instead of opening a screen for each. Three calls in one pass of the event loop
// queue one zero timer, and its run hands the three to openPublish() together. A null image gives
// a warning and leaves the pictures gathered so far in place.
void UserCircleFriendsController::processImagePickerComplete(const QImage& image, const QString& tag) {
    if (image.isNull()) {
        if (Toast* toast = context().toast())
            toast->showToastWarn(tag == MLImagePickerWrapper::kTagCamera ? QStringLiteral("!")
                                                                         : mlxTr(QStringLiteral("没有选中任何图片，无法发送图片！")));
        return;
    }
    // The album reports its pictures one by one: they go to the publish screen together.
    picked_.append(image);
    if (pickFlushQueued_) return;
    pickFlushQueued_ = true;
    // With this as context, Qt drops the call when the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        pickFlushQueued_ = false;
        // Takes the pictures and empties picked_ in one step, so the next pick starts afresh.
        const QList<QImage> pictures = std::exchange(picked_, {});
        if (!pictures.isEmpty()) openPublish(pictures);
    });
}

// QImage reads the first frame, which goes on as an album picture. Data it cannot decode leaves
// the image null and ends in the warning above.
void UserCircleFriendsController::processGifImagePickerComplete(const QByteArray& gif, double, double) {
    QImage first;
    first.loadFromData(gif, "GIF");
    processImagePickerComplete(first, MLImagePickerWrapper::kTagAlbum);
}

void UserCircleFriendsController::openPublish(const QList<QImage>& pictures) {
    NavigationController* nav = navigationController();
    if (!nav) return;
    // After publishing, the first page again.
    ViewControllerFactory::open<Routes::PublishMoment>(nav, {pictures, whileAlive([this] { refresh(); })});
}

}  // namespace moments
