#pragma once
// Pictures downloaded from an address, kept as files in a folder of the documents folder and
// shown from there (DocumentImageManager). The cache file of an address is named after its path:
// every "//" removed, the part after the first remaining "/" kept, its "/" removed
// ("scheme://host/a/b/c.png" gives "abc.png"; the host is not part of the name), reduced to a
// safe base name (the MD5 of the address when nothing usable is left).
//
// Downloads run one at a time on the "myIOQueue" worker; the view is touched on the main thread
// only.

#include "foundation/Queue.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What DocumentImageManager fills: an image view with its activity indicator. Main thread only.
class DocumentImageView {
public:
    virtual ~DocumentImageView() = default;
    virtual void setImage(const QImage& image) = 0;
    virtual void addActivity() {}
    virtual void stopActivity() {}
};

class DocumentImageManager {
public:
    // The address reader (synchronous, on the worker); the default one is an HTTP GET with
    // standard certificate checks and a 30 s time-out.
    using Loader = std::function<QImage(const QString& url)>;

    explicit DocumentImageManager(Loader loader = nullptr);
    ~DocumentImageManager();

    // The cache name of an address.
    static QString liGetImgNameFromURL(const QString& url);

    // Documents + "/<folder>/<name>", creating the folder. Empty when the folder would leave the
    // documents folder (an absolute folder or one with "..").
    static QString getFilePath(const QString& name, const QString& folder);
    // Documents + "/" + name.
    static QString getFilePath(const QString& name);

    // Shows the cached picture, or downloads it: on success it is written as PNG and shown; on
    // failure nothing is written and the default picture is shown. The view is held weakly: one
    // that is gone by then is left alone.
    void addImgFromDocument(const std::shared_ptr<DocumentImageView>& view, const QString& folder, const QString& url,
                            bool isGroup);
    // The same without the default picture: a failed download leaves the view as it is.
    void downimg(const std::shared_ptr<DocumentImageView>& view, const QString& folder, const QString& url);
    // Downloads and caches without showing.
    void downimg1(const QString& folder, const QString& url);

    // The cache path when the file exists, else an empty text.
    QString isDownload(const QString& folder, const QString& url);
    QString gedImgToImgViewFromDocumentPath(const QString& folder, const QString& url);
    void delImgToImgViewFromDocumentORURL(const QString& folder, const QString& url);

    QImage loadImagefromUrl(const QString& url);
    static QImage getImagefrompath(const QString& path);
    static bool savepicturefromimage(const QImage& image, const QString& path);
    static bool savePicturefromimage(const QImage& image, const QString& path, const QString& imgName);
    bool savePicturefromurl(const QString& url, const QString& path, const QString& imgName);
    static bool saveDictionary(const QVariantMap& dictionary, const QString& filePath);
    static bool deleteFileAtPaths(const QString& path);
    static QImage imageWithImageSimple(const QImage& image, const QSize& size);
    static QImage scaleImage(const QImage& image, double factor);

    // The picture shown when a download fails.
    void setDefaultImage(const QImage& image) { defaultImage_ = image; }
    const QImage& defaultImage() const { return defaultImage_; }

    // The download worker, created on first use.
    std::shared_ptr<SerialQueue> runOnIOThread();
    std::shared_ptr<SerialQueue> runOnAvatarThread();

private:
    void download(const std::shared_ptr<DocumentImageView>& view, const QString& folder, const QString& url,
                  bool show, bool showDefault);

    Loader loader_;
    QImage defaultImage_;
    std::mutex queueMutex_;
    std::shared_ptr<SerialQueue> ioQueue_;
    std::shared_ptr<SerialQueue> avatarQueue_;
};
