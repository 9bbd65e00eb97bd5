/*
 * Fills a month list with one fixed group and leaves its row heights, line positions and picture
 * origins to the shared grid functions.
 */
#include "chatextras/stickers/EmojiManaViewController.h"

#include "chatextras/stickers/StickerGrid.h"
#include "foundation/MLXLanguageManager.h"

namespace chatextras {

// Height and line position are computed from the count when a role is read, so they can't disagree
// with it. The title also serves as the row's identity, so two groups must not share one.
StickerMonthModel::StickerMonthModel(QObject* parent)
    : RowListModel({{"title", [](const StickerMonth& m) { return QVariant(m.title); }},
                    {"count", [](const StickerMonth& m) { return QVariant(m.count); }},
                    {"rowHeight", [](const StickerMonth& m) { return QVariant(stickergrid::manaRowHeight(m.count)); }},
                    {"lineY", [](const StickerMonth& m) { return QVariant(stickergrid::manaLineY(m.count)); }}},
                   [](const StickerMonth& m) { return m.title; }, parent) {}

EmojiManaViewController::EmojiManaViewController()
    : BaseViewController(QStringLiteral("EmojiManaView"), QStringLiteral("ChatExtras")) {
    setTitle(mlxTr(QStringLiteral("表情")));
}

// The title is stored as the lookup key, not as translated text.
void EmojiManaViewController::viewDidLoad() { months_.reset({StickerMonth{QStringLiteral(MLX_KEY("8月")), 36}}); }

QPointF EmojiManaViewController::pictureOrigin(int index) const { return stickergrid::manaPictureOrigin(index); }

}  // namespace chatextras
