#pragma once
// The opening card of a received red packet, as the wallet draws it over a chat: the sender's
// avatar and name, the greeting, the open button and the close mark below the card. The chats'
// red-packet opener (src/chat/redpacket) runs the open request; the card only presents.

#include "shell/chat/OpenHongCardView.h"

namespace wallet {

class OpenHongCard : public OpenHongCardView {
    Q_OBJECT
    // The sender's avatar as the views draw avatars (the avatar provider's address of the user
    // the card's address names, with its version); empty when the address names no user.
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY contentChanged)
public:
    using OpenHongCardView::OpenHongCardView;
    QUrl viewComponent() const override;
    QString avatarSource() const;

    // Makes this card the chats' card.
    static void install();
};

}  // namespace wallet
