/*
 * Turns hex text into colours and back, normalises decimal text, and derives new bitmaps from
 * existing ones. The number code first trims the text itself and goes through a double only when
 * the text is not a short plain decimal. The image functions leave their source untouched;
 * square() is built from crop() and resize().
 */
#include "foundation/ViewHelpers.h"

#include <QRegularExpression>

#include "foundation/Json.h"

#include <QBuffer>

namespace {

// Reads hex digits from the start of the pair ("1G" reads as 1).
int leadingHex(QStringView pair) {
    // Lower-case digits end the scan, so the caller must convert to upper case first. "F5" gives
    // 15 * 16 + 5 = 245.
    int v = 0;
    for (QChar c : pair) {
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) d = c.unicode() - 'A' + 10;
        if (d < 0) break;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

QColor UIColorExt::colorWithHexString(const QString& hex, double alpha) {
    QString s = hex.trimmed().toUpper();
    if (s.size() < 6) return QColor(Qt::transparent);
    // The text is upper case by now, so this also catches "0x": "0xf5f7fa" becomes "F5F7FA" and
    // then 245, 247, 250.
    if (s.startsWith(QLatin1String("0X"))) s = s.mid(2);
    if (s.startsWith(QLatin1Char('#'))) s = s.mid(1);
    if (s.size() != 6) return QColor(Qt::transparent);
    QColor c;
    c.setRgbF(leadingHex(QStringView(s).mid(0, 2)) / 255.0f, leadingHex(QStringView(s).mid(2, 2)) / 255.0f,
              leadingHex(QStringView(s).mid(4, 2)) / 255.0f, static_cast<float>(alpha));
    return c;
}

QString UIColorExt::hexFromUIColor(const QColor& color) {
    if (!color.isValid()) return QStringLiteral("#FFFFFF");
    const QColor rgb = color.toRgb();
    auto channel = [](float f) { return static_cast<int>(f * 255.0f); };
    return QString::asprintf("#%02x%02x%02x", channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()));
}

QString reSolveDecimalsString(const QString& text) {
    // A plain decimal of up to six places is trimmed on the text itself, so that long amounts
    // keep every digit ("131072.010" -> "131072.01").
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]{1,30}(\\.[0-9]{0,6})?$"));
    if (plain.match(text).hasMatch()) {
        QString s = text;
        // Without this test "100" would shrink to "1". With a point, "3.00" is cut to "3." and
        // then to "3".
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
        while (s.size() > 1 && s.startsWith(QLatin1Char('0')) && s.at(1) != QLatin1Char('.')) s.remove(0, 1);
        // Reached by a text such as "-0.00", whose zeros and point have just been cut.
        if (s == QLatin1String("-0")) s = QStringLiteral("0");
        return s;
    }
    // Both ways with "." whatever the process locale (Qt sets the C locale from the environment).
    const double d = Json::leadingNumber(text);
    // Rounds to six places, so 0.1234567 is written "0.123457"; a tiny negative such as -0.0000001
    // becomes "-0.000000", which ends as "-0" and is corrected below.
    QString s = QString::number(d, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0") || s.isEmpty()) s = QStringLiteral("0");
    return s;
}

QImage Image::crop(const QImage& image, int x, int y, int width, int height) {
    // The result has the requested size even where the rectangle leaves the source; pixels out
    // there are zero.
    return image.copy(x, y, width, height);
}

QImage Image::resize(const QImage& image, int width, int height, double scale) {
    if (image.isNull() || width <= 0 || height <= 0 || scale <= 0) return QImage();
    QImage out(static_cast<int>(width * scale), static_cast<int>(height * scale), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Must precede the painter, which then works in points: 40 x 30 at scale 2 makes an 80 x 60
    // bitmap, and the 40 x 30 target rectangle fills it.
    out.setDevicePixelRatio(scale);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, width, height), image);
    return out;
}

QString Image::pngDataUrl(const QImage& image) {
    if (image.isNull()) return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QImage Image::square(const QImage& image, int side) {
    if (image.isNull()) return QImage();
    const int w = image.width();
    const int h = image.height();
    // A 100 x 300 image is cut at y = 100 and a 300 x 100 one at x = 100, both to 100 x 100; a
    // square image takes the second branch with offset 0.
    const QImage band = h > w ? crop(image, 0, (h - w) / 2, w, w) : crop(image, (w - h) / 2, 0, h, h);
    return resize(band, side, side, 1.0);
}

QImage Image::imageWithTintColor(const QImage& image, const QColor& color, QPainter::CompositionMode mode) {
    if (image.isNull()) return QImage();
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(color);
    QPainter p(&out);
    p.setCompositionMode(mode);
    p.drawImage(0, 0, image);
    // Other modes can leave the fill visible where the image is transparent, so a second pass cuts
    // it to the image's alpha. After DestinationIn that pass would apply the alpha twice, turning
    // 0.5 into 0.25.
    if (mode != QPainter::CompositionMode_DestinationIn) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, image);
    }
    return out;
}
