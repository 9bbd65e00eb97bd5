#include "devserver/StickerEndpoints.h"

#include "devserver/Endpoints.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QHttpServerResponse>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <memory>

namespace devserver {
namespace {

struct SeedSticker {
    const char* desc;
    const char* shape;
    QRgb colour;
};
struct SeedSet {
    int id;
    const char* name;
    std::vector<SeedSticker> stickers;
};

const std::vector<SeedSet>& seedSets() {
    static const std::vector<SeedSet> sets = {
        {1, "几何", {{"圆圈", "circle", 0xFF4A90E2}, {"方块", "square", 0xFFF5A623}, {"三角", "triangle", 0xFF7ED321},
                     {"星形", "star", 0xFFF8E71C}, {"菱形", "diamond", 0xFFBD10E0}, {"圆环", "ring", 0xFFD0021B}}},
        {2, "心情", {{"开心", "sun", 0xFFFFB300}, {"下雨", "rain", 0xFF5C7CFA}, {"爱你", "heart", 0xFFE8384F},
                     {"晚安", "moon", 0xFF8E8CD8}}},
    };
    return sets;
}

QPainterPath starPath(QPointF c, double r) {
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i ? p.lineTo(pt) : p.moveTo(pt);
    }
    p.closeSubpath();
    return p;
}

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
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(s.colour);
    const QPointF c(side / 2.0, side / 2.0);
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
        p.setPen(QPen(colour, r * 0.35));
        p.drawEllipse(c, r * 0.8, r * 0.8);
    } else if (shape == u"sun") {
        p.setPen(QPen(colour, side * 0.05, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + r * 0.75 * std::cos(a), c.y() + r * 0.75 * std::sin(a)),
                       QPointF(c.x() + r * 1.1 * std::cos(a), c.y() + r * 1.1 * std::sin(a)));
        }
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r * 0.55, r * 0.55);
    } else if (shape == u"rain") {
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
        bite.addEllipse(QPointF(c.x() + r * 0.5, c.y() - r * 0.3), r * 0.85, r * 0.85);
        p.drawPath(moon.subtracted(bite));
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString pictureName(int index) { return QStringLiteral("%1.png").arg(index + 1); }

}  // namespace

bool registerStickerEndpoints(RestServer& server) {
    ServerContext& c = server.context();
    if (!c.store.exec("CREATE TABLE IF NOT EXISTS dev_emoji_favorite ("
                      "id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, url TEXT NOT NULL, "
                      "UNIQUE(uid, url))"))
        return false;

    // The seeded sets' pictures, drawn once as the server starts.
    auto pictures = std::make_shared<QHash<QString, QByteArray>>();
    for (const SeedSet& set : seedSets()) {
        const QString folder = QString::number(set.id);
        pictures->insert(folder + QStringLiteral("/cover.png"), draw(set.stickers.front(), 120, true));
        for (size_t i = 0; i < set.stickers.size(); ++i)
            pictures->insert(folder + QLatin1Char('/') + pictureName(int(i)), draw(set.stickers[i], 120, false));
    }
    server.http().route("/stickers/<arg>/<arg>", QHttpServerRequest::Method::Get,
                        [pictures](const QString& set, const QString& file, const QHttpServerRequest&) {
                            const auto it = pictures->constFind(set + QLatin1Char('/') + file);
                            if (it == pictures->constEnd())
                                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
                            return QHttpServerResponse("image/png", *it);
                        });

    server.addEndpoint(QStringLiteral("api/emoji/emojiAll"), Access::SignedIn, [&c](const RestRequest& r) {
        const qint64 uid = *r.uid;
        const QString base = c.addresses.httpBase + QStringLiteral("/stickers/");
        QVariantList sets;
        QVariantList favourites;
        Statement rows(c.store, "SELECT id, url FROM dev_emoji_favorite WHERE uid = ? ORDER BY id", {uid});
        while (rows.next())
            favourites.append(QVariantMap{{"emojiSetId", 0}, {"id", rows.integer(0)}, {"image", rows.text(1)}, {"desc", ""}});
        if (!favourites.isEmpty()) {
            // The first sticker stands for the favourites set itself: set 0, id 0, no "desc".
            favourites.prepend(QVariantMap{{"emojiSetId", 0}, {"id", 0}, {"image", ""}});
            sets.append(QVariantMap{{"id", 0}, {"name", ""}, {"coverPic", ""}, {"emoticons", favourites}});
        }
        for (const SeedSet& set : seedSets()) {
            const QString folder = base + QString::number(set.id) + QLatin1Char('/');
            QVariantList stickers;
            for (size_t i = 0; i < set.stickers.size(); ++i)
                stickers.append(QVariantMap{{"emojiSetId", set.id},
                                            {"id", set.id * 100 + int(i) + 1},
                                            {"desc", QString::fromUtf8(set.stickers[i].desc)},
                                            {"image", folder + pictureName(int(i))}});
            sets.append(QVariantMap{{"id", set.id},
                                    {"name", QString::fromUtf8(set.name)},
                                    {"coverPic", folder + QStringLiteral("cover.png")},
                                    {"emoticons", stickers}});
        }
        return RestReply::ok(sets);
    });

    server.addEndpoint(QStringLiteral("api/favorite/addFavorite"), Access::SignedIn, [&c](const RestRequest& r) {
        const auto uid = endpoints::idOf(r.body.value(QStringLiteral("userUid")));
        if (!uid || *uid != *r.uid) return endpoints::forbidden(QStringLiteral("not your favourites"));
        if (endpoints::text(r, "favoriteType") != u"0") return endpoints::badRequest(QStringLiteral("favoriteType must be 0"));
        const QString url = endpoints::text(r, "favoriteUrl").trimmed();
        const QUrl address(url);
        if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https") || address.host().isEmpty())
            return endpoints::badRequest(QStringLiteral("favoriteUrl must be an http address"));
        Statement add(c.store, "INSERT OR IGNORE INTO dev_emoji_favorite (uid, url) VALUES (?, ?)", {*uid, url});
        if (!add.run()) return RestReply::fail(500, QStringLiteral("cannot store the favourite"));
        return endpoints::done();
    });
    return true;
}

}  // namespace devserver
