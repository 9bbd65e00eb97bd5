#pragma once
// One picture of the image browsers. The first usable source is shown: the file at
// bigImageLocalPath, bigImage, the bytes of bigImageData, else the address bigImageUrl (loaded
// through the image cache).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

struct ImageBrowseModel {
    QString bigImageUrl;
    QString bigImageLocalPath;
    QByteArray bigImageData;
    QImage bigImage;
    // The thumbnail on the screen beneath (its picture and its frame in the window), when there
    // is one: the first page grows from it.
    QImage smallImage;
    QRectF smallImageFrame;

    static ImageBrowseModel withUrl(const QString& url) {
        ImageBrowseModel m;
        m.bigImageUrl = url;
        return m;
    }
    static ImageBrowseModel withPath(const QString& path) {
        ImageBrowseModel m;
        m.bigImageLocalPath = path;
        return m;
    }
    static ImageBrowseModel withData(const QByteArray& data) {
        ImageBrowseModel m;
        m.bigImageData = data;
        return m;
    }
    static ImageBrowseModel withImage(const QImage& image) {
        ImageBrowseModel m;
        m.bigImage = image;
        return m;
    }
};

using ImageBrowseItems = QList<ImageBrowseModel>;
