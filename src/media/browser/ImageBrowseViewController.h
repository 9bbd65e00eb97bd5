#pragma once
// The full-window picture browser, presented over the window: a paged strip of pictures on black
// (pages 50 apart), the counter "n/m" for two or more pictures, a save button on every page, a
// tap that closes and a long press that offers "保存图片 / 转发 / 取消". Pictures on the device or
// in memory are shown at once (the local page); pictures by address load through the screen's
// image loader (the network page) and show "图片加载失败" when that fails.
//
// Saving goes to the photo library stand-in; its result shows as a remind text for 0.7 s, during
// which the pages take no touches. "转发" posts "Kesa_VN" and closes.

#include "shell/media/ImageBrowseModel.h"
#include "shell/media/PhotoLibrary.h"
#include "shell/navigation/BaseViewController.h"
#include "ui/RowListModel.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <memory>

class Timer;

struct BrowsePage {
    int index = 0;
    QImage image;
    QByteArray animation;  // the bytes of an animated picture on the device (drawn frame by frame)
    QRectF frame;  // the fit of the picture into the screen
    bool loading = false;
    bool failed = false;
};

class BrowsePageModel : public ui::RowListModel<BrowsePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to a browser")
public:
    explicit BrowsePageModel(QObject* parent = nullptr);
};

class ImageBrowseViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(BrowsePageModel* pages READ pages CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY currentIndexChanged)
    Q_PROPERTY(QString remindText READ remindText NOTIFY remindChanged)
    Q_PROPERTY(bool touchEnabled READ touchEnabled NOTIFY remindChanged)
    Q_PROPERTY(bool sheetVisible READ sheetVisible NOTIFY sheetChanged)
    Q_PROPERTY(QStringList sheetEntries READ sheetEntries CONSTANT)
    Q_PROPERTY(double pageGap READ pageGap CONSTANT)

public:
    static constexpr int kRemindMs = 700;
    static constexpr double kPageGap = 50;

    explicit ImageBrowseViewController(ImageBrowseItems items, int currentIndex = 0,
                                       std::shared_ptr<PhotoLibrary> library = nullptr);
    ~ImageBrowseViewController() override;

    const ImageBrowseItems& browseItemArray() const { return items_; }
    BrowsePageModel* pages() { return &pages_; }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    // "%ld/%ld" from 1; empty for fewer than two pictures (no counter).
    QString counterText() const;
    QString remindText() const { return remindText_; }
    bool touchEnabled() const { return remindText_.isEmpty(); }
    bool sheetVisible() const { return sheetVisible_; }
    QStringList sheetEntries() const;
    double pageGap() const { return kPageGap; }

    // The whole picture centred in the area.
    static QRectF fitRect(QSizeF picture, QSizeF area);
    // The view's size (the screen's); the frames follow.
    Q_INVOKABLE void setScreenSize(double width, double height);
    QSizeF screenSize() const { return screen_; }

    Q_INVOKABLE void tap();
    Q_INVOKABLE void saveImage(int index);
    Q_INVOKABLE void longPress(int index);
    // The sheet's entries besides its own "取消": 0 save, 1 forward; any other index cancels.
    Q_INVOKABLE void browseActionSheetDidSelectedAtIndex(int index);
    void showBrowseRemindViewWithText(const QString& text);
    void hideRemindView();

    // The picture a page shows (null while loading or without one).
    QImage imageAt(int index) const;

    void viewDidLoad() override;

signals:
    void currentIndexChanged();
    void remindChanged();
    void sheetChanged();

protected:
    // Every page change, the first page included.
    virtual void pageNumberChanged() {}
    // Closes the browser.
    void close();

private:
    void loadPage(int index);
    void pageLoaded(int index, const QImage& image, bool failed);

    ImageBrowseItems items_;
    int currentIndex_ = 0;
    std::shared_ptr<PhotoLibrary> library_;
    BrowsePageModel pages_;
    QSizeF screen_{375, 667};
    QString remindText_;
    bool sheetVisible_ = false;
    int sheetPage_ = -1;
    std::unique_ptr<Timer> remindTimer_;
};
