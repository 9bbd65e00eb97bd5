#pragma once
// The screen of one file sent in a file message: its icon, name and size, the download into the
// received-files folder with a progress bar, pause and resume, and "打开文件" into the document
// preview. The download is the account's BigFileDownloadManager's (BigFileService); the screen is
// its delegate only while shown and knows its own download by the file's MD5.
//
// The local file is <fileDir>/<safe base name of fileName>, the manager's own name for it; a name
// that reduces to nothing makes the parameters invalid. Partial bytes lie in the manager's part
// file, and the named file counts as this one only when the manager's check says so (its size,
// and its content for a 32-hex MD5), so that another message's file of the same name is neither
// shown as downloaded nor opened.

#include "server/BigFileDownloadManager.h"
#include "shell/navigation/BaseViewController.h"
#include "shell/routes/MediaRoutes.h"

#include <QPointer>
#include <QString>

class BigFileViewerController : public BaseViewController, public BigFileDownloadManagerDelegate {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString imageName READ imageName CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)  // the icon set's row of the picture
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY displayChanged)
    Q_PROPERTY(int buttonState READ buttonState NOTIFY displayChanged)  // 0 open, 1 pause, 2 resume, 3 download
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY displayChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY displayChanged)
    Q_PROPERTY(double progress READ progress NOTIFY displayChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY displayChanged)
    Q_PROPERTY(bool hintVisible READ hintVisible NOTIFY displayChanged)

public:
    explicit BigFileViewerController(Routes::BigFileViewerArgs args);
    ~BigFileViewerController() override;

    // The picture of a file by the end of its whole name ("world" for .doc, "FILE" when unlisted).
    static QString imageNameFor(const QString& fileName);
    // "file_type_pdf" / "file_type_pdf_big" by the lower-cased extension; "file_type_unknow" else.
    static QString getFileIconByExtention(const QString& fileName, bool bigImage);

    QString imageName() const { return imageName_; }
    QString iconName() const { return QStringLiteral("file_") + imageName_; }
    QString fileName() const { return args_.fileName; }
    qint64 fileLength() const { return args_.fileLength; }
    bool canDownload() const { return args_.canDownload; }
    QString sizeText() const { return sizeText_; }
    int buttonState() const { return buttonState_; }
    QString buttonTitle() const;
    bool progressVisible() const { return progressVisible_; }
    double progress() const { return progress_; }
    QString hint() const;
    bool hintVisible() const { return !hint().trimmed().isEmpty(); }

    QString getLocalFilePath() const;
    // The bytes of this file on disk: the whole length once the named file is this file, else
    // what the part file holds.
    qint64 getLocalFileCurrentLength();
    bool isLocalFileCompelte();
    bool checkInitParams() const;

    Q_INVOKABLE void fireButtonClick();

    // BigFileDownloadManagerDelegate
    void onPreExecute(const QString& md5) override;
    void onProgressUpdate(const QString& md5, double progress) override;
    void onPostExecute_onException(const QString& md5, const QString& error) override;
    void onPostExecute_onSucess(const QString& md5, const QString& savedPath) override;
    void onCancel(const QString& md5) override;
    void onPause(const QString& md5) override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

signals:
    void displayChanged();

private:
    BigFileDownloadManager* manager() const;
    bool isCurrent() const;
    void initFileStatusForUI();
    void refreshUI(int status);
    void refreshUI_ext();
    void showLocalFileSize();
    void setProgressVisible(bool visible);
    void showDownloadPregress(bool show);
    // A hint by its text's key; null hides it.
    void showHint(const char* key);
    void doDownload();
    void doDownloadImpl(BigFileDownloadManager* manager);
    void doPause();
    void doOpen();
    void previewFile(const QString& path);
    // A check of the named file has ended: the first display is made again from what is known.
    void onFileChecked(const QString& path);

    Routes::BigFileViewerArgs args_;
    QString imageName_;
    QString sizeText_;
    int buttonState_ = 3;
    bool progressVisible_ = false;
    double progress_ = 0;
    QString hintKey_;
    bool touched_ = false;
    QPointer<BigFileDownloadManager> heard_;  // the manager this screen is the delegate of while shown  // the user or the manager has moved the display since it was made
};
