/*
 * Turns a list of pictures into page rows for the view and handles saving, forwarding and closing.
 * The constructor makes one row per item; once the view loads, a row is filled at once from local
 * data or later through the screen's image loader, and both routes end in pageLoaded, which writes
 * the picture and its frame back. A row is copied out of the model, changed and handed back
 * through update, and its index is also the index into items_, so the two lists must stay
 * parallel. The remind text doubles as the touch lock: while it is set, taps and long presses are
 * ignored.
 */
#include "media/browser/ImageBrowseViewController.h"

#include "engine/NotificationCenterFactory.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "foundation/Timer.h"
#include "ui/AnimatedImageView.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

// Each role reads one field of a row; the last function gives the row's key, its page index,
// unique because the constructor numbers the rows from 0.
BrowsePageModel::BrowsePageModel(QObject* parent)
    : RowListModel({{"image", [](const BrowsePage& p) { return QVariant(p.image); }},
                    {"animation", [](const BrowsePage& p) { return QVariant(p.animation); }},
                    {"frame", [](const BrowsePage& p) { return QVariant(p.frame); }},
                    {"loading", [](const BrowsePage& p) { return QVariant(p.loading); }},
                    {"failed", [](const BrowsePage& p) { return QVariant(p.failed); }},
                    {"pageIndex", [](const BrowsePage& p) { return QVariant(p.index); }}},
                   [](const BrowsePage& p) { return QString::number(p.index); }, parent) {}

namespace {
// 67,108,864 bytes; a larger file is not read here, and animationOf judges the bytes it was passed
// instead.
constexpr qint64 kMaxAnimationBytes = 64 * 1024 * 1024;

// The bytes of an animated picture (a GIF of several frames); empty for anything else.
QByteArray animationOf(const QString& path, const QByteArray& data) {
    // The bytes in memory are the fallback for a missing, oversized or unopenable file.
    QByteArray bytes = data;
    if (!path.isEmpty() && QFileInfo(path).isFile() && QFileInfo(path).size() <= kMaxAnimationBytes) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    return AnimatedImageView::isAnimation(bytes) ? bytes : QByteArray();
}

QImage readPicture(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    // Applies the orientation stored with the picture; without it a photo taken sideways would
    // show rotated.
    reader.setAutoTransform(true);
    return reader.read();
}
}  // namespace

// items_ is declared before currentIndex_, so the clamp reads the filled member, not the
// moved-from parameter. With 3 pictures an index of 7 becomes 2; with none it is 0.
ImageBrowseViewController::ImageBrowseViewController(ImageBrowseItems items, int currentIndex,
                                                     std::shared_ptr<PhotoLibrary> library)
    : BaseViewController(QStringLiteral("ImageBrowseView"), QStringLiteral("Media")),
      items_(std::move(items)),
      currentIndex_(items_.isEmpty() ? 0 : qBound(0, currentIndex, int(items_.size()) - 1)),
      library_(library ? std::move(library) : PhotoLibrary::shared()) {
    navigationItem()->setBarHidden(true);
    QList<BrowsePage> rows;
    for (int i = 0; i < items_.size(); ++i) {
        BrowsePage page;
        page.index = i;
        // The frame is known from the thumbnail until the picture itself is there.
        if (!items_.at(i).smallImage.isNull())
            page.frame = fitRect(QSizeF(items_.at(i).smallImage.size()), screen_);
        rows << page;
    }
    pages_.reset(rows);
}

ImageBrowseViewController::~ImageBrowseViewController() = default;

// The smaller ratio makes the picture touch one pair of edges and leaves equal bars at the other.
// A 750×1000 picture in 375×667 gets min(0.5, 0.667) = 0.5, so 375×500 at (0, 83.5). An empty size
// returns a null rectangle before the division.
QRectF ImageBrowseViewController::fitRect(QSizeF picture, QSizeF area) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    const double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    return QRectF((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

// Every page starts loading here, not on demand. The last call announces the first page even while
// its picture is still on the way.
void ImageBrowseViewController::viewDidLoad() {
    for (int i = 0; i < items_.size(); ++i) loadPage(i);
    pageNumberChanged();
}

void ImageBrowseViewController::loadPage(int index) {
    const ImageBrowseModel& item = items_.at(index);
    // The local page: the file, else the picture in memory, else the bytes.
    QImage image = readPicture(item.bigImageLocalPath);
    if (image.isNull()) image = item.bigImage;
    if (image.isNull() && !item.bigImageData.isEmpty()) image = QImage::fromData(item.bigImageData);
    // An item without an address ends here even when no picture was found, since there is nothing
    // to wait for.
    if (!image.isNull() || item.bigImageUrl.isEmpty()) {
        // An animated picture moves (the still one shows until its frames do, and when they cannot).
        const QByteArray animation = animationOf(item.bigImageLocalPath, item.bigImageData);
        if (!animation.isEmpty()) {
            // Stored before pageLoaded, which takes its own copy of the row and so carries the
            // animation along.
            BrowsePage page = pages_.at(index);
            page.animation = animation;
            pages_.update(page);
        }
        pageLoaded(index, image, false);
        return;
    }
    // The network page.
    BrowsePage page = pages_.at(index);
    // Set before the request, so that an answer given at once clears it and is not overwritten.
    page.loading = true;
    pages_.update(page);
    context().loadImage(item.bigImageUrl, [this, index](const QImage& loaded) {
        pageLoaded(index, loaded, loaded.isNull());
    });
}

void ImageBrowseViewController::pageLoaded(int index, const QImage& image, bool failed) {
    if (index < 0 || index >= pages_.count()) return;
    BrowsePage page = pages_.at(index);
    page.image = image;
    page.loading = false;
    page.failed = failed;
    // The size is in points: a picture 750 pixels wide at a device pixel ratio of 2 counts as 375.
    // A null image leaves the thumbnail's frame in place.
    if (!image.isNull()) page.frame = fitRect(image.deviceIndependentSize(), screen_);
    pages_.update(page);
    if (failed) IMLOG(QStringLiteral("picture could not be loaded: %1").arg(Log::content(items_.at(index).bigImageUrl)));
    // The picture's size is known only now, so the current page is announced again although its
    // index is unchanged.
    if (index == currentIndex_) pageNumberChanged();
}

QImage ImageBrowseViewController::imageAt(int index) const {
    return index >= 0 && index < pages_.count() ? pages_.at(index).image : QImage();
}

void ImageBrowseViewController::setScreenSize(double width, double height) {
    const QSizeF size(width, height);
    if (size.isEmpty() || size == screen_) return;
    screen_ = size;
    for (int i = 0; i < pages_.count(); ++i) {
        BrowsePage page = pages_.at(i);
        // The thumbnail sets the frame until the picture is there; with neither, the frame becomes
        // empty.
        const QImage& basis = page.image.isNull() ? items_.at(i).smallImage : page.image;
        page.frame = basis.isNull() ? QRectF() : fitRect(basis.deviceIndependentSize(), screen_);
        pages_.update(page);
    }
}

// An index out of range is clamped, and an unchanged one returns before any signal, so a binding
// that writes back the value it just read causes no loop.
void ImageBrowseViewController::setCurrentIndex(int index) {
    if (items_.isEmpty()) return;
    index = qBound(0, index, int(items_.size()) - 1);
    if (index == currentIndex_) return;
    currentIndex_ = index;
    emit currentIndexChanged();
    pageNumberChanged();
}

QString ImageBrowseViewController::counterText() const {
    if (items_.size() < 2) return {};
    return QStringLiteral("%1/%2").arg(currentIndex_ + 1).arg(items_.size());
}

// The order must match browseActionSheetDidSelectedAtIndex, which tells the entries apart by
// position.
QStringList ImageBrowseViewController::sheetEntries() const {
    return {mlxTr(QStringLiteral("保存图片")), mlxTr(QStringLiteral("转发"))};
}

void ImageBrowseViewController::tap() {
    if (!touchEnabled()) return;
    close();
}

void ImageBrowseViewController::close() {
    remindTimer_.reset();
    dismissViewControllerAnimated(false);
}

// A page whose picture is null, still loading or failed, leaves saved empty and so shows the
// failure text.
void ImageBrowseViewController::saveImage(int index) {
    const QImage image = imageAt(index);
    const ImageBrowseModel* item = index >= 0 && index < items_.size() ? &items_.at(index) : nullptr;
    std::optional<QString> saved;
    if (item && !image.isNull()) {
        // A GIF or other file keeps its bytes; a picture in memory is encoded.
        if (!item->bigImageLocalPath.isEmpty() && QFileInfo(item->bigImageLocalPath).isFile()) {
            QFile file(item->bigImageLocalPath);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            saved = library_->saveImageData(bytes, QFileInfo(item->bigImageLocalPath).suffix());
        } else {
            saved = library_->saveImage(image);
        }
    }
    // The test asks whether saved holds a value, not whether its text is empty.
    showBrowseRemindViewWithText(mlxTr(saved ? QStringLiteral("保存图片成功") : QStringLiteral("保存图片失败")));
}

// The page is remembered because the sheet's answer carries just the entry chosen.
void ImageBrowseViewController::longPress(int index) {
    if (!touchEnabled()) return;
    sheetPage_ = index;
    sheetVisible_ = true;
    emit sheetChanged();
}

void ImageBrowseViewController::browseActionSheetDidSelectedAtIndex(int index) {
    // Copied before the reset, or saveImage would be given -1.
    const int page = sheetPage_;
    sheetVisible_ = false;
    sheetPage_ = -1;
    emit sheetChanged();
    if (index == 0) {
        saveImage(page);
    } else if (index == 1) {
        NotificationCenter::defaultCenter().post(QStringLiteral("Kesa_VN"));
        close();
    }
}

void ImageBrowseViewController::showBrowseRemindViewWithText(const QString& text) {
    remindText_ = text;
    emit remindChanged();
    // Made at the first remind and reused by later ones until close drops it.
    if (!remindTimer_) remindTimer_ = context().timers()->createTimer(whileAlive([this] { hideRemindView(); }));
    remindTimer_->start(std::chrono::milliseconds(kRemindMs), false);
}

// Clearing the text gives touches back; the check keeps a repeated call from signalling again.
void ImageBrowseViewController::hideRemindView() {
    if (remindText_.isEmpty()) return;
    remindText_.clear();
    emit remindChanged();
}
