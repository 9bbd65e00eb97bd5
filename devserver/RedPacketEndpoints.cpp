// Red packets and the wallet balance, in whole cents, acting only as the signed-in user:
// "api/redpacks/sendRedPack" (pay password checked, balance debited; type 1 to a friend, 2 lucky,
// 3 ordinary and 4 password packets to one of the sender's groups; at least 0.01 each),
// "api/redpacks/getRedPacks" (whether the user may still take, and the packet's state for the
// user: 0 waiting, 1 all taken, 2 expired 24 h after sending), "api/redpacks/openRedPacks" (one
// take per user; the shares sum exactly to the total) and "api/account/apiAccountBalance".
// A group packet is for those who were members when it was sent (and still are). The open
// request carries no password: the client opens a password packet once its user has sent the
// password as a text in the group, so a password packet opens only for a user whose text after
// the packet equals its password.
#include "devserver/Endpoints.h"
#include "devserver/RedPacketEndpoints.h"
#include "devserver/RedPacketStore.h"

namespace devserver {

using namespace endpoints;

namespace {

// The user may take from the packet: the friend it was sent to, or a member of its group who
// was one when it was sent.
bool mayTake(Store& store, RedPacketStore& wallet, const RedPacketStore::Packet& p, qint64 uid) {
    if (p.type == 1) return p.toId == QString::number(uid);
    return store.groupMembers(p.toId).contains(uid) && wallet.wasMemberWhenSent(p, uid);
}

// The user may see the packet: the sender, or whoever may take from it.
bool maySee(Store& store, RedPacketStore& wallet, const RedPacketStore::Packet& p, qint64 uid) {
    return p.fromUid == uid || mayTake(store, wallet, p, uid);
}

QVariantMap recordOf(Store& store, RedPacketStore& wallet, const RedPacketStore::Packet& p, qint64 viewer, qint64 now) {
    const auto from = store.userById(p.fromUid);
    const auto mine = wallet.takenBy(p.id, viewer);
    return QVariantMap{
        {"redid", p.id},
        {"fromId", QString::number(p.fromUid)},
        {"fromNickname", from ? from->nickname : QString("")},
        {"toId", p.toId},
        {"type", p.type},
        {"status", RedPacketStore::status(p, now)},
        {"description", p.description},
        {"counts", p.count},
        {"money", RedPacketStore::textOf(p.money)},
        {"amountReceived", RedPacketStore::textOf(p.money - p.left)},
        {"myAmount", RedPacketStore::textOf(mine.value_or(0))},
    };
}

std::optional<RedPacketStore::Packet> packetOf(RedPacketStore& wallet, const RestRequest& r) {
    const auto id = idOf(r.body.value(QStringLiteral("redPackId")));
    return id ? wallet.packet(*id) : std::nullopt;
}

}  // namespace

bool registerRedPacketEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    auto wallet = std::make_shared<RedPacketStore>(c.store);
    if (!wallet->open()) return false;

    server.addEndpoint(QStringLiteral("api/account/apiAccountBalance"), Access::SignedIn, [&c, wallet](const RestRequest& r) {
        wallet->refundExpired(c.now());
        return RestReply::ok(QVariantMap{{"balance", RedPacketStore::textOf(wallet->balance(*r.uid))}});
    });

    server.addEndpoint(QStringLiteral("api/redpacks/sendRedPack"), Access::SignedIn, [&c, wallet](const RestRequest& r) {
        const qint64 me = *r.uid;
        if (r.body.contains(QStringLiteral("fromId")) && text(r, "fromId") != QString::number(me))
            return forbidden(QStringLiteral("not your wallet"));
        const QString type = text(r, "type");
        if (type != u"1" && type != u"2" && type != u"3" && type != u"4") return badRequest(QStringLiteral("unknown type"));
        const auto money = RedPacketStore::centsOf(text(r, "money"));
        const auto count = wholeNumber(r.body.value(QStringLiteral("count")), 1, 100);
        if (!money || !count) return badRequest(QStringLiteral("请输入金额"));
        if (type == u"1" && *count != 1) return badRequest(QStringLiteral("one packet to a friend"));
        if (*money < *count) return badRequest(QStringLiteral("单个红包金额不可低于0.01元"));
        const QString toId = text(r, "toId");
        if (type == u"1") {
            const auto friendUid = idOf(toId);
            if (!friendUid || !c.store.areFriends(me, *friendUid)) return forbidden(QStringLiteral("not a friend"));
        } else if (!c.store.groupMembers(toId).contains(me)) {
            return forbidden(QStringLiteral("not a member of the group"));
        }
        if (!wallet->hasPayPassword(me)) return RestReply::fail(405, QStringLiteral("请先设置支付密码"));
        if (!wallet->checkPayPassword(me, text(r, "payPassword"))) return RestReply::fail(406, QStringLiteral("支付密码错误"));
        wallet->refundExpired(c.now());
        const QString description = text(r, "description");
        const auto id = wallet->create(me, toId, type.toInt(), int(*count), *money, description, c.now());
        if (!id) return RestReply::fail(407, QStringLiteral("余额不足"));
        return RestReply::ok(QVariantMap{{"redid", *id}, {"type", type}, {"description", description}});
    });

    server.addEndpoint(QStringLiteral("api/redpacks/getRedPacks"), Access::SignedIn, [&c, wallet](const RestRequest& r) {
        const qint64 me = *r.uid;
        const auto p = packetOf(*wallet, r);
        if (!p || !maySee(c.store, *wallet, *p, me)) return notFound(QStringLiteral("no such red packet"));
        const qint64 now = c.now();
        const bool receivable =
            RedPacketStore::status(*p, now) == 0 && mayTake(c.store, *wallet, *p, me) && !wallet->takenBy(p->id, me);
        return RestReply::ok(QVariantMap{{"isReceive", receivable},
                                         {"redRecord", recordOf(c.store, *wallet, *p, me, now)},
                                         {"redReceiveds", wallet->receiveds(p->id)}});
    });

    server.addEndpoint(QStringLiteral("api/redpacks/openRedPacks"), Access::SignedIn, [&c, wallet](const RestRequest& r) {
        const qint64 me = *r.uid;
        if (r.body.contains(QStringLiteral("userUid")) && text(r, "userUid") != QString::number(me))
            return forbidden(QStringLiteral("only for yourself"));
        const auto p = packetOf(*wallet, r);
        if (!p || !maySee(c.store, *wallet, *p, me)) return notFound(QStringLiteral("no such red packet"));
        if (!mayTake(c.store, *wallet, *p, me)) return forbidden(QStringLiteral("not yours to open"));
        const qint64 now = c.now();
        if (wallet->takenBy(p->id, me)) return RestReply::fail(408, QStringLiteral("已领取过该红包"));
        if (RedPacketStore::status(*p, now) == 1) return RestReply::fail(409, QStringLiteral("红包抢完了"));
        if (RedPacketStore::status(*p, now) == 2) return RestReply::fail(410, QStringLiteral("已过期"));
        if (p->type == 4 && !wallet->passwordSent(*p, me)) return forbidden(QStringLiteral("请先发送红包口令"));
        const auto user = c.store.userById(me);
        if (!wallet->take(p->id, me, user ? user->nickname : QString(), now))
            return RestReply::fail(409, QStringLiteral("红包抢完了"));
        const auto after = wallet->packet(p->id);
        return RestReply::ok(QVariantMap{{"redRecord", recordOf(c.store, *wallet, *after, me, now)},
                                         {"redReceiveds", wallet->receiveds(p->id)}});
    });
    // Tests age a packet of their own by whole hours (only with the test endpoints).
    if (c.testEndpoints)
        server.addEndpoint(QStringLiteral("api/dev/ageRedPack"), Access::SignedIn, [&c, wallet](const RestRequest& r) {
            const auto p = packetOf(*wallet, r);
            const auto hours = wholeNumber(r.body.value(QStringLiteral("hours")), 1, 24 * 365);
            if (!p || p->fromUid != *r.uid || !hours) return badRequest(QStringLiteral("no packet of yours"));
            Statement(c.store, "UPDATE red_packets SET created = created - ? WHERE id = ?", {*hours * 3600 * 1000, p->id})
                .run();
            return done();
        });
    return true;
}

}  // namespace devserver
