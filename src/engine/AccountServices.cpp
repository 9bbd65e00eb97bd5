// The account's forwards for the chat screens, the tabs and the conversation list, and the
// do-not-disturb states read from the server's briefs.
#include "engine/Account.h"
#include "engine/ContactManager.h"
#include "engine/DialogViewModel.h"
#include "engine/QunProvider.h"
#include "engine/SessionsManager.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "server/QX_HttpRestHelper.h"
#include "storage/ChatKinds.h"
#include "transport/TransportEnvironment.h"

namespace {
// Ids and kinds come as numbers or as texts.
QString idText(const QVariant& v) { return v.typeId() == QMetaType::QString ? v.toString() : Json::numberText(v); }
// A blank text gives -1, the same value passed as the fallback for other types, so a missing kind
// looks alike in either form.
qint64 kindOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().isEmpty() ? -1 : Json::leadingInteger(v.toString());
    return Json::integerValue<qint64>(v, -1);
}
}  // namespace

// The account must already be owned by a shared_ptr, or shared_from_this() throws
// std::bad_weak_ptr.
std::shared_ptr<DialogViewModel> Account::dialogViewModel(const std::shared_ptr<Dialog>& dialog) {
    return DialogViewModel::create(dialog, shared_from_this());
}

// The sessions manager is looked at when this is called, not when the signal is subscribed, so a
// signal taken while there is no manager is not connected to a later one.
Signal<QList<qint64>> Account::unReadCountSignal() const {
    return sessionsMgr_ ? sessionsMgr_->allUnReadMessagesCountSignal() : Signal<QList<qint64>>();
}

void Account::addChatMsgAlarmForLocal(const QString& gid, const QString& targetId, const QString& text,
                                      const QString& name, qint64 chatType, quint64 msgType) {
    const auto db = dbQueue();
    if (!db) return;
    // Only a weak reference goes into the queued work: a manager released before the block runs is
    // not kept alive, and the alarm is dropped.
    std::weak_ptr<SessionsManager> sessions = sessionsMgr_;
    db->async([sessions, gid, targetId, text, name, chatType, msgType] {
        if (auto s = sessions.lock()) s->addChatMsgAlarmForLocal(gid, targetId, text, name, chatType, msgType);
    });
}

void Account::addChatMessageAlarm(const ChatMessagePtr& message, const QString& name, qint64 flagNumToAdd) {
    const auto db = dbQueue();
    if (!db || !message) return;
    std::weak_ptr<SessionsManager> sessions = sessionsMgr_;
    // The block shares the message instead of copying it, so a change made to it before the block
    // runs reaches the manager.
    db->async([sessions, message, name, flagNumToAdd] {
        if (auto s = sessions.lock()) s->addChatMessageAlarm(message, name, flagNumToAdd);
    });
}

void Account::loadMute() {
    QX_HttpRestHelper* rest = restClient();
    if (!rest) return;
    // The request names a moment 2000 past the clock's reading: a reading of 10000 is sent as
    // "12000".
    const qint64 currTime = TransportEnvironment::current().nowMs() + 2000;
    const QString me = uid_;
    std::weak_ptr<Account> weak = weak_from_this();
    rest->apiBriefMsgToServer(
        {{QStringLiteral("userUid"), me}, {QStringLiteral("currTime"), QString::number(currTime)}},
        [weak](const std::optional<QVariant>& reply) {
            auto a = weak.lock();
            if (!a) return;
            if (!reply || reply->typeId() != QMetaType::QVariantMap) {
                IMLOG(QStringLiteral("do-not-disturb states not read: no usable reply"));
                return;
            }
            a->applyMuteBriefs(reply->toMap());
            // Runs after the briefs, so the reload starts with the mute states already handed on.
            // A failed reply returns earlier and reloads nothing.
            if (a->sessionsMgr_) a->sessionsMgr_->loadSessions();
        });
}

void Account::applyMuteBriefs(const QVariantMap& reply) {
    const QString me = uid_;
    for (const QVariant& item : reply.value(QStringLiteral("brief")).toList()) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap brief = item.toMap();
        const bool mute = Json::flagValue(brief.value(QStringLiteral("mute")));
        const qint64 type = kindOf(brief.value(QStringLiteral("type")));
        if (type == ChatType::kSingle) {
            const QString fid = idText(brief.value(QStringLiteral("fid")));
            // A one-to-one brief may name the user on either side. With me "7", fid "7" and tid
            // "12" give peer "12", and so do fid "12" and tid "7".
            const QString peer = fid == me ? idText(brief.value(QStringLiteral("tid"))) : fid;
            if (contactMgr_ && !peer.isEmpty()) contactMgr_->updateFriendUnnotify(mute, peer);
        } else if (type == ChatType::kGroup) {
            const QString gid = idText(brief.value(QStringLiteral("gId")));
            if (qunProvider_ && !gid.isEmpty()) qunProvider_->updateGroupUnnotify(mute, gid);
        }
    }
}
