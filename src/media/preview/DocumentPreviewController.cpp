/*
 * Works out how a local file can be shown and loads what the view needs for it. The constructor
 * and setLocalURL both settle the path and lead to reload, which clears the earlier picture and
 * text, looks at the file's first bytes, picks one kind and then emits previewChanged. The share
 * button works from the same path, through the given FileSharer or the desktop's default one.
 */
#include "media/preview/DocumentPreviewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QStringDecoder>

namespace {

class DesktopFileSharer final : public FileSharer {
public:
    bool share(const QString& path) override {
        // openUrl would also take a folder, so only an existing regular file gets that far.
        return QFileInfo(path).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

const QStringList& textSuffixes() {
    static const QStringList s{QStringLiteral("txt"), QStringLiteral("log"),  QStringLiteral("md"),
                               QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("xml"),
                               QStringLiteral("ini"), QStringLiteral("conf"), QStringLiteral("yaml"),
                               QStringLiteral("yml"), QStringLiteral("html"), QStringLiteral("htm")};
    return s;
}

// Text that decodes as UTF-8 and holds no NUL: shown as text whatever its name.
bool looksLikeText(const QByteArray& head) {
    // An empty sample is not text here; an empty file counts as text only by its suffix.
    if (head.isEmpty() || head.contains('\0')) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(head);
    // A character cut at the end of the sample is no fault.
    return !decoder.hasError() ||
           (decoded.size() > 0 && !decoded.left(decoded.size() - 1).contains(QChar::ReplacementCharacter));
}

}  // namespace

std::shared_ptr<FileSharer> FileSharer::createDefault() { return std::make_shared<DesktopFileSharer>(); }

DocumentPreviewController::DocumentPreviewController(const QString& localURL, QString fileName,
                                                     std::shared_ptr<FileSharer> sharer)
    : BaseViewController(QStringLiteral("DocumentPreviewView"), QStringLiteral("Media")),
      fileName_(std::move(fileName)),
      sharer_(sharer ? std::move(sharer) : FileSharer::createDefault()) {
    setTitle(fileName_);
    navigationItem()->addRightIconItem(QStringLiteral("shareButton"), QStringLiteral("file_share_icon"),
                                       [this] { copyToOtherApp(); });
    const QUrl url(localURL);
    path_ = url.isLocalFile() ? url.toLocalFile() : localURL;
    reload();
}

void DocumentPreviewController::setLocalURL(const QString& localURL) {
    const QUrl url(localURL);
    // The path changes at once, but kind, text and picture only with the queued reload, so after
    // two quick calls both reloads read the later path.
    path_ = url.isLocalFile() ? url.toLocalFile() : localURL;
    // After the current work, as the preview reloads its items.
    QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
}

QString DocumentPreviewController::formatSize(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    // Each limit already belongs to the next unit: 1023 gives 1023 B, 1536 gives 1.5 KB and
    // 1048576 gives 1.0 MB.
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024) return QStringLiteral("%1 MB").arg(double(bytes) / 1048576, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / 1073741824.0, 0, 'f', 2);
}

void DocumentPreviewController::reload() {
    picture_ = QImage();
    text_.clear();
    textCut_ = false;
    const QFileInfo info(path_);
    sizeText_ = info.isFile() ? formatSize(info.size()) : QString();
    if (!info.isFile()) {
        kind_ = QStringLiteral("missing");
        emit previewChanged();
        return;
    }
    QFile file(path_);
    // One byte past the limit is read so that a file of exactly 1048576 bytes is not reported as
    // cut, while a longer one is. A file that cannot be opened gives an empty head.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kTextLimit + 1) : QByteArray();
    const QString suffix = info.suffix().toLower();
    // The signature decides over the name; the suffix counts only when no bytes were read.
    if (head.startsWith("%PDF-") || (suffix == u"pdf" && head.isEmpty())) {
        kind_ = QStringLiteral("pdf");
    } else if (QImageReader reader(path_); reader.canRead() && reader.format() != "pdf" && reader.format() != "svg") {
        reader.setAutoTransform(true);
        // canRead does not decode the whole picture, so a damaged one can still fail here and ends
        // as unknown.
        picture_ = reader.read();
        kind_ = picture_.isNull() ? QStringLiteral("unknown") : QStringLiteral("picture");
    } else if ((textSuffixes().contains(suffix) || looksLikeText(head.left(4096))) && !head.contains('\0')) {
        textCut_ = head.size() > kTextLimit;
        text_ = QString::fromUtf8(head.left(kTextLimit));
        kind_ = QStringLiteral("text");
    } else {
        kind_ = QStringLiteral("unknown");
    }
    emit previewChanged();
}

void DocumentPreviewController::copyToOtherApp() {
    if (!sharer_->share(path_)) IMLOG(QStringLiteral("no application opens %1").arg(Log::content(fileName_)));
}
