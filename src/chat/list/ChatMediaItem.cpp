/*
 * Keeps the state common to media items and tells the views when it changes. A change of what the
 * view draws goes through invalidateView(), which raises the generation the Loader watches, while
 * text and the load flag only signal. One process-wide set links the items that observe memory
 * warnings: they join it on construction and leave it on destruction.
 */
#include "chat/list/ChatMediaItem.h"

#include <QHash>
#include <QSet>
#include <atomic>

namespace chat {

namespace {
std::atomic<bool> g_pad{false};

// Live items that observe the memory warning (main thread only, like the items).
QSet<ChatMediaItem*>& observers() {
    static QSet<ChatMediaItem*> set;
    return set;
}
}  // namespace

ChatMediaItem::ChatMediaItem(bool maskAsOutgoing, QObject* parent)
    : QObject(parent), outgoing_(maskAsOutgoing), observesMemoryWarnings_(true) {
    observers().insert(this);
}

// The item stays out of the set and its observing flag keeps the header's default of false, so the
// destructor has nothing to remove.
ChatMediaItem::ChatMediaItem(bool maskAsOutgoing, NoMemoryWarnings, QObject* parent)
    : QObject(parent), outgoing_(maskAsOutgoing) {}

ChatMediaItem::~ChatMediaItem() {
    if (observesMemoryWarnings_) observers().remove(this);
}

void ChatMediaItem::setPadIdiom(bool pad) { g_pad = pad; }
bool ChatMediaItem::padIdiom() { return g_pad; }

void ChatMediaItem::setAppliesMediaViewMaskAsOutgoing(bool outgoing) {
    outgoing_ = outgoing;
    // Cleared before the signal goes out, so a handler of changed() already finds no cached
    // placeholder.
    placeholderBuilt_ = false;
    invalidateView();
}

void ChatMediaItem::setLoadComplete(bool complete) {
    if (loadComplete_ == complete) return;
    loadComplete_ = complete;
    emit changed();
}

void ChatMediaItem::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    emit changed();
}

QUrl ChatMediaItem::placeholderComponent() {
    return QUrl(QStringLiteral("qrc:/qt/qml/IMClient/Chat/MediaPlaceholder.qml"));
}

QSizeF ChatMediaItem::mediaViewDisplaySize() const {
    return padIdiom() ? QSizeF(315, 225) : QSizeF(210, 150);
}

QSizeF ChatMediaItem::handleSize(QSizeF) const { return mediaViewDisplaySize(); }

uint ChatMediaItem::hash() const { return qHash(outgoing_); }

bool ChatMediaItem::isEqual(const ChatMediaItem* other) const {
    if (other == this) return true;
    if (!other) return false;
    // `other` is of this item's class or a subclass of it.
    if (!other->metaObject()->inherits(metaObject())) return false;
    return other->outgoing_ == outgoing_;
}

void ChatMediaItem::clearCachedMediaViews() {
    placeholderBuilt_ = false;
    invalidateView();
}

QString ChatMediaItem::description() const {
    // The last "::" section drops the namespace: "chat::ChatMediaItem" prints as "ChatMediaItem".
    return QStringLiteral("<%1: appliesMediaViewMaskAsOutgoing=%2>")
        .arg(QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1), yesNo(outgoing_));
}

QVariantMap ChatMediaItem::encode() const {
    return {{QStringLiteral("appliesMediaViewMaskAsOutgoing"), outgoing_}};
}

std::unique_ptr<ChatMediaItem> ChatMediaItem::copy() const {
    // The copy has no parent, so the caller owns it, and it observes memory warnings whether or
    // not this item does.
    return std::make_unique<ChatMediaItem>(outgoing_);
}

void ChatMediaItem::postMemoryWarning() {
    const auto live = observers();  // an item may go away while another clears
    // Looping over the copy keeps the iteration valid when items come or go; the test against the
    // real set skips a pointer whose item was destroyed meanwhile.
    for (ChatMediaItem* item : live)
        if (observers().contains(item)) item->didReceiveMemoryWarningNotification();
}

void ChatMediaItem::invalidateView() {
    ++viewGeneration_;
    emit changed();
}

}  // namespace chat
