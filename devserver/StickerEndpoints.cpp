#include "devserver/StickerEndpoints.h"

#include "devserver/Endpoints.h"
#include "devserver/FileStore.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QHttpServerResponse>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QtMath>
#include <algorithm>
#include <memory>

namespace devserver {
namespace {

// The shape must be a name that draw() tests for; another one gives no error and leaves the shape
// out. The colour is 0xAARRGGBB.
struct SeedSticker {
    const char* desc;
    const char* shape;
    QRgb colour;
};
// The id is used in picture paths, sticker ids and owned rows, so changing it cuts users off from
// a set they added. The cover is drawn from the first sticker, so a set cannot be empty.
struct SeedSet {
    int id;
    const char* name;
    std::vector<SeedSticker> stickers;
};

// The sets the server offers, oldest first (a higher id is a newer set).
const std::vector<SeedSet>& seedSets() {
    // Kept until the program ends, so pointers that seedSet and setsOfKind return stay valid. A
    // sticker's place gives its id and file name, so new ones belong at the end of a set.
    static const std::vector<SeedSet> sets = {
        {1, "几何", {{"圆圈", "circle", 0xFF4A90E2}, {"方块", "square", 0xFFF5A623}, {"三角", "triangle", 0xFF7ED321},
                     {"星形", "star", 0xFFF8E71C}, {"菱形", "diamond", 0xFFBD10E0}, {"圆环", "ring", 0xFFD0021B}}},
        {2, "心情", {{"开心", "sun", 0xFFFFB300}, {"下雨", "rain", 0xFF5C7CFA}, {"爱你", "heart", 0xFFE8384F},
                     {"晚安", "moon", 0xFF8E8CD8}}},
        {3, "糖果", {{"草莓", "heart", 0xFFFF6F91}, {"橘子", "circle", 0xFFFF9F43}, {"薄荷", "diamond", 0xFF1DD1A1},
                     {"葡萄", "ring", 0xFF9B59B6}, {"柠檬", "star", 0xFFFECA57}}},
        {4, "星空", {{"月牙", "moon", 0xFFF6E58D}, {"流星", "star", 0xFF686DE0}, {"星环", "ring", 0xFF7ED6DF},
                     {"行星", "circle", 0xFF30336B}}},
        {5, "花园", {{"阳光", "sun", 0xFFF9CA24}, {"玫瑰", "heart", 0xFFEB4D4B}, {"嫩芽", "triangle", 0xFF6AB04C},
                     {"露珠", "diamond", 0xFF22A6B3}, {"花心", "circle", 0xFFF0932B}, {"花瓣", "star", 0xFFE056FD}}},
        {6, "海洋", {{"浪花", "rain", 0xFF0984E3}, {"气泡", "circle", 0xFF00CEC9}, {"漩涡", "ring", 0xFF273C75},
                     {"水晶", "diamond", 0xFF74B9FF}, {"帆船", "triangle", 0xFF0097E6}}},
    };
    return sets;
}

const SeedSet* seedSet(qint64 id) {
    for (const SeedSet& set : seedSets())
        if (set.id == id) return &set;
    return nullptr;
}

// Ten corners, 36 degrees apart, switch between r and 0.45 r. The first, at -90 degrees, is the
// top point, as y grows downwards; with r = 50 the next lies 22.5 from the centre.
QPainterPath starPath(QPointF c, double r) {
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        // The first corner needs moveTo, or the outline would start at the path's origin (0, 0).
        i ? p.lineTo(pt) : p.moveTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Two mirrored curves run from the bottom tip up the left side to the dip, 0.45 r above the
// centre, and down the right side again. The second ends where the first began, so no closing is
// needed.
QPainterPath heartPath(QPointF c, double r) {
    QPainterPath p;
    p.moveTo(c.x(), c.y() + r);
    p.cubicTo(c.x() - 1.6 * r, c.y() - 0.1 * r, c.x() - 0.8 * r, c.y() - 1.2 * r, c.x(), c.y() - 0.45 * r);
    p.cubicTo(c.x() + 0.8 * r, c.y() - 1.2 * r, c.x() + 1.6 * r, c.y() - 0.1 * r, c.x(), c.y() + r);
    return p;
}

// One picture drawn with shapes only (the server has no fonts to rely on).
QByteArray draw(const SeedSticker& s, int side, bool cover) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(s.colour);
    const QPointF c(side / 2.0, side / 2.0);
    // Shapes are sized by r: with side 120 it is 45.6, and star points and sun rays at 1.1 r end
    // 50.16 from the centre, inside the edge at 60.
    const double r = side * 0.38;
    if (cover) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour.lighter(170));
        p.drawRoundedRect(QRectF(0, 0, side, side), side * 0.2, side * 0.2);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QString shape = QString::fromLatin1(s.shape);
    if (shape == u"circle") {
        p.drawEllipse(c, r, r);
    } else if (shape == u"square") {
        p.drawRoundedRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), r * 0.2, r * 0.2);
    } else if (shape == u"triangle") {
        p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y() + r * 0.8),
                                 QPointF(c.x() - r, c.y() + r * 0.8)}));
    } else if (shape == u"star") {
        p.drawPath(starPath(c, r * 1.1));
    } else if (shape == u"diamond") {
        p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r * 0.75, c.y()), QPointF(c.x(), c.y() + r),
                                 QPointF(c.x() - r * 0.75, c.y())}));
    } else if (shape == u"ring") {
        p.setBrush(Qt::NoBrush);
        // Half the pen falls on each side of the circle: with r = 45.6 the radius is 36.48 and the
        // pen 15.96, so the ring runs from 28.5 to 44.46.
        p.setPen(QPen(colour, r * 0.35));
        p.drawEllipse(c, r * 0.8, r * 0.8);
    } else if (shape == u"sun") {
        p.setPen(QPen(colour, side * 0.05, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + r * 0.75 * std::cos(a), c.y() + r * 0.75 * std::sin(a)),
                       QPointF(c.x() + r * 1.1 * std::cos(a), c.y() + r * 1.1 * std::sin(a)));
        }
        // With the rays' pen still set, the disc would get an outline and grow.
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r * 0.55, r * 0.55);
    } else if (shape == u"rain") {
        // Two circles and a bar overlap in one colour to form the cloud; the slanted strokes below
        // it are drawn in a darker tone.
        p.drawEllipse(QPointF(c.x() - r * 0.35, c.y() - r * 0.2), r * 0.5, r * 0.5);
        p.drawEllipse(QPointF(c.x() + r * 0.3, c.y() - r * 0.35), r * 0.6, r * 0.6);
        p.drawRoundedRect(QRectF(c.x() - r * 0.85, c.y() - r * 0.2, r * 1.7, r * 0.6), r * 0.3, r * 0.3);
        p.setPen(QPen(colour.darker(130), side * 0.04, Qt::SolidLine, Qt::RoundCap));
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(c.x() + i * r * 0.5, c.y() + r * 0.6), QPointF(c.x() + i * r * 0.5 - r * 0.15, c.y() + r));
    } else if (shape == u"heart") {
        p.drawPath(heartPath(c, r));
    } else if (shape == u"moon") {
        QPainterPath moon;
        moon.addEllipse(c, r, r);
        QPainterPath bite;
        // The crescent is the full disc minus a smaller one moved right and up.
        bite.addEllipse(QPointF(c.x() + r * 0.5, c.y() - r * 0.3), r * 0.85, r * 0.85);
        p.drawPath(moon.subtracted(bite));
    }
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Index 0 is "1.png". The keys of the drawn pictures and the addresses in replies both use this,
// so they match.
QString pictureName(int index) { return QStringLiteral("%1.png").arg(index + 1); }


// The address of a picture the server draws ("/stickers/<set>/<file>") under the server's base.
QString stickerAddress(const ServerContext& c, int set, const QString& file) {
    return c.addresses.httpBase + QStringLiteral("/stickers/") + QString::number(set) + QLatin1Char('/') + file;
}

// A favourite's stored address as the client gets it: the seeded favourites keep the path of a
// drawn picture, which follows the server's base (its port changes from run to run).
QString favouriteAddress(const ServerContext& c, const QString& stored) {
    return stored.startsWith(QLatin1Char('/')) ? c.addresses.httpBase + stored : stored;
}

QVariantMap summaryOf(const ServerContext& c, const SeedSet& set) {
    return QVariantMap{{"id", set.id},
                       {"emojiSetName", QString::fromUtf8(set.name)},
                       {"emojiSetImage", stickerAddress(c, set.id, QStringLiteral("cover.png"))}};
}

// A sticker's id is the set's id times 100 plus its place from 1: the third of set 3 is 303,
// "3.png". Ids stay distinct while a set has at most 100 stickers.
QVariantList stickersOf(const ServerContext& c, const SeedSet& set) {
    QVariantList stickers;
    for (size_t i = 0; i < set.stickers.size(); ++i)
        stickers.append(QVariantMap{{"emojiSetId", set.id},
                                    {"id", set.id * 100 + int(i) + 1},
                                    {"desc", QString::fromUtf8(set.stickers[i].desc)},
                                    {"image", stickerAddress(c, set.id, pictureName(int(i)))}});
    return stickers;
}

// New sets: the newest first. Hot sets: the most owned first, the older of two equally owned.
QList<const SeedSet*> setsOfKind(Store& store, bool hot) {
    QList<const SeedSet*> sets;
    for (const SeedSet& set : seedSets()) sets.append(&set);
    if (!hot) {
        std::reverse(sets.begin(), sets.end());
        return sets;
    }
    QHash<qint64, qint64> owners;
    Statement counts(store, "SELECT set_id, COUNT(*) FROM dev_emoji_owned GROUP BY set_id");
    while (counts.next()) owners.insert(counts.integer(0), counts.integer(1));
    // Stable, so equal counts keep the table's order, and a set nobody owns counts as 0. With two
    // owners for set 4 and one for set 2 the order is 4, 2, 1, 3, 5, 6.
    std::stable_sort(sets.begin(), sets.end(),
                     [&owners](const SeedSet* a, const SeedSet* b) { return owners.value(a->id) > owners.value(b->id); });
    return sets;
}

QVariantList summariesOf(const ServerContext& c, const QList<const SeedSet*>& sets) {
    QVariantList out;
    for (const SeedSet* set : sets) out.append(summaryOf(c, *set));
    return out;
}

// A request that names a user names the caller; one that names nobody acts as the caller.
bool namesAnotherUser(const RestRequest& r) {
    const QVariant named = r.body.value(QStringLiteral("userUid"));
    if (!named.isValid() || named.isNull()) return false;
    const auto uid = endpoints::idOf(named);
    // A value that is present but unreadable as an id counts as another user. r.uid is read
    // without a test, so this belongs only in endpoints for signed-in users.
    return !uid || *uid != *r.uid;
}

// The set a request names ("emojiSetId"), when the server offers it.
const SeedSet* namedSet(const RestRequest& r) {
    const auto id = endpoints::idOf(r.body.value(QStringLiteral("emojiSetId")));
    // Null covers an unreadable id as well as an unknown one.
    return id ? seedSet(*id) : nullptr;
}

bool ownsSet(Store& store, qint64 uid, qint64 set) {
    Statement owned(store, "SELECT 1 FROM dev_emoji_owned WHERE uid = ? AND set_id = ?", {uid, set});
    return owned.next();
}

}  // namespace

// The UNIQUE pairs let INSERT OR IGNORE pass over a repeated add. AUTOINCREMENT ids keep growing
// after deletions, so ordering by id gives the order of adding.
bool openStickerTables(Store& store) {
    return store.exec("CREATE TABLE IF NOT EXISTS dev_emoji_favorite ("
                      "id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, url TEXT NOT NULL, "
                      "UNIQUE(uid, url))") &&
           store.exec("CREATE TABLE IF NOT EXISTS dev_emoji_owned ("
                      "id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, set_id INTEGER NOT NULL, "
                      "UNIQUE(uid, set_id))");
}

// Running it again adds no second rows, but it brings back a demo set or favourite the user has
// removed.
bool seedDemoStickers(Store& store) {
    if (!openStickerTables(store)) return false;
    struct DemoStickers {
        const char* account;
        int set;
        std::vector<const char*> favourites;  // paths of drawn pictures
    };
    // These paths start with a slash, which makes favouriteAddress put the server's current base
    // in front of them.
    const DemoStickers demos[] = {
        {"demo1", 1, {"/stickers/2/1.png", "/stickers/3/1.png", "/stickers/5/2.png"}},
        {"demo2", 2, {"/stickers/1/4.png", "/stickers/6/2.png"}},
    };
    for (const DemoStickers& d : demos) {
        const auto user = store.userByAccount(QString::fromLatin1(d.account));
        // A missing demo account is skipped and is no failure.
        if (!user) continue;
        Statement own(store, "INSERT OR IGNORE INTO dev_emoji_owned (uid, set_id) VALUES (?, ?)", {user->uid, d.set});
        if (!own.run()) return false;
        for (const char* path : d.favourites) {
            Statement add(store, "INSERT OR IGNORE INTO dev_emoji_favorite (uid, url) VALUES (?, ?)",
                          {user->uid, QString::fromLatin1(path)});
            if (!add.run()) return false;
        }
    }
    return true;
}

bool registerStickerEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    if (!openStickerTables(c.store)) return false;
    // The addFavorite handler shares this pointer, so the file store outlives this function.
    auto files = std::make_shared<FileStore>(c.store, c.dataDir);

    // The seeded sets' pictures, drawn once as the server starts.
    auto pictures = std::make_shared<QHash<QString, QByteArray>>();
    for (const SeedSet& set : seedSets()) {
        const QString folder = QString::number(set.id);
        // Keys look like "2/cover.png" and "2/1.png", the text the route below joins from its two
        // path parts.
        pictures->insert(folder + QStringLiteral("/cover.png"), draw(set.stickers.front(), 120, true));
        for (size_t i = 0; i < set.stickers.size(); ++i)
            pictures->insert(folder + QLatin1Char('/') + pictureName(int(i)), draw(set.stickers[i], 120, false));
    }
    server.http().route("/stickers/<arg>/<arg>", QHttpServerRequest::Method::Get,
                        [pictures](const QString& set, const QString& file, const QHttpServerRequest&) {
                            // This is a look-up among the drawn names; no file path is formed, and
                            // another name gets 404.
                            const auto it = pictures->constFind(set + QLatin1Char('/') + file);
                            if (it == pictures->constEnd())
                                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
                            return QHttpServerResponse("image/png", *it);
                        });

    // The caller's sets: the favourites first once there are any, then the owned sets in the
    // order they were added.
    server.addEndpoint(QStringLiteral("api/emoji/emojiAll"), Access::SignedIn, [&c](const RestRequest& r) {
        const qint64 uid = *r.uid;
        if (namesAnotherUser(r)) return endpoints::forbidden(QStringLiteral("not your stickers"));
        QVariantList sets;
        QVariantList favourites;
        Statement rows(c.store, "SELECT id, url FROM dev_emoji_favorite WHERE uid = ? ORDER BY id", {uid});
        while (rows.next())
            favourites.append(QVariantMap{
                {"emojiSetId", 0}, {"id", rows.integer(0)}, {"image", favouriteAddress(c, rows.text(1))}, {"desc", ""}});
        if (!favourites.isEmpty()) {
            // The first sticker stands for the favourites set itself: set 0, id 0, no "desc".
            favourites.prepend(QVariantMap{{"emojiSetId", 0}, {"id", 0}, {"image", ""}});
            // Id 0 clashes with nothing: the seeded sets and the favourites' row ids both start at
            // 1.
            sets.append(QVariantMap{{"id", 0}, {"name", ""}, {"coverPic", ""}, {"emoticons", favourites}});
        }
        // A set removed and added again gets a new row and so moves to the end.
        Statement owned(c.store, "SELECT set_id FROM dev_emoji_owned WHERE uid = ? ORDER BY id", {uid});
        while (owned.next()) {
            const SeedSet* set = seedSet(owned.integer(0));
            // A row may name a set that seedSets does not list; the rest of the reply still goes
            // out.
            if (!set) continue;
            sets.append(QVariantMap{{"id", set->id},
                                    {"name", QString::fromUtf8(set->name)},
                                    {"coverPic", stickerAddress(c, set->id, QStringLiteral("cover.png"))},
                                    {"emoticons", stickersOf(c, *set)}});
        }
        return RestReply::ok(sets);
    });

    // The caller's favourites, the newest first, a page at a time.
    server.addEndpoint(QStringLiteral("api/favorite/favoriteList"), Access::SignedIn, [&c](const RestRequest& r) {
        if (namesAnotherUser(r)) return endpoints::forbidden(QStringLiteral("not your favourites"));
        QVariantList all;
        Statement rows(c.store, "SELECT id, url FROM dev_emoji_favorite WHERE uid = ? ORDER BY id DESC", {*r.uid});
        while (rows.next())
            all.append(QVariantMap{{"id", rows.integer(0)}, {"favoriteType", 0}, {"favoriteUrl", favouriteAddress(c, rows.text(1))}});
        return endpoints::page(all, r);
    });

    // A picture address, or the name of a picture the caller uploaded as a chat file (kept as its
    // download address).
    server.addEndpoint(QStringLiteral("api/favorite/addFavorite"), Access::SignedIn, [&c, files](const RestRequest& r) {
        // Unlike namesAnotherUser, this also refuses a request that names nobody.
        const auto uid = endpoints::idOf(r.body.value(QStringLiteral("userUid")));
        if (!uid || *uid != *r.uid) return endpoints::forbidden(QStringLiteral("not your favourites"));
        // The table keeps no type, and favoriteList reports 0 for each row.
        if (endpoints::text(r, "favoriteType") != u"0") return endpoints::badRequest(QStringLiteral("favoriteType must be 0"));
        QString url = endpoints::text(r, "favoriteUrl").trimmed();
        const QUrl address(url);
        // Both a scheme and a host are needed; "cat.png" has neither and is looked up as an
        // upload's name.
        const bool http = address.isValid() && (address.scheme() == u"http" || address.scheme() == u"https") &&
                          !address.host().isEmpty();
        if (!http) {
            const auto uploaded = url.isEmpty() ? std::nullopt : files->byNameOf(url, QString::number(*uid));
            if (!uploaded) return endpoints::badRequest(QStringLiteral("favoriteUrl must be an http address or your upload"));
            url = downloadAddress(c.addresses.httpBase, *uploaded);
        }
        // A repeated address still reports success, and the favourite keeps its id and place.
        Statement add(c.store, "INSERT OR IGNORE INTO dev_emoji_favorite (uid, url) VALUES (?, ?)", {*uid, url});
        if (!add.run()) return RestReply::fail(500, QStringLiteral("cannot store the favourite"));
        return endpoints::done();
    });

    // Only the caller's own favourite goes.
    server.addEndpoint(QStringLiteral("api/favorite/delFavorite"), Access::SignedIn, [&c](const RestRequest& r) {
        if (namesAnotherUser(r)) return endpoints::forbidden(QStringLiteral("not your favourites"));
        const auto id = endpoints::idOf(r.body.value(QStringLiteral("id")));
        if (!id) return endpoints::badRequest(QStringLiteral("id must be a favourite's id"));
        // A DELETE that matches no row also succeeds, so this look-up tells a missing favourite
        // from a removed one. Somebody else's id gets the same answer as an unknown one.
        Statement mine(c.store, "SELECT 1 FROM dev_emoji_favorite WHERE id = ? AND uid = ?", {*id, *r.uid});
        if (!mine.next()) return endpoints::notFound(QStringLiteral("no such favourite"));
        Statement del(c.store, "DELETE FROM dev_emoji_favorite WHERE id = ? AND uid = ?", {*id, *r.uid});
        if (!del.run()) return RestReply::fail(500, QStringLiteral("cannot remove the favourite"));
        return endpoints::done();
    });

    // The new and the hot sets, each section a page of its own.
    server.addEndpoint(QStringLiteral("api/emoji/newProductEmojiQuery"), Access::SignedIn, [&c](const RestRequest& r) {
        QVariantList sections;
        for (const bool hot : {false, true}) {
            // Both sections are cut with the same paging values from the request; if paging fails,
            // its reply stands for the whole call.
            const RestReply one = endpoints::page(summariesOf(c, setsOfKind(c.store, hot)), r);
            if (one.status != 200) return one;
            sections.append(QVariantMap{{"name", hot ? QStringLiteral("热门排行") : QStringLiteral("新品推荐")},
                                        {"data", one.payload}});
        }
        return RestReply::ok(sections);
    });

    // Every set of one kind: "type" "0" new, "1" hot.
    server.addEndpoint(QStringLiteral("api/emoji/newProductEmojiDetailsQuery"), Access::SignedIn,
                       [&c](const RestRequest& r) {
                           const QString type = endpoints::text(r, "type");
                           if (type != u"0" && type != u"1") return endpoints::badRequest(QStringLiteral("type must be 0 or 1"));
                           return RestReply::ok(summariesOf(c, setsOfKind(c.store, type == u"1")));
                       });

    // No userUid check, as a set's stickers are the same for whoever asks. Only id and image are
    // kept from what stickersOf gives.
    server.addEndpoint(QStringLiteral("api/emoji/emojiSetMemberList"), Access::SignedIn, [&c](const RestRequest& r) {
        const SeedSet* set = namedSet(r);
        if (!set) return endpoints::notFound(QStringLiteral("no such sticker set"));
        QVariantList stickers;
        for (const QVariant& s : stickersOf(c, *set)) {
            const QVariantMap m = s.toMap();
            stickers.append(QVariantMap{{"id", m.value("id")}, {"image", m.value("image")}});
        }
        return RestReply::ok(stickers);
    });

    // Adds the set to the caller's sets, or removes it when the caller has it; "whether" says
    // whether the caller has it now.
    server.addEndpoint(QStringLiteral("api/emoji/addOrDeleteEmojiSet"), Access::SignedIn, [&c](const RestRequest& r) {
        if (namesAnotherUser(r)) return endpoints::forbidden(QStringLiteral("not your stickers"));
        const SeedSet* set = namedSet(r);
        if (!set) return endpoints::notFound(QStringLiteral("no such sticker set"));
        // Read before the change, as it picks both the statement and the answer: a first call for
        // set 3 inserts and returns 1, the next deletes and returns 0.
        const bool had = ownsSet(c.store, *r.uid, set->id);
        Statement change(c.store,
                         had ? "DELETE FROM dev_emoji_owned WHERE uid = ? AND set_id = ?"
                             : "INSERT INTO dev_emoji_owned (uid, set_id) VALUES (?, ?)",
                         {*r.uid, set->id});
        if (!change.run()) return RestReply::fail(500, QStringLiteral("cannot change the sets"));
        return RestReply::ok(QVariantMap{{"whether", had ? 0 : 1}});
    });
    return true;
}

}  // namespace devserver
