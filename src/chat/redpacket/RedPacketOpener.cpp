/*
 * Takes a red packet from the tap to the result view, reaching the outside through callbacks in
 * ports_ that may be unset. isPushOpenRedMsg() asks for the packet's state and handleCheck() picks
 * the way on: a receivable type 4 packet has its description put in the composer and waits for
 * openKuolingHong(), another receivable one gets a card that sends the open request, and the rest
 * go to the result view. Replies may come late, so their handlers test the alive flag before
 * touching this object.
 */
#include "chat/redpacket/RedPacketOpener.h"

#include "chat/list/MessageMediaItems.h"
#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/chat/OpenHongCardView.h"

#include <mutex>

namespace chat {

namespace {

// One check per second for the whole application.
struct TapGate {
    std::mutex mutex;
    std::optional<qint64> openAt;  // checks are blocked before this time
    // Tells which clock openAt was measured with; only the address is compared. Times of two
    // clocks have no common zero, so a different clock passes at once.
    const Clock* clock = nullptr;

    // A pass at 5000 ms blocks until 6000: a tap at 5999 is refused without extending the wait,
    // and one at 6000 passes.
    bool pass(const Clock& c) {
        std::lock_guard lock(mutex);
        const qint64 now = c.nowMs();
        if (clock == &c && openAt && now < *openAt) return false;
        clock = &c;
        openAt = now + 1000;
        return true;
    }
    void reset() {
        std::lock_guard lock(mutex);
        openAt.reset();
        clock = nullptr;
    }
};
TapGate& tapGate() {
    static TapGate gate;
    return gate;
}

// A missing or non-numeric value becomes the fallback, so a record without a status reads as
// status 0.
qint64 integerOf(const QVariant& v, qint64 fallback = 0) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : fallback;
}

}  // namespace

RedPacketOpener::RedPacketOpener(RedPacketPorts ports, RedPacketUser me, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), ports_(std::move(ports)), me_(std::move(me)), clock_(clock ? std::move(clock) : Clock::system()) {}

RedPacketOpener::~RedPacketOpener() {
    *alive_ = false;
    // Deletion waits for the event loop, so a card whose own handler is still running lives until
    // that returns.
    if (card_) card_->deleteLater();
}

void RedPacketOpener::resetTapGate() { tapGate().reset(); }

// Gives an id only when the value fits a qint64 exactly; a rounded or wrapped one could name
// another packet.
std::optional<qint64> RedPacketOpener::redIdOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double: {
        // Exact only below 2^53.
        const double d = value.toDouble();
        // 12.5 converts to 12 and is refused for the difference. From 2^53 on, neighbouring whole
        // numbers share one double, so the id could not be told for sure.
        if (d != double(qint64(d)) || d >= 9007199254740992.0 || d <= -9007199254740992.0) return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        // Text such as " 42 " gives 42; "42a" and empty text give nothing.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

QString RedPacketOpener::cardAvatarAddress(const QString& avatarBase, const QString& fid, qint64 knownVersion,
                                           const QString& messageAvatar) {
    // Base "B/" and fid "7" give "B/user/7/7.png". A known version of 1 or more is added as the
    // timestamp; otherwise the message's avatar value is, if it has at least three characters.
    QString url = QStringLiteral("%1%2/%3/%4%5").arg(avatarBase, QStringLiteral("user"), fid, fid, QStringLiteral(".png"));
    if (knownVersion >= 1) url += QStringLiteral("?timestamp=%1").arg(knownVersion);
    else if (messageAvatar.size() >= 3) url += QStringLiteral("?timestamp=%1").arg(messageAvatar);
    return url;
}

void RedPacketOpener::isPushOpenRedMsg(const ChatMessagePtr& message, RedPacketMediaItem* item) {
    if (!message) return;
    if (message->redPackType == 4 && ports_.getMutedState && ports_.getMutedState()) return;
    // Comes after the muted check, so a tap refused there does not use up the second.
    if (!tapGate().pass(*clock_)) return;
    if (ports_.showLoading) ports_.showLoading(mlxTr(QStringLiteral("请稍候")));
    // An id of 0 is sent as empty text, not as "0".
    const QString id = message->redId ? QString::number(message->redId) : QStringLiteral("");
    const QVariantMap params{{"redPackId", id}, {"userUid", me_.userUid}};
    // The bubble may be destroyed before the reply comes; the guarded pointer is null then, and
    // the message is still updated.
    QPointer<RedPacketMediaItem> bubble(item);
    std::weak_ptr<bool> alive = alive_;
    if (!ports_.getRedPacks) return;
    ports_.getRedPacks(params, [this, alive, message, bubble](const std::optional<QVariant>& reply) {
        // expired() has to be asked first, as lock() would give null to dereference once the flag
        // is gone.
        if (alive.expired() || !*alive.lock()) return;
        handleCheck(message, bubble, reply);
    });
}

void RedPacketOpener::handleCheck(const ChatMessagePtr& message, QPointer<RedPacketMediaItem> item,
                                  const std::optional<QVariant>& reply) {
    const QVariantMap data = reply ? reply->toMap() : QVariantMap();
    // No reply and a reply without a record end the same way, with the stored state untouched.
    if (!reply || !data.contains(QStringLiteral("redRecord"))) {
        if (ports_.showError) ports_.showError(mlxTr(QStringLiteral("红包打开失败")));
        return;
    }
    const QVariantMap record = data.value(QStringLiteral("redRecord")).toMap();
    const qint64 status = integerOf(record.value(QStringLiteral("status")));
    const qint64 type = integerOf(record.value(QStringLiteral("type")));
    const QString description = record.value(QStringLiteral("description")).toString();
    // A server status other than 0 that differs from what is stored always overwrites it.
    if (status != 0 && status != message->redpackState) {
        message->redpackState = qint32(status);
        if (ports_.updateRedPackState) ports_.updateRedPackState(status, message->redId);
        if (item && item->redPackState() != status) item->setRedPackState(int(status));
    }
    const bool receivable = data.value(QStringLiteral("isReceive")).toBool();
    if (receivable && type == 4) {
        // Kept until openKuolingHong() gets the matching text; a later type 4 packet replaces both
        // values.
        redRecord_ = record;
        mediaItem_ = item;
        if (ports_.fillComposer) ports_.fillComposer(description);
        return;
    }
    if (receivable) {
        openRedWithRedId(message->redId, message, message->name, message->txt, item);
        return;
    }
    // Not receivable, yet the server still reports 0: the packet is marked 1 here. A non-zero
    // status was taken over above, and type 1 packets keep their 0.
    if (item && item->redPackState() == 0 && status == 0 && type != 1) {
        message->redpackState = 1;
        if (ports_.updateRedPackState) ports_.updateRedPackState(1, message->redId);
        item->setRedPackState(1);
    }
    if (ports_.goOpenRedViewController) ports_.goOpenRedViewController(data);
}

QVariantMap RedPacketOpener::openParams(const QVariant& redId, const QString& fromNickname) const {
    return QVariantMap{{"redPackId", redId},
                       {"userUid", me_.userUid},
                       {"toNickname", me_.nickname},
                       {"fromNickname", fromNickname}};
}

// The stored state is written even when the bubble is gone; the bubble changes only if it is alive
// and differs.
void RedPacketOpener::markOpened(qint64 redId, QPointer<RedPacketMediaItem> item) {
    if (ports_.updateRedPackState) ports_.updateRedPackState(1, redId);
    if (item && item->redPackState() != 1) item->setRedPackState(1);
}

void RedPacketOpener::openRedWithRedId(qint64 redId, const ChatMessagePtr& message, const QString& fromNickname,
                                       const QString& text, RedPacketMediaItem* item) {
    if (!message) return;
    // At most one card is current. The old one lives on until the event loop deletes it, which is
    // why the handlers below compare their card with card_.
    if (card_) card_->deleteLater();
    card_ = ports_.makeCard ? ports_.makeCard() : OpenHongCardView::make(nullptr);
    if (!card_) return;
    // The flag belongs to the current card, so a new card starts without a request.
    cardOpenInFlight_ = false;
    const QString avatar = ports_.avatarAddress ? ports_.avatarAddress(*message) : QString();
    card_->setFromNickname(fromNickname, text, avatar);
    card_->setDismissOnBackgroundTap(true);
    QPointer<OpenHongCardView> card = card_;
    QPointer<RedPacketMediaItem> bubble(item);
    card_->setDisableDismiss([card] {
        if (card) card->setDismissOnBackgroundTap(false);
    });
    std::weak_ptr<bool> alive = alive_;
    const QString id = QString::number(redId);
    card_->setOpenRed([this, alive, card, bubble, redId, id, fromNickname] {
        // A tap on a card that has since been replaced is ignored.
        if (alive.expired() || !*alive.lock() || !card || card != card_) return;
        if (cardOpenInFlight_) return;  // one open request per card
        cardOpenInFlight_ = true;
        if (!ports_.openRedPacks) return;
        ports_.openRedPacks(openParams(id, fromNickname), [this, alive, card, bubble, redId](const std::optional<QVariant>& reply) {
            if (alive.expired() || !*alive.lock()) return;
            // A late reply to an older card must not clear the flag of a request the new card has
            // sent.
            if (card == card_) cardOpenInFlight_ = false;
            // Done before the reply is looked at, so the card can be dismissed after a failure
            // too.
            if (card) card->setDismissOnBackgroundTap(true);
            if (!reply) return;  // the card stays; a tap outside dismisses it
            // Runs even when the card is gone or replaced, since the reply concerns the packet and
            // not the card.
            markOpened(redId, bubble);
            if (card) {
                card->dismiss();
                card->closeView();
            }
            if (ports_.goOpenRedViewController) ports_.goOpenRedViewController(reply->toMap());
        });
    });
    card_->popUp();
}

void RedPacketOpener::openKuolingHong(const QString& text) {
    if (redRecord_.isEmpty()) return;
    // Only the stored description is trimmed: with " luck " stored, "luck" matches and " luck "
    // does not.
    if (text != redRecord_.value(QStringLiteral("description")).toString().trimmed()) return;
    const QVariant rawId = redRecord_.value(QStringLiteral("redid"));
    const auto redId = redIdOf(rawId);
    if (!redId) return;
    // Tracked by id and not by one flag, so a request for one packet does not hold up another.
    if (passwordOpensInFlight_.contains(*redId)) return;  // one open request per password packet
    passwordOpensInFlight_.insert(*redId);
    const QVariantMap params = openParams(QString::number(*redId), redRecord_.value(QStringLiteral("fromNickname")).toString());
    std::weak_ptr<bool> alive = alive_;
    const qint64 id = *redId;
    if (!ports_.openRedPacks) return;
    ports_.openRedPacks(params, [this, alive, id](const std::optional<QVariant>& reply) {
        if (alive.expired() || !*alive.lock()) return;
        // Removed before the reply is checked; after a failure redRecord_ is still there and the
        // id is free for another try.
        passwordOpensInFlight_.remove(id);
        if (!reply) return;  // the same password may be sent again
        const QVariantMap data = reply->toMap();
        const auto opened = redIdOf(data.value(QStringLiteral("redRecord")).toMap().value(QStringLiteral("redid")));
        // The id in the reply wins; if it is missing or unusable, the requested one is marked.
        const qint64 redId = opened.value_or(id);
        if (ports_.updateRedPackState) ports_.updateRedPackState(1, redId);
        if (mediaItem_ && mediaItem_->redPackState() != 1) mediaItem_->setRedPackState(1);
        if (ports_.goOpenRedViewController) ports_.goOpenRedViewController(data);
        // Cleared after success, so sending the same text again finds no record and opens nothing.
        redRecord_.clear();
        mediaItem_.clear();
    });
}

}  // namespace chat
