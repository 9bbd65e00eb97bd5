/*
 * Builds seven groups around demo1, then adds a notice and a web-menu entry to the demo group that
 * exists already. Seeder does the first part: it finds or creates the members, inserts the group
 * rows with its own SQL to fix their ids and times, and sets roles, mutes, notice and picture
 * through the stores. seedDemoGroupExtras does the second part and has its own marker, so it still
 * runs when the seven groups are there from an earlier start. The menu entry holds two paths of
 * this server, which registerDemoGroupPages must have registered for the entry to open.
 */
#include "devserver/DemoGroups.h"

#include "devserver/FileStore.h"
#include "devserver/GroupMenus.h"
#include "devserver/SocialStore.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QHttpServer>
#include <QHttpServerResponse>

namespace devserver {
namespace {

const QString kPassword = QStringLiteral("demo-pass-1");

// Three heads on a coloured ground: the seeded group's picture (shapes only, no fonts).
QByteArray drawGroupPicture() {
    // The fill below covers the whole image, which Qt leaves uninitialised on construction.
    QImage image(480, 480, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x9C, 0x8F));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor figures[] = {QColor(0xFF, 0xE0, 0x8A), QColor(0xF4, 0xF6, 0xFA), QColor(0xFF, 0xB3, 0x9E)};
    const QPointF heads[] = {{140, 210}, {340, 210}, {240, 170}};
    // The middle figure comes last and overlaps the two beside it. A body starts 85 below its
    // head's centre and is 220 high: the outer ones run from y 295 to 515 and are cut off by the
    // edge at 480, the middle one ends at 475.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(figures[i]);
        p.drawEllipse(heads[i], 62, 62);
        p.drawRoundedRect(QRectF(heads[i].x() - 95, heads[i].y() + 85, 190, 220), 90, 90);
    }
    // The painter has to finish with the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The account and nickname are used just for creating the user. When the seeded account exists,
// that user joins the groups under the name it already has.
struct Member {
    const char* account;
    const char* nickname;
    const char* seeded;  // the same person among the demo friends, when those are seeded
};
// The members of the demo groups; the first three are demo1's friends.
const Member kMembers[] = {
    {"qun01", "李娜", "lina"},      {"qun02", "王芳", "wangfang"}, {"qun03", "张伟", "zhangwei"},
    {"qun04", "陈静", "chenjing"},  {"qun05", "刘洋", "liuyang"},  {"qun06", "赵六", nullptr},
    {"qun07", "Sun Qi", nullptr},   {"qun08", "周杰", nullptr},
};

// One run over one store. run() sets me_ and base_ before the first call of group(), which dates
// the groups from base_.
class Seeder {
public:
    Seeder(Store& store, const QString& dataDir) : store_(store), social_(store), files_(store, dataDir) {}

    bool run() {
        const auto demo1 = store_.userByAccount(QStringLiteral("demo1"));
        const auto demo2 = store_.userByAccount(QStringLiteral("demo2"));
        // social_ is opened before its first use in the next line; the missing-user checks come
        // first, so the later dereferences hold a value.
        if (!demo1 || !demo2 || !social_.open()) return false;
        // This is the id group() makes for n = 1, the first group inserted, so finding it means an
        // earlier run was here.
        if (social_.groupExists(QStringLiteral("1000000000000001"))) return true;  // seeded already
        me_ = demo1->uid;
        // Below the demo group: older, and a smaller id.
        Statement demo(store_, "SELECT MIN(created) FROM groups_");
        // MIN gives a row even when the table is empty, so the value is tested as well as the row;
        // without a usable time the groups are dated back from now.
        base_ = demo.next() && demo.integer(0) > 0 ? demo.integer(0) : QDateTime::currentMSecsSinceEpoch();

        // Keeps the order of kMembers, and the groups below pick by index: people[0] is 李娜,
        // people[2] is 张伟, people[7] is 周杰. Reordering the table changes who owns and administers
        // what.
        QList<qint64> people;
        for (const Member& m : kMembers) {
            if (m.seeded)
                if (const auto known = store_.userByAccount(QString::fromLatin1(m.seeded))) {
                    // With lina present, for example, her uid takes the place of qun01 and no
                    // qun01 is created.
                    people.append(known->uid);
                    continue;
                }
            const auto uid = store_.createUser(QString::fromLatin1(m.account), QString(), QString::fromUtf8(m.nickname),
                                               kPassword);
            if (!uid) return false;
            people.append(*uid);
        }
        for (int i = 0; i < 3; ++i)
            if (!store_.addFriendship(me_, people[i])) return false;
        // About 60 members for paging, with Latin names.
        QList<qint64> crowd;
        for (int i = 1; i <= 52; ++i) {
            // The account number is padded to two digits and the nickname's is not: i = 7 gives
            // "qunm07" and "Member 7".
            const QString account = QStringLiteral("qunm%1").arg(i, 2, 10, QLatin1Char('0'));
            const auto uid = store_.createUser(account, QString(), QStringLiteral("Member %1").arg(i), kPassword);
            if (!uid) return false;
            crowd.append(*uid);
        }

        // demo1 owns it: two administrators, a muted member, a notice and a picture.
        const QString own = group(1, QStringLiteral("产品讨论组"), me_, {demo2->uid, people[0], people[1], people[2], people[3]});
        if (own.isEmpty()) return false;
        // From here on ok carries the result: after a failure the && chains skip the remaining
        // group work and run() returns false. The role codes used here are "0" for the owner, "1"
        // for an administrator and "2" for an ordinary member.
        bool ok = social_.setRole(own, people[0], QStringLiteral("1")) && social_.setRole(own, people[2], QStringLiteral("1")) &&
                  social_.setMemberMuted(own, people[1], true) &&
                  social_.setNotice(own, QStringLiteral("每周五下午三点例会，请准时参加。"), me_, base_ - 3600 * 1000);
        // The file is stored with the group's id as its owner, and the avatar field takes the name
        // that put() returns. The group must therefore exist by now, as its id is part of both.
        const auto picture = files_.put(drawGroupPicture(), own + QStringLiteral(".png"), own, QStringLiteral("avatar_group"));
        ok = ok && picture && social_.setGroupField(own, QStringLiteral("avatar"), picture->name);
        // demo1 administers it.
        const QString hiking = group(2, QStringLiteral("Weekend Hiking"), people[2], {me_, people[4], people[5]});
        // group() enters demo1 with role '2' like the other non-owners, so the administrator role
        // is set afterwards.
        ok = ok && !hiking.isEmpty() && social_.setRole(hiking, me_, QStringLiteral("1"));
        // An ordinary member.
        ok = ok && !group(3, QStringLiteral("读书会 Book Club"), people[3], {me_, people[0], people[6]}).isEmpty();
        // About 60 members.
        QList<qint64> many{me_, demo2->uid};
        // The list has 62 entries: demo1, demo2, the 8 people and the 52 of the crowd. The owner,
        // people[4], is among them and is named a second time by that.
        many << people << crowd;
        ok = ok && !group(4, QStringLiteral("大家庭 Big Family"), people[4], many).isEmpty();
        // Muted by demo1 (do-not-disturb).
        const QString muted = group(5, QStringLiteral("Notices 通知"), people[5], {me_, people[6], people[7]});
        ok = ok && !muted.isEmpty() && muteConversation(me_, muted);
        // demo1 is not in it (a card or link to it shows the join page).
        ok = ok && !group(6, QStringLiteral("摄影爱好者 Photography"), people[6], {people[7], demo2->uid}).isEmpty();
        // Dissolved.
        const QString gone = group(7, QStringLiteral("已解散的群"), people[7], {people[6]});
        ok = ok && !gone.isEmpty() && social_.dissolve(gone);
        return ok;
    }

private:
    // A group with a fixed id and a creation time below the demo group's.
    QString group(int n, const QString& name, qint64 owner, const QList<qint64>& others) {
        // Five padded digits complete a 16-digit id: n = 3 gives "1000000000000003".
        const QString gid = QStringLiteral("10000000000%1").arg(n, 5, 10, QLatin1Char('0'));
        // Group n is n minutes older than base_, so a higher number means an older group: n = 3
        // lies 180000 ms back.
        const qint64 created = base_ - n * 60 * 1000;
        bool ok = Statement(store_, "INSERT INTO groups_ (gid, name, owner_uid, notice, created) VALUES (?,?,?,'',?)",
                            {gid, name, owner, created})
                      .run();
        // The owner's row goes in ahead of the others. Where the table keeps one row for a group
        // and user, the OR IGNORE below then leaves role '0' standing when the list names the
        // owner again.
        ok = ok && Statement(store_, "INSERT INTO group_members (gid, uid, role, joined, join_seq) VALUES (?,?,'0',?,0)",
                             {gid, owner, created})
                       .run();
        int i = 0;
        // Members join one millisecond apart in list order, starting at created + 1, so ordering
        // by the join time puts the owner first and keeps the list's order.
        for (qint64 uid : others)
            ok = ok && Statement(store_,
                                 "INSERT OR IGNORE INTO group_members (gid, uid, role, joined, join_seq) VALUES (?,?,'2',?,0)",
                                 {gid, uid, created + ++i})
                           .run();
        // An empty id reports a failed insert; the callers test for it with isEmpty().
        return ok ? gid : QString();
    }
    // OR REPLACE writes a whole new row, so pin, read_at and cleaned_at fall back to their default
    // of 0. That loses nothing for a group made a moment ago, but would for a conversation in use.
    bool muteConversation(qint64 uid, const QString& gid) {
        // The conversation settings' own table (made here when the server has not made it yet).
        return store_.exec("CREATE TABLE IF NOT EXISTS im_conversation_settings (uid INTEGER NOT NULL, gid TEXT NOT NULL,"
                           " type INTEGER NOT NULL, pin INTEGER NOT NULL DEFAULT 0, mute INTEGER NOT NULL DEFAULT 0,"
                           " read_at INTEGER NOT NULL DEFAULT 0, cleaned_at INTEGER NOT NULL DEFAULT 0,"
                           " PRIMARY KEY (uid, gid, type))") &&
               Statement(store_, "INSERT OR REPLACE INTO im_conversation_settings (uid, gid, type, mute) VALUES (?,?,2,1)",
                         {uid, gid})
                   .run();
    }

    // Held by reference and not owned: the store has to outlive the Seeder.
    Store& store_;
    SocialStore social_;
    FileStore files_;
    // The uid of demo1, set by run().
    qint64 me_ = 0;
    // The time in milliseconds from which the groups' creation times are counted back.
    qint64 base_ = 0;
};

// The demo group (demo1 and demo2): a notice and one web-menu entry to a page of this server.
bool seedDemoGroupExtras(Store& store) {
    const auto demo1 = store.userByAccount(QStringLiteral("demo1"));
    if (!demo1) return false;
    QString gid;
    {
        // The inner block destroys the statement before the writes below start on the same store.
        Statement g(store, "SELECT gid FROM groups_ WHERE name = 'Demo group' AND owner_uid = ? ORDER BY created LIMIT 1",
                    {demo1->uid});
        // Without a demo group owned by demo1 there is nothing to add, which counts as success.
        if (!g.next()) return true;
        gid = g.text(0);
    }
    SocialStore social(store);
    if (!social.open() || !GroupMenus::open(store)) return false;
    // The menu entry is the marker and is added after the notice. If setting the notice fails, no
    // entry exists and the next start tries both again.
    if (!GroupMenus::of(store, gid).isEmpty()) return true;  // seeded already
    return social.setNotice(gid, QStringLiteral("欢迎来到演示群！红包、@提及和慢速模式都可以在这里试用。"), demo1->uid,
                            QDateTime::currentMSecsSinceEpoch()) &&
           GroupMenus::add(store, gid, QStringLiteral("群主页"), QStringLiteral("/pages/demo-group-menu.png"),
                               QStringLiteral("url"), QStringLiteral("/pages/demo-group.html"));
}

}  // namespace

// run() also returns true when its groups exist already, so the extras get their own check on each
// call.
bool seedDemoGroups(Store& store, const QString& dataDir) {
    if (!Seeder(store, dataDir).run()) return false;
    return seedDemoGroupExtras(store);
}

// Both routes sit directly on the HTTP server and answer GET. Their bodies are function-local
// statics, built at the first request and reused by later ones.
void registerDemoGroupPages(RestServer& server) {
    server.http().route(QStringLiteral("/pages/demo-group.html"), QHttpServerRequest::Method::Get, [] {
        static const QByteArray page = QStringLiteral(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>演示群主页</title>"
            "<style>body{font-family:sans-serif;margin:0;background:#F5F7FA;color:#333}"
            "header{background:#076FFF;color:#fff;padding:24px 16px;font-size:20px}"
            "p{padding:0 16px;line-height:1.6}</style></head><body>"
            "<header>演示群主页 Demo group page</header>"
            "<p>这是演示群的网页菜单，由本地服务器提供。</p>"
            "<p>This page is the demo group's web menu, served by the local server.</p>"
            "<p><a href=\"/pages/demo-group.html?visited=1\">再看一页 / another page</a></p>"
            "</body></html>").toUtf8();
        // The charset named here has to match the toUtf8() above, or the Chinese text would be
        // misread.
        QHttpServerResponse response("text/html; charset=utf-8", page);
        return response;
    });
    server.http().route(QStringLiteral("/pages/demo-group-menu.png"), QHttpServerRequest::Method::Get, [] {
        // The lambda is called on the spot, so the image, painter and buffer are gone after the
        // first request and just the PNG bytes stay.
        static const QByteArray png = [] {
            QImage image(96, 96, QImage::Format_ARGB32);
            // Clears the uninitialised pixels; the corners outside the rounded tile stay
            // transparent, which is why the format has an alpha channel.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x07, 0x6F, 0xFF));
            p.drawRoundedRect(QRectF(8, 8, 80, 80), 18, 18);
            p.setBrush(Qt::white);
            // A house: the roof's base lies at y 46 from x 22 to 74, and the walls start at that
            // same height from x 30 to 66.
            p.drawPolygon(QPolygonF({QPointF(48, 22), QPointF(74, 46), QPointF(22, 46)}));
            p.drawRect(QRectF(30, 46, 36, 26));
            p.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        }();
        return QHttpServerResponse("image/png", png);
    });
}

}  // namespace devserver
