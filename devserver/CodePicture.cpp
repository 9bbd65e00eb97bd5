/*
 * Turns a code into an image by drawing its characters as polylines from a fixed stroke table.
 * Position, tilt, colours and noise come from one generator seeded with the code, so the sequence
 * of random draws is part of the result: adding or moving a draw changes what is painted after it.
 * Painting goes from back to front, with dots first, then characters, then curves. The PNG
 * function only encodes that image.
 */
#include "devserver/CodePicture.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <vector>

namespace devserver {
namespace {

// Glyphs on a grid 4 wide and 6 high (y downwards); each is a list of polylines.
using Stroke = std::vector<QPointF>;
using Glyph = std::vector<Stroke>;

// Built on the first call and shared afterwards. Letters are stored in upper case only, so a
// lookup has to fold the case first, as glyphOf does.
const QHash<QChar, Glyph>& glyphs() {
    static const QHash<QChar, Glyph> table = [] {
        // The ring repeats its first point at the end because drawPolyline does not join the ends
        // by itself.
        const Stroke ring{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}};
        const Stroke bowl{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}};
        QHash<QChar, Glyph> t;
        // The slash tells the digit from the letter O, which is the bare ring.
        t.insert('0', {ring, {{0.9, 5.1}, {3.1, 0.9}}});
        t.insert('1', {{{1, 1}, {2, 0}, {2, 6}}, {{1, 6}, {3, 6}}});
        t.insert('2', {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {0, 6}, {4, 6}}});
        t.insert('3', {{{0, 0}, {4, 0}, {2, 2.5}, {3, 2.5}, {4, 3.5}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}});
        t.insert('4', {{{3, 6}, {3, 0}, {0, 4}, {4, 4}}});
        t.insert('5', {{{4, 0}, {0, 0}, {0, 2.5}, {3, 2.5}, {4, 3.5}, {4, 5}, {3, 6}, {0, 6}}});
        t.insert('6', {{{3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.5}, {3, 2.5}, {0, 2.5}}});
        t.insert('7', {{{0, 0}, {4, 0}, {1.5, 6}}});
        t.insert('8', {{{1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 4}, {0, 5}, {1, 6}, {3, 6}, {4, 5},
                        {4, 4}, {3, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}}});
        t.insert('9', {{{4, 3.5}, {1, 3.5}, {0, 2.5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}}});
        t.insert('A', {{{0, 6}, {2, 0}, {4, 6}}, {{0.7, 4}, {3.3, 4}}});
        t.insert('B', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}}});
        t.insert('C', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}});
        t.insert('D', {{{0, 0}, {0, 6}, {2.5, 6}, {4, 4.5}, {4, 1.5}, {2.5, 0}, {0, 0}}});
        t.insert('E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}});
        t.insert('F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}});
        t.insert('G', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.5}, {2, 3.5}}});
        t.insert('H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}});
        t.insert('I', {{{1, 0}, {3, 0}}, {{2, 0}, {2, 6}}, {{1, 6}, {3, 6}}});
        t.insert('J', {{{1, 0}, {4, 0}}, {{3, 0}, {3, 5}, {2, 6}, {1, 6}, {0, 5}}});
        t.insert('K', {{{0, 0}, {0, 6}}, {{4, 0}, {0, 3.5}}, {{1.2, 2.6}, {4, 6}}});
        t.insert('L', {{{0, 0}, {0, 6}, {4, 6}}});
        t.insert('M', {{{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}});
        t.insert('N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}});
        t.insert('O', {ring});
        t.insert('P', {bowl});
        t.insert('Q', {ring, {{2.5, 4.5}, {4, 6}}});
        t.insert('R', {bowl, {{2, 3}, {4, 6}}});
        t.insert('S', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 4}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}});
        t.insert('T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}});
        t.insert('U', {{{0, 0}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 0}}});
        t.insert('V', {{{0, 0}, {2, 6}, {4, 0}}});
        t.insert('W', {{{0, 0}, {1, 6}, {2, 3}, {3, 6}, {4, 0}}});
        t.insert('X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}});
        t.insert('Y', {{{0, 0}, {2, 3}, {4, 0}}, {{2, 3}, {2, 6}}});
        t.insert('Z', {{{0, 0}, {4, 0}, {0, 6}, {4, 6}}});
        t.insert('?', {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {2, 3.5}, {2, 4.5}}, {{2, 5.6}, {2, 6}}});
        return t;
    }();
    return table;
}

const Glyph& glyphOf(QChar c) {
    const auto& t = glyphs();
    const auto it = t.constFind(c.toUpper());
    // The fallback is dereferenced without a check, so the table must keep its "?" entry.
    return it != t.constEnd() ? *it : *t.constFind(QLatin1Char('?'));
}

// Dark enough to read on the background; the noise uses lighter ones.
constexpr std::array<QRgb, 5> kInk{0xff1f3a93, 0xff1e6b3a, 0xff8e2a2a, 0xff5b2c83, 0xff2b2b2b};
constexpr std::array<QRgb, 4> kNoise{0xff9db8d9, 0xffd3a6a6, 0xffa8cfa8, 0xffc9b7dc};
constexpr QRgb kBackground = 0xfff2f5fa;

// FNV-1a over the code: the same in every process (qHash may be seeded per process).
quint32 seedOf(const QString& code) {
    // Unsigned arithmetic wraps, as the hash needs. Each step takes a whole 16-bit unit, not a
    // byte. Case counts here although the glyphs ignore it: "ab" and "AB" show the same letters,
    // but are seeded differently.
    quint32 h = 2166136261u;
    for (const QChar c : code) h = (h ^ c.unicode()) * 16777619u;
    return h;
}

}  // namespace

QImage drawCodePicture(const QString& code, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kBackground);
    QRandomGenerator random(seedOf(code));
    const auto between = [&random](double lo, double hi) { return lo + random.generateDouble() * (hi - lo); };

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();

    for (int i = 0; i < 40; ++i) {
        p.setPen(QPen(QColor(kNoise[random.bounded(int(kNoise.size()))]), 1.5));
        p.drawPoint(QPointF(between(0, w), between(0, h)));
    }

    // At least 1, so that an empty code does not divide by zero below; it gives a picture with
    // noise alone.
    const int count = std::max<int>(1, int(code.size()));
    const qreal margin = w * 0.04;
    // At 100 by 40 the margin is 4. Four characters get cells of 23, and the height sets the
    // scale: min(3.67, 4.6). Six get cells of 15.3, and the width sets it: min(3.67, 3.07).
    const qreal cell = (w - 2 * margin) / count;
    // Grid units to pixels: the glyph is 6 units high and must also fit its cell.
    const qreal unit = std::min(h * 0.55 / 6.0, cell * 0.8 / 4.0);
    for (int i = 0; i < code.size(); ++i) {
        p.save();
        // The painter applies the last transform to the points first: a glyph is centred on the
        // origin, scaled, turned about its own centre and only then moved to its cell. Reordering
        // these calls would swing it around another point.
        p.translate(margin + cell * (i + 0.5), h / 2 + between(-h * 0.06, h * 0.06));
        p.rotate(between(-14, 14));
        p.scale(unit, unit);
        p.translate(-2, -3);  // the glyph's centre
        // The width is divided by the unit because the painter's scale multiplies it again. At
        // unit 3.67 the line is 2.2 pixels wide; below a unit of about 2.67 the floor of 1.6
        // pixels applies.
        QPen pen(QColor(kInk[random.bounded(int(kInk.size()))]), std::max(1.6, unit * 0.6) / unit);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        for (const Stroke& s : glyphOf(code.at(i))) p.drawPolyline(s.data(), int(s.size()));
        p.restore();
    }

    // Lines over the code, thin enough to leave it readable.
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(kNoise[random.bounded(int(kNoise.size()))]), 1.2));
        QPainterPath line(QPointF(0, between(0, h)));
        // The curve stays inside the picture, since a Bézier curve never leaves the hull of its
        // four points. No brush is set, so only the line is drawn.
        line.cubicTo(QPointF(w / 3, between(0, h)), QPointF(2 * w / 3, between(0, h)), QPointF(w, between(0, h)));
        p.drawPath(line);
    }
    // The painter must let go of the image before the function hands it out.
    p.end();
    return image;
}

QByteArray codePicturePng(const QString& code) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    drawCodePicture(code).save(&buffer, "PNG");
    return png;
}

}  // namespace devserver
