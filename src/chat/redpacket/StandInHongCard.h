#pragma once
// A plain opening card for red packets, used until the wallet installs its own card: the sender's
// avatar and name, the greeting and a round open button on a red card.

#include "shell/chat/OpenHongCardView.h"

namespace chat {

class StandInHongCard : public OpenHongCardView {
    Q_OBJECT
public:
    using OpenHongCardView::OpenHongCardView;
    QUrl viewComponent() const override;

    // Makes the stand-in the card maker unless another is installed.
    static void installUnlessProvided();
};

}  // namespace chat
