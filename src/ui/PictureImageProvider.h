#pragma once
// Pictures by address for every view, decoded at the size shown, through one image provider:
//
//   image://picture/<percent-encoded address>
//
// (PictureImages::url() builds it; the view sets its sourceSize to the size it shows). The
// provider reads the picture's file from the image cache's disk layer and decodes it scaled to
// the requested size (never the full picture for a thumbnail); a missing file is downloaded once
// into the cache first. Scaled pictures are kept in a bounded memory cache by address and size.
//
// Where files come from is the application's business: it installs a Source. Without one every
// picture is empty (the view shows its placeholder).

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <functional>

namespace ui {

class PictureImages : public QObject {
    Q_OBJECT
public:
    static inline const QString kProviderId = QStringLiteral("picture");

    struct Source {
        // Where the address's file lies in the cache (whether or not it is there); any thread.
        std::function<QString(const QString& address)> path;
        // Downloads the address's file to path(address); main thread, `done` there (false on failure).
        std::function<void(const QString& address, std::function<void(bool)> done)> fetch;
    };

    static PictureImages& instance();
    void setSource(Source source);
    Source source() const;

    // The provider address of a picture address; empty for an empty address.
    static QString url(const QString& address);

    // The picture scaled to cover `size` (aspect kept; the whole picture when size is empty), from
    // the memory cache or the file; null when the file is missing or unreadable. Any thread.
    QImage scaled(const QString& address, const QSize& size);
    // Downloads once: every caller waiting for the same address hears the one outcome. Main thread.
    void fetch(const QString& address, std::function<void(bool)> done);
    // How many pictures were decoded from files and downloaded (for tests and the benchmark).
    int decodes() const;
    int downloads() const;

private:
    mutable QMutex mutex_;
    Source source_;
    QCache<QString, QImage> memory_{32 * 1024 * 1024};
    QHash<QString, QList<std::function<void(bool)>>> waiting_;
    int decodes_ = 0;
    int downloads_ = 0;
};

class PictureImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

// Installs the provider on the engine (once).
void addPictureProvider(class QQmlEngine& engine);

}  // namespace ui
