/*
 * Shows one file, with a single button that opens, downloads, pauses or resumes it depending on
 * its state. The button follows two sources: the file on disk, and the download manager's status
 * when its current task has this file's MD5. While the screen is showing it is the manager's
 * delegate, and each report about this file leads back to refreshUI, which sets the button, bar
 * and size text. A press or such a report sets touched_, after which a late file check no longer
 * resets the display. The manager is looked up anew for each use and may be null.
 */
#include "media/bigfile/BigFileViewerController.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "media/bigfile/BigFileService.h"
#include "shell/navigation/ViewControllerFactory.h"
#include "storage/FileMeta.h"
#include "ui/Alerts.h"

#include <QFileInfo>
#include <QUrl>
#include <utility>

namespace {

// Indexed by buttonState_, so the order must match refreshUI: 0 open, 1 pause, 2 continue, 3
// download.
const char* const kTitles[] = {MLX_KEY("打开文件"), MLX_KEY("暂停下载"), MLX_KEY("点击继续下载"), MLX_KEY("下载文件")};

}  // namespace

BigFileViewerController::BigFileViewerController(Routes::BigFileViewerArgs args)
    : BaseViewController(QStringLiteral("BigFileViewerView"), QStringLiteral("Media")), args_(std::move(args)) {
    // A negative length becomes 0, which checkInitParams refuses, so no download starts with it.
    if (args_.fileLength < 0) args_.fileLength = 0;
    imageName_ = imageNameFor(args_.fileName);
    setTitle(mlxTr(QStringLiteral("文件信息")));
    // The screen's own texts follow the language.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("文件信息")));
        emit displayChanged();
    });
    IMLOG(QStringLiteral("【文件查看界面】传进来的参数：fileName=%1 fileDir=%2, fileMd5=%3, fileLen=%4")
              .arg(Log::content(args_.fileName), Log::content(args_.fileDir), args_.fileMd5)
              .arg(args_.fileLength));
}

BigFileViewerController::~BigFileViewerController() {
    // The delegate is cleared only while it is still this screen; another viewer may have taken
    // the place since.
    if (heard_ && heard_->delegate() == this) heard_->setDelegate(nullptr);
}

// Compares the end of the name, case-sensitively and without needing a dot: "a.docx" gives
// "world", "myzip" gives "zip", and "A.ZIP" falls through to "FILE". The first match in table
// order wins.
QString BigFileViewerController::imageNameFor(const QString& name) {
    static const std::pair<QStringList, const char*> table[] = {
        {{QStringLiteral("apk")}, "apk"},
        {{QStringLiteral("dmg")}, "dmg"},
        {{QStringLiteral("excel")}, "excel"},
        {{QStringLiteral("exe")}, "exe"},
        {{QStringLiteral("json")}, "json"},
        {{QStringLiteral("rar")}, "rar"},
        {{QStringLiteral("txt")}, "txt"},
        {{QStringLiteral("world"), QStringLiteral("docx"), QStringLiteral("doc")}, "world"},
        {{QStringLiteral("xml")}, "xml"},
        {{QStringLiteral("zip")}, "zip"},
        {{QStringLiteral("ipa")}, "IPA"},
    };
    for (const auto& [ends, image] : table)
        for (const QString& end : ends)
            if (name.endsWith(end, Qt::CaseSensitive)) return QString::fromLatin1(image);
    return QStringLiteral("FILE");
}

// Unlike imageNameFor, this takes the text after the last dot, in lower case, and needs an exact
// match. "a.tar.GZ" gives "gz" and so "file_type_zip", or "file_type_zip_big" for the big image. A
// name without a dot, or ending in one, gets the unknown icon.
QString BigFileViewerController::getFileIconByExtention(const QString& fileName, bool bigImage) {
    static const std::pair<QStringList, const char*> table[] = {
        {{QStringLiteral("xls"), QStringLiteral("xlsx")}, "file_type_excel"},
        {{QStringLiteral("gif")}, "file_type_gif"},
        {{QStringLiteral("html"), QStringLiteral("htm")}, "file_type_html"},
        {{QStringLiteral("jpg"), QStringLiteral("jpeg")}, "file_type_jpg"},
        {{QStringLiteral("mp4")}, "file_type_mp4"},
        {{QStringLiteral("pdf")}, "file_type_pdf"},
        {{QStringLiteral("png")}, "file_type_png"},
        {{QStringLiteral("ppt"), QStringLiteral("pptx")}, "file_type_ppt"},
        {{QStringLiteral("rar")}, "file_type_rar"},
        {{QStringLiteral("txt")}, "file_type_txt"},
        {{QStringLiteral("apk")}, "file_type_apk"},
        {{QStringLiteral("doc"), QStringLiteral("docx")}, "file_type_word"},
        {{QStringLiteral("zip"), QStringLiteral("7z"), QStringLiteral("gz"), QStringLiteral("tar")}, "file_type_zip"},
    };
    const QString suffix = bigImage ? QStringLiteral("_big") : QString();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (!extension.isEmpty())
        for (const auto& [extensions, image] : table)
            if (extensions.contains(extension)) return QString::fromLatin1(image) + suffix;
    return QStringLiteral("file_type_unknow") + suffix;
}

QString BigFileViewerController::buttonTitle() const {
    return mlxTr(QString::fromUtf8(kTitles[qBound(0, buttonState_, 3)]));
}

BigFileDownloadManager* BigFileViewerController::manager() const {
    const auto service = context().service<BigFileService>();
    return service ? service->downloadManager() : nullptr;
}

// A task is this screen's when the MD5 matches; name and directory play no part.
bool BigFileViewerController::isCurrent() const {
    BigFileDownloadManager* m = manager();
    return m && m->isCurrentFile(args_.fileMd5);
}

// Joins the directory with the cleaned base name. Empty when either is missing, and callers take
// that as no local file.
QString BigFileViewerController::getLocalFilePath() const {
    const QString name = FileMeta::safeBaseName(args_.fileName);
    if (name.isEmpty() || args_.fileDir.trimmed().isEmpty()) return QString();
    return args_.fileDir + QLatin1Char('/') + name;
}

bool BigFileViewerController::isLocalFileCompelte() {
    const QString path = getLocalFilePath();
    if (path.isEmpty()) return false;
    // With a manager, its own check decides, and any state other than Complete counts as not
    // complete here. Without one, an existing file of the expected size is enough.
    if (BigFileDownloadManager* m = manager())
        return m->localFileState(path, args_.fileMd5, args_.fileLength) == BigFileDownloadManager::LocalState::Complete;
    const QFileInfo info(path);
    return info.isFile() && info.size() == args_.fileLength;
}

// The bytes already on disk: the full length for a complete file, otherwise the size of the part
// file, which is named after the MD5. This is also the offset from which doDownloadImpl resumes.
qint64 BigFileViewerController::getLocalFileCurrentLength() {
    if (isLocalFileCompelte()) return args_.fileLength;
    if (args_.fileDir.trimmed().isEmpty()) return 0;
    const QFileInfo part(args_.fileDir + QLatin1Char('/') + BigFileDownloadManager::partFileName(args_.fileMd5));
    return part.isFile() ? part.size() : 0;
}

bool BigFileViewerController::checkInitParams() const {
    return !FileMeta::safeBaseName(args_.fileName).trimmed().isEmpty() && !args_.fileDir.trimmed().isEmpty() &&
           args_.fileLength > 0;
}

// ---- display ----

void BigFileViewerController::viewDidLoad() {
    // Connected before the first status is worked out, so a check reported during or after that
    // step still reaches onFileChecked.
    if (BigFileDownloadManager* m = manager())
        connect(m, &BigFileDownloadManager::fileChecked, this, &BigFileViewerController::onFileChecked);
    initFileStatusForUI();
}

// Chooses the first display. A file that may not be downloaded gets the open button without a look
// at the disk; otherwise the order is complete file, current task, then leftover part file.
void BigFileViewerController::initFileStatusForUI() {
    if (!args_.canDownload || isLocalFileCompelte()) {
        refreshUI(BigFileDownloadManager::Complete);
        return;
    }
    IMLOG(QStringLiteral("【文件查看界面-initFileStatusForUI】%1 未下载完成。。。").arg(Log::content(getLocalFilePath())));
    BigFileDownloadManager* m = manager();
    if (m && isCurrent()) {
        // Finished once, but the named file is not this file (now): offered for download again.
        const int status = m->getFileStatus();
        refreshUI(status == BigFileDownloadManager::Complete ? int(BigFileDownloadManager::Cancelled) : status);
        // refreshUI makes the bar visible but does not work out its fraction, so that is read from
        // disk here.
        if (m->isDownloading() || m->isPause()) showDownloadPregress(true);
    } else {
        refreshUI(BigFileDownloadManager::Cancelled);
        // Cancelled has just hidden the bar; a leftover part file shows it again, so the person
        // sees how much is already there.
        if (getLocalFileCurrentLength() > 0) showDownloadPregress(true);
    }
}

void BigFileViewerController::onFileChecked(const QString& path) {
    // Ignores checks of other paths, and any check that arrives after a press or a download
    // report, whose display is newer.
    if (path != getLocalFilePath() || touched_) return;
    initFileStatusForUI();
}

// Maps a manager status to button and bar. An unknown status leaves both as they are, but the size
// text is still refreshed.
void BigFileViewerController::refreshUI(int status) {
    switch (status) {
    case BigFileDownloadManager::Complete:
        buttonState_ = 0;
        setProgressVisible(false);
        break;
    case BigFileDownloadManager::Downloading:
        buttonState_ = 1;
        setProgressVisible(true);
        break;
    case BigFileDownloadManager::Paused:
        buttonState_ = 2;
        setProgressVisible(true);
        break;
    case BigFileDownloadManager::Cancelled:
        buttonState_ = 3;
        setProgressVisible(false);
        break;
    default:
        break;
    }
    showLocalFileSize();
    emit displayChanged();
}

// Takes the status from the manager when the task is this file's; otherwise the display stays
// unchanged.
void BigFileViewerController::refreshUI_ext() {
    if (BigFileDownloadManager* m = manager(); m && isCurrent()) refreshUI(m->getFileStatus());
}

void BigFileViewerController::showLocalFileSize() {
    const qint64 current = getLocalFileCurrentLength();
    // With nothing loaded, or everything, the total alone is shown; in between it is
    // "current/total".
    if (current <= 0 || current == args_.fileLength)
        sizeText_ = FileTool::getConvenientFileSize(args_.fileLength);
    else
        sizeText_ = QStringLiteral("%1/%2").arg(FileTool::getConvenientFileSize(current),
                                                FileTool::getConvenientFileSize(args_.fileLength));
    emit displayChanged();
}

void BigFileViewerController::setProgressVisible(bool visible) {
    if (progressVisible_ == visible) return;
    progressVisible_ = visible;
    emit displayChanged();
}

void BigFileViewerController::showDownloadPregress(bool show) {
    if (!show) {
        setProgressVisible(false);
        return;
    }
    const qint64 current = getLocalFileCurrentLength();
    // For 30 of 120 bytes the fraction is 0.25. Testing the length first avoids dividing by zero,
    // and a part longer than the file still gives 1.0.
    progress_ = (current >= args_.fileLength || args_.fileLength <= 0) ? 1.0 : double(current) / double(args_.fileLength);
    progressVisible_ = true;
    emit displayChanged();
}

// Keeps the key, not the translated text, so hint() follows a change of language. Null clears the
// hint.
void BigFileViewerController::showHint(const char* key) {
    hintKey_ = key ? QString::fromUtf8(key) : QString();
    emit displayChanged();
}

QString BigFileViewerController::hint() const { return hintKey_.isEmpty() ? QString() : mlxTr(hintKey_); }

// ---- life ----

void BigFileViewerController::viewWillAppear() {
    // The manager is remembered because manager() may answer differently by the time the screen
    // goes away; the delegate must be removed from the one it was set on.
    heard_ = manager();
    if (heard_) heard_->setDelegate(this);
}

void BigFileViewerController::viewDidAppear() {
    // Bad arguments are only logged here; the screen stays up, and doDownloadImpl is what refuses
    // to start.
    if (!checkInitParams())
        IMLOG(QStringLiteral("无效的文件信息参数【文件查看界面】fileName=%1 fileDir=%2, fileMd5=%3, fileLen=%4")
                  .arg(Log::content(args_.fileName), Log::content(args_.fileDir), args_.fileMd5)
                  .arg(args_.fileLength));
}

void BigFileViewerController::viewDidDisappear() {
    if (heard_ && heard_->delegate() == this) heard_->setDelegate(nullptr);
}

// ---- actions ----

void BigFileViewerController::fireButtonClick() {
    touched_ = true;
    // A file that may not be downloaded goes straight to the preview, matching the open button set
    // at the start.
    if (!args_.canDownload) return doOpen();
    BigFileDownloadManager* m = manager();
    const bool complete = isLocalFileCompelte();
    if (m && isCurrent()) {
        if (complete) {
            IMLOG(QStringLiteral("【文件查看界面-当前任务】[isFileCompelte=true]initListeners调用中。。"));
            return doOpen();
        }
        IMLOG(QStringLiteral("【文件查看界面-当前任务】[isFileCompelte=false]initListeners调用中。。（bfdm.getFileStatus()=%1)")
                  .arg(m->getFileStatus()));
        // Reached only when the file on disk is not complete, so even the manager's Complete
        // status leads to a download.
        switch (m->getFileStatus()) {
        case BigFileDownloadManager::Complete:
            // Finished once, but the named file is not this file (now): fetched again, never opened.
        case BigFileDownloadManager::Paused:
        case BigFileDownloadManager::Cancelled:
            doDownload();
            break;
        case BigFileDownloadManager::Downloading:
            doPause();
            break;
        default:
            break;
        }
        // The status is read again, since the call above may have changed it.
        refreshUI(m->getFileStatus());
        return;
    }
    // Another file's task may be running, but this one is already on disk and can be opened
    // without disturbing it.
    if (complete) {
        IMLOG(QStringLiteral("【文件查看界面-非当前任务】initListeners调用中，用户可以直接打开文件，因为文件已就绪。"));
        return doOpen();
    }
    IMLOG(QStringLiteral("【文件查看界面-非当前任务】initListeners调用中，用户应是点击 doDownload()了"));
    doDownload();
}

void BigFileViewerController::doDownload() {
    BigFileDownloadManager* m = manager();
    if (!m) return;
    IMLOG(QStringLiteral("【文件查看界面】[doDownload] bfdm=%1, bfdm.fileStatus=%2")
              .arg(QString::number(quintptr(m), 16))
              .arg(m->getFileStatus()));
    m->printDebug();
    // The manager runs one task at a time, so another file's running download is not replaced
    // silently. The handler cancels that task but does not start this one; a further press does.
    // The manager is fetched again there, because the answer comes later and the earlier pointer
    // may be gone.
    if (!isCurrent() && m->isDownloading()) {
        IMLOG(QStringLiteral("【文件查看界面】下载管理器中存在未完成的下载任务。。。"));
        // The other file's name is the peer's text: the alert shows it as plain text.
        const QString message = QStringLiteral("\"%1\"").arg(m->getFileName()) +
                                mlxTr(QStringLiteral("正在后台下载中，请先停止该文件的下载，确认要这样做吗？"));
        UIAlertController::alert(mlxTr(QStringLiteral("提示")), message,
                                 whileAlive([this](UIAlertController*, int, int) {
                                     if (BigFileDownloadManager* current = manager()) current->cancelTask(true);
                                 }),
                                 context().window());
        return;
    }
    doDownloadImpl(m);
}

void BigFileViewerController::doDownloadImpl(BigFileDownloadManager* m) {
    if (!checkInitParams()) return;
    const qint64 current = std::max<qint64>(0, getLocalFileCurrentLength());
    // A part file longer than the announced length, such as 120 bytes for a file of 100, cannot be
    // resumed, so a hint is shown and nothing starts.
    if (current > args_.fileLength) {
        showHint(MLX_KEY("下载无法完成，原因是：文件大小异常."));
        IMLOG(QStringLiteral("【文件查看界面】文下载无法完成，原因是：currentLength=%1 > fileLength=%2")
                  .arg(current)
                  .arg(args_.fileLength));
        return;
    }
    // The second argument is the number of bytes already held, 0 for a fresh start.
    m->startTask(args_.fileMd5, current, args_.fileDir, args_.fileName, args_.fileLength, args_.fileUrl);
}

void BigFileViewerController::doPause() {
    if (BigFileDownloadManager* m = manager()) {
        m->pauseTask();
        // Shows the status the manager holds after the call, without waiting for onPause.
        refreshUI(m->getFileStatus());
    }
}

void BigFileViewerController::doOpen() { previewFile(getLocalFilePath()); }

void BigFileViewerController::previewFile(const QString& path) {
    // The path travels as a file URL; the original file name goes along separately.
    ViewControllerFactory::goDocumentPreviewController(context().navigation(), QUrl::fromLocalFile(path).toString(),
                                                       args_.fileName);
}

// ---- the manager's reports ----

#define BIGFILE_OTHER(name)                                                                                   \
    if (!isCurrent()) {                                                                                       \
        IMLOG(QStringLiteral("[文件查看界面-观察者实现类中-非当前任务] " name "被调用了！"));                 \
        return;                                                                                               \
    }                                                                                                         \
    touched_ = true;

// As in each report below, the macro first returns if the manager's task is another file's, then
// sets touched_ so that a late check cannot undo the report.
void BigFileViewerController::onPreExecute(const QString&) {
    BIGFILE_OTHER("onPreExecute")
    IMLOG(QStringLiteral("[文件查看界面-观察者实现类中-当前任务] onPreExecute被调用了！"));
    refreshUI_ext();
    // Comes after the refresh, which leaves the fraction alone; a resumed download thus starts its
    // bar at the part already on disk. Clearing the hint next removes the message of an earlier
    // stop.
    showDownloadPregress(true);
    showHint(nullptr);
}

void BigFileViewerController::onProgressUpdate(const QString&, double fraction) {
    BIGFILE_OTHER("onProgressUpdate")
    refreshUI_ext();
    // The bar uses the reported fraction, held within 0 and 1, while the size text below is
    // measured from the files on disk.
    progress_ = qBound(0.0, fraction, 1.0);
    emit displayChanged();
    showLocalFileSize();
}

void BigFileViewerController::onPostExecute_onException(const QString&, const QString&) {
    BIGFILE_OTHER("onPostExecute_onException")
    IMLOG(QStringLiteral("[文件查看界面-观察者实现类中-当前任务] onPostExecute_onException被调用了！"));
    IMLOG(QStringLiteral("【文件查看界面】文件下载停止了，原因可能是：用户暂停了下载或者下载过程中出错了。"));
    // The button follows the manager's status, not the kind of report, so a paused task offers to
    // continue. The hint then stays until the next onPreExecute.
    refreshUI_ext();
    showHint(MLX_KEY("下载已停止，您可点击\"点击继续下载\"按钮进行重试."));
}

void BigFileViewerController::onPostExecute_onSucess(const QString&, const QString&) {
    BIGFILE_OTHER("onPostExecute_onSucess")
    IMLOG(QStringLiteral("[文件查看界面-观察者实现类中-当前任务] onPostExecute_onSucess被调用了！"));
    // Once the manager's status is Complete, this brings the open button and hides the bar.
    refreshUI_ext();
}

void BigFileViewerController::onCancel(const QString&) {
    BIGFILE_OTHER("onCancel")
    IMLOG(QStringLiteral("[文件查看界面-观察者实现类中-当前任务] onCancel被调用了！"));
    // With the status Cancelled the bar is hidden, even if a part file remains; only
    // initFileStatusForUI brings it back for such a file.
    refreshUI_ext();
}

void BigFileViewerController::onPause(const QString&) {
    BIGFILE_OTHER("onPause")
    IMLOG(QStringLiteral("[文件查看界面-观察者实现类中-当前任务] onPause被调用了！"));
    // A pause started outside this screen's button also reaches the display here.
    refreshUI_ext();
}

#undef BIGFILE_OTHER
