/*
 * Holds the process-wide album picker and the screen that its default version presents. The screen
 * lists one folder into paths_, taps collect indices into that list in selection_, and confirm()
 * turns them into URLs for picked(), which cuts them to the limit, closes the screen and runs the
 * callback. Both ways out empty done_, so the callback runs at most once. Listing again also drops
 * the selection, because the old indices could point at other files.
 */
#include "media/picker/AlbumViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "shell/navigation/ViewControllerFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex& pickerMutex() {
    static QMutex m;
    return m;
}
std::shared_ptr<AlbumPicker>& pickerSlot() {
    static std::shared_ptr<AlbumPicker> picker;
    return picker;
}
}  // namespace

// Returns a copy of the pointer, so a picker stays alive for its caller even if setShared replaces
// it meanwhile. An empty slot, at first use or after setShared(nullptr), is filled here with the
// file dialog.
std::shared_ptr<AlbumPicker> AlbumPicker::shared() {
    QMutexLocker lock(&pickerMutex());
    if (!pickerSlot()) pickerSlot() = std::make_shared<DialogAlbumPicker>();
    return pickerSlot();
}

void AlbumPicker::setShared(std::shared_ptr<AlbumPicker> picker) {
    QMutexLocker lock(&pickerMutex());
    pickerSlot() = std::move(picker);
}

void DialogAlbumPicker::pick(Kind kind, int maxCount, bool allowGif, BaseViewController* from, Done done) {
    // The callback moves into the screen and the picker keeps no state of the request, so it can
    // be replaced while the screen is open.
    auto* screen = new AlbumViewController(kind, maxCount, allowGif, std::move(done));
    ViewControllerFactory::presentScreen(from ? from->navigationController() : nullptr, screen, true);
}

// A limit below 1 is raised to 1: a maxCount of 0 still lets one file be chosen.
AlbumViewController::AlbumViewController(AlbumPicker::Kind kind, int maxCount, bool allowGif, AlbumPicker::Done done)
    : BaseViewController(QStringLiteral("AlbumView"), QStringLiteral("Media")),
      kind_(kind),
      maxCount_(qMax(1, maxCount)),
      allowGif_(allowGif),
      done_(std::move(done)) {
    setTitle(mlxTr(kind == AlbumPicker::Kind::Videos ? QStringLiteral("视频") : QStringLiteral("相册")));
    navigationItem()->setBarHidden(true);
}

QUrl AlbumViewController::folder() const {
    if (!dir_.isEmpty()) return QUrl::fromLocalFile(dir_);
    const auto location =
        kind_ == AlbumPicker::Kind::Videos ? QStandardPaths::MoviesLocation : QStandardPaths::PicturesLocation;
    QString dir = QStandardPaths::writableLocation(location);
    if (!QDir(dir).exists()) dir = QDir::homePath();
    return QUrl::fromLocalFile(dir);
}

void AlbumViewController::setFolder(const QString& dir) {
    dir_ = dir;
    reload();
}

void AlbumViewController::viewDidLoad() {
    // A folder set before the view loads has already been listed by setFolder, so the work is not
    // repeated.
    if (loaded_) return;
    reload();
}

void AlbumViewController::reload() {
    loaded_ = true;
    QStringList patterns;
    for (const QString& s : videos() ? videoSuffixes() : pictureSuffixes(allowGif_))
        patterns << QStringLiteral("*.") + s << QStringLiteral("*.") + s.toUpper();
    paths_.clear();
    const QDir dir(folder().toLocalFile());
    // QDir::Time puts the latest modified file first; this order is what the indices in toggle and
    // nameAt refer to.
    for (const QFileInfo& info : dir.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Time))
        paths_ << info.absoluteFilePath();
    selection_.clear();
    emit filesChanged();
    emit selectionChanged();
}

QStringList AlbumViewController::files() const {
    QStringList urls;
    for (const QString& p : paths_) urls << QUrl::fromLocalFile(p).toString();
    return urls;
}

QString AlbumViewController::nameAt(int index) const {
    return index >= 0 && index < paths_.size() ? QFileInfo(paths_.at(index)).fileName() : QString();
}

// With a limit of 3 and items 4, 0, 7 chosen, a tap on 2 changes nothing. A tap on 0 leaves 4, 7,
// and a tap on 2 then gives 4, 7, 2.
void AlbumViewController::toggle(int index) {
    if (index < 0 || index >= paths_.size()) return;
    if (selection_.removeOne(index)) {
        emit selectionChanged();
        return;
    }
    // The earlier choice has to go first, or the limit check below would refuse its replacement.
    if (maxCount_ == 1) selection_.clear();
    if (selection_.size() >= maxCount_) return;
    selection_ << index;
    emit selectionChanged();
}

void AlbumViewController::confirm() {
    QList<QUrl> chosen;
    for (int i : selection_) chosen << QUrl::fromLocalFile(paths_.at(i));
    picked(chosen);
}

QStringList AlbumViewController::pictureSuffixes(bool allowGif) {
    QStringList s{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
                  QStringLiteral("webp")};
    if (allowGif) s << QStringLiteral("gif");
    return s;
}

QStringList AlbumViewController::videoSuffixes() {
    return {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
            QStringLiteral("mkv"), QStringLiteral("avi")};
}

QStringList AlbumViewController::nameFilters() const {
    const bool videos = kind_ == AlbumPicker::Kind::Videos;
    QStringList patterns;
    for (const QString& s : videos ? videoSuffixes() : pictureSuffixes(allowGif_)) patterns << QStringLiteral("*.") + s;
    return {QStringLiteral("%1 (%2)").arg(mlxTr(videos ? QStringLiteral("视频") : QStringLiteral("图片")),
                                          patterns.join(QLatin1Char(' ')))};
}

void AlbumViewController::picked(const QList<QUrl>& files) {
    QStringList paths;
    for (const QUrl& url : files) {
        if (paths.size() >= maxCount_) break;
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    }
    // Taken out before the dismissal and run after it, so the callback can present another screen.
    // The member is then emptied explicitly because a moved-from std::function has no specified
    // state. Confirming with nothing selected passes an empty list.
    auto done = std::move(done_);
    done_ = nullptr;
    dismissViewControllerAnimated(true);
    if (done) done(paths);
}

void AlbumViewController::cancel() {
    done_ = nullptr;
    dismissViewControllerAnimated(true);
}
