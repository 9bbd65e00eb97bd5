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

#include <QRegularExpression>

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

// A pay action's refusal for a PIN that is not right; nothing when it is.
std::optional<RestReply> refusedPin(RedPacketStore& wallet, qint64 uid, const QString& pin, qint64 now) {
    switch (wallet.checkPayPassword(uid, pin, now)) {
    case RedPacketStore::PinCheck::Right: return std::nullopt;
    case RedPacketStore::PinCheck::NotSet: return RestReply::fail(405, QStringLiteral("请先设置支付密码"));
    case RedPacketStore::PinCheck::Locked: return RestReply::fail(411, QStringLiteral("支付密码错误次数过多，请15分钟后再试"));
    case RedPacketStore::PinCheck::Wrong: break;
    }
    return RestReply::fail(406, QStringLiteral("支付密码错误"));
}

RestReply records(const RedPacketStore::Records& r) {
    QVariantList rows;
    for (QVariant row : r.rows) {
        QVariantMap m = row.toMap();
        m.insert("totalCount", r.count);
        m.insert("totalMoney", RedPacketStore::textOf(r.cents));
        rows.append(m);
    }
    return RestReply::ok(rows);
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
    // The wallet's clock: the server's, moved forward by tests.
    auto ahead = std::make_shared<qint64>(0);
    auto now = [&c, ahead] { return c.now() + *ahead; };

    server.addEndpoint(QStringLiteral("api/account/apiAccountBalance"), Access::SignedIn, [wallet, now](const RestRequest& r) {
        wallet->refundExpired(now());
        return RestReply::ok(QVariantMap{{"balance", RedPacketStore::textOf(wallet->balance(*r.uid))}});
    });

    server.addEndpoint(QStringLiteral("api/auth/apiUpdatePayPassword"), Access::SignedIn, [wallet, now](const RestRequest& r) {
        const qint64 me = *r.uid;
        if (r.body.contains(QStringLiteral("userUid")) && text(r, "userUid") != QString::number(me))
            return forbidden(QStringLiteral("only for yourself"));
        static const QRegularExpression pin(QStringLiteral("^[0-9]{6}$"));
        const QString password = text(r, "password");
        if (!pin.match(password).hasMatch()) return badRequest(QStringLiteral("支付密码为6位数字"));
        if (wallet->hasPayPassword(me)) {
            const QString old = text(r, "oldPassword");
            if (old.isEmpty()) return RestReply::fail(406, QStringLiteral("请输入旧密码"));
            if (auto refused = refusedPin(*wallet, me, old, now())) return *refused;
        }
        if (!wallet->setPayPassword(me, password)) return RestReply::fail(500, QStringLiteral("设置失败"));
        return done();
    });

    const auto list = [](RedPacketStore::Records (RedPacketStore::*read)(qint64, int, int), std::shared_ptr<RedPacketStore> wallet) {
        return [read, wallet](const RestRequest& r) {
            const auto index = pagingValue(r, "pageIndex", 1);
            const auto size = pagingValue(r, "pageSize", 10);
            if (!index || !size || *size > 100 || *index > 1000000) return badRequest(QStringLiteral("bad page"));
            return records(((*wallet).*read)(*r.uid, int(*index), int(*size)));
        };
    };
    server.addEndpoint(QStringLiteral("api/redpacks/listReceiveRedPack"), Access::SignedIn,
                       list(&RedPacketStore::receivedRecords, wallet));
    server.addEndpoint(QStringLiteral("api/redpacks/listRedEnvelopes"), Access::SignedIn,
                       list(&RedPacketStore::sentRecords, wallet));

    server.addEndpoint(QStringLiteral("api/redpacks/sendRedPack"), Access::SignedIn, [&c, wallet, now](const RestRequest& r) {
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
        if (auto refused = refusedPin(*wallet, me, text(r, "payPassword"), now())) return *refused;
        wallet->refundExpired(now());
        const QString description = text(r, "description");
        const auto id = wallet->create(me, toId, type.toInt(), int(*count), *money, description, now());
        if (!id) return RestReply::fail(407, QStringLiteral("余额不足"));
        return RestReply::ok(QVariantMap{{"redid", *id}, {"type", type}, {"description", description}});
    });

    server.addEndpoint(QStringLiteral("api/redpacks/getRedPacks"), Access::SignedIn, [&c, wallet, now](const RestRequest& r) {
        const qint64 me = *r.uid;
        wallet->refundExpired(now());
        const auto p = packetOf(*wallet, r);
        if (!p || !maySee(c.store, *wallet, *p, me)) return notFound(QStringLiteral("no such red packet"));
        const qint64 at = now();
        const bool receivable =
            RedPacketStore::status(*p, at) == 0 && mayTake(c.store, *wallet, *p, me) && !wallet->takenBy(p->id, me);
        return RestReply::ok(QVariantMap{{"isReceive", receivable},
                                         {"redRecord", recordOf(c.store, *wallet, *p, me, at)},
                                         {"redReceiveds", wallet->receiveds(p->id)}});
    });

    server.addEndpoint(QStringLiteral("api/redpacks/openRedPacks"), Access::SignedIn, [&c, wallet, now](const RestRequest& r) {
        const qint64 me = *r.uid;
        if (r.body.contains(QStringLiteral("userUid")) && text(r, "userUid") != QString::number(me))
            return forbidden(QStringLiteral("only for yourself"));
        const auto p = packetOf(*wallet, r);
        if (!p || !maySee(c.store, *wallet, *p, me)) return notFound(QStringLiteral("no such red packet"));
        if (!mayTake(c.store, *wallet, *p, me)) return forbidden(QStringLiteral("not yours to open"));
        const qint64 at = now();
        if (wallet->takenBy(p->id, me)) return RestReply::fail(408, QStringLiteral("已领取过该红包"));
        if (RedPacketStore::status(*p, at) == 1) return RestReply::fail(409, QStringLiteral("红包抢完了"));
        if (RedPacketStore::status(*p, at) == 2) return RestReply::fail(410, QStringLiteral("已过期"));
        if (p->type == 4 && !wallet->passwordSent(*p, me)) return forbidden(QStringLiteral("请先发送红包口令"));
        const auto user = c.store.userById(me);
        if (!wallet->take(p->id, me, user ? user->nickname : QString(), at)) {
            const auto again = wallet->packet(p->id);
            if (again && RedPacketStore::status(*again, at) == 2) return RestReply::fail(410, QStringLiteral("已过期"));
            return RestReply::fail(409, QStringLiteral("红包抢完了"));
        }
        wallet->refundExpired(at);
        const auto after = wallet->packet(p->id);
        return RestReply::ok(QVariantMap{{"redRecord", recordOf(c.store, *wallet, *after, me, at)},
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
    if (c.testEndpoints) {
        server.addEndpoint(QStringLiteral("api/dev/advanceWalletClock"), Access::SignedIn, [ahead](const RestRequest& r) {
            const auto minutes = wholeNumber(r.body.value(QStringLiteral("minutes")), 1, 60 * 24 * 365);
            if (!minutes) return badRequest(QStringLiteral("minutes"));
            *ahead += *minutes * 60 * 1000;
            return done();
        });
        // The bill rows of the signed-in user, oldest first (the wallet's bill list reads them).
        server.addEndpoint(QStringLiteral("api/dev/walletBills"), Access::SignedIn, [wallet](const RestRequest& r) {
            QVariantList rows;
            for (const RedPacketStore::Bill& b : wallet->bills(*r.uid))
                rows.append(QVariantMap{{"type", b.type},
                                        {"money", RedPacketStore::textOf(b.cents)},
                                        {"balance", RedPacketStore::textOf(b.balanceAfter)},
                                        {"redid", b.packet}});
            return RestReply::ok(rows);
        });
    }
    registerBankCardEndpoints(server, wallet, now);
    return true;
}

}  // namespace devserver
