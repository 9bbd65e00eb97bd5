#pragma once
// Opening red packets from a chat: the check of a tapped packet, the opening card, and the password
// a user sends for a password packet. The state a packet reaches (a server status, or 1 once
// opened) goes to the message history and to the live bubble.
//
// Taps: at most one check starts per second across the application. Money requests: one open
// request at a time per card and per password packet; a second tap while one is in flight is
// ignored, a failed one may be repeated. Red-packet ids are 64-bit.

#include "foundation/Timer.h"
#include "storage/ChatMessage.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class OpenHongCardView;

namespace chat {

class RedPacketMediaItem;

// What the opener needs from the account, the server and the screen.
struct RedPacketPorts {
    using Reply = std::function<void(const std::optional<QVariant>& object)>;
    std::function<void(const QVariantMap& params, Reply reply)> getRedPacks;   // "api/redpacks/getRedPacks"
    std::function<void(const QVariantMap& params, Reply reply)> openRedPacks;  // "api/redpacks/openRedPacks"
    // Stores the state on the conversation's history rows of the packet.
    std::function<void(qint64 state, qint64 redId)> updateRedPackState;
    std::function<void(const QString& text)> showLoading;  // "请稍候"; the REST client removes it
    std::function<void(const QString& text)> showError;
    // The opened-red-packet detail screen with the whole reply.
    std::function<void(const QVariantMap& reply)> goOpenRedViewController;
    // Puts the password text into the composer and tells the input bar.
    std::function<void(const QString& text)> fillComposer;
    // The group screen: true while the user may not speak there.
    std::function<bool()> getMutedState;
    // The card (OpenHongCardView::make unless given).
    std::function<OpenHongCardView*()> makeCard;
    // The sender's avatar address (the avatar base, "user/<fid>/<fid>.png" and its version).
    std::function<QString(const ChatMessage& message)> avatarAddress;
};

struct RedPacketUser {
    QString userUid;
    QString nickname;
};

class RedPacketOpener : public QObject {
    Q_OBJECT
public:
    RedPacketOpener(RedPacketPorts ports, RedPacketUser me, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~RedPacketOpener() override;

    // A red-packet bubble was tapped.
    void isPushOpenRedMsg(const ChatMessagePtr& message, RedPacketMediaItem* item);
    // The opening card for a receivable packet.
    void openRedWithRedId(qint64 redId, const ChatMessagePtr& message, const QString& fromNickname,
                          const QString& text, RedPacketMediaItem* item);
    // A sent text: the password of the waiting password packet when it matches.
    void openKuolingHong(const QString& text);

    // The waiting password packet's record (empty when none).
    QVariantMap redRecord() const { return redRecord_; }
    OpenHongCardView* card() const { return card_; }
    bool cardOpenInFlight() const { return cardOpenInFlight_; }

    // A 64-bit id from a number or decimal text; nothing for anything else.
    static std::optional<qint64> redIdOf(const QVariant& value);
    // The "avatar" rule of the card: base + "user/<fid>/<fid>.png", with "?timestamp=" and the
    // version when the contacts know one of 1 or more, else the message's avatar text when it has
    // at least 3 characters.
    static QString cardAvatarAddress(const QString& avatarBase, const QString& fid, qint64 knownVersion,
                                     const QString& messageAvatar);

    // The process-wide one-check-per-second gate (tests reset it).
    static void resetTapGate();

private:
    void handleCheck(const ChatMessagePtr& message, QPointer<RedPacketMediaItem> item,
                     const std::optional<QVariant>& reply);
    void markOpened(qint64 redId, QPointer<RedPacketMediaItem> item);
    QVariantMap openParams(const QVariant& redId, const QString& fromNickname) const;

    RedPacketPorts ports_;
    RedPacketUser me_;
    std::shared_ptr<Clock> clock_;
    QVariantMap redRecord_;
    QPointer<RedPacketMediaItem> mediaItem_;
    QPointer<OpenHongCardView> card_;
    bool cardOpenInFlight_ = false;
    QSet<qint64> passwordOpensInFlight_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chat
