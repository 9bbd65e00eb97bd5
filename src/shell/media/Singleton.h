#pragma once
// The process's one record of the picture to share: the screen that shows a picture (the paged
// image browser at every page change, the QR-code card, the friend circle) writes it, and the
// picture share and the friend, search and group lists in their picture-forward mode send it.
// Main thread only.

#include <QString>
#include <QtGlobal>

class Toast;

class Singleton {
public:
    static Singleton& sharedSingleton();

    // Records the picture of a share, every field at once, so that nothing of an earlier share
    // stays: its address, its size in whole points (0 when unknown), the forward flag and the
    // page index of the image browser.
    void setSharedPicture(const QString& imgpath, qint64 width = 0, qint64 height = 0,
                          const QString& isForward = QString(), const QString& imgindex = QString());

    QString imgpath() const { return imgpath_; }
    void setImgpath(const QString& path) { imgpath_ = path; }
    // The picture's size in points, whole numbers.
    qint64 width() const { return width_; }
    void setWidth(qint64 width) { width_ = width; }
    qint64 height() const { return height_; }
    void setHeight(qint64 height) { height_ = height; }
    // "1": the group list opens in its picture-forward mode; anything else: the plain list.
    QString isForward() const { return isForward_; }
    void setIsForward(const QString& flag) { isForward_ = flag; }
    QString imgindex() const { return imgindex_; }
    void setImgindex(const QString& index) { imgindex_ = index; }

    // Whether the recorded address can go into an image message: an http or https address of a
    // host. A local path, a file address or nothing cannot: no receiver could load it.
    bool hasShareableAddress() const { return isShareableAddress(imgpath_); }
    static bool isShareableAddress(const QString& address);
    // The same, with the warning toast when it cannot be sent.
    bool checkShareable(Toast* toast) const;

    // Back to the empty record (tests).
    void clear() { *this = Singleton(); }

private:
    QString imgpath_;
    qint64 width_ = 0;
    qint64 height_ = 0;
    QString isForward_;
    QString imgindex_;
};
