#pragma once
// One entry of a message's long-press menu: its kind, title and picture name. itemWithType()
// makes the entries the chat base offers (kinds 0 to 12); any other kind gives an entry without
// title or picture.

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace chat {

struct MessageMenuItem {
    quint64 itemType = 0;
    qint64 index = 0;  // set by the menu
    QString title;     // null when none
    QString image;     // null when none
    std::optional<QColor> titleColor;
    std::optional<QFont> titleFont;

    static MessageMenuItem itemWithType(quint64 type);
    static MessageMenuItem itemTitle(const QString& title, const QString& image);
    static MessageMenuItem itemTitle(const QString& title);
    static MessageMenuItem itemTitle(const QString& title, const QColor& color);
};

}  // namespace chat
