/*
 * Supplies the wallet's version of the red-packet opening card: its QML view, and an avatar source
 * worked out from the sender's avatar address. install() registers the maker that creates it.
 */
#include "wallet/redpacket/OpenHongCard.h"

#include "ui/AvatarImageProvider.h"

#include <QRegularExpression>

namespace wallet {

QString OpenHongCard::avatarSource() const {
    // "<base>user/<id>/<id>.png", perhaps with "?timestamp=<version>".
    static const QRegularExpression address(QStringLiteral(R"(user/([^/?#]+)/\1\.png(?:\?timestamp=([^&#]*))?$)"));
    // The \1 demands the same id twice: "user/42/42.png?timestamp=7" gives user 42, version 7,
    // while "user/42/43.png" gives an empty source.
    const QRegularExpressionMatch match = address.match(avatarUrl());
    if (!match.hasMatch()) return QString();
    bool numeric = false;
    const qint64 version = match.captured(2).toLongLong(&numeric);
    return ui::AvatarImages::url(ui::AvatarImages::kUser, match.captured(1), numeric ? version : 0, fromNickname());
}

QUrl OpenHongCard::viewComponent() const { return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Wallet/HongCardOpenView.qml")); }

void OpenHongCard::install() {
    OpenHongCardView::setMaker([](const std::shared_ptr<Account>&) { return new OpenHongCard(); });
}

}  // namespace wallet
