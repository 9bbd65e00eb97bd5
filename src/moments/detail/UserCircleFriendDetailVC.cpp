/*
 * Drives the detail screen of one post: its header, praises, comments and the comment input. The
 * shared post entity is the source of it all: rebuildHeader() turns it into a map of texts and
 * frames, and rebuildRows() into comment rows, while praises and the like title are read from it
 * on demand. Praise, comment and delete go to the moments service, and its change events for this
 * post refresh the rows. The operation bar, delete sheet and sticker panel are separate flags,
 * each with its own change signal.
 */
#include "moments/detail/UserCircleFriendDetailVC.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/TimeTool.h"
#include "foundation/UserDefaults.h"
#include "moments/detail/StickerText.h"
#include "moments/rows/PraiseRowLayout.h"
#include "moments/user/UserCircleFriendsController.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ContactsRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "shell/services/ContactsService.h"
#include "shell/services/StickerCatalog.h"
#include "ui/AvatarImageProvider.h"
#include "ui/PictureImageProvider.h"
#include "ui/Toast.h"

namespace moments {

namespace {
QVariantMap rect(const QRectF& r) { return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }
}  // namespace

// The last function is the row's identity, the id chosen in rebuildRows(). A row's uid is not
// offered as a role; commentAvatarClick() reads it from the row itself.
DetailCommentModel::DetailCommentModel(QObject* parent)
    : RowListModel<DetailCommentRow>(
          {
              {"first", [](const DetailCommentRow& r) { return QVariant(r.first); }},
              {"avatar", [](const DetailCommentRow& r) { return QVariant(r.avatar); }},
              {"name", [](const DetailCommentRow& r) { return QVariant(r.name); }},
              {"time", [](const DetailCommentRow& r) { return QVariant(r.time); }},
              {"content", [](const DetailCommentRow& r) { return QVariant(r.content); }},
          },
          [](const DetailCommentRow& r) { return r.id; }, parent) {}

UserCircleFriendDetailVC::UserCircleFriendDetailVC(Routes::UserCircleFriendDetailArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("UserCircleFriendDetailView"), QStringLiteral("Moments"), parent),
      args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("详情")));
    setHidesBottomBarWhenPushed(true);
    connect(&commentInput_, &CircleFriendsCommentInputTool::sendComment, this, &UserCircleFriendDetailVC::sendComment);
    // The sticker panel and the text focus exclude each other: the emoji button opens the panel,
    // and a focus request closes it before the view is told to focus.
    connect(&commentInput_, &CircleFriendsCommentInputTool::clickEmojiBtn, this, [this] { setStickerPanel(true); });
    connect(&commentInput_, &CircleFriendsCommentInputTool::focusRequested, this, [this] {
        setStickerPanel(false);
        emit commentFocusRequested();
    });
    // Fills header_ before viewDidLoad() runs, so the view has texts and frames from the start.
    rebuildHeader();
}

UserCircleFriendDetailVC::~UserCircleFriendDetailVC() = default;

QVariantList UserCircleFriendDetailVC::stickers() const {
    QVariantList out;
    // Without a catalog the panel gets an empty list.
    if (const auto catalog = context().service<StickerCatalog>())
        for (const StickerCatalog::Sticker& s : catalog->panelStickers()) out.append(QVariantMap{{"desc", s.desc}, {"source", s.source}});
    return out;
}

void UserCircleFriendDetailVC::viewDidLoad() {
    service_ = context().service<MomentsService>();
    if (service_) {
        loginUid_ = service_->loginUid();
        disposableSet().add(service_->observePosts(whileAlive([this](const PostPtr& post, MomentsService::PostEvent event) {
            // Events for other posts and other kinds of events are skipped. Only the comment rows
            // are rebuilt here; rebuildRows() also emits postChanged, while the header keeps its
            // last state.
            if (event == MomentsService::PostEvent::Changed && post == args_.entity) rebuildRows();
        })));
    }
    // Built again because loginUid_ is now known, and the delete button's visibility depends on
    // comparing it with the post's author.
    rebuildHeader();
    rebuildRows();
}

void UserCircleFriendDetailVC::setListWidth(double width) {
    // Ignores widths that are not positive and repeats of the current one, so repeated reports of
    // the same width do not recompute the header.
    if (width <= 0 || qFuzzyCompare(width, width_)) return;
    width_ = width;
    rebuildHeader();
    // The praise avatars' frames and the praise row's height also depend on width_, not just the
    // header.
    emit postChanged();
}

void UserCircleFriendDetailVC::rebuildHeader() {
    const PostPtr& post = args_.entity;
    if (!post) return;
    const auto catalog = context().service<StickerCatalog>();
    // The same catalog goes to the measuring here and to stickerMarkup() below, so the height is
    // computed for the stickers that will be drawn. Both accept a null catalog and then treat the
    // tokens as plain text.
    layout_ = PostDetailLayout::header(*post, loginUid_, width_, catalog.get());
    QVariantList pictures;
    for (int i = 0; i < layout_.pictures.size(); ++i) {
        QVariantMap m = rect(layout_.pictures.at(i));
        // header() makes one frame per entry of resourceList, so i fits both lists. The index
        // stored next to it is the one iconClick() expects.
        m.insert("source", ui::PictureImages::url(post->resourceList.at(i).resourceUrl));
        m.insert("index", i);
        pictures.append(m);
    }
    header_ = QVariantMap{
        {"avatar", ui::AvatarImages::url(ui::AvatarImages::kUser, QString::number(post->userUid), 0, post->nickname)},
        {"nickname", post->nickname},
        {"content", stickerMarkup(post->releaseContent, catalog.get(), 15)},
        {"position", post->releasePosition},
        {"time", TimeTool::compareCurrentTime(QString::number(post->releaseTime))},
        {"canDelete", layout_.canDelete},
        {"avatarFrame", rect(layout_.avatar)},
        {"nameFrame", rect(layout_.name)},
        {"textFrame", rect(layout_.text)},
        {"pictures", pictures},
        {"positionFrame", rect(layout_.position)},
        {"timeFrame", rect(layout_.time)},
        {"deleteFrame", rect(layout_.deleteButton)},
        {"moreFrame", rect(layout_.more)},
        {"operationFrame", rect(layout_.operation)},
        {"height", layout_.height},
    };
    emit headerChanged();
}

// Rebuilds the comment rows from the entity and then emits postChanged, also when there are no
// comments, since praises and the like title may have changed in the same event.
void UserCircleFriendDetailVC::rebuildRows() {
    const PostPtr& post = args_.entity;
    if (!post) return;
    const auto catalog = context().service<StickerCatalog>();
    // Avatar versions are looked up by uid; a version that is not positive is passed on as 0.
    const QVariantMap versions = UserDefaults::value(QStringLiteral("avatarVersions")).toMap();
    QList<DetailCommentRow> rows;
    for (int i = 0; i < post->commentList.size(); ++i) {
        // A reference on purpose: the avatar address set below has to land in the shared post, not
        // in a copy.
        PostPresentationComment& c = post->commentList[i];
        const QString uid = QString::number(c.userUid);
        const qint64 version = PostValues::integer(versions.value(uid));
        // The comment's avatar address, written into the record as the row shows it.
        c.userAvatarFileName = ui::AvatarImages::url(ui::AvatarImages::kUser, uid, version > 0 ? version : 0, c.nickname);
        // A comment without an identifier gets its position instead, such as "#2" for the third
        // one, so several of them still have different ids. Such an id belongs to the place, not
        // the comment, and changes owner when the comments shift.
        const QString id = c.identifier.isEmpty() ? QStringLiteral("#%1").arg(i) : c.identifier;
        rows.append({id, i == 0, c.userAvatarFileName, c.nickname, TimeTool::compareCurrentTime(QString::number(c.createTime)),
                     stickerMarkup(c.commentContent, catalog.get(), 14), c.userUid});
    }
    comments_.sync(rows);
    emit postChanged();
}

QString UserCircleFriendDetailVC::likeTitle() const {
    return args_.entity && args_.entity->isHadPraise ? mlxTr(QStringLiteral("取消")) : mlxTr(QStringLiteral("赞"));
}

QVariantList UserCircleFriendDetailVC::praises() const {
    QVariantList out;
    if (!args_.entity) return out;
    for (int i = 0; i < args_.entity->praiseList.size(); ++i) {
        const PostPrensentionPraise& p = args_.entity->praiseList.at(i);
        // The frame depends on the avatar's position and the list width, so this list must be read
        // again after either changes.
        const QRectF f = PraiseRowLayout::avatarFrame(i, width_);
        out.append(QVariantMap{{"uid", QString::number(p.userUid)},
                               {"avatar", ui::AvatarImages::url(ui::AvatarImages::kUser, QString::number(p.userUid), 0, p.nickname)},
                               {"x", f.x()},
                               {"y", f.y()}});
    }
    return out;
}

double UserCircleFriendDetailVC::praiseRowHeight() const {
    // The formula has a fixed part of -5 + 13 + 33 = 41 even without praises, so a hidden row
    // needs the explicit 0. Three praises at a width of 375 give 1444 x 3 / 305 + 41, about 55.2.
    return praiseRowShown() ? PostDetailLayout::praiseRowHeight(int(args_.entity->praiseList.size()), width_) : 0;
}

void UserCircleFriendDetailVC::moreClick() {
    operationShown_ = !operationShown_;
    emit operationChanged();
}

void UserCircleFriendDetailVC::operationViewDismiss() {
    // Taps elsewhere call this whether or not the bar is open; only a real change is signalled.
    if (!operationShown_) return;
    operationShown_ = false;
    emit operationChanged();
}

void UserCircleFriendDetailVC::praiseClick() {
    const PostPtr& post = args_.entity;
    // One praise request per post at a time; the bar stays open.
    if (!post || !service_ || service_->praiseInFlight(post)) return;
    // No completion is passed: this method changes nothing on screen itself, and the new state
    // arrives through the change event observed in viewDidLoad().
    service_->praise(post, nullptr);
}

void UserCircleFriendDetailVC::commentClick() {
    // The bar and the sticker panel are closed before focus is requested, so the input does not
    // open with either still showing.
    operationViewDismiss();
    setStickerPanel(false);
    emit commentFocusRequested();
}

void UserCircleFriendDetailVC::delClick() {
    // Checked here as well as in the view's data, so a call for someone else's post does not open
    // the sheet.
    if (!layout_.canDelete) return;
    deleteSheetShown_ = true;
    emit deleteSheetChanged();
}

void UserCircleFriendDetailVC::deleteCancelled() {
    deleteSheetShown_ = false;
    emit deleteSheetChanged();
}

void UserCircleFriendDetailVC::deleteChosen(int index) {
    // The sheet closes whatever was chosen; only index 0 goes on to delete.
    deleteCancelled();
    if (index != 0 || !service_ || !args_.entity) return;
    service_->deletePost(args_.entity, whileAlive([this](bool ok) {
        // After a failure the screen stays open and the opener's deblock is not called.
        if (!ok) return;
        // The opener is told and the toast shown before the pop, while this screen is still on the
        // stack.
        if (args_.deblock) args_.deblock();
        if (Toast* toast = context().toast()) toast->showUserDefineToast_OK(mlxTr(QStringLiteral("删除成功")));
        // Back to the one-user list, past the pager that may have opened this screen.
        if (NavigationController* nav = navigationController())
            nav->popToFirstViewController(
                [](const BaseViewController* s) { return qobject_cast<const UserCircleFriendsController*>(s) != nullptr; }, true);
    }));
}

void UserCircleFriendDetailVC::iconClick(int index) {
    const PostPtr& post = args_.entity;
    NavigationController* nav = navigationController();
    if (!post || !nav || post->resourceList.isEmpty()) return;
    ImageBrowseItems items;
    for (const PostPresentationResource& r : post->resourceList) items.append(ImageBrowseModel::withUrl(r.resourceUrl));
    // Clamping needs a non-empty list, which the check above ensures: with no items the upper
    // bound would be -1, below the lower one. With three pictures, index 7 opens the last and -1
    // the first.
    ViewControllerFactory::open<Routes::PagedImageBrowser>(nav, {items, std::clamp(index, 0, int(items.size()) - 1), this});
}

void UserCircleFriendDetailVC::fingerTapped() {
    operationViewDismiss();
    hideCommentView();
}

void UserCircleFriendDetailVC::gotoPersonInfo(const QString& uid) {
    const auto contacts = context().service<ContactsService>();
    if (!contacts || uid.isEmpty()) return;
    contacts->queryUserProfile(uid, whileAlive([this](RosterElementEntityPtr user) {
        NavigationController* nav = navigationController();
        // Nothing when the lookup failed or another screen is on top by now.
        if (!user || user->user_uid.isEmpty() || !nav || nav->topViewController() != this) return;
        ViewControllerFactory::open<Routes::FriendInfo>(nav, {user, false, false, false});
    }));
}

void UserCircleFriendDetailVC::commentAvatarClick(int row) {
    // The row number comes from the view, so it is checked against the model; the uid is taken
    // from the row as shown.
    if (row >= 0 && row < comments_.count()) gotoPersonInfo(QString::number(comments_.at(row).uid));
}

// The single place that changes the panel flag; it signals only on a real change, so callers may
// close an already closed panel freely.
void UserCircleFriendDetailVC::setStickerPanel(bool shown) {
    if (shown == stickerPanelShown_) return;
    stickerPanelShown_ = shown;
    emit commentStateChanged();
}

void UserCircleFriendDetailVC::keyboardWillShow() {
    commentInput_.keyboardWillShow();
    // The keyboard takes the panel's place, so the two are not shown together.
    setStickerPanel(false);
}

void UserCircleFriendDetailVC::hideCommentView() { setStickerPanel(false); }

void UserCircleFriendDetailVC::selectEmoji(const QString& desc) { commentInput_.insertSticker(desc); }

void UserCircleFriendDetailVC::sendComment() {
    const PostPtr post = args_.entity;
    // Trimming serves only the blank test; the text is sent as typed, with its leading and
    // trailing spaces.
    const QString text = commentInput_.text();
    // A blank comment is not sent.
    if (!post || !service_ || text.trimmed().isEmpty()) return;
    if (Toast* toast = context().toast()) toast->showLoadingWithContent();
    service_->comment(post, text, whileAlive([this](bool ok) {
        // Removed before the result is checked, so the loading toast goes away on failure too.
        if (Toast* t = context().toast()) t->removeToast();
        if (!ok) return;  // the typed text stays
        // The input is emptied only once the service reports success.
        commentInput_.clear();
        hideCommentView();
    }));
}

}  // namespace moments
