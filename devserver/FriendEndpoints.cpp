// Friends: the friend list, requests (send, accept, reject, pending), remarks, deletion and the
// blacklist.
#include "devserver/DemoBlacklist.h"
#include "devserver/Endpoints.h"
#include "devserver/MessageSyncEndpoints.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>

namespace devserver {

using namespace endpoints;

namespace {

// A server notice about a friendship, from one user to the other, in their one-to-one conversation.
QJsonObject friendNotice(ServerContext& c, int msgType, qint64 from, qint64 to) {
    const auto sender = c.store.userById(from);
    const QString fp = QStringLiteral("friend-%1-%2-%3-%4").arg(msgType).arg(from).arg(to).arg(c.now());
    return QJsonObject{{"msgType", msgType},
                       {"fid", QString::number(from)},
                       {"tid", QString::number(to)},
                       {"gId", QStringLiteral("%1_%2").arg(qMin(from, to)).arg(qMax(from, to))},
                       {"type", 0},
                       {"name", sender ? sender->nickname : QString()},
                       {"txt", ""},
                       {"fp", fp},
                       {"sourceFp", fp},
                       {"time", c.now()}};
}

}  // namespace

void registerFriendEndpoints(RestServer& server, const std::shared_ptr<SocialStore>& social) {
    ServerContext& c = server.context();
    // User records report whether the user has an IM link (the IM side fills isOnline once it runs).
    social->setOnlineCheck([&c](qint64 uid) { return c.isOnline && c.isOnline(uid); });

    server.addEndpoint(QStringLiteral("api/auth/getFriendsList"), Access::SignedIn, [social](const RestRequest& r) {
        QVariantList out;
        for (qint64 f : social->friendsOf(*r.uid)) out.append(social->userObject(f, *r.uid));
        return RestReply::ok(out);
    });

    // "friendUid", "desc" and an optional "buddyRemark" (the name the requester will give the
    // new friend). A user who asks for no verification becomes a friend at once.
    server.addEndpoint(QStringLiteral("api/friend/addFriend"), Access::SignedIn, [&c, social](const RestRequest& r) {
        const auto to = idOf(r.body.value("friendUid"));
        if (!to || !c.store.userById(*to)) return notFound(QStringLiteral("用户不存在"));
        if (*to == *r.uid) return badRequest(QStringLiteral("不能添加自己为好友"));
        if (c.store.areFriends(*r.uid, *to)) return RestReply::fail(409, QStringLiteral("对方已经是您的好友"));
        if (social->isBlack(*to, *r.uid)) return forbidden(QStringLiteral("对方拒绝添加"));
        if (social->profileValue(*to, QStringLiteral("friendVerification")) == u"0") {
            c.store.addFriendship(*r.uid, *to);
            if (!text(r, "buddyRemark").isEmpty()) social->setRemark(*r.uid, *to, text(r, "buddyRemark"));
            return RestReply::ok(social->userObject(*to, *r.uid));
        }
        social->addRequest(*r.uid, *to, text(r, "desc"), text(r, "buddyRemark"));
        // The pending request to the receiver's devices, kept until their next sign-in.
        if (c.notifyUser) {
            const auto from = c.store.userById(*r.uid);
            c.notifyUser(*to,
                         QJsonObject{{"msgType", 9}, {"fid", QString::number(*r.uid)},
                                     {"name", from ? from->nickname : QString()}, {"time", c.now()}},
                         true);
        }
        return done();
    });

    // The signed-in user accepts the request of "friendUid", optionally naming them ("buddyRemark").
    server.addEndpoint(QStringLiteral("api/friend/agreeAddFriend"), Access::SignedIn,
                       [&c, social](const RestRequest& r) {
                           const auto from = idOf(r.body.value("friendUid"));
                           const auto requesterRemark =
                               from ? social->pendingRequestRemark(*from, *r.uid) : std::nullopt;
                           if (!requesterRemark) return notFound(QStringLiteral("好友请求不存在"));
                           if (!c.store.addFriendship(*from, *r.uid)) return RestReply::fail(500, QStringLiteral("添加失败"));
                           if (!requesterRemark->isEmpty()) social->setRemark(*from, *r.uid, *requesterRemark);
                           if (!text(r, "buddyRemark").isEmpty()) social->setRemark(*r.uid, *from, text(r, "buddyRemark"));
                           social->deleteRequest(*from, *r.uid);
                           social->deleteRequest(*r.uid, *from);
                           // The requester's devices learn it now, or at their next sign-in.
                           if (c.notifyUser) c.notifyUser(*from, friendNotice(c, 10, *r.uid, *from), true);
                           return RestReply::ok(social->userObject(*from, *r.uid));
                       });

    server.addEndpoint(QStringLiteral("api/friend/refuseAddFriend"), Access::SignedIn, [social](const RestRequest& r) {
        const auto from = idOf(r.body.value("friendUid"));
        if (!from || !social->pendingRequestRemark(*from, *r.uid)) return notFound(QStringLiteral("好友请求不存在"));
        social->deleteRequest(*from, *r.uid);
        return done();
    });

    server.addEndpoint(QStringLiteral("api/message/getOfflineFriend"), Access::SignedIn,
                       [social](const RestRequest& r) { return RestReply::ok(social->pendingRequestsFor(*r.uid)); });

    server.addEndpoint(QStringLiteral("api/friend/friendRemark"), Access::SignedIn, [&c, social](const RestRequest& r) {
        const auto f = idOf(r.body.value("friendUid"));
        if (!f || !c.store.areFriends(*r.uid, *f)) return notFound(QStringLiteral("对方不是您的好友"));
        social->setRemark(*r.uid, *f, text(r, "buddyRemark"));
        return done();
    });

    // "type" "3" deletes the friend, "2" deletes and blacklists.
    server.addEndpoint(QStringLiteral("api/friend/deleteFriend"), Access::SignedIn, [&c, social](const RestRequest& r) {
        const auto f = idOf(r.body.value("friendUid"));
        const QString type = text(r, "type");
        if (!f || !c.store.userById(*f)) return notFound(QStringLiteral("用户不存在"));
        if (type != u"2" && type != u"3") return badRequest(QStringLiteral("类型错误"));
        if (type == u"3" && !c.store.areFriends(*r.uid, *f)) return notFound(QStringLiteral("对方不是您的好友"));
        if (type == u"2" && !keepBlacklistedFriendship(c.store, *r.uid, *f)) return RestReply::fail(500, QStringLiteral("操作失败"));
        social->removeFriendship(*r.uid, *f);
        if (type == u"2") social->addBlack(*r.uid, *f);
        recordFriendGone(c.store, *f, *r.uid);
        // The other user's devices: 30 after a deletion, 31 after a blacklisting.
        if (c.notifyUser) c.notifyUser(*f, friendNotice(c, type == u"3" ? 30 : 31, *r.uid, *f), true);
        return done();
    });

    server.addEndpoint(QStringLiteral("api/friend/userPullBlack"), Access::SignedIn, [social](const RestRequest& r) {
        QVariantList out;
        for (qint64 b : social->blacklistOf(*r.uid)) out.append(social->userObject(b, *r.uid));
        return RestReply::ok(out);
    });

    // "blackMembers": JSON array text of {"userUid": id}. A user taken off gets back the friendship
    // the blacklisting ended (both sides, with their remarks); the reply lists them as users.
    server.addEndpoint(QStringLiteral("api/friend/removeBlacklist"), Access::SignedIn, [&c, social](const RestRequest& r) {
        const QJsonDocument doc = QJsonDocument::fromJson(text(r, "blackMembers").toUtf8());
        if (!doc.isArray()) return badRequest(QStringLiteral("参数错误"));
        QVariantList out;
        for (const QVariant& e : doc.array().toVariantList()) {
            const auto id = idOf(e.toMap().value("userUid"));
            if (!id || !social->isBlack(*r.uid, *id)) continue;
            social->removeBlack(*r.uid, *id);
            restoreBlacklistedFriendship(c.store, *r.uid, *id);
            out.append(social->userObject(*id, *r.uid));
        }
        return RestReply::ok(out);
    });
}

}  // namespace devserver
