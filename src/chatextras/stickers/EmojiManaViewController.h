#pragma once
// A sticker management page: the user's stickers grouped by month, one row per group with the
// month, an arrow and the group's pictures. Its content is fixed: one group "8月" of 36 built-in
// pictures; it reads and changes nothing. Nothing in the application opens it; it is reached
// through the screen factory.

#include "shell/navigation/BaseViewController.h"
#include "ui/RowListModel.h"

#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace chatextras {

struct StickerMonth {
    QString title;  // a key of the string lookup
    int count = 0;
};

class StickerMonthModel : public ui::RowListModel<StickerMonth> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sticker management page")

public:
    explicit StickerMonthModel(QObject* parent = nullptr);
};

class EmojiManaViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(StickerMonthModel* months READ months CONSTANT)

public:
    EmojiManaViewController();

    StickerMonthModel* months() { return &months_; }
    void viewDidLoad() override;

    // Where picture `index` of a group lies in the group's box.
    Q_INVOKABLE QPointF pictureOrigin(int index) const;
    // Every picture's action, which does nothing.
    Q_INVOKABLE void imgClick(int index) { Q_UNUSED(index); }

private:
    StickerMonthModel months_;
};

}  // namespace chatextras
