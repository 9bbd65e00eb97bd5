#pragma once
// One sticker set: its name, the button that adds the set to the user's sets or removes it
// ("添 加" / "已经添加", starting from whether the sticker file holds the set), and the set's
// stickers in rows of four; a tap opens a pop-up whose "添加到收藏" adds that sticker to the
// favourites. A second tap on the button or on "添加到收藏" is ignored while the same request is
// under way. The list loads once.

#include "chatextras/stickers/StickerScreen.h"
#include "shell/routes/ChatExtrasRoutes.h"

namespace chatextras {

class EmojiDetailsViewController : public StickerScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString emojiSetName READ emojiSetName CONSTANT)
    // Whether the user has the set: the button reads "已经添加", else "添 加".
    Q_PROPERTY(bool added READ added NOTIFY addedChanged)
    Q_PROPERTY(StickerTileModel* stickers READ stickers CONSTANT)
    Q_PROPERTY(double gridHeight READ gridHeight NOTIFY stickersChanged)

public:
    explicit EmojiDetailsViewController(Routes::EmojiDetailsArgs args);

    QString emojiSetName() const { return args_.emojiSetName; }
    bool added() const { return added_; }
    StickerTileModel* stickers() { return tiles_.model(); }
    double gridHeight() const;
    const QList<SetSticker>& emojiList() const { return emojiList_; }

    void viewDidLoad() override;

    // The button: adds or removes the set.
    Q_INVOKABLE void uploadClick();
    // The sticker at that place: its pop-up.
    Q_INVOKABLE void iconClick(int index);
    // The pop-up's "添加到收藏".
    Q_INVOKABLE void addClick();

signals:
    void addedChanged();
    void stickersChanged();

protected:
    void layoutWidth(double width) override;

private:
    void emojiListData(const QList<SetSticker>& list);
    void setbutton(bool whether);
    void addCollect(const QString& address);

    Routes::EmojiDetailsArgs args_;
    bool added_ = false;
    QList<SetSticker> emojiList_;
    QString favoriteUrl_;
    StickerTiles tiles_;
};

}  // namespace chatextras
