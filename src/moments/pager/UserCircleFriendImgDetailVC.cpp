/*
 * Keeps a full-screen pager and its bars in step with a list of posts. The constructor lays the
 * pictures out as a fixed page list, and from then on setContent() is the one place that moves the
 * shown page, the current post and the bar texts together. Scrolling, post events, a sent comment
 * and the delayed move after appearing all end there. The buttons then act on currentPost(), which
 * is the post of the page shown last.
 */
#include "moments/pager/UserCircleFriendImgDetailVC.h"

#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "foundation/Timer.h"
#include "moments/detail/StickerText.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/services/StickerCatalog.h"
#include "ui/PictureImageProvider.h"
#include "ui/Toast.h"

namespace moments {

// The view gets only the source role; the id serves as the row's key.
PagerPageModel::PagerPageModel(QObject* parent)
    : RowListModel<PagerPageRow>({{"source", [](const PagerPageRow& r) { return QVariant(r.source); }}},
                                 [](const PagerPageRow& r) { return r.id; }, parent) {}

UserCircleFriendImgDetailVC::UserCircleFriendImgDetailVC(Routes::UserCircleFriendImgDetailArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("UserCircleFriendImgDetailView"), QStringLiteral("Moments"), parent),
      args_(std::move(args)) {
    // The pager draws its own bars.
    navigationItem()->setBarHidden(true);
    setHidesBottomBarWhenPushed(true);
    pageList_ = PicturePager::pages(args_.friendCircleList);
    QList<PagerPageRow> rows;
    for (const PagerPage& p : std::as_const(pageList_)) {
        const PostPtr& post = args_.friendCircleList.at(p.post);
        // The picture number is part of the id because several rows can come from one post: post
        // "a" with two pictures gives "a/0" and "a/1".
        rows.append({post->identifier + QLatin1Char('/') + QString::number(p.picture),
                     ui::PictureImages::url(post->resourceList.at(p.picture).resourceUrl)});
    }
    pageModel_.sync(rows);
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a range
    // that is not reversed. currentPost() then returns null for index 0.
    currentIndex_ = std::clamp(args_.currentIndex, 0, std::max(0, int(args_.friendCircleList.size()) - 1));
    // A post without pictures has no page (-1), so the pager starts at page 0, and the first
    // setContent() makes that page's post the current one.
    shown_ = std::max(0, PicturePager::firstPageOf(pageList_, currentIndex_));
}

// Defined here because the header only forward-declares Timer, and destroying the unique_ptr
// member needs the complete type.
UserCircleFriendImgDetailVC::~UserCircleFriendImgDetailVC() = default;

PostPtr UserCircleFriendImgDetailVC::currentPost() const {
    return currentIndex_ >= 0 && currentIndex_ < args_.friendCircleList.size() ? args_.friendCircleList.at(currentIndex_) : nullptr;
}

void UserCircleFriendImgDetailVC::viewDidLoad() {
    service_ = context().service<MomentsService>();
    // Without the service the bars are still filled below, while praising and commenting return
    // early.
    if (service_)
        disposableSet().add(service_->observePosts(whileAlive([this](const PostPtr& post, MomentsService::PostEvent) {
            // Posts are compared as pointers, so an event counts only when it carries the very
            // record held in the list; changes to other posts leave the bars alone.
            if (post && post == currentPost()) setContent(shown_);
        })));
    setContent(shown_);
}

void UserCircleFriendImgDetailVC::viewWillAppear() {
    // A moment later the list goes back to the first picture of the current post (also on the
    // return from the detail screen).
    moveTimer_ = context().timers()->createTimer([this] { moveToCurrentPost(); });
    // The timer sits in a member so that it outlives this call, and a new appearance replaces the
    // timer of the one before.
    moveTimer_->start(std::chrono::milliseconds(100), false);
}

void UserCircleFriendImgDetailVC::moveToCurrentPost() {
    const int page = PicturePager::firstPageOf(pageList_, currentIndex_);
    // A current post without pictures has no page to go to, so the list and bars stay put.
    if (page < 0) return;
    emit scrollToPage(page);
    // The bars are set directly instead of waiting for the view to report its new offset through
    // scrolled().
    setContent(page);
}

void UserCircleFriendImgDetailVC::setContent(int page) {
    // Also covers a list without any pictures, where even page 0 does not exist and the bars keep
    // their initial values.
    if (page < 0 || page >= pageList_.size()) return;
    shown_ = page;
    const PagerPage& p = pageList_.at(page);
    // The post follows the page, so after paging from one post's last picture to the next post,
    // praise, comment and detail apply to the new post.
    currentIndex_ = p.post;
    const PostPresentationEntity& post = *args_.friendCircleList.at(p.post);
    const auto catalog = context().service<StickerCatalog>();
    titleText_ = TimeTool::getTitleStringWithTimeStr(QString::number(post.releaseTime));
    contentText_ = stickerMarkup(post.releaseContent, catalog.get(), 13);
    likeTitle_ = PicturePager::praiseTitle(post);
    commentTitle_ = PicturePager::commentTitle(post);
    pageNumberText_ = PicturePager::pageNumber(p.picture, int(post.resourceList.size()));
    titleHeight_ = PicturePager::titleHeight(int(post.resourceList.size()));
    emit barsChanged();
}

void UserCircleFriendImgDetailVC::scrolled(double contentX, double pageWidth) {
    const int page = PicturePager::shownPage(contentX, pageWidth, int(pageList_.size()), shown_);
    // scrolled() can run many times within one page, and the texts are rebuilt only when the page
    // changes.
    if (page != shown_) setContent(page);
}

void UserCircleFriendImgDetailVC::tapPicture() {
    isShow_ = !isShow_;
    emit barsShownChanged();
}

void UserCircleFriendImgDetailVC::clickLike() {
    const PostPtr post = currentPost();
    // One praise request per post at a time.
    if (!post || !service_ || service_->praiseInFlight(post)) return;
    service_->praise(post, nullptr);  // the post event refills the bars
}

void UserCircleFriendImgDetailVC::comment() {
    commentSheetShown_ = true;
    emit commentSheetChanged();
}

void UserCircleFriendImgDetailVC::cancelComment() {
    if (!commentSheetShown_) return;
    commentSheetShown_ = false;
    emit commentSheetChanged();
}

void UserCircleFriendImgDetailVC::sendComment(const QString& text) {
    const PostPtr post = currentPost();
    // A blank comment is not sent; the sheet stays open.
    if (!post || !service_ || text.trimmed().isEmpty()) return;
    // Trimming served only the blank check; the text goes out as typed. The comment belongs to the
    // post current at this moment, even if the user pages on before the reply.
    service_->comment(post, text, whileAlive([this](bool ok) {
        if (!ok) return;  // the sheet and the post stay as they were
        cancelComment();
        // Refills the bars for the page shown now, which may differ from the one the comment was
        // sent from.
        setContent(shown_);
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("评论成功")));
    }));
}

void UserCircleFriendImgDetailVC::toDetail() {
    NavigationController* nav = navigationController();
    const PostPtr post = currentPost();
    if (!nav || !post) return;
    // The opener's removal callback goes on to the detail screen.
    ViewControllerFactory::open<Routes::UserCircleFriendDetail>(nav, {post, args_.deblock}, false);
}

void UserCircleFriendImgDetailVC::goBack() {
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace moments
