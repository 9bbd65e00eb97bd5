#pragma once
// What the sticker screens share: the width their view lays out in (the view reports it; the
// geometry follows from it, StickerGrid.h), the picture pop-up over the screen, the requests
// that a second tap must not repeat while they are under way, and the store's service.

#include "chatextras/stickers/StickerStoreService.h"
#include "chatextras/stickers/StickerTiles.h"
#include "shell/navigation/BaseViewController.h"

#include <QImage>
#include <QSet>

namespace chatextras {

class StickerScreen : public BaseViewController {
    Q_OBJECT
    QML_ANONYMOUS
    // The width of the screen's view; the view sets it as it lays out.
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutChanged)
    Q_PROPERTY(double iconWidth READ iconWidth NOTIFY layoutChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool popupOpen READ popupOpen NOTIFY popupChanged)
    Q_PROPERTY(QImage popupPicture READ popupPicture NOTIFY popupChanged)
    Q_PROPERTY(bool popupLoaded READ popupLoaded NOTIFY popupChanged)

public:
    using BaseViewController::BaseViewController;

    double screenWidth() const { return screenWidth_; }
    void setScreenWidth(double width);
    double iconWidth() const;
    double rowHeight() const;

    bool popupOpen() const { return popupOpen_; }
    QImage popupPicture() const { return popupPicture_; }
    bool popupLoaded() const { return !popupPicture_.isNull(); }
    // "取消" and a tap on the shade.
    Q_INVOKABLE void cancelClick() { closePopup(); }

    // Whether a request of that key is under way (tests).
    bool inFlight(const QString& key) const { return inFlight_.contains(key); }

signals:
    void layoutChanged();
    void popupChanged();

protected:
    // The width changed: place the tiles again.
    virtual void layoutWidth(double width) = 0;

    std::shared_ptr<StickerStoreService> service() const { return context().service<StickerStoreService>(); }
    // Pictures through the screen's image loader (callbacks only while the screen lives).
    StickerTiles::Loader loader() const;

    // Opens the pop-up with the picture at the address (shown at once when already loaded).
    void openPopup(const QString& address, const QImage& loaded);
    void closePopup();

    // False when a request of the key is under way already (the tap is ignored); else marks it.
    bool beginRequest(const QString& key);
    void endRequest(const QString& key) { inFlight_.remove(key); }

private:
    double screenWidth_ = 0;
    bool popupOpen_ = false;
    QImage popupPicture_;
    quint64 popupSerial_ = 0;
    QSet<QString> inFlight_;
};

}  // namespace chatextras
