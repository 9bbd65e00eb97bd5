/*
 * Keeps what a sticker screen shares with its view: the width that sizes follow from, the pop-up's
 * picture and the keys of running requests. A new width reaches the subclass through layoutWidth
 * before layoutChanged is emitted, so tiles are already placed when the view reads again.
 */
#include "chatextras/stickers/StickerScreen.h"

#include "chatextras/stickers/StickerGrid.h"

namespace chatextras {

void StickerScreen::setScreenWidth(double width) {
    if (width == screenWidth_ || width < 0) return;
    // Stored before layoutWidth runs, because a subclass may emit signals there whose readers call
    // iconWidth().
    screenWidth_ = width;
    layoutWidth(width);
    emit layoutChanged();
}

double StickerScreen::iconWidth() const { return stickergrid::iconWidth(screenWidth_); }

double StickerScreen::rowHeight() const { return stickergrid::rowHeight(iconWidth()); }

StickerTiles::Loader StickerScreen::loader() const {
    return [this](const QString& url, std::function<void(const QImage&)> done) { context().loadImage(url, std::move(done)); };
}

void StickerScreen::openPopup(const QString& address, const QImage& loaded) {
    const quint64 serial = ++popupSerial_;
    popupPicture_ = loaded;
    popupOpen_ = true;
    emit popupChanged();
    if (!loaded.isNull() || !StickerTiles::isLoadable(address)) return;
    context().loadImage(address.trimmed(), [this, serial](const QImage& image) {
        // Closing the pop-up or opening another raises the serial, so a picture that arrives late
        // for an earlier opening is dropped.
        if (serial != popupSerial_ || image.isNull()) return;
        popupPicture_ = image;
        emit popupChanged();
    });
}

void StickerScreen::closePopup() {
    if (!popupOpen_) return;
    ++popupSerial_;
    popupOpen_ = false;
    popupPicture_ = QImage();
    emit popupChanged();
}

bool StickerScreen::beginRequest(const QString& key) {
    if (inFlight_.contains(key)) return false;
    inFlight_.insert(key);
    return true;
}

}  // namespace chatextras
