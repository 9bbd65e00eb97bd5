/*
 * Backs the publish screen: it collects text, pictures and a position, and hands them to a
 * PublishRun. The layout decides which tile sits where, while imgtmpArray_, imageArray_ and keys_
 * hold the same pictures in parallel and must change together; the keys tie both sides to thumbs_.
 * Grid gestures reach the layout first, and the imageDragView methods then bring the lists into
 * line. doSave() copies the lists into a run, whose outcome returns through finished(). The views
 * read the state through properties and the change signals.
 */
#include "moments/publish/PublishViewController1.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/UserDefaults.h"
#include "moments/publish/MomentPublishService.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/NavigationItem.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "shell/routes/ChatExtrasRoutes.h"
#include "shell/routes/MediaRoutes.h"
#include "ui/Toast.h"

#include <QPointer>

namespace moments {

namespace {

// viewDidLoad() clears this entry and viewWillAppear() reads it back, taking it only while the
// "issend" entry is "1".
const QString kUserAddress = QStringLiteral("userAddress");
const QString kIsSend = QStringLiteral("issend");
constexpr int kThumbSide = 240;

// The picture cut to the middle square, as a tile shows it.
QImage squareThumb(const QImage& image) {
    if (image.isNull()) return {};
    // A 400 x 300 picture gives side 300 and is copied from x = 50, y = 0, losing 50 points of
    // width on both sides. The copy is already square, so ignoring the aspect ratio below distorts
    // nothing.
    const int side = std::min(image.width(), image.height());
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    return square.scaled(kThumbSide, kThumbSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

PublishViewController1::PublishViewController1(Routes::PublishMomentArgs args, QObject* parent)
    : BaseViewController(QStringLiteral("PublishView"), QStringLiteral("Moments"), parent), args_(std::move(args)) {
    setTitle(mlxTr(QStringLiteral("发表朋友圈")));
    publishButton_ = navigationItem()->addRightItem(QStringLiteral("publishButton"), QStringLiteral(MLX_KEY("发表")), [this] { doSave(); });
    // The layout must know its measures and its limit before viewDidLoad() adds the opener's
    // pictures.
    layout_.setCountInRow(kCountInRow);
    layout_.setMargin(kMargin);
    layout_.setGap(kGap);
    layout_.setMaxCount(kMaxPictures);
}

PublishViewController1::~PublishViewController1() = default;

void PublishViewController1::viewDidLoad() {
    // A position counts only once the user confirms it on the location screen of this visit.
    UserDefaults::setValue(kUserAddress, QString());
    imagePickerWrapper_ = MLImagePickerWrapper::create(this, this, false);
    // Pictures and album data pair by position; a missing entry at the end is a camera picture.
    const QList<QImage> pictures = std::exchange(args_.imgArray, {});
    const QList<QByteArray> entries = std::exchange(args_.asset, {});
    for (int i = 0; i < pictures.size(); ++i) addPicture(pictures[i], i < entries.size() ? entries[i] : QByteArray());
}

void PublishViewController1::viewWillAppear() {
    // Read on each appearance, so that a position confirmed on a screen above shows up on return.
    // The signal goes out only for a real change.
    const QString confirmed = UserDefaults::stringValue(kIsSend) == QStringLiteral("1") ? UserDefaults::stringValue(kUserAddress)
                                                                                       : QString();
    if (confirmed != position_) {
        position_ = confirmed;
        emit positionChanged();
    }
}

QString PublishViewController1::positionText() const {
    return position_.isEmpty() ? mlxTr(QStringLiteral("所在位置")) : position_;
}

void PublishViewController1::textEdited(const QString& text, bool composing) {
    const QString cut = PublishRun::cutText(text, composing);
    // Both comparisons are needed. With 150 characters kept and a 151st typed, cut equals text_
    // but not text, and the signal must still go out so the box drops the extra character.
    if (cut == text_ && cut == text) return;
    text_ = cut;
    emit textChanged();  // also when the view holds more than was kept: it takes the cut text back
}

// ---- grid ----

QVariantList PublishViewController1::tiles() const {
    QVariantList list;
    // The order comes from the layout, not from keys_, which is rearranged only once a drag has
    // ended.
    const QList<int>& order = layout_.pictures();
    for (int i = 0; i < order.size(); ++i) {
        const QRectF slot = layout_.slot(i);
        const bool lifted = layout_.dragging() && layout_.dragIndex() == i;
        list.append(QVariantMap{{QStringLiteral("key"), order[i]},
                                {QStringLiteral("x"), slot.x()},
                                {QStringLiteral("y"), slot.y()},
                                {QStringLiteral("side"), slot.width()},
                                {QStringLiteral("image"), thumbs_.value(order[i])},
                                {QStringLiteral("add"), false},
                                {QStringLiteral("lifted"), lifted}});
    }
    if (layout_.addTileShown()) {
        // The add tile takes the slot right after the last picture. Its key of -1 cannot meet a
        // picture's key, as those count up from 0.
        const QRectF slot = layout_.slot(layout_.pictureCount());
        list.append(QVariantMap{{QStringLiteral("key"), -1},
                                {QStringLiteral("x"), slot.x()},
                                {QStringLiteral("y"), slot.y()},
                                {QStringLiteral("side"), slot.width()},
                                {QStringLiteral("image"), QImage()},
                                {QStringLiteral("add"), true},
                                {QStringLiteral("lifted"), false}});
    }
    return list;
}

QImage PublishViewController1::dragImage() const {
    // Looked up by key through the layout's order, since the controller's own lists do not follow
    // a drag until releaseGrid().
    return layout_.dragging() ? thumbs_.value(layout_.pictures().value(layout_.dragIndex())) : QImage();
}

void PublishViewController1::setGridWidth(double width) {
    // qFuzzyCompare is of no use when one side is 0, so both are shifted by 1. An unchanged width
    // must not send gridChanged again.
    if (qFuzzyCompare(width + 1, layout_.width() + 1)) return;
    layout_.setWidth(width);
    emit gridChanged();
}

void PublishViewController1::tapGrid(double x, double y) {
    if (layout_.dragging()) return;
    const QPointF point(x, y);
    const int index = layout_.tileAt(point);
    if (index < 0) return;
    // The index just past the pictures is the add tile. It is handled before the badge test, so
    // that deletion is only considered for real pictures.
    if (index == layout_.pictureCount()) return imageDragViewAddButtonClicked();
    if (layout_.pointInDeleteBadge(index, point)) {
        // The layout drops the tile before the lists do. The signal in between is harmless to
        // tiles(), which reads only the layout and thumbs_, and the remaining thumbnails are still
        // there.
        layout_.removeAt(index);
        emit gridChanged();
        return imageDragViewDeleteButtonClickedAtIndex(index);
    }
    imageDragViewButtonClickedAtIndex(index);
}

bool PublishViewController1::holdGrid(double x, double y) {
    const QPointF point(x, y);
    // The return value tells the view whether a drag has begun; when it has not, the grid is left
    // as it was.
    if (!layout_.beginDrag(layout_.tileAt(point), point)) return false;
    emit gridChanged();
    return true;
}

void PublishViewController1::dragGrid(double x, double y) {
    if (!layout_.dragging()) return;
    layout_.dragTo(QPointF(x, y));
    emit gridChanged();
}

void PublishViewController1::releaseGrid() {
    if (!layout_.dragging()) return;
    // The result is empty when there is no move to carry over. Otherwise it holds the old and new
    // index, which the lists must repeat to match the layout again.
    const auto move = layout_.endDrag();
    emit gridChanged();
    if (move) imageDragViewDidMoveButtonFromIndex(move->first, move->second);
}

void PublishViewController1::imageDragViewAddButtonClicked() {
    IMLOG(QStringLiteral("imageDragView---点击了添加按钮"));
    emit endEditing();
    if (sourceSheetShown_) return;
    sourceSheetShown_ = true;
    emit sourceSheetChanged();
}

void PublishViewController1::imageDragViewDeleteButtonClickedAtIndex(int index) {
    IMLOG(QStringLiteral("imageDragView---删除了%1").arg(index));
    if (index < 0 || index >= imgtmpArray_.size()) return;
    imgtmpArray_.removeAt(index);
    imageArray_.removeAt(index);
    // takeAt() removes the key from the order and yields it for the thumbnail, so no thumbnail
    // outlives its picture.
    thumbs_.remove(keys_.takeAt(index));
}

void PublishViewController1::imageDragViewButtonClickedAtIndex(int index) {
    IMLOG(QStringLiteral("imageDragView---点击了%1").arg(index));
    NavigationController* nav = navigationController();
    if (!nav || index < 0 || index >= imgtmpArray_.size()) return;
    ImageBrowseItems items;
    // Pictures with album data are passed as those bytes, so a GIF is not reduced to its first
    // frame; the others go as images. The items keep grid order, so index points at the tapped
    // one.
    for (int i = 0; i < imgtmpArray_.size(); ++i)
        items.append(imageArray_[i].isEmpty() ? ImageBrowseModel::withImage(imgtmpArray_[i])
                                              : ImageBrowseModel::withData(imageArray_[i]));
    ViewControllerFactory::open<Routes::PagedImageBrowser>(nav, {items, index, this});
}

void PublishViewController1::goToController() {
    if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::PictureShare>(nav, {});
}

void PublishViewController1::imageDragViewDidMoveButtonFromIndex(int from, int to) {
    const int n = static_cast<int>(imgtmpArray_.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
    // The picture, its album data and its key move together.
    imgtmpArray_.move(from, to);
    imageArray_.move(from, to);
    keys_.move(from, to);
}

// ---- pictures ----

void PublishViewController1::addPicture(const QImage& image, const QByteArray& gif) {
    if (image.isNull() || imgtmpArray_.size() >= kMaxPictures) return;
    // Keys are not reused after a deletion, so a tile's key stays tied to one picture. A key lost
    // to a refusal by the layout merely leaves a gap.
    const int key = nextKey_++;
    // Asked before the lists are touched, so a refusal leaves layout and lists in step.
    if (!layout_.add(key)) return;
    imgtmpArray_.append(image);
    imageArray_.append(gif);
    keys_.append(key);
    thumbs_.insert(key, squareThumb(image));
    emit gridChanged();
}

void PublishViewController1::chooseAlbum() {
    dismissSourceSheet();
    // With seven pictures in the grid the album may offer two more; with nine it is not opened.
    if (!imagePickerWrapper_ || albumLimit() <= 0) return;
    imagePickerWrapper_->setAllowPickingGif(true);
    imagePickerWrapper_->takeAlbum(albumLimit());
}

void PublishViewController1::chooseCamera() {
    dismissSourceSheet();
    if (imagePickerWrapper_) imagePickerWrapper_->takePhoto();
}

void PublishViewController1::dismissSourceSheet() {
    if (!sourceSheetShown_) return;
    sourceSheetShown_ = false;
    emit sourceSheetChanged();
}

void PublishViewController1::processImagePickerComplete(const QImage& image, const QString& tag) {
    if (image.isNull()) {
        if (Toast* toast = context().toast())
            toast->showToastWarn(tag == MLImagePickerWrapper::kTagCamera ? QStringLiteral("!")
                                                                         : mlxTr(QStringLiteral("没有选中任何图片，无法发送图片！")));
        return;
    }
    addPicture(image, {});
}

void PublishViewController1::processGifImagePickerComplete(const QByteArray& gif, double, double) {
    QImage first;
    // Only the first frame is decoded, for the grid, while the full bytes travel along as album
    // data. Undecodable data takes the path of an empty album choice and shows its warning.
    if (!first.loadFromData(gif, "GIF")) return processImagePickerComplete({}, MLImagePickerWrapper::kTagAlbum);
    addPicture(first, gif);
}

void PublishViewController1::openPosition() {
    emit endEditing();
    if (NavigationController* nav = navigationController()) ViewControllerFactory::open<Routes::MyLocation>(nav, {});
}

// ---- publishing ----

void PublishViewController1::doSave() {
    // One run at a time: a second press is ignored while uploads or the request are pending.
    if (publishing()) return;
    emit endEditing();
    // A placeholder left in the box is not posted as text. Pictures without text are enough for a
    // post, and so is text without pictures.
    const QString text = PublishRun::isEmptyText(text_) ? QString() : text_;
    if (text.isEmpty() && imgtmpArray_.isEmpty()) {
        if (Toast* toast = context().toast()) toast->showToastWarn(mlxTr(QStringLiteral("请说点什么")));
        return;
    }
    const auto service = context().service<MomentPublishService>();
    if (!service) {
        IMLOG(QStringLiteral("发表朋友圈: no publish service"));
        return;
    }
    QList<PublishPicture> pictures;
    for (int i = 0; i < imgtmpArray_.size(); ++i) pictures.append({imgtmpArray_[i], imageArray_[i]});
    // Disabled before the run starts, because the run may end inside start() and finished() then
    // enables the button again. In the other order it would stay disabled.
    publishButton_->setEnabled(false);
    // The HUD and the outcome belong to the window: the run goes on when the screen has gone.
    QPointer<Toast> toast = context().toast();
    PublishRun::Events events;
    // The run sends false before it reports an outcome, so removing the loading toast cannot wipe
    // out the message shown by finished below.
    events.uploading = [toast](bool uploading) {
        if (!toast) return;
        if (uploading)
            toast->showLoadingWithContent(mlxTr(QStringLiteral("图片上传中..")));
        else
            toast->removeToast();
    };
    // The opener's completion runs after a success also when the screen has gone meanwhile.
    auto onScreen = whileAlive([this](PublishRun::Outcome outcome) { finished(outcome); });
    // The completion is copied from args_, so it does not need the controller. It runs after
    // onScreen, so by then the screen has already asked to be popped.
    events.finished = [toast, onScreen, complete = args_.publishComplete](PublishRun::Outcome outcome) {
        if (toast && outcome == PublishRun::Outcome::PreparationFailed)
            toast->showToastWarn(mlxTr(QStringLiteral("要上传的头像文件准备失败，本次上传不能继续！")));
        if (toast && outcome == PublishRun::Outcome::Published)
            toast->showUserDefineToast_OK(mlxTr(QStringLiteral("上传朋友圈成功")));
        onScreen(outcome);
        if (outcome == PublishRun::Outcome::Published && complete) complete();
    };
    run_ = PublishRun::start(service, pictures, text, position_, std::move(events));
    // Needed even if the run has already ended: finished() then signalled while run_ still held
    // the previous run or none. An ended run stays in run_ until the next press.
    emit publishingChanged();
}

void PublishViewController1::finished(PublishRun::Outcome outcome) {
    publishButton_->setEnabled(true);
    emit publishingChanged();
    // After a failure the screen stays open with its text and pictures, since the run worked on
    // copies, and the user can press again.
    if (outcome != PublishRun::Outcome::Published) return;
    // Popping while another screen is on top would close that one instead of this.
    if (NavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

}  // namespace moments
