/*
 * Runs one big download at a time through start, pause, cancel and end, and puts the file in place
 * after a check. A success report leads to a check of length and, given a real MD5, of content on
 * a pool thread; verified() then renames or removes the part and tells the delegate. Task reports
 * count when they come from downloadTask_, check results when generation_ has not moved since the
 * check began. The verdicts in checked_ are shared with localFileState(), which answers for files
 * already on disk.
 */
#include "server/BigFileDownloadManager.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "foundation/Numbers.h"
#include "foundation/Queue.h"
#include "storage/FileManager.h"
#include "storage/FileMeta.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

BigFileDownloadManager::BigFileDownloadManager(std::shared_ptr<FileManager> fm, QString uid, QObject* parent)
    : QObject(parent), uid_(std::move(uid)), fm_(std::move(fm)) {}

BigFileDownloadManager::~BigFileDownloadManager() = default;  // tasks are child objects

bool BigFileDownloadManager::isCurrentFile(const QString& md5) const {
    return !fileMd5_.isEmpty() && fileMd5_.compare(md5, Qt::CaseInsensitive) == 0;
}

void BigFileDownloadManager::printDebug() const {
    IMLOG(QStringLiteral("[大文件下载管理器] [fileStatus=%1, isDownloading?%2]fileName=%3, fileDir=%4, fileMd5=%5, fileLen=%6")
              .arg(fileStatus_)
              .arg(isDownloading() ? 1 : 0)
              .arg(Log::content(fileName_), Log::content(fileDir_), fileMd5_)
              .arg(fileLength_));
}

// Clears downloadTask_ before the caller goes on, so a report sent from within cancel() already
// fails the current-task test. The returned pointer stays good until the event loop runs the
// deletion: use it at once, do not keep it. Null when there is no task.
HttpBigFileDownloadTask* BigFileDownloadManager::detachTask() {
    HttpBigFileDownloadTask* task = downloadTask_;
    downloadTask_ = nullptr;
    if (task) task->deleteLater();  // after its pending end report, which is posted first
    return task;
}

// currentLength only chooses how to run and is not handed to the task: with 500 of 500 bytes the
// task completes without a transfer, with 200 of 500 it starts.
void BigFileDownloadManager::startTask(const QString& md5, qint64 currentLength, const QString& fileDir,
                                       const QString& fileName, qint64 fileLength, const QString& fileUrl) {
    // Must come before the fields are set, because cancelling a running task goes through clear(),
    // which empties them.
    cancelTask(true);
    ++generation_;
    fileMd5_ = md5;
    fileDir_ = fileDir;
    fileName_ = FileMeta::safeFileName(fileName, md5);
    fileLength_ = fileLength;
    printDebug();
    downloadTask_ = new HttpBigFileDownloadTask(fileUrl, fileDir_, partFileName(md5), fileLength_, this, this);
    if (currentLength == fileLength) {
        IMLOG(QStringLiteral("[大文件下载管理器] 文件%1已经下载完成了，本次任务不需要真的从网络下载！(_currentLength=%2, _fileLength=%3)")
                  .arg(Log::content(fileName_))
                  .arg(currentLength)
                  .arg(fileLength));
        downloadTask_->forceComplete();
    } else {
        downloadTask_->start();
    }
}

void BigFileDownloadManager::cancelTask(bool tell) {
    IMLOG(QStringLiteral("[大文件下载管理器] cancelTask()已被调用。。"));
    printDebug();
    ++generation_;
    if (downloadTask_) {
        detachTask()->cancel();
        clear();
        IMLOG(QStringLiteral("[大文件下载管理器] cancelTask()成功【OK】"));
    }
    // Set after clear(), which leaves None here. Without a task clear() is not called and the file
    // fields stay.
    fileStatus_ = Cancelled;
    if (tell && delegate_) delegate_->onCancel(fileMd5_);
}

// Keeps the file fields, so the getters and isCurrentFile() still answer for the paused file.
// Moving generation_ also drops the result of a content check still under way.
void BigFileDownloadManager::pauseTask() {
    IMLOG(QStringLiteral("[大文件下载管理器] pauseTask()已被调用。。"));
    printDebug();
    ++generation_;
    if (downloadTask_) {
        detachTask()->cancel();
        IMLOG(QStringLiteral("[大文件下载管理器] pauseTask()成功【OK】"));
    }
    fileStatus_ = Paused;
    if (delegate_) delegate_->onPause(fileMd5_);
}

// The forgotten task remains a child of the manager: it is deleted when its end report arrives and
// is found not to be current, or else with the manager.
void BigFileDownloadManager::clear() {
    ++generation_;
    // Forgotten, not stopped: the transfer may go on, but its reports no longer count.
    if (downloadTask_) {
        downloadTask_ = nullptr;
    }
    fileName_.clear();
    fileDir_.clear();
    fileMd5_.clear();
    fileLength_ = 0;
    fileStatus_ = None;
    oldProgress_100_ = -1;
}

void BigFileDownloadManager::onDownloadTaskPreExecute(HttpBigFileDownloadTask* task) {
    if (task != downloadTask_) return;
    printDebug();
    // No percent from 0 up equals -1, so a first report of 0 is passed on too.
    oldProgress_100_ = -1;
    fileStatus_ = Downloading;
    if (delegate_) delegate_->onPreExecute(fileMd5_);
}

// Passes a report on when the whole percent changes: 0.421 and then 0.424 both give 42, so the
// second is dropped. The delegate gets the fraction itself, not the percent.
void BigFileDownloadManager::onDownloadTaskProgressUpdate(HttpBigFileDownloadTask* task, double fraction) {
    if (task != downloadTask_) return;
    const int percent = Numbers::clampTo<int>(fraction * 100);
    if (percent == oldProgress_100_) return;
    IMLOG(QStringLiteral("[大文件下载管理器] onProgressUpdate(%1) -------------").arg(fraction, 0, 'f', 6));
    oldProgress_100_ = percent;
    if (delegate_) delegate_->onProgressUpdate(fileMd5_, fraction);
}

void BigFileDownloadManager::onDownloadTaskExecuteComplete_onException(HttpBigFileDownloadTask* task,
                                                                       const QString& error) {
    if (task != downloadTask_) {
        // A task that was paused, cancelled, cleared or replaced. Its end is passed on only while
        // nothing else is running, and never stops anything.
        IMLOG(QStringLiteral("[大文件下载管理器] 已不是当前任务的结束报告：%1").arg(error));
        task->deleteLater();  // a cleared task is released once it has ended
        if (!downloadTask_ && delegate_) delegate_->onPostExecute_onException(fileMd5_, error);
        return;
    }
    printDebug();
    // Ends as Paused with the file fields kept; the delegate hears onPause first and then the
    // error.
    pauseTask();
    if (delegate_) delegate_->onPostExecute_onException(fileMd5_, error);
}

bool BigFileDownloadManager::isMd5Text(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return form.match(text).hasMatch();
}

QString BigFileDownloadManager::partFileName(const QString& md5) {
    // Lower-casing gives both spellings of one MD5 the same part. Other text is hashed, which
    // keeps characters such as a slash out of the file name.
    const QString key = isMd5Text(md5)
                            ? md5.toLower()
                            : QString::fromLatin1(QCryptographicHash::hash(md5.toUtf8(), QCryptographicHash::Md5).toHex());
    return key + QStringLiteral(".part");
}

// The task stays current while the content is checked, so a pause or cancel in that time still
// takes effect and makes the result stale.
void BigFileDownloadManager::onDownloadTaskExecuteComplete_onSucess(HttpBigFileDownloadTask* task,
                                                                    const QString& savedPath) {
    if (task != downloadTask_) {
        IMLOG(QStringLiteral("[大文件下载管理器] 已不是当前任务的完成报告，忽略：%1").arg(Log::content(savedPath)));
        task->deleteLater();
        return;
    }
    printDebug();
    // The part when there is one; else (nothing left to fetch) a named file that may be this one.
    const QString named = fileDir_ + QLatin1Char('/') + fileName_;
    const QString candidate = QFileInfo(savedPath).isFile() ? savedPath : named;
    const qint64 length = fileLength_;
    if (candidate == named) {
        // A named file checked before is not read again.
        const auto it = checked_.constFind(named);
        const QFileInfo info(named);
        if (it != checked_.constEnd() && it->md5 == fileMd5_.toLower() && it->size == info.size() &&
            it->modified == info.lastModified() && info.size() == length) {
            verified(generation_, named, it->matches);
            return;
        }
    }
    // Decided without reading the content: a wrong length fails at once (480 bytes where 500 are
    // wanted), and for a text that is no MD5 the length alone decides.
    if (QFileInfo(candidate).size() != length || !isMd5Text(fileMd5_)) {
        verified(generation_, candidate, QFileInfo(candidate).isFile() && QFileInfo(candidate).size() == length);
        return;
    }
    // Reading a big file takes a while: check it on a worker and come back on the main thread.
    const quint64 generation = generation_;
    const QString expected = fileMd5_.toLower();
    // The manager may be gone before the check ends. The worker uses its own copies, and self is
    // looked into on the main thread alone.
    QPointer<BigFileDownloadManager> self(this);
    QThreadPool::globalInstance()->start([self, generation, candidate, expected] {
        const std::optional<QString> md5 = FileTool::getFileMD5WithPath(candidate);
        const bool matches = md5 && *md5 == expected;
        Queue::main()->async([self, generation, candidate, matches] {
            if (self) self->verified(generation, candidate, matches);
        });
    });
}

// A stale result changes and reports nothing. Otherwise the task is detached and the status set
// before the delegate is told, so the delegate sees the final state from inside its callback.
void BigFileDownloadManager::verified(quint64 generation, const QString& checkedPath, bool matches) {
    if (generation != generation_) {
        IMLOG(QStringLiteral("[大文件下载管理器] 校验结果已过期，忽略：%1").arg(Log::content(checkedPath)));
        return;
    }
    const QString named = fileDir_ + QLatin1Char('/') + fileName_;
    const bool isPart = checkedPath != named;
    // When the rename fails the download ends as Paused, and the part is not removed here.
    if (matches && isPart && !FileTool::renameFile(checkedPath, named)) {
        detachTask();
        fileStatus_ = Paused;
        if (delegate_) delegate_->onPostExecute_onException(fileMd5_, QStringLiteral("cannot put the file in place"));
        return;
    }
    if (matches) {
        // Comes after the rename, because remember() reads size and time from the file now at that
        // path. A later localFileState() can then answer without hashing it again.
        remember(named, fileMd5_, true);
        fileStatus_ = Complete;
        detachTask();
        if (delegate_) delegate_->onPostExecute_onSucess(fileMd5_, named);
        return;
    }
    if (isPart) {
        IMLOG(QStringLiteral("[大文件下载管理器] 文件%1的内容与MD5(%2)不一致，已删除。").arg(Log::content(checkedPath), fileMd5_));
        QFile::remove(checkedPath);
    } else {
        // Another file of the same name: it is left as it is.
        IMLOG(QStringLiteral("[大文件下载管理器] 文件%1不是MD5(%2)的文件。").arg(Log::content(checkedPath), fileMd5_));
    }
    detachTask();
    fileStatus_ = Paused;
    if (delegate_) delegate_->onPostExecute_onException(fileMd5_, QStringLiteral("the downloaded file does not match its MD5"));
}

// Keeps one verdict per path; a check against another MD5 replaces it.
void BigFileDownloadManager::remember(const QString& path, const QString& md5, bool matches) {
    const QFileInfo info(path);
    checked_.insert(path, Checked{info.size(), info.lastModified(), md5.toLower(), matches});
}

// The cheap tests come first: existence and length, then the remembered verdict, and hashing last.
// With a text that is no MD5, the right length is enough for Complete.
BigFileDownloadManager::LocalState BigFileDownloadManager::localFileState(const QString& path, const QString& md5,
                                                                          qint64 length) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() != length) return LocalState::NotThisFile;
    if (!isMd5Text(md5)) return LocalState::Complete;
    const QString expected = md5.toLower();
    if (auto it = checked_.constFind(path); it != checked_.constEnd() && it->md5 == expected &&
                                            it->size == info.size() && it->modified == info.lastModified())
        return it->matches ? LocalState::Complete : LocalState::NotThisFile;
    // Path and MD5 together mark a check under way, so repeated calls start one worker, while the
    // same path with another MD5 gets its own.
    const QString key = path + QLatin1Char('|') + expected;
    if (checking_.contains(key)) return LocalState::Checking;
    checking_.insert(key);
    QPointer<BigFileDownloadManager> self(this);
    QThreadPool::globalInstance()->start([self, path, expected, key] {
        const std::optional<QString> md5 = FileTool::getFileMD5WithPath(path);
        const bool matches = md5 && *md5 == expected;
        Queue::main()->async([self, path, expected, key, matches] {
            if (!self) return;
            // The mark goes and the verdict is stored before the signal, so a slot that calls
            // localFileState() again gets its answer from checked_ if the file is unchanged.
            self->checking_.remove(key);
            self->remember(path, expected, matches);
            emit self->fileChecked(path);
        });
    });
    return LocalState::Checking;
}
