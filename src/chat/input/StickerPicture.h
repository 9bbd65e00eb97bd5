#pragma once
// A sticker's picture in the panels: a picture of the application by image name, or a server
// picture by address through the image cache (ScreenContext::loadCachedImage, or the loader a test
// installs). Drawn aspect-fit; an address that does not load leaves the item empty.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace chat {

class StickerPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    using Loader = std::function<void(const QString& url, std::function<void(const QImage&)> done)>;

    explicit StickerPicture(QQuickItem* parent = nullptr);
    QString source() const { return source_; }
    void setSource(const QString& source);
    bool loaded() const { return !image_.isNull(); }
    void paint(QPainter* painter) override;

    // The loader of addresses (null restores the image cache's).
    static void setLoader(Loader loader);

signals:
    void sourceChanged();
    void loadedChanged();

private:
    void show(const QImage& image);
    QString source_;
    QImage image_;
    quint64 generation_ = 0;
};

}  // namespace chat
