#pragma once
// What the one-to-one and group chat screens ask of the engine beyond the message window: the
// sends of every kind through the conversation's dialog model, the resend of a failed message,
// the red-packet hand-back, and, for the one-to-one screen, the friend's profile, names and online
// state. Implemented once over the account; screen tests give a recording fake.

#include "foundation/Disposable.h"
#include "shell/wallet/RedEnvelopeDelegate.h"
#include "storage/ChatMessage.h"
#include "storage/RosterElementEntity.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class Account;
class DialogViewModel;

namespace chat {

class TalkServices {
public:
    // 0 handed to the transport, 2 send failed, -1 upload failed.
    using SendDone = std::function<void(int status)>;
    virtual ~TalkServices() = default;

    // ---- sends ----
    virtual void sendPlainText(const QString& text, const QString& replyMessageFp, SendDone done) = 0;
    virtual void sendImage(const QImage& image, SendDone done) = 0;
    virtual void sendGifImageData(const QByteArray& gif, qint64 width, qint64 height, SendDone done) = 0;
    virtual void sendFile(const QString& path, qint64 fileLength, SendDone done) = 0;
    virtual void sendVideo(const QString& path, const QImage& cover, SendDone done) = 0;
    virtual void sendVoice(const QString& amrPath, SendDone done) = 0;
    virtual void sendRedMsg(qint64 redId, qint64 redPackType, const QString& text, SendDone done) = 0;
    // Sends a failed message again (its fingerprint leaves the duplicate filter first).
    virtual void resend(const ChatMessagePtr& message) = 0;
    // Sends a paid red packet into this conversation, through the engine, whether or not a chat
    // screen is still open by then.
    virtual std::shared_ptr<RedEnvelopeDelegate> redEnvelopeDelegate() = 0;

    // ---- the friend (one-to-one) ----
    // The user's record from the server, or null on failure; `done` on the main thread.
    virtual void fetchUserInfo(const QString& uid, std::function<void(const RosterElementEntityPtr&)> done) = 0;
    virtual void updateChatName(const QString& name, const QString& gid, int type) = 0;
    virtual void updateBuddyRemark(const QString& remark, const QString& uid) = 0;
    // Each value of the roster's online-status signal: its first (nickname, live state, user id).
    virtual DisposablePtr observeOnlineStatus(std::function<void(const QStringList& status)> changed) = 0;
    virtual void updateContactOnline(bool online, const QString& uid) = 0;
    virtual void setCurrentFrontChattingUserUID(const QString& uid) = 0;
    virtual void loadUnReadCount() = 0;
    // The app config's red-packet switch ("ob" is 1).
    virtual bool redPacketsOffered() const = 0;
    // The signed-in user's id.
    virtual QString loginUid() const = 0;

    // ---- the message menu and red packets (the defaults answer as a failed request) ----
    using ObjectReply = std::function<void(const std::optional<QVariant>& object)>;
    virtual QString loginNickname() const { return {}; }
    // "api/favorite/addFavorite"; whether it succeeded.
    virtual void addFavorite(const QVariantMap& body, std::function<void(bool ok)> done) {
        (void)body;
        if (done) done(false);
    }
    // Refreshes the sticker sets and favourites.
    virtual void syncEmoji() {}
    // "api/group/groupBanned"; whether a reply came.
    virtual void groupBanned(const QVariantMap& body, std::function<void(bool replied)> done) {
        (void)body;
        if (done) done(false);
    }
    // Removes members from a group; success and the result text ("1": removed).
    virtual void removeMembers(const QString& gid, const QStringList& uids,
                               std::function<void(bool ok, const QString& result)> done) {
        (void)gid, (void)uids;
        if (done) done(false, QString());
    }
    virtual bool isInGroupList(const QString& gid) const { (void)gid; return false; }
    // "api/redpacks/getRedPacks" and "api/redpacks/openRedPacks": the reply object, or nothing.
    virtual void getRedPacks(const QVariantMap& params, ObjectReply reply) {
        (void)params;
        if (reply) reply(std::nullopt);
    }
    virtual void openRedPacks(const QVariantMap& params, ObjectReply reply) {
        (void)params;
        if (reply) reply(std::nullopt);
    }
    // The avatar base and the avatar version the contacts know of a user (0: none).
    virtual QString avatarBase() const { return {}; }
    virtual qint64 avatarVersion(const QString& uid) const { (void)uid; return 0; }
    // Whether the received file at the path is the message's own file: its length and, for a
    // 32-hex MD5, its content, so that another file of the same name is never opened as this one.
    // Over the account the download manager checks (off the main thread, once per version of the
    // file; false until known); this default reads the file at once.
    virtual bool isReceivedFileComplete(const QString& path, const QString& md5, qint64 length);

    static std::shared_ptr<TalkServices> overAccount(const std::shared_ptr<Account>& account,
                                                     const std::shared_ptr<DialogViewModel>& model);
};

}  // namespace chat
