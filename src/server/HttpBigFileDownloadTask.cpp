/*
 * Fetches the missing tail of a file over HTTP and adds it to what is already on disk. The
 * constructor measures the partial file and prepares the range, start() sends the request, and
 * each block then passes through onReadyRead() into output_. Before the first byte is written,
 * acceptResponse() chooses between appending and starting over, and only then opens the file. A
 * refusal or a write error is kept in stopReason_ and the reply is aborted, so onFinished() can
 * turn it into the reported error. finish() closes the file and drops the reply before it calls
 * the delegate.
 */
#include "server/HttpBigFileDownloadTask.h"

#include "foundation/FileTool.h"
#include "foundation/Log.h"
#include "server/NetworkAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

HttpBigFileDownloadTask::HttpBigFileDownloadTask(const QString& fileURL, const QString& saveDir, const QString& fileName,
                                                 qint64 fileSize, HttpBigFileDownloadTaskDelegate* delegate,
                                                 QObject* parent)
    : QObject(parent), fileURL_(fileURL), saveDir_(saveDir), fileName_(fileName), fileSize_(fileSize),
      delegate_(delegate) {
    if (!QFileInfo(saveDir_).isDir()) FileTool::tryCreateDirs(saveDir_);
    savedFilePath_ = saveDir_ + QLatin1Char('/') + fileName_;
    cumulationSize_ = QFileInfo(savedFilePath_).isFile() ? QFileInfo(savedFilePath_).size() : 0;
    IMLOG(QStringLiteral("【大文件下载】\t本次下载前，此文件已被下载的长度为：%1/%2").arg(cumulationSize_).arg(fileSize_));
    // Offsets count from 0, so with 1000 bytes on disk the first missing one is number 1000 and
    // the value becomes "bytes=1000-". With nothing on disk range_ stays empty and the whole file
    // is requested.
    if (cumulationSize_ > 0) range_ = "bytes=" + QByteArray::number(cumulationSize_) + '-';
    // Kept apart from cumulationSize_, which grows with each block, so the reply can be compared
    // with the offset that was asked for.
    requestedFrom_ = cumulationSize_;
    output_.setFileName(savedFilePath_);
}

HttpBigFileDownloadTask::~HttpBigFileDownloadTask() {
    if (reply_) {
        // Disconnecting comes first: abort() emits finished, which would otherwise run
        // onFinished() and call the delegate during destruction.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();  // the shared client outlives this task
    }
    output_.close();
}

// Works once per object, since started_ is never reset; resuming after a failure or a cancel takes
// a new task, which measures the file again.
void HttpBigFileDownloadTask::start() {
    if (started_) return;
    started_ = true;
    const QString scheme = QUrl(fileURL_).scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // Only web addresses are fetched; the refusal is reported like a failed transfer.
        cancelling_ = true;
        // Queued, so the delegate hears of the refusal after start() has returned. cancelling_ is
        // already set, which makes a cancel() in between do nothing and keeps the report single.
        QMetaObject::invokeMethod(
            this, [this] { finish(false, QStringLiteral("not an http(s) address")); }, Qt::QueuedConnection);
        return;
    }
    if (delegate_) delegate_->onDownloadTaskPreExecute(this);
    if (complete_ || cancelling_) return;  // cancelled from the delegate's start report

    QNetworkRequest request{QUrl(fileURL_)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Byte ranges count bytes of the file itself, so no transparent compression.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!range_.isEmpty()) request.setRawHeader("Range", range_);
    reply_ = NetworkAccess::shared().get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpBigFileDownloadTask::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &HttpBigFileDownloadTask::onFinished);
}

// responseChecked_ is set before any test, so a refused reply is not examined a second time from
// onFinished(). Each refusal leaves its text in stopReason_.
bool HttpBigFileDownloadTask::acceptResponse() {
    responseChecked_ = true;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    IMLOG(QStringLiteral("【大文件下载】\t收到响应：status=%1, Content-Range=%2, Content-Length=%3")
              .arg(status)
              .arg(QString::fromLatin1(reply_->rawHeader("Content-Range")),
                   QString::fromLatin1(reply_->rawHeader("Content-Length"))));
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    // With requestedFrom_ = 1000, "bytes 1000-4999/5000" is accepted and "bytes 0-4999/5000" is
    // refused, because appending the latter would repeat the first 1000 bytes. The total may be
    // "*"; only the start is compared.
    if (status == 206) {
        static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
        const auto m = form.match(QString::fromLatin1(reply_->rawHeader("Content-Range")).trimmed());
        if (!m.hasMatch() || m.captured(1).toLongLong() != requestedFrom_) {
            stopReason_ = QStringLiteral("the server sent a range that does not continue the file");
            return false;
        }
    } else if (status == 200) {
        if (requestedFrom_ > 0) {
            // The whole file came back: start the file over rather than append a second copy.
            IMLOG(QStringLiteral("【大文件下载】\t服务端忽略了Range请求，返回了整个文件，从头重新保存。"));
            mode = QIODevice::WriteOnly | QIODevice::Truncate;
            cumulationSize_ = 0;
        }
    } else {
        // A reply such as 404 carries an error page, which must not end up in the file.
        stopReason_ = QStringLiteral("unexpected HTTP status %1").arg(status);
        return false;
    }
    // Opened only after the status is accepted, so a refused reply leaves the partial file as it
    // was.
    if (!output_.open(mode)) {
        stopReason_ = QStringLiteral("cannot write %1: %2").arg(savedFilePath_, output_.errorString());
        return false;
    }
    return true;
}

void HttpBigFileDownloadTask::onReadyRead() {
    if (!reply_ || complete_) return;
    if (!responseChecked_ && !acceptResponse()) {
        reply_->abort();  // finished follows with the stop reason
        return;
    }
    if (!output_.isOpen()) return;
    const QByteArray block = reply_->readAll();
    if (block.isEmpty()) return;
    // A short write, for example on a full disk, ends the transfer. abort() may run onFinished()
    // before it returns, so nothing of this object is touched afterwards.
    if (output_.write(block) != block.size()) {
        stopReason_ = QStringLiteral("cannot write %1: %2").arg(savedFilePath_, output_.errorString());
        reply_->abort();
        return;
    }
    cumulationSize_ += block.size();
    // The fraction includes the bytes from earlier runs: 1000 on disk plus a block of 500 out of
    // 5000 gives 0.3. An unknown size of 0 would divide by zero, so no progress is reported then.
    if (delegate_ && fileSize_ > 0)
        delegate_->onDownloadTaskProgressUpdate(this, static_cast<double>(cumulationSize_) / static_cast<double>(fileSize_));
}

void HttpBigFileDownloadTask::onFinished() {
    if (!reply_ || complete_) return;
    bool ok = reply_->error() == QNetworkReply::NoError && stopReason_.isEmpty();
    if (ok && !responseChecked_) ok = acceptResponse();  // an empty body
    QString error = stopReason_;
    // The stop reason goes first, because after our own abort() the reply's error text would only
    // say that the operation was canceled.
    if (error.isEmpty() && reply_->error() != QNetworkReply::NoError) error = reply_->errorString();
    if (ok) output_.flush();
    IMLOG(QStringLiteral("【大文件下载】\t[END]下载成功？【%1】, 文件%2本次下载结束，当前文件度为：%3/%4 (task.state=%5)")
              .arg(ok ? 1 : 0)
              .arg(Log::content(fileName_))
              .arg(cumulationSize_)
              .arg(fileSize_)
              .arg(static_cast<int>(reply_->error())));
    if (cumulationSize_ > fileSize_) {
        IMLOG(QStringLiteral("【大文件下载】\t%1下载虽已完成，但累计下载总长度为：%2/%3，此累计下载长度已超过文件原始总长，服务端文件数据被破坏？？")
                  .arg(Log::content(fileName_))
                  .arg(cumulationSize_)
                  .arg(fileSize_));
    }
    finish(ok, error);
}

// The common end of finished, refused and cancelled transfers. complete_ is set first so that late
// signals are ignored, and the file is closed before the delegate is told, which lets it open or
// move the file at once. The reply goes through deleteLater() because this may run inside one of
// its own signals.
void HttpBigFileDownloadTask::finish(bool ok, const QString& error) {
    complete_ = true;
    output_.close();
    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
        reply_ = nullptr;
    }
    if (ok) IMLOG(QStringLiteral("【大文件下载】\t本次下载成功完成【OK】！保存位置：%1").arg(Log::content(savedFilePath_)));
    else IMLOG(QStringLiteral("【大文件下载】\t本次下载已停止【NO】，停止原因是：%1(地址：%2)").arg(Log::content(error), Log::content(fileURL_)));
    // Last: the delegate may release this task from its report.
    if (!delegate_) return;
    if (ok) delegate_->onDownloadTaskExecuteComplete_onSucess(this, savedFilePath_);
    else delegate_->onDownloadTaskExecuteComplete_onException(this, error);
}

void HttpBigFileDownloadTask::cancel() {
    if (complete_ || cancelling_) return;
    if (!reply_) {
        // Never started: nothing to report.
        complete_ = true;
        output_.close();
        return;
    }
    cancelling_ = true;
    // Without this, abort() would lead through onFinished() to a report from inside cancel().
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
    output_.close();
    // The end is reported from the event loop, after the caller of cancel() has done its part.
    QMetaObject::invokeMethod(this, [this] { finish(false, QStringLiteral("Operation canceled")); },
                              Qt::QueuedConnection);
}

// complete_ is set before the call, so the delegate already sees isComplete() as true.
void HttpBigFileDownloadTask::forceComplete() {
    complete_ = true;
    if (delegate_) delegate_->onDownloadTaskExecuteComplete_onSucess(this, savedFilePath_);
}
