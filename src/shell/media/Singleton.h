#pragma once
// The process's one record of the picture to forward: the paged image browser fills it at every
// page change (and the QR-code card before it opens the picker); the forward screens read it.
// Main thread only.

#include <QString>
#include <QtGlobal>

class Singleton {
public:
    static Singleton& sharedSingleton();

    QString imgpath() const { return imgpath_; }
    void setImgpath(const QString& path) { imgpath_ = path; }
    // The picture's size in points, whole numbers.
    qint64 width() const { return width_; }
    void setWidth(qint64 width) { width_ = width; }
    qint64 height() const { return height_; }
    void setHeight(qint64 height) { height_ = height; }
    QString isForward() const { return isForward_; }
    void setIsForward(const QString& flag) { isForward_ = flag; }
    QString imgindex() const { return imgindex_; }
    void setImgindex(const QString& index) { imgindex_ = index; }

    // Back to the empty record (tests).
    void clear() { *this = Singleton(); }

private:
    QString imgpath_;
    qint64 width_ = 0;
    qint64 height_ = 0;
    QString isForward_;
    QString imgindex_;
};
