/*
 * Drives the timeline screen: loads pages of posts, turns them into rows, and answers the taps the
 * view reports by row number. A tap is resolved to its post through postAt, then handed to
 * MomentsService or to another screen; changed posts come back through onPostEvent, which rebuilds
 * or removes the row. Deletions pass through a sheet that remembers its target until the user
 * chooses. Comments pass through commentInput_, with waitCommentPost_ as the target. viewDidLoad
 * has to run first, since it sets the service and the user's uid that the other steps rely on.
 */
#include "moments/timeline/CircleFriendsViewController.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/routes/MomentsRoutes.h"
#include "shell/routes/ProfileRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/ProfileService.h"
#include "shell/services/StickerCatalog.h"
#include "ui/AvatarImageProvider.h"
#include "ui/PictureImageProvider.h"
#include "ui/Toast.h"

#include <QTimer>

namespace moments {

CircleFriendsViewController::CircleFriendsViewController(QObject* parent)
    : BaseViewController(QStringLiteral("CircleFriendsView"), QStringLiteral("Moments"), parent) {
    setTitle(mlxTr(QStringLiteral("朋友圈")));
    // The screen draws its own bar over the cover.
    navigationItem()->setBarHidden(true);
    setHidesBottomBarWhenPushed(true);
    connect(&commentInput_, &CircleFriendsCommentInputTool::sendComment, this, &CircleFriendsViewController::sendComment);
    connect(&commentInput_, &CircleFriendsCommentInputTool::clickEmojiBtn, this, [this] {
        // The keyboard goes; the sticker panel takes its place under the bar.
        setCommentState(true, true);
    });
    // Sent when the sticker button is deselected: the panel closes first, then the field is asked
    // to take the keyboard back.
    connect(&commentInput_, &CircleFriendsCommentInputTool::focusRequested, this, [this] {
        setCommentState(true, false);
        emit commentFocusRequested();
    });
}

CircleFriendsViewController::~CircleFriendsViewController() = default;

QVariantList CircleFriendsViewController::stickers() const {
    QVariantList out;
    const auto catalog = context().service<StickerCatalog>();
    if (!catalog) return out;
    for (const StickerCatalog::Sticker& s : catalog->panelStickers())
        out.append(QVariantMap{{"desc", s.desc}, {"source", s.source}});
    return out;
}

// Rebuilds the rows from their posts for a new width. rowOf is not given the menu state, so it is
// copied over from the old row; otherwise a resize would lose an open menu. Zero or negative
// widths, and the width already in use, are ignored.
void CircleFriendsViewController::setListWidth(double width) {
    if (width <= 0 || qFuzzyCompare(width, width_)) return;
    width_ = width;
    const auto catalog = context().service<StickerCatalog>();
    rows_.updateAll([this, &catalog](const PostRow& r) {
        PostRow row = PostListModel::rowOf(r.post, userUid_, width_, catalog.get());
        row.menuShown = r.menuShown;
        row.menuWidth = r.menuWidth;
        return row;
    });
}

void CircleFriendsViewController::viewDidLoad() {
    service_ = context().service<MomentsService>();
    if (service_) {
        // The uid must be known before refresh below, because rowOf takes it for each row it
        // builds.
        userUid_ = service_->loginUid();
        disposableSet().add(service_->observePosts(
            whileAlive([this](const PostPtr& post, MomentsService::PostEvent event) { onPostEvent(post, event); })));
        // The cover is fetched only when no path is held yet; the header is then rebuilt once the
        // service reports it as stored.
        if (service_->backgroundPath().isEmpty())
            service_->loadBackground(whileAlive([this](bool stored) {
                if (stored) reloadHeader();
            }));
    }
    imagePickerWrapper_ = MLImagePickerWrapper::create(this, this, false);
    // The header starts refreshing at once.
    refresh();
}

void CircleFriendsViewController::viewWillAppear() {
    reloadHeader();
    hideCommentView();
    // A post was published meanwhile: the first page again.
    if (UserDefaults::stringValue(QStringLiteral("isPublish")) == QStringLiteral("1")) {
        // The flag is reset before loading, so one published post causes one reload and not
        // another at each later appearance.
        UserDefaults::setValue(QStringLiteral("isPublish"), QStringLiteral("0"));
        refresh();
    }
}

// Compares with the values last shown and signals only on a difference, so it can run at each
// appearance without repainting the header. Avatar and nickname share one signal, so a change of
// either sends it.
void CircleFriendsViewController::reloadHeader() {
    if (service_) {
        const QString cover = ui::PictureImages::url(service_->backgroundPath());
        if (cover != cover_) {
            cover_ = cover;
            emit coverChanged();
        }
    }
    if (const auto profile = context().service<ProfileService>()) {
        const RosterElementEntity me = profile->me();
        const QString avatar = ui::AvatarImages::url(ui::AvatarImages::kUser, me.user_uid, me.avatarVersion, me.nickname);
        if (avatar != avatar_ || me.nickname != nickname_) {
            avatar_ = avatar;
            nickname_ = me.nickname;
            emit avatarChanged();
        }
    }
}

void CircleFriendsViewController::refresh() {
    pageIndex_ = 1;
    initData(1);
}

// Loads page 1 when first is 1, otherwise the page in pageIndex_. A request for a further page is
// dropped while a load is running or after a short page. With 20 posts on page 1, pageIndex_
// becomes 2 and more may follow; if page 2 then brings 7, noMoreData_ is set and loadMore does
// nothing until a first page succeeds with a full 20.
void CircleFriendsViewController::initData(int first) {
    if (!service_) return;
    if (first != 1 && (noMoreData_ || loadingMore_ || refreshing_)) return;
    const int page = first == 1 ? 1 : pageIndex_;
    (first == 1 ? refreshing_ : loadingMore_) = true;
    emit loadingChanged();
    service_->releaseList(page, kPageSize, whileAlive([this, first](std::optional<QList<PostPtr>> posts) {
        refreshing_ = false;
        loadingMore_ = false;
        // No value means the load failed. The rows, pageIndex_ and noMoreData_ stay as they were,
        // so the next attempt asks for the same page again; an empty list, by contrast, is a
        // success that ends paging.
        if (posts) {
            if (first == 1) replaceRows(*posts);
            else appendRows(*posts);
            pageIndex_ = (first == 1 ? 1 : pageIndex_) + 1;
            noMoreData_ = posts->size() < kPageSize;
        }
        emit loadingChanged();
    }));
}

void CircleFriendsViewController::replaceRows(const QList<PostPtr>& posts) {
    const auto catalog = context().service<StickerCatalog>();
    QList<PostRow> rows;
    rows.reserve(posts.size());
    for (const PostPtr& p : posts) rows.append(PostListModel::rowOf(p, userUid_, width_, catalog.get()));
    // Menu states are kept by post identifier apart from the rows, so they have to be dropped here
    // along with the old list.
    menus_.clear();
    rows_.sync(rows);
    updateEmpty();
}

void CircleFriendsViewController::appendRows(const QList<PostPtr>& posts) {
    const auto catalog = context().service<StickerCatalog>();
    for (const PostPtr& p : posts) rows_.append(PostListModel::rowOf(p, userUid_, width_, catalog.get()));
    updateEmpty();
}

// Signals only when the list passes between empty and filled. wasEmpty_ starts as true, so a first
// page without posts sends nothing.
void CircleFriendsViewController::updateEmpty() {
    const bool now = rows_.count() == 0;
    if (now == wasEmpty_) return;
    wasEmpty_ = now;
    emit emptyChanged();
}

// Removed takes away both the row and its menu state; any other event rebuilds the row from the
// post it carries.
void CircleFriendsViewController::onPostEvent(const PostPtr& post, MomentsService::PostEvent event) {
    if (!post) return;
    if (event == MomentsService::PostEvent::Removed) {
        rows_.remove(post->identifier);
        menus_.remove(post->identifier);
        updateEmpty();
        return;
    }
    refreshRow(post);
}

void CircleFriendsViewController::refreshRow(const PostPtr& post) {
    const PostRow* current = rows_.find(post->identifier);
    // Events can concern posts that are not in the loaded pages; these are ignored, not added.
    if (!current) return;
    const auto catalog = context().service<StickerCatalog>();
    PostRow row = PostListModel::rowOf(post, userUid_, width_, catalog.get());
    row.post = current->post;  // the list's own record stays
    row.menuShown = current->menuShown;
    row.menuWidth = current->menuWidth;
    rows_.update(row);
}

// Gives null for a row outside the list, which can happen when the list shrinks before a tap
// arrives. The tap handlers test for it instead of checking the range themselves.
PostPtr CircleFriendsViewController::postAt(int row) const {
    return row >= 0 && row < rows_.count() ? rows_.at(row).post : nullptr;
}

void CircleFriendsViewController::scrolled(double contentY) {
    const bool shown = contentY > 260;
    if (shown != topBarShown_) {
        topBarShown_ = shown;
        emit topBarShownChanged();
    }
    hideCommentView();
}

void CircleFriendsViewController::touchBegan() {
    hideCommentView();
    for (int i = 0; i < rows_.count(); ++i) {
        const PostRow& r = rows_.at(i);
        if (!r.menuShown) continue;
        // The open state lives twice, in menus_ and in the row. Both must change together, or the
        // next tapMore would toggle from a state the row does not show.
        menus_[r.id].dismiss();
        rows_.update(r.id, [](PostRow& row) { row.menuShown = false; });
    }
}

void CircleFriendsViewController::tapMore(int row) {
    const PostPtr post = postAt(row);
    if (!post) return;
    PostMenuState& menu = menus_[post->identifier];
    menu.tapMore();
    rows_.update(post->identifier, [&menu](PostRow& r) {
        r.menuShown = menu.shown();
        // The width is copied only while the menu is open, so a closing row keeps the width it
        // last had.
        if (menu.shown()) r.menuWidth = menu.width();
    });
}

void CircleFriendsViewController::clickPraise(int row) {
    const PostPtr post = postAt(row);
    // One praise request per post at a time: a second tap meanwhile does nothing.
    if (!post || !service_ || service_->praiseInFlight(post)) return;
    // No callback is needed: the changed post reaches its row through onPostEvent.
    service_->praise(post, nullptr);
}

void CircleFriendsViewController::clickComment(int row) {
    const PostPtr post = postAt(row);
    if (!post) return;
    // The post itself is remembered, not its row number, so a reload or removal before sending
    // cannot direct the comment to a different post.
    waitCommentPost_ = post;
    // Set before the signal, because the view reads scrollRequest in answer to it.
    scrollRow_ = row;
    emit scrollRequested();
    setCommentState(true, false);
    // The keyboard opens half a second later, once the row has moved.
    keyboardTimer_ = context().timers()->createTimer([this] {
        // A scroll or touch within the half second may have hidden the bar; the keyboard must then
        // stay away.
        if (commentBarShown_) emit commentFocusRequested();
    });
    keyboardTimer_->start(std::chrono::milliseconds(500), false);
}

void CircleFriendsViewController::clickMoreComment(int row) {
    const PostPtr post = postAt(row);
    if (post && service_) service_->moreComments(post, nullptr);
}

// Only asks for confirmation, and only for the user's own post. The post waits in sheetPost_ until
// sheetChosen or sheetCancelled clears it.
void CircleFriendsViewController::clickDelete(int row) {
    const PostPtr post = postAt(row);
    if (!post || post->userUid != userUid_) return;
    sheetPost_ = post;
    setSheet(DeletePostSheet);
}

// A user may delete comments they wrote and comments addressed to them. userUid_ is 0 until a
// login uid is set; without the test for 0, a comment with a uid of 0 would count as the user's
// own.
bool CircleFriendsViewController::canDeleteComment(const PostPresentationComment& comment) const {
    return userUid_ != 0 && (comment.toUserUId == userUid_ || comment.userUid == userUid_);
}

void CircleFriendsViewController::clickCommentLine(int row, int index) {
    const PostPtr post = postAt(row);
    if (!post || index < 0 || index >= post->commentList.size()) return;
    const PostPresentationComment& comment = post->commentList.at(index);
    if (!canDeleteComment(comment)) return;
    sheetPost_ = post;
    // The identifier is kept rather than the index, since comments may be added or removed while
    // the sheet is open.
    sheetCommentId_ = comment.identifier;
    setSheet(DeleteCommentSheet);
}

void CircleFriendsViewController::tapCommentUser(int row, int index) {
    const PostPtr post = postAt(row);
    if (post && index >= 0 && index < post->commentList.size()) openUser(post->commentList.at(index).userUid);
}

void CircleFriendsViewController::tapPraiseLink(int row, const QString& link) {
    IMLOG(link);
    if (!postAt(row)) return;
    // A link that yields no uid is ignored.
    if (const auto uid = PostCellPresenter::praiseUidOf(link)) openUser(*uid);
}

void CircleFriendsViewController::tapAvatar(int row) {
    if (const PostPtr post = postAt(row)) openUser(post->userUid);
}

// The user's own uid opens the user page directly. Any other uid is looked up first, and its page
// opens when the answer arrives; a uid of 0 opens nothing.
void CircleFriendsViewController::openUser(qint64 uid) {
    NavigationController* nav = navigationController();
    if (!nav || uid == 0) return;
    if (uid == userUid_) {
        ViewControllerFactory::open<Routes::User>(nav, {});
        return;
    }
    const auto contacts = context().service<ContactsService>();
    if (!contacts) return;
    contacts->queryUserProfile(QString::number(uid), whileAlive([this](RosterElementEntityPtr user) {
        NavigationController* nav = navigationController();
        // Nothing when the lookup failed or the timeline is no longer on top.
        if (!user || user->user_uid.isEmpty() || !nav || nav->topViewController() != this) return;
        ViewControllerFactory::open<Routes::FriendInfo>(nav, {user, true, true, false});
    }));
}

void CircleFriendsViewController::tapImage(int row, int index) {
    const PostPtr post = postAt(row);
    NavigationController* nav = navigationController();
    if (!post || !nav) return;
    ImageBrowseItems items;
    for (const PostPresentationResource& r : post->resourceList)
        if (!r.resourceUrl.isEmpty()) items.append(ImageBrowseModel::withUrl(r.resourceUrl));
    // Has to come before the clamp: with no items the upper bound would be -1, below the lower
    // bound 0, which std::clamp does not allow. With three items, an index of 5 becomes 2 and -1
    // becomes 0.
    if (items.isEmpty()) return;
    ViewControllerFactory::open<Routes::PagedImageBrowser>(nav, {items, std::clamp(index, 0, int(items.size()) - 1), this});
}

void CircleFriendsViewController::bgClick() {
    hideCommentView();
    setSheet(CoverSheet);
}

void CircleFriendsViewController::toUserCenter() {
    if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::User>(nav, {});
}

void CircleFriendsViewController::cameraClick() {
    IMLOG(QStringLiteral("cameraClick"));
    hideCommentView();
    sourceSheetShown_ = true;
    emit sourceSheetChanged();
}

void CircleFriendsViewController::dismissSourceSheet() {
    if (!sourceSheetShown_) return;
    sourceSheetShown_ = false;
    emit sourceSheetChanged();
}

void CircleFriendsViewController::camerabuttonLongPress() { openPublish({}); }

void CircleFriendsViewController::chooseAlbum() {
    dismissSourceSheet();
    if (!imagePickerWrapper_) return;
    imagePickerWrapper_->setAllowPickingGif(true);
    imagePickerWrapper_->takeAlbum(9);
}

void CircleFriendsViewController::chooseCamera() {
    dismissSourceSheet();
    if (imagePickerWrapper_) imagePickerWrapper_->takePhoto();
}

void CircleFriendsViewController::processImagePickerComplete(const QImage& image, const QString& tag) {
    // A null image means nothing usable was picked. The tag decides the warning, and the publish
    // screen is not opened.
    if (image.isNull()) {
        if (Toast* toast = context().toast()) toast->showToastWarn(tag == MLImagePickerWrapper::kTagCamera ? QStringLiteral("!")
                                                                     : mlxTr(QStringLiteral("没有选中任何图片，无法发送图片！")));
        return;
    }
    pick(image, {});
}

// The album reports its pictures one by one: they go to the publish screen together, on the next
// turn of the main loop.
void CircleFriendsViewController::pick(const QImage& image, const QByteArray& gif) {
    // Both lists grow by one entry per call, so the same index belongs to the same picture. A
    // photo followed by a GIF gives two images, and an empty entry followed by the GIF's data.
    picked_.append(image);
    pickedGifs_.append(gif);
    // Only the first picture of a batch queues the flush. Three pictures reported in the same turn
    // give one publish screen with three pictures, not three screens.
    if (pickFlushQueued_) return;
    pickFlushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pickFlushQueued_ = false;
        // Emptying the lists while taking their contents lets the next batch start from nothing.
        const QList<QImage> pictures = std::exchange(picked_, {});
        const QList<QByteArray> gifs = std::exchange(pickedGifs_, {});
        if (!pictures.isEmpty()) openPublish(pictures, gifs);
    });
}

void CircleFriendsViewController::processGifImagePickerComplete(const QByteArray& gif, double, double) {
    QImage first;
    // Data that cannot be decoded as a GIF takes the path of a null album image, so the user sees
    // the same warning.
    if (!first.loadFromData(gif, "GIF")) return processImagePickerComplete({}, MLImagePickerWrapper::kTagAlbum);
    pick(first, gif);
}

void CircleFriendsViewController::openPublish(const QList<QImage>& pictures, const QList<QByteArray>& gifs) {
    NavigationController* nav = navigationController();
    if (!nav) return;
    // The timeline reloads through "isPublish" when it shows again.
    ViewControllerFactory::open<Routes::PublishMoment>(nav, {pictures, {}, gifs});
}

// One signal covers the sheet, its title and its actions, since the latter two are worked out from
// sheet_ whenever they are read.
void CircleFriendsViewController::setSheet(Sheet sheet) {
    if (sheet == sheet_) return;
    sheet_ = sheet;
    emit sheetChanged();
}

QString CircleFriendsViewController::sheetTitle() const {
    switch (sheet_) {
    case DeletePostSheet: return mlxTr(QStringLiteral("确认删除本条朋友圈吗?"));
    case DeleteCommentSheet: return mlxTr(QStringLiteral("确认删除本条评论?"));
    default: return QString();
    }
}

// Each sheet offers a single action, which is why sheetChosen acts on index 0 alone.
QVariantList CircleFriendsViewController::sheetActions() const {
    switch (sheet_) {
    case CoverSheet: return {QVariantMap{{"title", mlxTr(QStringLiteral("更换相册封面"))}}};
    case DeletePostSheet: return {QVariantMap{{"title", mlxTr(QStringLiteral("确认删除"))}, {"destructive", true}}};
    case DeleteCommentSheet: return {QVariantMap{{"title", mlxTr(QStringLiteral("确认"))}, {"destructive", true}}};
    default: return {};
    }
}

// The pending post and comment are dropped too, so a later sheet cannot act on them.
void CircleFriendsViewController::sheetCancelled() {
    sheetPost_.reset();
    sheetCommentId_.clear();
    setSheet(NoSheet);
}

void CircleFriendsViewController::sheetChosen(int index) {
    // The choice is copied and the pending state cleared before anything is done, so the sheet is
    // already closed when a screen opens or a request starts.
    const Sheet sheet = sheet_;
    const PostPtr post = std::exchange(sheetPost_, nullptr);
    const QString commentId = std::exchange(sheetCommentId_, QString());
    setSheet(NoSheet);
    if (index != 0) return;
    if (sheet == CoverSheet) {
        if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::ChangeBg>(nav, {});
    } else if (sheet == DeletePostSheet && post && service_) {
        // The row is not removed here; that happens when the service sends Removed. This callback
        // only reports success to the user.
        service_->deletePost(post, whileAlive([this](bool ok) {
            if (!ok) return;
            if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("删除成功")));
        }));
    } else if (sheet == DeleteCommentSheet && post && service_) {
        service_->deleteComment(post, commentId, nullptr);
    }
}

// The one place that changes these two flags, so the view gets a single signal for both. Its
// callers show the panel only together with the bar.
void CircleFriendsViewController::setCommentState(bool bar, bool panel) {
    if (bar == commentBarShown_ && panel == stickerPanelShown_) return;
    commentBarShown_ = bar;
    stickerPanelShown_ = panel;
    emit commentStateChanged();
}

// Hides the bar and panel but leaves the typed text and waitCommentPost_ alone.
void CircleFriendsViewController::hideCommentView() { setCommentState(false, false); }

// The keyboard replaces the sticker panel. The bar is tested first so that a keyboard opened for
// something else does not bring it up.
void CircleFriendsViewController::keyboardWillShow() {
    commentInput_.keyboardWillShow();
    if (commentBarShown_) setCommentState(true, false);
}

void CircleFriendsViewController::selectEmoji(const QString& desc) { commentInput_.insertSticker(desc); }

void CircleFriendsViewController::sendComment() {
    // A copy, because waitCommentPost_ may change while the request is running; the callback
    // compares against this one.
    const PostPtr post = waitCommentPost_;
    const QString text = commentInput_.text();
    // A blank comment is not sent, by the button or the return key.
    if (!post || !service_ || text.trimmed().isEmpty()) return;
    Toast* toast = context().toast();
    if (toast) toast->showLoadingWithContent();
    service_->comment(post, text, whileAlive([this, post](bool ok) {
        if (Toast* t = context().toast()) t->removeToast();
        // On failure the text, the bar and the target are left as they are, so the user can send
        // again without retyping.
        if (!ok) return;
        // If the user has meanwhile chosen another post to comment on, that newer target must be
        // kept.
        if (waitCommentPost_ == post) waitCommentPost_.reset();
        commentInput_.clear();
        hideCommentView();
    }));
}

}  // namespace moments
