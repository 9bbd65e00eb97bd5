#pragma once
// A plain opening card for red packets, used until the wallet installs its own card: the sender's
// avatar and name, the greeting and a round open button on a red card.

#include "shell/chat/OpenHongCardView.h"

namespace chat {

class StandInHongCard : public OpenHongCardView {
    Q_OBJECT
    // The sender's avatar as the views draw avatars (the avatar provider's address of the user the
    // card's address names, with its version); empty when the address names no user.
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY contentChanged)
public:
    using OpenHongCardView::OpenHongCardView;
    QUrl viewComponent() const override;
    QString avatarSource() const;

    // Makes the stand-in the card maker unless another is installed.
    static void installUnlessProvided();
};

}  // namespace chat
