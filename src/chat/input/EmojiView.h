#pragma once
// The emoji and sticker panel under the input bar: one tab per set of the sticker file (as known
// when the panel is made), the grid of the chosen set below. On the first tab (the built-in set)
// a tap inserts the sticker's token and a delete button deletes backwards; on every other tab a
// tap sends the sticker at once. "reashEmoji" reloads the grid. The sets are read from the shared
// store at every reload, so a shrunken file gives an empty grid and taps on vanished cells do
// nothing. EmojiPanelView.qml draws it.

#include "chat/stickers/StickerSets.h"

#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace chat {

// The panel's delegate (the chat screen).
class EmojiViewDelete {
public:
    virtual ~EmojiViewDelete() = default;
    virtual void selectEmoji(const Emoji& emoji) = 0;  // a sticker of the first tab
    virtual void sendEmoji(const Emoji& emoji) = 0;    // a sticker of any other tab
    virtual void deleteEmoji() = 0;
    virtual void sendEmoji() = 0;  // no control sends it
};

class EmojiView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat screen")
    Q_PROPERTY(double panelWidth READ panelWidth CONSTANT)
    Q_PROPERTY(double panelHeight READ panelHeight CONSTANT)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(double tabContentWidth READ tabContentWidth CONSTANT)
    Q_PROPERTY(QRectF pageArea READ pageArea CONSTANT)
    Q_PROPERTY(QRectF deleteButtonFrame READ deleteButtonFrame CONSTANT)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(bool deleteButtonVisible READ deleteButtonVisible NOTIFY pageChanged)
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(double gridContentHeight READ gridContentHeight NOTIFY cellsChanged)

public:
    static inline const QString reloadNotification = QStringLiteral("reashEmoji");

    // W the screen's width, H the panel's height.
    EmojiView(double screenWidth, double panelHeight, QObject* parent = nullptr);

    EmojiViewDelete* delegate() const { return delegate_; }
    void setDelegate(EmojiViewDelete* delegate) { delegate_ = delegate; }

    double panelWidth() const { return width_; }
    double panelHeight() const { return height_; }
    // One per set: "kind" ("favourites", "cover" or "builtIn"), "icon" (an image name), "cover",
    // "x", "y", "width", "height".
    QVariantList tabs() const { return tabs_; }
    double tabContentWidth() const;
    QRectF pageArea() const;
    QRectF deleteButtonFrame() const;
    int pageIndex() const { return pageIndex_; }
    bool deleteButtonVisible() const { return pageIndex_ == 0; }
    // One per sticker of the chosen set: "image", "desc", "address", "x", "y", "width", "height".
    QVariantList cells() const { return cells_; }
    double gridContentHeight() const;

    // A tab was tapped.
    Q_INVOKABLE void clickItemAction(int tag);
    // A cell was tapped.
    Q_INVOKABLE void didSelectItem(int row);
    Q_INVOKABLE void delegateAction();
    Q_INVOKABLE void sendAction();
    // The grid of the current set again.
    Q_INVOKABLE void releadReash();

signals:
    void pageChanged();
    void cellsChanged();

private:
    double width_;
    double height_;
    EmojiViewDelete* delegate_ = nullptr;
    QVariantList tabs_;
    QVariantList cells_;
    int pageIndex_ = 0;
};

}  // namespace chat
