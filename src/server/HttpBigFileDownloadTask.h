#pragma once
// One resumable download of a big file into <saveDir>/<fileName>. The bytes already on disk stay
// and the request asks only for the rest ("Range: bytes=N-"). A 206 reply must start at N and is
// appended; a 200 reply (a server that ignores ranges) starts the file over, so a partial file is
// never followed by a second copy of its beginning.
//
// Only http(s) addresses are fetched; any other is reported as a failed transfer.
//
// Main thread only. The end of a transfer is reported once; a cancelled transfer reports its end
// later through the event loop, never from inside cancel().

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class HttpBigFileDownloadTask;
class QNetworkReply;

class HttpBigFileDownloadTaskDelegate {
public:
    virtual ~HttpBigFileDownloadTaskDelegate() = default;
    virtual void onDownloadTaskPreExecute(HttpBigFileDownloadTask* task) = 0;
    virtual void onDownloadTaskProgressUpdate(HttpBigFileDownloadTask* task, double fraction) = 0;
    virtual void onDownloadTaskExecuteComplete_onException(HttpBigFileDownloadTask* task, const QString& error) = 0;
    virtual void onDownloadTaskExecuteComplete_onSucess(HttpBigFileDownloadTask* task, const QString& savedPath) = 0;
};

class HttpBigFileDownloadTask : public QObject {
    Q_OBJECT
public:
    // Creates the folder and measures what is already on disk; the transfer starts with start().
    HttpBigFileDownloadTask(const QString& fileURL, const QString& saveDir, const QString& fileName, qint64 fileSize,
                            HttpBigFileDownloadTaskDelegate* delegate, QObject* parent = nullptr);
    ~HttpBigFileDownloadTask() override;

    void start();
    // Stops the transfer and closes the file; the end is reported afterwards as an exception.
    void cancel();
    // Reports success with savedFilePath at once, without network.
    void forceComplete();

    bool isComplete() const { return complete_; }
    QString getTAG() const { return QStringLiteral("HttpBigFileDownloadTask"); }

    const QString& fileURL() const { return fileURL_; }
    const QString& saveDir() const { return saveDir_; }
    const QString& fileName() const { return fileName_; }
    qint64 fileSize() const { return fileSize_; }
    const QString& savedFilePath() const { return savedFilePath_; }
    qint64 cumulationSize() const { return cumulationSize_; }
    // The "Range" value sent, empty when none.
    const QByteArray& rangeHeader() const { return range_; }

private:
    void onReadyRead();
    void onFinished();
    // Checks the reply's status once, before the first byte is written; false stops the transfer.
    bool acceptResponse();
    void finish(bool ok, const QString& error);

    QString fileURL_;
    QString saveDir_;
    QString fileName_;
    qint64 fileSize_ = 0;
    QString savedFilePath_;
    qint64 cumulationSize_ = 0;
    qint64 requestedFrom_ = 0;
    bool complete_ = false;
    bool started_ = false;
    bool cancelling_ = false;
    bool responseChecked_ = false;
    QString stopReason_;
    QByteArray range_;
    HttpBigFileDownloadTaskDelegate* delegate_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QFile output_;
};
