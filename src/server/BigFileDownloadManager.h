#pragma once
// The big-file downloads of one account: at most one HttpBigFileDownloadTask at a time, reported
// to one delegate (the big-file viewer) keyed by the file's MD5 text.
//
// Only the current task moves the manager: the end report of a task that was cancelled, paused,
// cleared or replaced never stops or changes the task that is current when it arrives.
//
// Bytes arrive in "<md5>.part" beside the named file, never in the named file itself: another
// message's file of the same name is neither appended to nor taken for this one. A finished part
// is checked (its length, and its content when the MD5 is 32 hex digits, off the main thread)
// and only then replaces the named file in one step; a part that fails is removed. A named file
// counts as this file only when it passes the same check (localFileState), hashed once per
// version of the file. Only http(s) addresses are fetched.
//
// Main thread only.

#include "server/HttpBigFileDownloadTask.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

class FileManager;

class BigFileDownloadManagerDelegate {
public:
    virtual ~BigFileDownloadManagerDelegate() = default;
    virtual void onPreExecute(const QString& md5) = 0;
    virtual void onProgressUpdate(const QString& md5, double progress) = 0;
    virtual void onPostExecute_onException(const QString& md5, const QString& error) = 0;
    virtual void onPostExecute_onSucess(const QString& md5, const QString& savedPath) = 0;
    virtual void onCancel(const QString& md5) = 0;
    virtual void onPause(const QString& md5) = 0;
};

class BigFileDownloadManager : public QObject, public HttpBigFileDownloadTaskDelegate {
    Q_OBJECT
public:
    enum Status { None = -1, Complete = 0, Downloading = 1, Paused = 2, Cancelled = 3 };

    BigFileDownloadManager(std::shared_ptr<FileManager> fm, QString uid, QObject* parent = nullptr);
    ~BigFileDownloadManager() override;

    void setDelegate(BigFileDownloadManagerDelegate* delegate) { delegate_ = delegate; }
    BigFileDownloadManagerDelegate* delegate() const { return delegate_; }

    // Cancels any current task (telling the delegate), then downloads the address into
    // <fileDir>/<md5>.part from what the part holds and, once it is whole and checked, makes it
    // <fileDir>/<fileName>. When currentLength equals fileLength the part (else the named file)
    // is only checked, without network. The name is reduced to a safe base name.
    void startTask(const QString& md5, qint64 currentLength, const QString& fileDir, const QString& fileName,
                   qint64 fileLength, const QString& fileUrl);
    void cancelTask(bool tell);
    void pauseTask();
    // Forgets the task and the file; the task's transfer is not stopped.
    void clear();

    bool isDownloading() const { return fileStatus_ == Downloading; }
    bool isPause() const { return fileStatus_ == Paused; }
    int getFileStatus() const { return fileStatus_; }
    QString getFileName() const { return fileName_; }
    QString getFileDir() const { return fileDir_; }
    QString getFileMd5() const { return fileMd5_; }
    qint64 getFileLength() const { return fileLength_; }
    int oldProgress100() const { return oldProgress_100_; }
    HttpBigFileDownloadTask* downloadTask() const { return downloadTask_; }
    const QString& uid() const { return uid_; }
    const std::shared_ptr<FileManager>& fm() const { return fm_; }
    // True when an MD5 is kept and equals the given one, ignoring case.
    bool isCurrentFile(const QString& md5) const;
    void printDebug() const;

    // The name of the part file of a download ("<md5>.part"; a text that is no MD5 is hashed).
    static QString partFileName(const QString& md5);
    static bool isMd5Text(const QString& text);

    // Whether the file at the path is the file of that MD5 and length: missing or another size
    // is NotThisFile; with a 32-hex MD5 its content decides, hashed once off the main thread per
    // version of the file (Checking until then, and fileChecked(path) when known).
    enum class LocalState { NotThisFile, Checking, Complete };
    LocalState localFileState(const QString& path, const QString& md5, qint64 length);

    // HttpBigFileDownloadTaskDelegate
    void onDownloadTaskPreExecute(HttpBigFileDownloadTask* task) override;
    void onDownloadTaskProgressUpdate(HttpBigFileDownloadTask* task, double fraction) override;
    void onDownloadTaskExecuteComplete_onException(HttpBigFileDownloadTask* task, const QString& error) override;
    void onDownloadTaskExecuteComplete_onSucess(HttpBigFileDownloadTask* task, const QString& savedPath) override;

signals:
    // A check started by localFileState has ended.
    void fileChecked(const QString& path);

private:
    struct Checked {
        qint64 size = 0;
        QDateTime modified;
        QString md5;  // lower case
        bool matches = false;
    };
    void remember(const QString& path, const QString& md5, bool matches);
    // Takes the current task away (to be deleted from the event loop) and returns it.
    HttpBigFileDownloadTask* detachTask();
    void verified(quint64 generation, const QString& checkedPath, bool matches);

    int fileStatus_ = Complete;
    int oldProgress_100_ = -1;
    BigFileDownloadManagerDelegate* delegate_ = nullptr;
    QString fileName_;
    QString fileDir_;
    QString fileMd5_;
    qint64 fileLength_ = 0;
    HttpBigFileDownloadTask* downloadTask_ = nullptr;  // owned (child object)
    QString uid_;
    std::shared_ptr<FileManager> fm_;
    quint64 generation_ = 0;  // moves on every start, cancel, pause and clear
    QHash<QString, Checked> checked_;  // by path
    QSet<QString> checking_;           // path + "|" + md5
};
